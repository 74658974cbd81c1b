#!/usr/bin/env bash
# with-pulse.sh CAPTURE_FILE COMMAND...
# Runs COMMAND against a private PulseAudio server whose default sink is a null sink at the
# trainer's own format (8000 Hz, s16le, mono). Everything played reaches CAPTURE_FILE bit for bit,
# raw s16le, preceded by a stretch of silence. Pass /dev/null to discard it. Exits with COMMAND's
# status. Works as any user, root included.
set -uo pipefail
capture=$1; shift
dir=$(mktemp -d)
export PULSE_RUNTIME_PATH=$dir PULSE_STATE_PATH=$dir/state PULSE_SERVER=unix:$dir/native
unset PULSE_COOKIE
pulseaudio --daemonize=no -n --exit-idle-time=-1 --disallow-exit --use-pid-file=no \
  --load="module-native-protocol-unix auth-anonymous=1 socket=$dir/native" \
  --load="module-null-sink sink_name=cap rate=8000 format=s16le channels=1 norewinds=1" \
  --log-target=file:$dir/pulse.log >/dev/null 2>&1 &
pulse_pid=$!
cleanup() {
  [ -n "${parec_pid:-}" ] && kill -INT "$parec_pid" 2>/dev/null && wait "$parec_pid" 2>/dev/null
  kill "$pulse_pid" 2>/dev/null; wait "$pulse_pid" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
for _ in $(seq 200); do pactl info >/dev/null 2>&1 && break; sleep 0.05; done
if ! pactl info >/dev/null 2>&1; then
  echo "with-pulse.sh: the private PulseAudio server did not start" >&2
  cat "$dir/pulse.log" >&2
  exit 1
fi
pactl set-default-sink cap >/dev/null
parec -d cap.monitor --raw --format=s16le --rate=8000 --channels=1 --latency-msec=20 >"$capture" &
parec_pid=$!
# shellcheck source=tests/support/pulse_wait.sh
source "$(dirname "${BASH_SOURCE[0]}")/../tests/support/pulse_wait.sh"
recorder_ready "$parec_pid" "$capture" || { echo "with-pulse.sh: parec did not start" >&2; exit 1; }
"$@"
status=$?
# The last played samples reach the recorder: no stream left playing, then 100 ms more recorded.
wait_for_silence 20 && recorded_past_now "$capture" 20 ||
  echo "with-pulse.sh: the recording did not catch up with what was played" >&2
exit $status
