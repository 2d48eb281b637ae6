#!/usr/bin/env bash
# Renders the bundled demo clip through the plug-in into out/: an animated
# GIF and the frames as indexed PNGs. With --live, also plays the same clip
# into the real DLL in the test host under Wine on the current display.
set -euo pipefail
cd "$(dirname "$0")/../.."
live=0
for a in "$@"; do
  case "$a" in
    --live) live=1 ;;
    *) echo "usage: ./run demo [--live]" >&2; exit 2 ;;
  esac
done

mkdir -p out
rm -rf out/frames
build/native/tools/selv-demo-clip out/demo.wav
# A fresh settings folder, so the demo shows the defaults.
rm -rf out/demo-settings
build/native/selvarinth-render --audio out/demo.wav --plugin-dir out/demo-settings \
  --out out/frames --gif out/demo.gif --scale 2 --spectrum-out out/demo.spectrum
echo "demo clip:   out/demo.wav"
echo "animation:   out/demo.gif"
echo "frames:      out/frames/ ($(ls out/frames | wc -l) indexed PNGs)"

if [ "$live" -eq 1 ]; then
  if [ -z "${DISPLAY:-}" ]; then echo "--live needs a display (DISPLAY is not set)" >&2; exit 1; fi
  mkdir -p out/live
  cp build/win32/vis_kavex3.dll out/live/
  wine build/win32/vishost.exe out/live/vis_kavex3.dll --caption "1. Selvarinth - Demo Groove - Winamp" \
    --spectrum out/demo.spectrum
fi
