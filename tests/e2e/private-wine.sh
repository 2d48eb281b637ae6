#!/usr/bin/env bash
# Runs CMD ARGS... in a Wine session of its own (its own prefix and wineserver), for the tests
# that need what the suite's shared session cannot give:
#
#   tests/e2e/private-wine.sh [--two-monitors] [--read-only DIR]... [--prefix DIR] CMD ARGS...
#
#   --two-monitors   a display of its own with two monitors: an Xvfb with two screens joined by
#                    Xinerama (1024 x 768 and 1280 x 1024; this server lays every screen at 0,0,
#                    so the second reaches past the first to the right and below), without the
#                    RandR extension, so that Wine takes its monitors from Xinerama. A prefix
#                    settles the monitors it sees when its first program starts, hence the
#                    session of its own.
#   --read-only DIR  DIR mounted read-only over itself in a private mount namespace, for the
#                    session alone (the tests run as root, for whom permissions do not stop a
#                    write). It is the wineserver that opens files, so the session's server runs
#                    in that namespace too. Exit code 77 when such a mount cannot be made here.
#   --prefix DIR     the prefix (made when missing, kept afterwards, so that a caller can look
#                    into it); default: a temporary one.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
self="$here/$(basename "$0")"

two_monitors=0
read_only=()
prefix=""
args=("$@")
while [ $# -gt 0 ]; do
  case "$1" in
    --two-monitors) two_monitors=1; shift ;;
    --read-only) read_only+=("$(realpath "$2")"); shift 2 ;;
    --prefix) prefix=$(realpath -m "$2"); shift 2 ;;
    --) shift; break ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || { echo "usage: $0 [--two-monitors] [--read-only DIR]... [--prefix DIR] CMD ARGS..." >&2; exit 2; }

if [ ${#read_only[@]} -gt 0 ]; then
  if [ -z "${SELV_PRIVATE_MOUNTS:-}" ]; then
    unshare -m true 2>/dev/null || { echo "private-wine.sh: no private mount namespace (unshare -m) here" >&2; exit 77; }
    SELV_PRIVATE_MOUNTS=1 exec unshare -m "$self" "${args[@]}"
  fi
  for dir in "${read_only[@]}"; do
    if ! mount --bind "$dir" "$dir" || ! mount -o remount,ro,bind "$dir"; then
      echo "private-wine.sh: cannot mount $dir read-only here" >&2
      exit 77
    fi
  done
fi
unset SELV_PRIVATE_MOUNTS

tmp=$(mktemp -d "${TMPDIR:-/tmp}/selv-private-wine.XXXXXX")
xvfb=""
cleanup() {
  if [ -n "$xvfb" ]; then
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
  fi
  rm -rf "$tmp"
}
trap cleanup EXIT

if [ "$two_monitors" = 1 ]; then
  command -v Xvfb >/dev/null || { echo "private-wine.sh: Xvfb is not installed" >&2; exit 3; }
  Xvfb -displayfd 3 -screen 0 1024x768x24 -screen 1 1280x1024x24 +xinerama -extension RANDR -nolisten tcp \
    -noreset 3>"$tmp/display" </dev/null >"$tmp/xvfb.log" 2>&1 &
  xvfb=$!
  for _ in $(seq 1 100); do
    [ -s "$tmp/display" ] && break
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.1
  done
  [ -s "$tmp/display" ] || { cat "$tmp/xvfb.log" >&2; echo "private-wine.sh: Xvfb did not start" >&2; exit 3; }
  export DISPLAY=":$(tr -d '[:space:]' <"$tmp/display")"
fi

# Not the caller's session: wine-env.sh makes one for us.
unset WINEPREFIX WINEARCH SELV_WINE_ENV
if [ -n "$prefix" ]; then
  [ -d "$prefix" ] || export WINEARCH=win32
  export WINEPREFIX="$prefix"
fi
# No window manager runs on these displays: unmanaged windows keep Wine from waiting for one.
status=0
"$here/wine-env.sh" sh -c 'wine reg add "HKCU\Software\Wine\X11 Driver" /v Managed /d N /f >/dev/null 2>&1 </dev/null &&
  exec "$@"' sh "$@" || status=$?
exit $status
