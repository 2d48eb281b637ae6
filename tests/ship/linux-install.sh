#!/usr/bin/env bash
# What `cmake --install` puts on a Linux system, checked from a scratch DESTDIR:
# the expected files under the prefix and nothing else, the installed renderer
# turning the demo clip into frames, --version agreeing with the project's
# version, the desktop entry and AppStream metadata passing their validators,
# and each manual page with the sections of a manual page, every option of
# its program's --help in the same order, and the live window's keys.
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
  page=$(zcat "$prefix/share/man/man1/$program.1.gz" | sed 's/\\-/-/g; s/\\f[BRIP]//g')
  echo "$page" | grep -q "^\.TH ${program^^} \"1\" .* \"$program $version\"" || fail "the manual page of $program lacks its version"
  sections="NAME SYNOPSIS DESCRIPTION OPTIONS FILES ENVIRONMENT EXIT_STATUS EXAMPLES SEE_ALSO"
  [ "$program" = selvarinth-live ] && sections="NAME SYNOPSIS DESCRIPTION OPTIONS KEYS FILES ENVIRONMENT EXIT_STATUS EXAMPLES SEE_ALSO"
  [ "$(echo "$page" | sed -n 's/^\.SH //p' | tr ' ' '_' | tr '\n' ' ')" = "$sections " ] ||
    fail "the manual page of $program has the sections $(echo "$page" | sed -n 's/^\.SH //p' | tr '\n' ',')"
  # Every option of --help is described, in the same order.
  help_options=$("$prefix/bin/$program" --help | grep -oE '^ +--[a-z-]+' | tr -d ' ')
  # The tags of the OPTIONS section: the line after each .TP.
  page_options=$(echo "$page" | awk '/^\.SH /{o = ($2 == "OPTIONS")} o && prev == ".TP" {print} {prev = $0}' |
    sed -n 's/^\.BI\? \(--[a-z-]*\).*/\1/p' | grep -vx -- --help)
  [ "$help_options" = "$page_options" ] ||
    fail "the manual page of $program describes $(echo $page_options), --help lists $(echo $help_options)"
done
# Every key of the live window's --help is in its manual page's KEYS.
keys=$(echo "$("$prefix/bin/selvarinth-live" --help)" | sed -n '/^keys in the window:/,/^[^ ]/p' | grep '^  ')
keys_page=$(zcat "$prefix/share/man/man1/selvarinth-live.1.gz" | sed 's/\\-/-/g; s/\\f[BRIP]//g' |
  sed -n '/^\.SH KEYS/,/^\.SH /p' | sed -n 's/^\.B //p')
while IFS= read -r line; do
  # "  Esc, Ctrl+Q   quit": the first column; "  P plug-in layout   A analyser style": each letter.
  if [[ "$line" =~ ^\ \ [A-Z]\ [a-z] ]]; then
    names=$(echo "$line" | grep -oE '(^  |   )[A-Z] ' | tr -d ' ')
  else
    names=$(echo "$line" | sed 's/^  //; s/   .*//; s/  .*//')
  fi
  set -f  # "*" is a key, not a pattern
  for name in $names; do
    name=${name%,}
    echo "$keys_page" | grep -qF -- "$name" || fail "the manual page of selvarinth-live lacks the key $name"
  done
  set +f
done <<<"$keys"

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
