#!/usr/bin/env bash
# outside_end_e2e.sh HOW VARDOKE2 WORKDIR
# Ends the real trainer from outside while a test plays through a private sound server, under a
# private X server: HOW is sigterm, sighup or sigint (the signal) or windowclose (its window
# destroyed by another X client). The program must end as its Exit button ends it: status 0,
# the settings stored (the placement included, which the file lacked), nothing on stderr about
# X errors.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

if [ "$1" != "--inner" ]; then
  how=$1 vardoke2=$2 work=$3
  rm -rf "$work"
  mkdir -p "$work/config/vardoke2"
  cat >"$work/config/vardoke2/registry.reg" <<'REG'
Windows Registry Editor Version 5.00

[HKEY_CURRENT_USER\Software\Quenwick\Vardoke]
"Speed"=dword:00000028
"Spacing"=dword:00000001
"Test"=dword:00000000
"Pitch"=dword:00000007
"Volume"=dword:00000001
REG
  exec "$root/scripts/with-pulse.sh" /dev/null "$root/scripts/with-xvfb.sh" "$0" --inner "$@"
fi
shift
how=$1 vardoke2=$2 work=$3
# shellcheck source=tests/support/x11_wait.sh
source "$root/tests/support/x11_wait.sh"
export XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=xcb

fail() { echo "FAIL ($how): $*" >&2; import -window root "$work/failure.png" 2>/dev/null || true; exit 1; }

# A script's background job would start with SIGINT ignored, which the trainer respects.
env --default-signal=INT,HUP,TERM "$vardoke2" >"$work/stdout.log" 2>"$work/stderr.log" &
app=$!
trap 'kill -KILL $app 2>/dev/null || true' EXIT

win=$(wait_for_window '^Vardoke2 - ') && [ -n "$win" ] || fail "the main window did not appear"
focus_past_splash "$win" || fail "the splash did not come and go"
click_client "$win" 40 214  # Start
# Playing: the trainer's stream is on the sound server.
for _ in $(seq 200); do
  [ -n "$(pactl list short sink-inputs 2>/dev/null)" ] && break
  sleep 0.05
done
[ -n "$(pactl list short sink-inputs 2>/dev/null)" ] || fail "the test did not start playing"

case "$how" in
  sigterm) kill -TERM $app ;;
  sighup) kill -HUP $app ;;
  sigint) kill -INT $app ;;
  windowclose) xdotool windowclose "$win" ;;
  *) fail "unknown way to end: $how" ;;
esac
wait_for_exit $app 20 || fail "the trainer did not end"
status=0
wait $app || status=$?
trap - EXIT
[ $status -eq 0 ] || fail "the trainer ended with status $status"

reg="$work/config/vardoke2/registry.reg"
for value in '"Speed"=dword:00000028' '"Spacing"=dword:00000001' '"Test"=dword:00000000' \
  '"Pitch"=dword:00000007' '"Volume"=dword:00000001'; do
  grep -qiF "$value" "$reg" || fail "settings file lacks $value: $(cat "$reg")"
done
grep -qi '"WindowPos"=hex:' "$reg" || fail "the settings were not stored: $(cat "$reg")"
if grep -qi 'xcb\|error' "$work/stderr.log"; then
  fail "stderr: $(cat "$work/stderr.log")"
fi
echo "the trainer ended as Exit ends it ($how)"
