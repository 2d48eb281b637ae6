#!/usr/bin/env bash
# What selvarinth-live costs: the share of one core it uses, from its own CPU
# time (user + system, /proc/PID/stat) over SECONDS (default 60), on a private
# X server (Xvfb) with a private sound server whose null output plays a tone
# the window hears, at the default update speed (30 ms, 33 frames a second)
# and at 20 ms (50 frames a second); beside it the same figure for an idle
# GTK window of the same size, and the window's resident memory.
#   bench/live-cost.sh [SECONDS]    (after ./run build)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
live=build/native/selvarinth-live
idle=build/native/tests/idle_window
for program in "$live" "$idle"; do
  [ -x "$program" ] || { echo "live-cost.sh: $program is not built (./run build)" >&2; exit 3; }
done

work=$(mktemp -d /tmp/selv-cost-XXXXXX)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The X server on the first free display from :60.
display=60
while [ -e /tmp/.X11-unix/X$display ] || [ -e /tmp/.X$display-lock ]; do display=$((display + 1)); done
Xvfb :$display -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=:$display GDK_BACKEND=x11 NO_AT_BRIDGE=1
for _ in $(seq 100); do [ -e /tmp/.X11-unix/X$display ] && break; sleep 0.05; done

HOME=$work XDG_RUNTIME_DIR=$work pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=false \
  --disallow-module-loading -L 'module-null-sink sink_name=cost' \
  -L "module-native-protocol-unix auth-anonymous=1 socket=$work/native" >/dev/null 2>&1 &
pids+=($!)
export PULSE_SERVER=unix:$work/native
for _ in $(seq 100); do [ -S "$work/native" ] && break; sleep 0.05; done

# A tone, played over and over into the null output.
python3 - "$work/tone.wav" <<'PY'
import math, struct, sys, wave
with wave.open(sys.argv[1], "wb") as w:
    w.setnchannels(2); w.setsampwidth(2); w.setframerate(44100)
    w.writeframes(b"".join(struct.pack("<hh", v, v) for v in
                  (int(12000 * math.sin(2 * math.pi * 440 * i / 44100)) for i in range(44100 * 5))))
PY
(while true; do paplay "$work/tone.wav" 2>/dev/null || exit 0; done) &
pids+=($!)

ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# The share of a core the process uses over the measured seconds, after a
# second and a half to settle; also its resident memory at the end.
measure() {
  local pid=$1
  sleep 1.5
  local before now
  before=$(cpu_ticks "$pid")
  sleep "$seconds"
  now=$(cpu_ticks "$pid")
  local rss
  rss=$(awk '/VmRSS/ {print $2}' "/proc/$pid/status")
  awk -v t=$((now - before)) -v hz="$ticks" -v s="$seconds" -v rss="$rss" \
    'BEGIN { printf "%5.2f%% of a core, %.1f MB resident\n", 100 * t / hz / s, rss / 1024 }'
  kill "$pid"
  wait "$pid" 2>/dev/null || true
}

for delay in 30 20; do
  mkdir -p "$work/settings-$delay"
  printf '[Selvarinth]\nUpdateSpeed=%s\n' "$delay" >"$work/settings-$delay/plugin.ini"
  "$live" --plugin-dir "$work/settings-$delay" --title "Artist - Title" 2>/dev/null &
  printf 'selvarinth-live, %2d ms (%d frames a second): ' "$delay" $((1000 / delay))
  measure $!
done
"$idle" 275 116 &
printf 'idle GTK window, 275 x 116:             '
measure $!
