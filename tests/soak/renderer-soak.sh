#!/usr/bin/env bash
# A long run of the renderer: FRAMES frames (default 1,000,000) of the demo
# clip's spectra, looped, with the layout, the style, the background, the
# peaks and the effects stepped by keys, the strip opened and closed by the
# pointer and the FPS stamp on, the song title scrolling. Prints the
# renderer's memory (resident set) at the start and at the end and the
# frames per second. The frames go to a video stream that is thrown away.
set -euo pipefail
cd "$(dirname "$0")/../.."
frames=${1:-1000000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
build/native/tools/selv-demo-clip "$work/demo.wav"
build/native/selvarinth-render --audio "$work/demo.wav" --plugin-dir "$work/cfg0" --frames 1 \
  --spectrum-out "$work/demo.spectrum" --out "$work/first" 2>/dev/null
clip=$(($(stat -c %s "$work/demo.spectrum") / 1152))
# Every 997 frames a key steps an option (P layout, A style, G background,
# K peaks, W blur, Y slinky, D flip, T True-Text); every 500 frames the
# pointer opens the strip and 200 frames later leaves it.
python3 - "$frames" >"$work/events.txt" <<'PY'
import sys
frames = int(sys.argv[1])
keys = [80, 65, 71, 75, 87, 89, 68, 84]
events = []
for k in range(1, frames):
    if k % 997 == 0:
        events.append((k, f"key {keys[(k // 997) % len(keys)]}"))
    if k % 500 == 0:
        events.append((k, "move 150 8"))
    if k % 500 == 200:
        events.append((k, "leave"))
print("1 menu ShowFPS1")
for k, e in sorted(events, key=lambda x: x[0]):
    print(k, e)
PY
start=$(date +%s.%N)
build/native/selvarinth-render --spectrum "$work/demo.spectrum" --loop --frames "$frames" --plugin-dir "$work/cfg" \
  --title "1. Selvarinth - A Title Long Enough To Scroll Across The Banner - Winamp" \
  --events "$work/events.txt" --video - 2>/dev/null >/dev/null &
pid=$!
sleep 2
rss_start=$(awk '/VmRSS/{print $2}' /proc/$pid/status)
rss_last=$rss_start
while kill -0 $pid 2>/dev/null; do
  rss_now=$(awk '/VmRSS/{print $2}' /proc/$pid/status 2>/dev/null || true)
  [ -n "$rss_now" ] && rss_last=$rss_now
  sleep 5
done
wait $pid
end=$(date +%s.%N)
echo "frames: $frames (clip of $clip frames, looped)"
echo "resident memory: ${rss_start} KiB after 2 s, ${rss_last} KiB at the end"
python3 -c "print('frames per second: %.0f' % ($frames / ($end - $start)))"
