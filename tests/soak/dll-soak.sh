#!/usr/bin/env bash
# A long run of the DLL in vishost under Wine: FRAMES frames (default 100,000)
# of the demo clip's spectra, looped, at the "Crazy" speed (20 ms a frame),
# with the layout, the style, the background, the peaks, the palette and the
# effects stepped by keys, the strip opened and closed by the pointer, the FPS
# stamp on and the song title scrolling. Prints the host's private memory
# (committed private pages, from its own log) and the resident set of the
# Wine process at the start and at the end, and the frames per second.
#
#   tests/soak/dll-soak.sh [FRAMES]
#
# SELV_WIN32_DIR and SELV_NATIVE_DIR point at other build folders (default
# build/win32 and build/native); SELV_SOAK_KEEP=DIR keeps the run's files
# (the host's log with a memory line every 10,000 frames) in DIR.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)
frames=${1:-100000}
win32=${SELV_WIN32_DIR:-$root/build/win32}
native=${SELV_NATIVE_DIR:-$root/build/native}
if [ -n "${SELV_SOAK_KEEP:-}" ]; then
  work=$SELV_SOAK_KEEP
  mkdir -p "$work"
else
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi
work=$(cd "$work" && pwd)

"$native/tools/selv-demo-clip" "$work/demo.wav"
"$native/selvarinth-render" --audio "$work/demo.wav" --plugin-dir "$work/cfg0" --frames 1 \
  --spectrum-out "$work/demo.spectrum" --out "$work/first" 2>/dev/null
clip=$(($(stat -c %s "$work/demo.spectrum") / 1152))

mkdir -p "$work/plugin"
cp "$win32/vis_kavex3.dll" "$work/plugin/"
printf '[Selvarinth]\r\nUpdateSpeed=20\r\n' >"$work/plugin/plugin.ini"

# Every 997 frames a key steps an option (P layout, A style, G background,
# K peaks, W blur, Y slinky, D flip, T True-Text, F base, O caps, H matrix,
# the palette preset, the divisor, the text colour); every 500 frames the
# pointer opens the strip and 200 frames later leaves it.
python3 - "$frames" >"$work/events.txt" <<'PY'
import sys
frames = int(sys.argv[1])
keys = [80, 65, 71, 75, 87, 89, 68, 84, 70, 79, 72, 107, 106, 111]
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

winpath() { printf 'Z:%s' "$1" | tr / '\\'; }
start=$(date +%s.%N)
tests/e2e/wine-env.sh wine "$(winpath "$win32/vishost.exe")" --frames "$frames" \
  --spectrum "$(winpath "$work/demo.spectrum")" --loop \
  --caption "1. Selvarinth - A Title Long Enough To Scroll Across The Banner - Winamp" \
  --events "$(winpath "$work/events.txt")" --log-memory --memory-every 10000 \
  --log "$(winpath "$work/host.log")" "$(winpath "$work/plugin/vis_kavex3.dll")" \
  >"$work/host.out" 2>"$work/host.err" &
runner=$!
# The Wine process of vishost (Wine names it after the program), for its resident set.
pid=""
for _ in $(seq 1 150); do
  for p in $(pgrep -f -- "$(basename "$work")" || true); do
    [ "$(cat /proc/$p/comm 2>/dev/null)" = vishost.exe ] && pid=$p
  done
  [ -n "$pid" ] && break
  sleep 0.2
done
rss_start="" rss_last=""
while kill -0 $runner 2>/dev/null; do
  if [ -n "$pid" ]; then
    rss_now=$(awk '/VmRSS/{print $2}' /proc/$pid/status 2>/dev/null || true)
    [ -n "$rss_now" ] && { [ -z "$rss_start" ] && rss_start=$rss_now; rss_last=$rss_now; }
  fi
  sleep 5
done
status=0
wait $runner || status=$?
end=$(date +%s.%N)
echo "exit code: $status"
[ -s "$work/host.err" ] && sed 's/^/stderr: /' "$work/host.err"
first=$(grep -m1 '^memory cycle=1 at=init' "$work/host.log" || true)
last=$(grep '^memory frame=' "$work/host.log" | tail -n 1 || true)
done_frames=$(sed -n 's/^frames count=\([0-9]*\).*/\1/p' "$work/host.log" | tail -n 1)
echo "frames: ${done_frames:-?} of $frames (clip of $clip frames, looped)"
echo "host memory after Init: ${first#memory cycle=1 at=init }"
echo "host memory at the last sample: ${last#memory }"
echo "resident set of the Wine process: ${rss_start:-?} KiB at the start, ${rss_last:-?} KiB at the end"
python3 -c "print('frames per second: %.2f' % (${done_frames:-0} / ($end - $start)))"
exit $status
