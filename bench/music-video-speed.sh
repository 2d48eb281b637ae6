#!/usr/bin/env bash
# The music video's speed, side by side in one run on the same 3-minute
# 44.1 kHz FLAC, all at 1100 x 464 (scale 4), H.264 at CRF 20 with x264's
# veryfast preset, AAC sound, into MP4:
#
#   renderer   selvarinth-render --video song.mp4
#   pipeline   selvarinth-render --video - | ffmpeg (Y4M through a pipe,
#              converted to 4:2:0 and encoded by ffmpeg, the song mapped in)
#   showfreqs  ffmpeg's own showfreqs filter drawing the same song
#   encoder    ffmpeg encoding the renderer's own frames, read as raw 4:2:0
#              from a memory-backed file: the encoder alone, on the first
#              2000 frames, scaled to the whole song
#
# and the renderer's peak memory on the song and on one four times as long.
#
# A benchmark, not a test: it asserts nothing. It needs a native build
# (./run build), sox for the song, ffmpeg as the peer and GNU time for the
# memory; nothing else uses them.
#
# usage: bench/music-video-speed.sh [RUNS]   (best of RUNS runs each, default 3)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-3}
render=${RENDER:-build/native/selvarinth-render}
for tool in "$render" sox ffmpeg /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "music-video-speed: $tool is missing (./run setup, ./run build)" >&2; exit 1; }
done
shm=/dev/shm
[ -d "$shm" ] || shm=${TMPDIR:-/tmp}
work=$(mktemp -d "$shm/music-video-speed.XXXXXX")
trap 'rm -rf "$work"' EXIT

seconds=180
sox -n -r 44100 -b 16 -c 2 "$work/song.flac" synth "$seconds" sine 110-1760 pinknoise tremolo 2 70 gain -3
sox -n -r 44100 -b 16 -c 2 "$work/long.flac" synth $((4 * seconds)) sine 110-1760 pinknoise tremolo 2 70 gain -3
mkdir -p "$work/settings"
x264=(-c:v libx264 -crf 20 -preset veryfast -pix_fmt yuv420p)

now() { date +%s.%N; }
div() { awk -v a="$1" -v b="$2" 'BEGIN { print a / b }'; }
best() {
  local b="" t0 t1 i
  for ((i = 0; i < runs; i++)); do
    t0=$(now)
    "$@" >/dev/null 2>&1
    t1=$(now)
    b=$(awk -v a="$t0" -v z="$t1" -v b="$b" 'BEGIN { t = z - a; print (b == "" || t < b) ? t : b }')
  done
  echo "$b"
}

renderer() {
  "$render" --audio "$1" --plugin-dir "$work/settings" --video "$work/ours.mp4" --scale 4 --quality 20 \
    --preset veryfast
}
pipeline() {
  "$render" --audio "$work/song.flac" --plugin-dir "$work/settings" --video - --scale 4 |
    ffmpeg -nostdin -v error -y -i - -i "$work/song.flac" -map 0:v -map 1:a "${x264[@]}" -c:a aac -shortest \
      "$work/pipeline.mp4"
}
showfreqs() {
  ffmpeg -nostdin -v error -y -i "$work/song.flac" -filter_complex "[0:a]showfreqs=s=1100x464:rate=100/3[v]" \
    -map "[v]" -map 0:a "${x264[@]}" -c:a aac "$work/showfreqs.mp4"
}
encoder() {
  ffmpeg -nostdin -v error -y -f rawvideo -pix_fmt yuv420p -s 1100x464 -r 100/3 -i "$work/frames.yuv" \
    "${x264[@]}" -threads 4 "$work/encoder.mp4"
}

# The renderer's first 2000 frames as raw 4:2:0, for the encoder alone.
frames=2000
all=$(( (seconds * 1000 + 29) / 30 ))
"$render" --audio "$work/song.flac" --plugin-dir "$work/settings" --video - --scale 4 --frames "$frames" |
  ffmpeg -nostdin -v error -y -i - -pix_fmt yuv420p -f rawvideo "$work/frames.yuv"

ours=$(best renderer "$work/song.flac")
piped=$(best pipeline)
theirs=$(best showfreqs)
alone=$(awk -v t="$(best encoder)" -v f="$frames" -v a="$all" 'BEGIN { print t * a / f }')
rm -f "$work/frames.yuv"

printf '%-46s %9s %11s %13s\n' "3 minutes, 1100x464, CRF 20, veryfast" "wall" "real time" "renderer is"
row() { printf '%-46s %7.2f s %10.0fx %12.2fx\n' "$1" "$2" "$(div "$seconds" "$2")" "$(div "$ours" "$2")"; }
row "renderer --video song.mp4" "$ours"
row "renderer --video - | ffmpeg (the pipeline)" "$piped"
row "ffmpeg showfreqs" "$theirs"
row "the encoder alone on the same frames" "$alone"

# Peak resident memory in MB of the renderer on a song.
memory() {
  /usr/bin/time -f %M -o "$work/memory" "$render" --audio "$1" --plugin-dir "$work/settings" \
    --video "$work/ours.mp4" --scale 4 --quality 20 --preset veryfast >/dev/null 2>&1
  echo $(($(tail -n 1 "$work/memory") / 1024))
}
printf 'peak memory of the renderer: %d MB for %d minutes, %d MB for %d minutes\n' \
  "$(memory "$work/song.flac")" $((seconds / 60)) "$(memory "$work/long.flac")" $((4 * seconds / 60))
