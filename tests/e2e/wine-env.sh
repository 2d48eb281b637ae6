#!/usr/bin/env bash
# A private Wine + Xvfb environment for the end-to-end tests and demos.
#
#   tests/e2e/wine-env.sh CMD ARGS...   runs CMD inside the environment and tears it down after
#   source tests/e2e/wine-env.sh        sets it up in the calling shell; torn down when that shell exits
#   tests/e2e/wine-env.sh --start DIR   sets up a session that outlives the script, in DIR (a new
#                                       folder): its Xvfb, prefix and wineserver, and DIR/env
#   tests/e2e/wine-env.sh --in DIR CMD ARGS...
#                                       runs CMD in the session that --start made in DIR
#   tests/e2e/wine-env.sh --in-if-started DIR CMD ARGS...
#                                       the same when there is such a session, else CMD as it is
#   tests/e2e/wine-env.sh --stop DIR    stops that session's Xvfb and wineserver, removes DIR
#
# The last three are the test suite's fixture: one session for the whole run, set up once.
#
# Without DISPLAY it starts its own Xvfb on a free display. Without WINEPREFIX it creates a
# private 32-bit prefix in a temporary folder and initialises it quietly. On exit it stops the
# Xvfb and the wineserver it started and removes the temporary prefix; a caller's own display
# and prefix are left alone. Works as root, without a display and without standard input.
# Exports SELV_WINE_ENV=1 so that a program can tell it already runs inside.

_selv_sourced=0
[[ "${BASH_SOURCE[0]}" != "$0" ]] && _selv_sourced=1

_selv_fail() {
  echo "wine-env.sh: $*" >&2
  if ((_selv_sourced)); then return 1; else exit 3; fi
}

_selv_cleanup() {
  if [[ -n "${_selv_own_prefix:-}" && -n "${WINEPREFIX:-}" ]]; then
    wineserver -k >/dev/null 2>&1 </dev/null || true
  elif [[ -n "${_selv_started_server:-}" ]]; then
    # A caller's prefix: stop only the persistent server we asked for.
    wineserver -k >/dev/null 2>&1 </dev/null || true
  fi
  if [[ -n "${_selv_xvfb_pid:-}" ]]; then
    kill "$_selv_xvfb_pid" 2>/dev/null || true
    wait "$_selv_xvfb_pid" 2>/dev/null || true
  fi
  if [[ -n "${_selv_tmp:-}" && -d "$_selv_tmp" ]]; then
    rm -rf "$_selv_tmp"
  fi
  _selv_xvfb_pid="" _selv_tmp="" _selv_own_prefix="" _selv_started_server=""
}

