#!/usr/bin/env bash
# The Windows installer under Wine, in a private prefix with fake players:
# where it looks for the player and in which order, a silent install that puts
# the build's DLL into the player's Plugins folder byte for byte, the test host
# loading the installed DLL and showing a frame, the optional choice of the
# current visualisation that changes nothing else in winamp.ini, the
# uninstaller removing what was installed and keeping plugin.ini (and doing
# nothing the second time), and refusals that say why and leave nothing.
#
#   tests/ship/installer.sh [WIN32_BUILD_DIR]   (default build/win32)
set -euo pipefail
cd "$(dirname "$0")/../.."
if [ -z "${SELV_WINE_ENV:-}" ]; then exec tests/e2e/wine-env.sh "$0" "$@"; fi
build=${1:-build/win32}
version=$(cat "$build/packaging/version")
scratch=$(mktemp -d "${TMPDIR:-/tmp}/selv-installer.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
packaging/windows/make-installer.sh "$build" "$scratch/dist" >/dev/null
setup="$scratch/dist/selvarinth-$version-setup.exe"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
# Made again from the same DLL, the installer and the zip are the same bytes.
packaging/windows/make-installer.sh "$build" "$scratch/again" >/dev/null
for f in "selvarinth-$version-setup.exe" "selvarinth-$version-win32.zip"; do
  cmp -s "$scratch/dist/$f" "$scratch/again/$f" || fail "$f made twice differs"
done
[ "$(unzip -Z1 "$scratch/dist/selvarinth-$version-win32.zip" | tr '\n' ' ')" = "vis_kavex3.dll README.txt LICENSE.txt " ] ||
  fail "the zip holds $(unzip -Z1 "$scratch/dist/selvarinth-$version-win32.zip" | tr '\n' ' ')"
# The version resources of the DLL and the installer (their properties in Windows) carry
# the project's version.
for key in FileVersion ProductVersion; do
  for file in "$build/vis_kavex3.dll" "$setup"; do
    [ "$(strings -el "$file" | grep -A1 -x "$key" | tail -n 1)" = "$version" ] ||
      fail "the $key of $(basename "$file") is not $version"
  done
done
unzip -p "$scratch/dist/selvarinth-$version-win32.zip" vis_kavex3.dll | cmp -s - "$build/vis_kavex3.dll" ||
  fail "the zip's DLL is not the build's"
# The installer's icon is the plug-in's picture (the first image of the icon
# the native build draws), not the installer system's.
perl -e 'local $/; open(my $i, "<:raw", $ARGV[0]) or exit 2; my $ico = <$i>;
  my ($size, $at) = unpack("x14 V V", $ico); open(my $e, "<:raw", $ARGV[1]) or exit 2; my $exe = <$e>;
  exit(index($exe, substr($ico, $at, $size)) >= 0 ? 0 : 1)' build/native/packaging/windows/selvarinth.ico "$setup" ||
  fail "the installer's icon is not the plug-in's picture"
# The licence, in Notepad's line ends, and the read-me that names it.
unzip -p "$scratch/dist/selvarinth-$version-win32.zip" LICENSE.txt | tr -d '\r' | cmp -s - LICENSE ||
  fail "the zip's LICENSE.txt is not the project's licence"
unzip -p "$scratch/dist/selvarinth-$version-win32.zip" README.txt | grep -q "GNU General Public License" ||
  fail "the zip's read-me does not name the licence"
c="$WINEPREFIX/drive_c"
winreg() { wine reg "$@" </dev/null >/dev/null 2>&1; }
# The installer in silent mode; its exit code, its stderr in $scratch/stderr.
install() { wine "$setup" /S "$@" </dev/null >/dev/null 2>"$scratch/stderr"; }
listing() { (cd "$1" && find . | LC_ALL=C sort); }
# Waits up to 30 s for a file to go (the uninstaller runs from a copy of itself).
gone() {
  local n
  for ((n = 0; n < 300; n++)); do [ -e "$1" ] || return 0; sleep 0.1; done
  return 1
}
fake_player() {
  mkdir -p "$1/Plugins"
  : >"$1/winamp.exe"
}

# Three players, one for each place the installer looks, in its order.
fake_player "$c/Players/My Winamp"
printf '[vis_kavex3]\r\nLayout=1\r\n' >"$c/Players/My Winamp/Plugins/plugin.ini"
printf '[Winamp]\r\nvisplugin_name=vis_other.dll\r\nvisplugin_num=2\r\nvolume=200\r\n[vis_other]\r\nmode=7\r\n' \
  >"$c/Players/My Winamp/winamp.ini"
cp "$c/Players/My Winamp/winamp.ini" "$scratch/winamp.ini.before"
fake_player "$c/Old Player"
fake_player "$c/Program Files/Winamp"
winreg add 'HKCU\Software\Winamp' /ve /d 'C:\Players\My Winamp' /f
winreg add 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Winamp' /v UninstallString \
  /d '"C:\Old Player\UninstWA.exe"' /f

plugins="$c/Players/My Winamp/Plugins"
install || fail "the silent install into the player of HKCU\\Software\\Winamp failed: $(cat "$scratch/stderr")"
cmp -s "$build/vis_kavex3.dll" "$plugins/vis_kavex3.dll" || fail "the installed DLL is not the build's"
[ -s "$plugins/Selvarinth-README.txt" ] || fail "no read-me next to the DLL"
[ -e "$plugins/Selvarinth-uninstall.exe" ] || fail "no uninstaller"
[ "$(listing "$plugins" | tr '\n' ' ')" = ". ./Selvarinth-README.txt ./Selvarinth-uninstall.exe ./plugin.ini ./vis_kavex3.dll " ] ||
  fail "the Plugins folder holds: $(listing "$plugins" | tr '\n' ' ')"
cmp -s "$scratch/winamp.ini.before" "$c/Players/My Winamp/winamp.ini" || fail "winamp.ini changed without /CURRENT"
[ -z "$(find "$c/Old Player/Plugins" "$c/Program Files/Winamp/Plugins" -mindepth 1)" ] || fail "the other players got files"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Selvarinth'
wine reg query "$key" /v UninstallString </dev/null 2>/dev/null | grep -qF 'C:\Players\My Winamp\Plugins\Selvarinth-uninstall.exe' ||
  fail "the uninstaller is not in the Add/Remove list"
wine reg query "$key" /v DisplayVersion </dev/null 2>/dev/null | grep -q "$version" || fail "the Add/Remove entry lacks the version"
# The entry's icon, size and the project's addresses as the about page shows them.
entry=$(wine reg query "$key" </dev/null 2>/dev/null | tr -d '\r')
for value in "DisplayIcon    REG_SZ    \"C:\\Players\\My Winamp\\Plugins\\Selvarinth-uninstall.exe\",0" \
  "URLInfoAbout    REG_SZ    $(sed -n 's/^HOME_PAGE=//p' "$build/packaging/addresses")" \
  "Contact    REG_SZ    $(sed -n 's/^EMAIL_ADDRESS=//p' "$build/packaging/addresses")"; do
  echo "$entry" | grep -qF "$value" || fail "the Add/Remove entry lacks: $value"
done
size=$(echo "$entry" | sed -n 's/.*EstimatedSize    REG_DWORD    //p')
dll_kib=$(( $(stat -c %s "$build/vis_kavex3.dll") / 1024 ))
[ -n "$size" ] && [ $((size)) -ge "$dll_kib" ] || fail "the Add/Remove entry's size is '$size', the DLL alone is $dll_kib KiB"

# The test host loads the installed DLL and shows a frame: a 24-bit capture of the window.
wine "$build/vishost.exe" --frames 3 --capture-frame 3 --capture-file 'C:\frame.bmp' --log 'C:\host.log' \
  'C:\Players\My Winamp\Plugins\vis_kavex3.dll' </dev/null >/dev/null 2>&1 || fail "vishost could not run the installed DLL"
grep -q '^loaded' "$c/host.log" 2>/dev/null || fail "vishost did not load the installed DLL"
[ "$(head -c 2 "$c/frame.bmp" 2>/dev/null)" = BM ] && [ "$(od -An -tu2 -j28 -N2 "$c/frame.bmp" | tr -d ' ')" = 24 ] ||
  fail "no frame captured from the installed DLL"

# Again, with /CURRENT: Selvarinth becomes the current visualisation; nothing else changes.
install /CURRENT || fail "the install with /CURRENT failed: $(cat "$scratch/stderr")"
sed 's/^visplugin_name=.*/visplugin_name=vis_kavex3.dll/; s/^visplugin_num=.*/visplugin_num=0/' \
  "$scratch/winamp.ini.before" | tr -d '\r' >"$scratch/winamp.ini.expected"
tr -d '\r' <"$c/Players/My Winamp/winamp.ini" | diff "$scratch/winamp.ini.expected" - >&2 ||
  fail "/CURRENT changed winamp.ini in more than the current visualisation"
cmp -s "$build/vis_kavex3.dll" "$plugins/vis_kavex3.dll" || fail "the reinstalled DLL is not the build's"

cp "$plugins/Selvarinth-uninstall.exe" "$scratch/uninstall-copy.exe"
cp "$plugins/plugin.ini" "$scratch/plugin.ini.before"

# The uninstaller removes what it installed and its entry, keeps the
# plug-in's settings, and gives the player back its earlier visualisation.
wine "$plugins/Selvarinth-uninstall.exe" /S </dev/null >/dev/null 2>&1 || fail "the uninstaller failed"
gone "$plugins/Selvarinth-uninstall.exe" || fail "the uninstaller did not remove itself"
[ "$(listing "$plugins" | tr '\n' ' ')" = ". ./plugin.ini " ] || fail "after uninstalling, Plugins holds: $(listing "$plugins" | tr '\n' ' ')"
cmp -s "$scratch/plugin.ini.before" "$plugins/plugin.ini" || fail "the uninstaller changed plugin.ini"
tr -d '\r' <"$scratch/winamp.ini.before" | diff - <(tr -d '\r' <"$c/Players/My Winamp/winamp.ini") >&2 ||
  fail "the uninstaller did not give winamp.ini back its earlier visualisation"
wine reg query "$key" </dev/null >/dev/null 2>&1 && fail "the Add/Remove entry is still there"
# Run a second time (a copy kept from before), it finds nothing to do.
cp "$scratch/uninstall-copy.exe" "$c/uninstall-copy.exe"
wine "$c/uninstall-copy.exe" /S '_?=C:\Players\My Winamp\Plugins' </dev/null >/dev/null 2>&1 || fail "the second uninstall failed"
[ "$(listing "$plugins" | tr '\n' ' ')" = ". ./plugin.ini " ] || fail "the second uninstall changed Plugins"

# Without HKCU\Software\Winamp the player of the Winamp uninstall entry is found, then the usual folder.
winreg delete 'HKCU\Software\Winamp' /f
install || fail "the install into the folder of Winamp's UninstallString failed: $(cat "$scratch/stderr")"
cmp -s "$build/vis_kavex3.dll" "$c/Old Player/Plugins/vis_kavex3.dll" || fail "the DLL did not go to Winamp's UninstallString folder"
winreg delete 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Winamp' /f
install || fail "the install into Program Files\\Winamp failed: $(cat "$scratch/stderr")"
cmp -s "$build/vis_kavex3.dll" "$c/Program Files/Winamp/Plugins/vis_kavex3.dll" || fail "the DLL did not go to Program Files\\Winamp"

# (Folders given with /D= have no spaces here: wine would quote such an argument, and /D= is
# taken only unquoted, at the end of the command line, as Windows passes it.)
# Refusals: the exit code 2, the reason on stderr, and nothing left behind.
refused() {
  local folder=$1 message=$2
  shift 2
  local before
  before=$(listing "$folder")
  local status=0
  install "$@" || status=$?
  [ "$status" -eq 2 ] || fail "$message: the exit code is $status, not 2"
  grep -q "$message" "$scratch/stderr" || fail "$message: stderr says '$(cat "$scratch/stderr")'"
  [ "$(listing "$folder")" = "$before" ] || fail "$message: files were left: $(listing "$folder" | tr '\n' ' ')"
}
# No player anywhere: the usual folder is offered, and refused.
rm "$c/Program Files/Winamp/winamp.exe"
refused "$c/Program Files/Winamp" "has no winamp.exe"
mkdir -p "$c/NotAPlayer"
refused "$c/NotAPlayer" "has no winamp.exe" '/D=C:\NotAPlayer'
mkdir -p "$c/Blocked"
: >"$c/Blocked/winamp.exe"
: >"$c/Blocked/Plugins"
refused "$c/Blocked" "Cannot write into" '/D=C:\Blocked'
# A DLL that cannot be replaced (here a folder in its place, as a DLL the running player holds).
fake_player "$c/Busy"
mkdir -p "$c/Busy/Plugins/vis_kavex3.dll"
refused "$c/Busy" "close Winamp" '/D=C:\Busy'
# Once the folder is out of the way, /D= installs there.
rmdir "$c/Busy/Plugins/vis_kavex3.dll"
install '/D=C:\Busy' || fail "the install with /D= failed: $(cat "$scratch/stderr")"
cmp -s "$build/vis_kavex3.dll" "$c/Busy/Plugins/vis_kavex3.dll" || fail "the DLL did not go to the folder of /D="

# A visualisation the user chose after installing stays when Selvarinth goes.
printf '[Winamp]\r\nvisplugin_name=vis_other.dll\r\nvisplugin_num=1\r\n' >"$c/Busy/winamp.ini"
install /CURRENT '/D=C:\Busy' || fail "the install with /CURRENT /D= failed: $(cat "$scratch/stderr")"
printf '[Winamp]\r\nvisplugin_name=vis_third.dll\r\nvisplugin_num=4\r\n' >"$c/Busy/winamp.ini"
cp "$c/Busy/winamp.ini" "$scratch/winamp.ini.chosen"
wine "$c/Busy/Plugins/Selvarinth-uninstall.exe" /S </dev/null >/dev/null 2>&1 || fail "the uninstall from Busy failed"
gone "$c/Busy/Plugins/Selvarinth-uninstall.exe" || fail "the uninstaller in Busy did not remove itself"
cmp -s "$scratch/winamp.ini.chosen" "$c/Busy/winamp.ini" || fail "the uninstaller changed a visualisation chosen since"

# While a player holds the DLL, the uninstaller removes nothing, keeps its
# entry and says so (run in place, as a script that waits for it runs it:
# _?= the folder, which has no spaces, see below).
fake_player "$c/Held"
install '/D=C:\Held' || fail "the install into Held failed: $(cat "$scratch/stderr")"
held_before=$(listing "$c/Held/Plugins")
wine "$build/vishost.exe" --frames 100000 --log 'C:\held.log' 'C:\Held\Plugins\vis_kavex3.dll' </dev/null >/dev/null 2>&1 &
player=$!
for ((n = 0; n < 300; n++)); do grep -q '^init' "$c/held.log" 2>/dev/null && break; sleep 0.1; done
status=0
wine "$c/Held/Plugins/Selvarinth-uninstall.exe" /S '_?=C:\Held\Plugins' </dev/null >/dev/null 2>"$scratch/stderr" ||
  status=$?
kill "$player" 2>/dev/null || true
wait "$player" 2>/dev/null || true
[ "$status" -eq 2 ] || fail "the uninstaller beside a running player exits with $status, not 2"
grep -q "Cannot remove .*vis_kavex3.dll: close Winamp and run the uninstaller again" "$scratch/stderr" ||
  fail "the uninstaller beside a running player says '$(cat "$scratch/stderr")'"
[ "$(listing "$c/Held/Plugins")" = "$held_before" ] || fail "the uninstaller beside a running player removed files"
wine reg query "$key" </dev/null >/dev/null 2>&1 || fail "the uninstaller beside a running player removed its entry"
# Once the player is closed it goes.
wine "$c/Held/Plugins/Selvarinth-uninstall.exe" /S </dev/null >/dev/null 2>&1 || fail "the uninstall from Held failed"
gone "$c/Held/Plugins/Selvarinth-uninstall.exe" || fail "the uninstaller in Held did not remove itself"
[ -z "$(ls "$c/Held/Plugins")" ] || fail "after uninstalling, Held's Plugins holds: $(ls "$c/Held/Plugins")"

if [ "$failures" -ne 0 ]; then
  echo "installer: $failures failures" >&2
  exit 1
fi
echo "installer: found the player in its three places, installed, shown, uninstalled, refused bad folders"
