#!/usr/bin/env bash
# xvfb_startup_messages_test.sh VARDOKE2 WORKDIR   (run under scripts/with-xvfb.sh)
# Starts the real program with no sound server to reach, so that PortAudio and its host APIs
# (ALSA, JACK) start while the window comes up, and with a folder where the settings file should
# be. The program's own line about the folder must reach stderr, and nothing of the sound
# libraries' probing may.
set -uo pipefail
program=$1
work=$2
rm -rf "$work"
mkdir -p "$work/config/vardoke2/registry.reg" "$work/runtime"
chmod 700 "$work/runtime"
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# shellcheck source=tests/support/x11_wait.sh
source "$root/tests/support/x11_wait.sh"
fail() { echo "FAIL: $*" >&2; [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null; exit 1; }

# No PulseAudio server (the program then plays through PortAudio) and no JACK server.
env -u VARDOKE_SOUND_LOG -u JACK_DEFAULT_SERVER PULSE_SERVER="unix:$work/no-server" \
  XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config" \
  "$program" >"$work/stdout.log" 2>"$work/stderr.log" &
pid=$!
win=$(wait_for_window '^Vardoke2 - ')
[ -n "$win" ] || fail "no window titled Vardoke2 appeared: $(cat "$work/stderr.log")"
# At its end the program waits for the sound output to be ready, so everything PortAudio's start
# printed is in the log by then.
kill -TERM "$pid"
wait_for_exit "$pid" || fail "the program did not end on SIGTERM"
wait "$pid"
status=$?
pid=

want="vardoke2: $work/config/vardoke2/registry.reg is a folder, not a settings file: it is left alone, and the settings are neither read from it nor stored in it."
grep -qxF -- "$want" "$work/stderr.log" || fail "the folder was not reported; stderr: $(cat "$work/stderr.log")"
others=$(grep -vxF -- "$want" "$work/stderr.log")
[ -z "$others" ] || fail "stderr holds more than the program's own line: $others"
[ "$status" -eq 0 ] || fail "the program ended with status $status"
echo "stderr: $(wc -c <"$work/stderr.log") bytes, the program's own line only"
