#!/usr/bin/env bash
# The Debian package of the Linux programs, from a built native tree:
#
#   packaging/linux/make-deb.sh BUILD_DIR OUT_DIR
#
# writes OUT_DIR/selvarinth_VERSION_ARCH.deb. Its files are what `cmake
# --install` puts under /usr (stripped), plus the copyright and changelog
# Debian wants; its dependencies are worked out by dpkg-shlibdeps from the
# libraries the programs link. Every file's time is SOURCE_DATE_EPOCH (the
# last commit's time when unset) and dpkg-deb sorts the archive, so the same
# build gives the same bytes.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$1" && pwd)
mkdir -p "$2"
out=$(cd "$2" && pwd)
version=$(cat "$build/packaging/version")
arch=$(dpkg --print-architecture)
maintainer="Selvarinth developers <selvarinth@example.org>"
: "${SOURCE_DATE_EPOCH:=$(git -C "$root" log -1 --format=%ct)}"
export SOURCE_DATE_EPOCH

work=$(mktemp -d "${TMPDIR:-/tmp}/selv-deb.XXXXXX")
trap 'rm -rf "$work"' EXIT
stage="$work/src/debian/selvarinth"
umask 022
DESTDIR="$stage" cmake --install "$build" --prefix /usr --strip >"$work/install.log"

doc="$stage/usr/share/doc/selvarinth"
mkdir -p "$doc"
install -m 0644 "$root/packaging/linux/copyright" "$doc/copyright"
{
  echo "selvarinth ($version) unstable; urgency=medium"
  echo
  echo "  * Release $version."
  echo
  echo " -- $maintainer  $(LC_ALL=C date -u -R -d "@$SOURCE_DATE_EPOCH")"
} | gzip -9n >"$doc/changelog.gz"

# dpkg-shlibdeps reads the package's name from a debian/control of the folder it runs in.
mkdir -p "$work/src/debian"
printf 'Source: selvarinth\n\nPackage: selvarinth\nArchitecture: any\n' >"$work/src/debian/control"
# It warns that the binaries are not in an installed package's folder, which a
# package being made never is.
depends=$(cd "$work/src" && dpkg-shlibdeps -O debian/selvarinth/usr/bin/selvarinth-live \
  debian/selvarinth/usr/bin/selvarinth-render 2>"$work/shlibdeps.log" | sed -n 's/^shlibs:Depends=//p')
grep -v "should already be installed in their package" "$work/shlibdeps.log" >&2 || true
[ -n "$depends" ] || { echo "make-deb.sh: dpkg-shlibdeps found no dependencies" >&2; exit 1; }

mkdir -p "$stage/DEBIAN"
(cd "$stage" && find usr -type f | LC_ALL=C sort | xargs md5sum) >"$stage/DEBIAN/md5sums"
cat >"$stage/DEBIAN/control" <<CONTROL
Package: selvarinth
Version: $version
Architecture: $arch
Maintainer: $maintainer
Installed-Size: $(du -sk --exclude=DEBIAN "$stage" | cut -f1)
Depends: $depends
Section: sound
Priority: optional
Description: 3D spectrum analyser of what the desktop plays
 Selvarinth shows the music the desktop plays as a spectrum analyser: 24 lit
 steps on the ceiling, walls and floor of a box, or the flat Original layout
 of 32 bars, with peaks, backgrounds, skins and a scrolling song-title banner.
 .
 selvarinth-live is the visualisation in a window on the desktop, from what
 the sound server plays or from an audio file; selvarinth-render turns a song
 into the visualisation's frames as pictures, an animated GIF or a video
 stream. Both are the Selvarinth plug-in for the Winamp media player, built
 for Linux.
CONTROL
chmod 0644 "$stage/DEBIAN/control" "$stage/DEBIAN/md5sums"
find "$stage" -type d -exec chmod 0755 {} +
find "$stage" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +

deb="$out/selvarinth_${version}_${arch}.deb"
dpkg-deb --root-owner-group -Zxz --build "$stage" "$deb" >/dev/null
echo "$deb"