_selv_setup() {
  command -v wine >/dev/null || { _selv_fail "wine is not installed"; return 1; }
  if [[ -n "${_selv_session:-}" ]]; then
    _selv_tmp=$_selv_session
  else
    _selv_tmp=$(mktemp -d "${TMPDIR:-/tmp}/selv-wine.XXXXXX") || { _selv_fail "cannot create a temp folder"; return 1; }
  fi

  if [[ -z "${DISPLAY:-}" ]]; then
    command -v Xvfb >/dev/null || { _selv_fail "Xvfb is not installed"; return 1; }
    # -displayfd lets the server pick a free display itself, so parallel runs never collide.
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset \
      3>"$_selv_tmp/display" </dev/null >"$_selv_tmp/xvfb.log" 2>&1 &
    _selv_xvfb_pid=$!
    local n
    for ((n = 0; n < 100; n++)); do
      [[ -s "$_selv_tmp/display" ]] && break
      kill -0 "$_selv_xvfb_pid" 2>/dev/null || break
      sleep 0.1
    done
    [[ -s "$_selv_tmp/display" ]] || { cat "$_selv_tmp/xvfb.log" >&2; _selv_fail "Xvfb did not start"; return 1; }
    export DISPLAY=":$(tr -d '[:space:]' <"$_selv_tmp/display")"
  fi

  export WINEDEBUG="${WINEDEBUG:--all}"
  # No Mono or Gecko installer dialogs.
  export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
  if [[ -z "${WINEPREFIX:-}" ]]; then
    export WINEPREFIX="$_selv_tmp/prefix"
    export WINEARCH=win32
    _selv_own_prefix=1
  fi

  # A persistent server makes every later wine start cheap; it is killed on exit.
  wineserver -p </dev/null >/dev/null 2>&1 && _selv_started_server=1
  if ! wineboot -i </dev/null >"$_selv_tmp/wineboot.log" 2>&1; then
    cat "$_selv_tmp/wineboot.log" >&2
    _selv_fail "wineboot failed in $WINEPREFIX"
    return 1
  fi
  if [[ -n "${_selv_own_prefix:-}" ]]; then
    # Wine's own fonts (MS Sans Serif, Tahoma, Marlett for the caption buttons, ...) are meant to
    # be in the prefix's Fonts folder, where its registry looks for them; a fresh prefix may not
    # have got them.
    local fonts="$WINEPREFIX/drive_c/windows/Fonts" data
    for data in /usr/share/wine/fonts /usr/lib/wine/fonts /opt/wine-stable/share/wine/fonts; do
      if [[ -d "$data" && ! -e "$fonts/marlett.ttf" ]]; then
        mkdir -p "$fonts" && cp -n "$data"/* "$fonts"/ 2>/dev/null
        break
      fi
    done
  fi
  if [[ -n "${_selv_own_prefix:-}" && -n "${_selv_xvfb_pid:-}" ]]; then
    # Our Xvfb has no window manager: unmanaged windows keep Wine from waiting two seconds for
    # one whenever a window is hidden or destroyed.
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null >>"$_selv_tmp/wineboot.log" 2>&1 ||
      { cat "$_selv_tmp/wineboot.log" >&2; _selv_fail "cannot configure the prefix"; return 1; }
  fi
  export SELV_WINE_ENV=1
}

# The environment of a session in DIR, as lines a shell can source.
_selv_write_session() {
  local name
  {
    for name in DISPLAY WINEPREFIX WINEARCH WINEDEBUG WINEDLLOVERRIDES SELV_WINE_ENV; do
      [[ -n "${!name:-}" ]] && printf 'export %s=%q\n' "$name" "${!name}"
    done
  } >"$_selv_session/env"
  [[ -n "${_selv_xvfb_pid:-}" ]] && echo "$_selv_xvfb_pid" >"$_selv_session/xvfb.pid"
  return 0
}

if ((!_selv_sourced)) && [[ "${1:-}" =~ ^--(start|in|in-if-started|stop)$ ]]; then
  mode=$1
  _selv_session=${2:?"usage: $0 $mode DIR"}
  shift 2
  case "$mode" in
    --start)
      # A session left by a run that was stopped half-way goes first.
      if [[ -f "$_selv_session/env" ]]; then "$0" --stop "$_selv_session"; fi
      rm -rf "$_selv_session"
      mkdir -p "$_selv_session" || _selv_fail "cannot create $_selv_session"
      _selv_session=$(cd "$_selv_session" && pwd)
      # Nothing of the caller's: the session's own display and prefix.
      unset DISPLAY WINEPREFIX
      _selv_setup || { _selv_cleanup; exit 3; }
      _selv_write_session
      exit 0
      ;;
    --in | --in-if-started)
      if [[ ! -f "$_selv_session/env" ]]; then
        [[ "$mode" == --in-if-started ]] || _selv_fail "no session in $_selv_session (start it with --start)"
        exec "$@"
      fi
      # shellcheck disable=SC1091
      source "$_selv_session/env"
      exec "$@"
      ;;
    --stop)
      if [[ -f "$_selv_session/env" ]]; then
        # shellcheck disable=SC1091
        (source "$_selv_session/env" && wineserver -k >/dev/null 2>&1 </dev/null) || true
      fi
      if [[ -f "$_selv_session/xvfb.pid" ]]; then kill "$(cat "$_selv_session/xvfb.pid")" 2>/dev/null || true; fi
      rm -rf "$_selv_session"
      exit 0
      ;;
  esac
fi

if ((_selv_sourced)); then
  trap _selv_cleanup EXIT
  _selv_setup || { _selv_cleanup; return 1; }
else
  if (($# == 0)); then
    echo "usage: $0 CMD [ARGS...]   (or source it)" >&2
    exit 2
  fi
  trap _selv_cleanup EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  _selv_setup
  "$@"
  exit $?
fi
