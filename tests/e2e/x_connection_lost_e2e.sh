#!/usr/bin/env bash
# x_connection_lost_e2e.sh HOW VARDOKE2 WORKDIR
# Loses the real trainer's X connection while a test plays through a private sound server: HOW is
# windowkill (another client has the server close the trainer's connection) or server_killed (the
# X server itself ends). The settings and the placement changed in the run must be stored as Exit
# stores them: a speed set with the keyboard and a window moved by another client.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

if [ "$1" != "--inner" ]; then
  exec "$root/scripts/with-pulse.sh" /dev/null "$0" --inner "$@"
fi
shift
how=$1 vardoke2=$2 work=$3
rm -rf "$work"
mkdir -p "$work/config"
# shellcheck source=tests/support/x11_wait.sh
source "$root/tests/support/x11_wait.sh"
export XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY

fail() { echo "FAIL ($how): $*" >&2; exit 1; }

# A server of this test's own, so that it can be killed.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
trap 'kill -KILL ${app:-} $xvfb 2>/dev/null || true' EXIT
for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n1 "$work/display")"

"$vardoke2" >"$work/stdout.log" 2>"$work/stderr.log" &
app=$!
win=$(wait_for_window '^Vardoke2 - ') && [ -n "$win" ] || fail "the main window did not appear"
focus_past_splash "$win" || fail "the splash did not come and go"

# Moved by another client (no window manager: the window is its own frame), then the speed track
# bar focused with a click and sent to an end with the keyboard. The caption follows the speed;
# once it has changed, the trainer has also seen the move, which the server reported first.
xdotool windowmove --sync "$win" 123 156
click_client "$win" 34 298
xdotool key --window "$win" End
end=$((SECONDS + 10))
until title=$(xdotool getwindowname "$win") && [ "${title%% wpm*}" != "Vardoke2 - 12" ]; do
  [ $SECONDS -lt $end ] || fail "the speed did not change: '$title'"
  sleep 0.05
done
speed=${title#Vardoke2 - }
speed=${speed%% wpm*}

click_client "$win" 40 214  # Start
for _ in $(seq 200); do
  [ -n "$(pactl list short sink-inputs 2>/dev/null)" ] && break
  sleep 0.05
done
[ -n "$(pactl list short sink-inputs 2>/dev/null)" ] || fail "the test did not start playing"

start=$(date +%s%N)
case "$how" in
  windowkill) xdotool windowkill "$win" ;;
  server_killed) kill -TERM $xvfb ;;
  *) fail "unknown way to lose the connection: $how" ;;
esac
wait_for_exit $app 20 || fail "the trainer did not end"
took=$((($(date +%s%N) - start) / 1000000))
status=0
wait $app || status=$?
[ $status -lt 128 ] || fail "the trainer died of signal $((status - 128)): $(cat "$work/stderr.log")"

reg="$work/config/vardoke2/registry.reg"
[ -f "$reg" ] || fail "nothing was stored (stderr: $(cat "$work/stderr.log"))"
grep -qiF "$(printf '"Speed"=dword:%08x' "$speed")" "$reg" ||
  fail "the speed $speed is not stored: $(cat "$reg")"
# WindowPos: state, then top 156 (0x9c) and left 123 (0x7b), little-endian.
grep -qi '"WindowPos"=hex:00,00,00,00,9c,00,00,00,7b,00,00,00,' "$reg" ||
  fail "the placement is not stored: $(cat "$reg")"
[ ! -e "$reg.lock" ] || fail "the lock file was left"
[ -z "$(pactl list short sink-inputs 2>/dev/null)" ] || fail "the sound stream was left open"
echo "connection lost ($how): the trainer ended in $took ms with status $status, speed $speed" \
  "and the placement stored"
