#!/usr/bin/env bash
# Renders the pictures the README shows from the bundled demo clip: the 3D
# layout in its styles, the flat layout, the open strip and True-Text.
# Each is one frame of the clip, as the plug-in draws it (8-bit indexed PNG).
# Last, a still of the clip's music video, as a player decodes the MP4.
set -euo pipefail
cd "$(dirname "$0")/../.."
dest=docs/pictures
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$dest"
build/native/tools/selv-demo-clip "$work/demo.wav"

# picture NAME FRAME [KEY=VALUE ...] [font=FACE] [-- EVENT LINES]: renders
# the clip up to FRAME with those settings (and the face as the one entry of
# the font list) and keeps that frame.
picture() {
  local name=$1 frame=$2
  shift 2
  local cfg="$work/$name" font=""
  mkdir -p "$cfg"
  : >"$work/$name.events"
  printf '[Selvarinth]\r\n' >"$cfg/plugin.ini"
  while [ $# -gt 0 ]; do
    case "$1" in
      --) shift; printf '%s\n' "$@" >"$work/$name.events"; break ;;
      font=*) font=${1#font=} ;;
      *) printf '%s\r\n' "$1" >>"$cfg/plugin.ini" ;;
    esac
    shift
  done
  [ -n "$font" ] && printf '[SelvarinthFonts]\r\nFontCount=1\r\nFont0=%s\r\n' "$font" >>"$cfg/plugin.ini"
  build/native/selvarinth-render --audio "$work/demo.wav" --plugin-dir "$cfg" --frames $((frame + 1)) \
    --title "1. Selvarinth - Demo Groove - Winamp" --events "$work/$name.events" --out "$work/$name-frames" \
    2>/dev/null
  cp "$work/$name-frames/$(printf 'frame-%05d.png' "$frame")" "$dest/$name.png"
  echo "$dest/$name.png"
}

picture 3d-smooth 120 AnalyserBar=0
picture 3d-led 120 AnalyserBar=1 AnalyserBackground=1
picture 3d-wireframe 120 AnalyserBar=2 AnalyserBackground=2
picture original 120 Analyser=1 PeakBar=1
picture strip-open 120 -- "110 move 150 8"
picture true-text 150 TrueText=1 "font=DejaVu Serif"

# The music video on a 960 x 540 canvas (scale 3), its picture at 3.6 s.
mkdir -p "$work/video"
build/native/selvarinth-render --audio "$work/demo.wav" --plugin-dir "$work/video" \
  --title "1. Selvarinth - Demo Groove - Winamp" --video "$work/demo.mp4" --canvas 960x540 2>/dev/null
ffmpeg -nostdin -v error -y -ss 3.6 -i "$work/demo.mp4" -frames:v 1 "$dest/music-video.png"
echo "$dest/music-video.png"
