#!/usr/bin/env bash
# What `cmake --install` puts on a Linux system, checked from a scratch DESTDIR:
# the expected files under the prefix and nothing else, the installed renderer
# turning the demo clip into frames, --version agreeing with the project's
# version, the desktop entry and AppStream metadata passing their validators,
# and each manual page naming every option of its program's --help.
#
#   tests/ship/linux-install.sh [BUILD_DIR]   (default build/native)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/native}
version=$(cat "$build/packaging/version")
scratch=$(mktemp -d "${TMPDIR:-/tmp}/selv-install.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

DESTDIR="$scratch/root" cmake --install "$build" >"$scratch/install.log"
prefix="$scratch/root/usr/local"

expected="bin/selvarinth-live
bin/selvarinth-render
share/applications/selvarinth-live.desktop
share/icons/hicolor/128x128/apps/selvarinth-live.png
share/icons/hicolor/256x256/apps/selvarinth-live.png
share/icons/hicolor/48x48/apps/selvarinth-live.png
share/icons/hicolor/64x64/apps/selvarinth-live.png
share/man/man1/selvarinth-live.1.gz
share/man/man1/selvarinth-render.1.gz
share/metainfo/org.selvarinth.Selvarinth.metainfo.xml"
actual=$(cd "$scratch/root" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
[ "$actual" = "$(echo "$expected" | sed 's|^|usr/local/|')" ] ||
  fail "installed files differ: $(diff <(echo "$expected" | sed 's|^|usr/local/|') <(echo "$actual") | tr '\n' ' ')"

for size in 48 64 128 256; do
  file "$prefix/share/icons/hicolor/${size}x$size/apps/selvarinth-live.png" | grep -q "PNG image data, $size x $size, 8-bit/color RGBA" ||
    fail "the ${size}x$size icon is not a $size x $size RGBA PNG"
done

# The installed renderer, on its own, turns the demo clip into frames.
"$build/tools/selv-demo-clip" "$scratch/demo.wav"
"$prefix/bin/selvarinth-render" --audio "$scratch/demo.wav" --frames 3 --plugin-dir "$scratch/settings" \
  --out "$scratch/frames" 2>"$scratch/render.log" || fail "the installed selvarinth-render failed: $(cat "$scratch/render.log")"
[ "$(ls "$scratch/frames" 2>/dev/null | tr '\n' ' ')" = "frame-00000.png frame-00001.png frame-00002.png " ] ||
  fail "the installed renderer did not write the 3 frames"
file "$scratch/frames/frame-00002.png" | grep -q "PNG image data, 275 x 116, 8-bit colormap" ||
  fail "the installed renderer's frame is not the plug-in's 275 x 116 indexed picture"

for program in selvarinth-render selvarinth-live; do
  [ "$("$prefix/bin/$program" --version | head -n 1)" = "$program $version" ] ||
    fail "$program --version says '$("$prefix/bin/$program" --version | head -n 1)', not '$program $version'"
  "$prefix/bin/$program" --version | grep -qx "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>." ||
    fail "$program --version does not name the licence"
  page=$(zcat "$prefix/share/man/man1/$program.1.gz" | sed 's/\\-/-/g; s/\\f[BRI]//g')
  echo "$page" | grep -q "^\.TH ${program^^} \"1\" .* \"$program $version\"" || fail "the manual page of $program lacks its version"
  for option in $("$prefix/bin/$program" --help | grep -oE '^ +--[a-z-]+' | tr -d ' '); do
    echo "$page" | grep -q -- "^$option\b" || fail "the manual page of $program does not describe $option"
  done
done

desktop-file-validate "$prefix/share/applications/selvarinth-live.desktop" || fail "desktop-file-validate"
grep -qx 'Categories=AudioVideo;Audio;Player;' "$prefix/share/applications/selvarinth-live.desktop" ||
  fail "the desktop entry's categories"
appstreamcli validate --no-net "$prefix/share/metainfo/org.selvarinth.Selvarinth.metainfo.xml" >"$scratch/as.log" ||
  fail "appstreamcli validate: $(cat "$scratch/as.log")"

if [ "$failures" -ne 0 ]; then
  echo "linux install: $failures failures" >&2
  exit 1
fi
echo "linux install: $(echo "$expected" | wc -l) files under the prefix; the installed renderer draws the demo clip"
