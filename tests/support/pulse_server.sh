# shellcheck shell=bash
# Sourced by the tests that run a private PulseAudio server themselves (as scripts/with-pulse.sh
# starts one), so that they can kill, freeze or replace it under the program.
#
# pulse_start CAPTURE: starts a server whose default sink is a null sink at the trainer's format,
#   always at the same socket in this shell (so that a program finds a new server where the old
#   one was), and records the sink's monitor into CAPTURE (raw s16le; /dev/null for none).
#   Exports the PULSE_* variables that lead clients to it. Returns 1 when it does not come up.
# pulse_stop SIGNAL: stops the recorder, then the server with SIGNAL (a frozen one is woken, so
#   that the signal takes effect).
# pulse_cleanup: stops whatever is still running and removes the server's directory.
pulse_dir="" pulse_pid="" parec_pid=""
# shellcheck source=tests/support/pulse_wait.sh
source "$(dirname "${BASH_SOURCE[0]}")/pulse_wait.sh"

pulse_start() {
  [ -n "$pulse_dir" ] || pulse_dir=$(mktemp -d)
  export PULSE_RUNTIME_PATH=$pulse_dir PULSE_STATE_PATH=$pulse_dir/state
  export PULSE_SERVER=unix:$pulse_dir/native
  unset PULSE_COOKIE
  pulseaudio --daemonize=no -n --exit-idle-time=-1 --disallow-exit --use-pid-file=no \
    --load="module-native-protocol-unix auth-anonymous=1 socket=$pulse_dir/native" \
    --load="module-null-sink sink_name=cap rate=8000 format=s16le channels=1 norewinds=1" \
    --log-target="file:$pulse_dir/pulse.log" >/dev/null 2>&1 &
  pulse_pid=$!
  local _
  for _ in $(seq 200); do pactl info >/dev/null 2>&1 && break; sleep 0.05; done
  pactl info >/dev/null 2>&1 || { cat "$pulse_dir/pulse.log" >&2; return 1; }
  pactl set-default-sink cap >/dev/null
  parec -d cap.monitor --raw --format=s16le --rate=8000 --channels=1 --latency-msec=20 >"$1" &
  parec_pid=$!
  recorder_ready "$parec_pid" "$1"
}

pulse_stop() {
  if [ -n "$parec_pid" ]; then
    kill -INT "$parec_pid" 2>/dev/null || true
    wait "$parec_pid" 2>/dev/null || true
  fi
  if [ -n "$pulse_pid" ]; then
    kill "-$1" "$pulse_pid" 2>/dev/null || true
    kill -CONT "$pulse_pid" 2>/dev/null || true
    wait "$pulse_pid" 2>/dev/null || true
  fi
  parec_pid="" pulse_pid=""
}

pulse_cleanup() {
  local pid
  for pid in $parec_pid $pulse_pid; do
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  parec_pid="" pulse_pid=""
  [ -z "$pulse_dir" ] || rm -rf "$pulse_dir"
  pulse_dir=""
}
