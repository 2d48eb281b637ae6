#!/usr/bin/env bash
# The Windows artefacts, from a built win32 tree:
#
#   packaging/windows/make-installer.sh BUILD_DIR OUT_DIR [ARTWORK_DIR]
#
# ARTWORK_DIR holds the installer's icon and pictures, which the native build
# draws from the plug-in's frame (default build/native/packaging/windows).
#
# writes OUT_DIR/selvarinth-VERSION-setup.exe (the NSIS installer) and
# OUT_DIR/selvarinth-VERSION-win32.zip (the bare DLL, the read-me and the licence, for
# copying by hand). Every packed file's time is SOURCE_DATE_EPOCH (the last
# commit's time when unset) and the zip's entries are in a fixed order, so the
# same DLL gives the same bytes.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$1" && pwd)
mkdir -p "$2"
out=$(cd "$2" && pwd)
version=$(cat "$build/packaging/version")
artwork=$(cd "${3:-$root/build/native/packaging/windows}" 2>/dev/null && pwd) ||
  { echo "make-installer.sh: no installer pictures in ${3:-build/native/packaging/windows} (build the native tree first)" >&2; exit 1; }
for picture in selvarinth.ico header.bmp side.bmp; do
  [ -f "$artwork/$picture" ] || { echo "make-installer.sh: $artwork has no $picture" >&2; exit 1; }
done
file_version=$(cat "$build/packaging/file-version")
: "${SOURCE_DATE_EPOCH:=$(git -C "$root" log -1 --format=%ct)}"
export SOURCE_DATE_EPOCH

work=$(mktemp -d "${TMPDIR:-/tmp}/selv-win.XXXXXX")
trap 'rm -rf "$work"' EXIT
umask 022
mkdir -p "$work/pack"
cp "$build/vis_kavex3.dll" "$work/pack/vis_kavex3.dll"
# The read-me with Windows line ends, for Notepad.
sed "s/@VERSION@/$version/g; s/\$/\r/" "$root/packaging/windows/README.txt.in" >"$work/pack/README.txt"
sed 's/$/\r/' "$root/LICENSE" >"$work/pack/LICENSE.txt"
touch -d "@$SOURCE_DATE_EPOCH" "$work/pack"/*

setup="$out/selvarinth-$version-setup.exe"
# The project's addresses, as the about page shows them.
addresses=()
while IFS= read -r line; do addresses+=("-D$line"); done <"$build/packaging/addresses"
makensis -V2 -INPUTCHARSET UTF8 "${addresses[@]}" -DVERSION="$version" -DFILE_VERSION="$file_version" -DDLL="$work/pack/vis_kavex3.dll" \
  -DREADME="$work/pack/README.txt" -DLICENSE="$work/pack/LICENSE.txt" -DARTWORK="$artwork" -DOUTFILE="$setup" "$root/packaging/windows/selvarinth.nsi" >"$work/makensis.log" ||
  { cat "$work/makensis.log" >&2; exit 1; }

zip="$out/selvarinth-$version-win32.zip"
rm -f "$zip"
(cd "$work/pack" && TZ=UTC zip -q -X -D -9 "$zip" vis_kavex3.dll README.txt LICENSE.txt)
echo "$setup"
echo "$zip"
