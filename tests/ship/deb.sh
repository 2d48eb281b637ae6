#!/usr/bin/env bash
# The Debian package, made from the native build: lintian finds no error, it
# holds the expected files, its version is the project's, it depends on the
# package of every library the programs link, its renderer makes a music
# video, and made twice it is the same bytes.
#
#   tests/ship/deb.sh [BUILD_DIR]   (default build/native)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/native}
version=$(cat "$build/packaging/version")
scratch=$(mktemp -d "${TMPDIR:-/tmp}/selv-deb-test.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

deb=$(packaging/linux/make-deb.sh "$build" "$scratch/a")
[ "$(basename "$deb")" = "selvarinth_${version}_$(dpkg --print-architecture).deb" ] || fail "the package is named $(basename "$deb")"
again=$(packaging/linux/make-deb.sh "$build" "$scratch/b")
cmp -s "$deb" "$again" || fail "the same build made two different packages"

lintian --fail-on error "$deb" >"$scratch/lintian.log" 2>&1 || fail "lintian: $(cat "$scratch/lintian.log")"
# Built with the distribution's hardening: lintian has no note about it either.
lintian -I "$deb" 2>/dev/null | grep "hardening-" >"$scratch/hardening.log" &&
  fail "lintian's hardening notes: $(cat "$scratch/hardening.log")"

expected="./usr/bin/selvarinth-live
./usr/bin/selvarinth-render
./usr/share/applications/selvarinth-live.desktop
./usr/share/doc/selvarinth/changelog.gz
./usr/share/doc/selvarinth/copyright
./usr/share/icons/hicolor/128x128/apps/selvarinth-live.png
./usr/share/icons/hicolor/256x256/apps/selvarinth-live.png
./usr/share/icons/hicolor/48x48/apps/selvarinth-live.png
./usr/share/icons/hicolor/64x64/apps/selvarinth-live.png
./usr/share/man/man1/selvarinth-live.1.gz
./usr/share/man/man1/selvarinth-render.1.gz
./usr/share/metainfo/org.selvarinth.Selvarinth.metainfo.xml"
files=$(dpkg -c "$deb" | grep -v '^d' | awk '{print $6}' | LC_ALL=C sort)
[ "$files" = "$expected" ] || fail "dpkg -c: $(diff <(echo "$expected") <(echo "$files") | tr '\n' ' ')"
dpkg -c "$deb" | awk '{print $2}' | grep -qvx root/root && fail "files not owned by root"

[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package's version is $(dpkg-deb -f "$deb" Version), not $version"
depends=$(dpkg-deb -f "$deb" Depends)
# Every library a program links comes from a package the package depends on.
for program in selvarinth-live selvarinth-render; do
  for soname in $(objdump -p "$build/$program" | awk '$1 == "NEEDED" {print $2}'); do
    library=$(ldconfig -p | awk -v s="$soname" '$1 == s && /x86-64/ && !found {print $NF; found = 1}')
    [ -n "$library" ] || { fail "$program links $soname, which is not installed"; continue; }
    owner=$(dpkg -S "$(readlink -f "$library")" 2>/dev/null | sed -n "1s/:.*//p") ||
      owner=$(dpkg -S "$library" 2>/dev/null | sed -n "1s/:.*//p")
    [ -n "$owner" ] || { fail "no package owns $library"; continue; }
    echo ", $depends" | grep -q ", $owner\b" || fail "$program links $soname of $owner, which Depends lacks: $depends"
  done
done

# The package's own renderer makes a music video, with the libraries Depends names.
mkdir "$scratch/root"
dpkg-deb -x "$deb" "$scratch/root"
"$build/tools/selv-demo-clip" "$scratch/demo.wav"
"$scratch/root/usr/bin/selvarinth-render" --audio "$scratch/demo.wav" --frames 40 --plugin-dir "$scratch/settings" \
  --video "$scratch/demo.mp4" 2>"$scratch/render.log" || fail "the package's renderer made no video: $(cat "$scratch/render.log")"
streams=$(ffprobe -v error -show_entries stream=codec_name -of csv=p=0 "$scratch/demo.mp4" 2>&1 | tr '\n' ' ')
[ "$streams" = "h264 aac " ] || fail "the package's renderer made a video of the streams $streams"
for library in libavformat libavcodec; do
  echo "$depends" | grep -q "$library[0-9]" || fail "Depends lacks $library: $depends"
done

if [ "$failures" -ne 0 ]; then
  echo "debian package: $failures failures" >&2
  exit 1
fi
echo "debian package: $(basename "$deb"), $(echo "$expected" | wc -l) files, lintian clean, same bytes twice"
