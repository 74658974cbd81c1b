# shellcheck shell=bash disable=SC2154  # $work is the sourcing script's
# Sourced by the end-to-end tests that drive the whole program under a private X server, a
# private sound server and, for those that read the window as a screen reader does, a private
# accessibility bus. Sources x11_wait.sh. The sourcing script names its working folder in $work;
# the program's process is $app, the accessibility bus's $bus, the main window $win.
#
# Before the private servers:
#   e2e_workdir WORK: empties WORK and writes the program's settings file there: the file's
#     header, then the settings read from stdin, one "Name"=value line each.
# Under them:
#   e2e_environment [--a11y]: the program's configuration and history in $work; with --a11y, on
#     the accessibility bus.
#   fail MESSAGE: says what failed, takes a screenshot and ends the test.
#   wait_for SECONDS COMMAND...: until COMMAND succeeds, polling every 0.1 s.
#   read_ui WHAT...: reads the window over the accessibility bus (tests/e2e/atspi_read.py).
#   e2e_start VARDOKE2: starts the accessibility bus and the program (logs in $work); both are
#     killed should the test end early.
#   e2e_main_window: waits for the main window; sets win.
#   e2e_past_splash: waits until the program is on the bus, then gives the main window its
#     first focus and waits until the splash has come and gone.
#   windows N: whether the program shows N windows.
#   e2e_wait_end [HOW]: waits for the program to end after HOW (an Exit, a key) and for its
#     status, which must be 0, then stops the bus.
e2e_support=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tests/support/x11_wait.sh
source "$e2e_support/x11_wait.sh"
app="" bus=""

e2e_workdir() {
  rm -rf "$1"
  mkdir -p "$1/config/vardoke2" "$1/data"
  {
    printf 'Windows Registry Editor Version 5.00\n\n'
    printf '[HKEY_CURRENT_USER\\Software\\Quenwick\\Vardoke]\n'
    cat
  } >"$1/config/vardoke2/registry.reg"
}

e2e_environment() {
  export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" QT_QPA_PLATFORM=xcb
  if [ "${1:-}" = --a11y ]; then
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 NO_AT_BRIDGE=0
  fi
}

fail() { echo "FAIL: $*" >&2; import -window root "$work/failure.png" 2>/dev/null || true; exit 1; }

wait_for() {
  local deadline=$((SECONDS + $1)); shift
  until "$@" >/dev/null 2>&1; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.1
  done
}

read_ui() { /usr/bin/python3 "$e2e_support/../e2e/atspi_read.py" "$@"; }

e2e_start() {
  /usr/libexec/at-spi-bus-launcher --launch-immediately &
  bus=$!
  "$1" >"$work/stdout.log" 2>"$work/stderr.log" &
  app=$!
  trap 'kill $app $bus 2>/dev/null || true' EXIT
}

e2e_main_window() {
  win=$(timeout 20 xdotool search --sync --onlyvisible --name '^Vardoke2 - ' | head -n1) ||
    fail "the main window did not appear"
}

windows() { [ "$(xdotool search --onlyvisible --pid "$app" 2>/dev/null | wc -l)" -eq "$1" ]; }

# The first focus brings up the splash, which holds the window for three seconds (the program's
# visible windows: the main one and the splash).
e2e_past_splash() {
  wait_for 20 read_ui ready || fail "the trainer is not on the accessibility bus"
  xdotool windowfocus --sync "$win"
  wait_for 10 windows 2 || fail "no splash came up"
  wait_for 10 windows 1 || fail "the splash did not go"
  xdotool windowfocus --sync "$win"
}

e2e_wait_end() {
  wait_for_exit "$app" 10 || fail "the trainer did not end${1:+ after $1}"
  wait "$app" || fail "the trainer exited with status $?"
  trap - EXIT
  [ -z "$bus" ] || kill "$bus" 2>/dev/null || true
}
