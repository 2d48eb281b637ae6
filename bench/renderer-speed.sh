#!/usr/bin/env bash
# The offline renderer's speed on a 3-minute 44.1 kHz FLAC at 50 frames a
# second (the update speed "Crazy", 20 ms), at the default --jobs: as GIF, as
# Y4M and as PNG frames written to a memory-backed folder. Each is printed as
# a ratio to real time, to ffmpeg's showfreqs drawing the same audio at the
# same size and rate in the same run, and to a pass that only decodes the
# file (one thread of the FLAC decoder).
#
# A benchmark, not a test: it asserts nothing. It needs a native build
# (./run build), sox or flac for the song, and ffmpeg: ffmpeg serves this
# script only, as the peer it is measured against; nothing else uses it.
#
# usage: bench/renderer-speed.sh [RUNS]   (best of RUNS runs each, default 3)
# RENDER=PATH times another build of the renderer (an older one, say).
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-3}
render=${RENDER:-build/native/selvarinth-render}
for tool in "$render" sox flac ffmpeg; do
  command -v "$tool" >/dev/null || { echo "renderer-speed: $tool is missing (./run setup, ./run build)" >&2; exit 1; }
done

shm=/dev/shm
[ -d "$shm" ] || shm=${TMPDIR:-/tmp}
work=$(mktemp -d "$shm/renderer-speed.XXXXXX")
trap 'rm -rf "$work"' EXIT

seconds=180
width=275
height=116
rate=50
# A song with something in every band: a sweep through four octaves on the
# left, pink noise on the right, both pulsing twice a second.
sox -n -r 44100 -b 16 -c 2 "$work/song.flac" synth "$seconds" sine 110-1760 pinknoise \
  tremolo 2 70 gain -3
mkdir -p "$work/settings"
printf '[Selvarinth]\r\nUpdateSpeed=20\r\n' >"$work/settings/plugin.ini"

now() { date +%s.%N; }
div() { awk -v a="$1" -v b="$2" 'BEGIN { print a / b }'; }
# best COMMAND...: the shortest wall time of $runs runs, in seconds.
best() {
  local b="" t0 t1 t i
  for ((i = 0; i < runs; i++)); do
    rm -rf "$work/out" "$work/out.gif"
    mkdir -p "$work/out"
    t0=$(now)
    "$@" >/dev/null 2>&1
    t1=$(now)
    b=$(awk -v a="$t0" -v z="$t1" -v b="$b" 'BEGIN { t = z - a; print (b == "" || t < b) ? t : b }')
  done
  echo "$b"
}

renderer() { "$render" --audio "$work/song.flac" --plugin-dir "$work/settings" "$@"; }
peer() {
  ffmpeg -nostdin -v error -y -i "$work/song.flac" -filter_complex \
    "[0:a]showfreqs=s=${width}x${height}:rate=${rate}[v]" -map "[v]" "$@"
}

decode=$(best flac -d -s -c "$work/song.flac")
printf 'decode only (flac -d): %.3f s, %.0fx real time\n' "$decode" "$(div "$seconds" "$decode")"
printf '%-5s %21s %25s %13s %16s\n' output renderer "ffmpeg showfreqs" "vs ffmpeg" "vs decode only"
for output in GIF Y4M PNG; do
  case $output in
    GIF)
      ours=$(best renderer --gif "$work/out.gif")
      theirs=$(best peer -f gif "$work/out.gif")
      ;;
    Y4M)
      ours=$(best renderer --video -)
      theirs=$(best peer -pix_fmt yuv444p -f yuv4mpegpipe -)
      ;;
    PNG)
      ours=$(best renderer --out "$work/out")
      theirs=$(best peer "$work/out/frame-%05d.png")
      ;;
  esac
  printf '%-5s %8.3f s %7.0fx %10.3f s %7.0fx %11.1fx %15.2fx\n' "$output" \
    "$ours" "$(div "$seconds" "$ours")" "$theirs" "$(div "$seconds" "$theirs")" \
    "$(div "$theirs" "$ours")" "$(div "$decode" "$ours")"
done
