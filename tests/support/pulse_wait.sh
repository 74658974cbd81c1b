# shellcheck shell=bash
# Sourced by the scripts that play into a private PulseAudio server (scripts/with-pulse.sh,
# tests/support/pulse_server.sh and the end-to-end tests): waits for what the server shows,
# never for a fixed time. Each function gives up after its limit in seconds.

# playing: whether a stream plays into the server (a recorder's stream is a source output).
playing() { [ -n "$(pactl list short sink-inputs 2>/dev/null)" ]; }

# wait_for_playing [LIMIT]: returns once a stream plays into the server.
wait_for_playing() {
  local end=$((SECONDS + ${1:-20}))
  until playing; do
    [ $SECONDS -lt $end ] || return 1
    sleep 0.02
  done
}

# wait_for_silence [LIMIT]: returns once no stream plays into the server. Looks five times a
# second: each look is a client of the server that is playing, and a test's sound must not
# starve for it.
wait_for_silence() {
  local end=$((SECONDS + ${1:-20}))
  while playing; do
    [ $SECONDS -lt $end ] || return 1
    sleep 0.2
  done
}

# recorder_ready PID FILE [LIMIT]: returns once the recorder PID (parec) has its stream on the
# server and, when FILE is a regular file, its first samples are in FILE: what plays from then
# on is recorded.
recorder_ready() {
  local end=$((SECONDS + ${3:-20}))
  until pactl list source-outputs 2>/dev/null |
    grep -qF "application.process.id = \"$1\"" && { [ ! -f "$2" ] || [ -s "$2" ]; }; do
    kill -0 "$1" 2>/dev/null || return 1
    [ $SECONDS -lt $end ] || return 1
    sleep 0.02
  done
}

# recorded_past_now FILE [LIMIT]: returns once the recording FILE holds 100 ms more than it does
# now. The monitor hands over what was played in order, so then everything played until now is
# in FILE. Nothing to wait for when FILE is not a regular file (/dev/null).
recorded_past_now() {
  [ -f "$1" ] || return 0
  local want=$(($(stat -c %s "$1") + 1600)) end=$((SECONDS + ${2:-20}))
  until [ "$(stat -c %s "$1")" -ge "$want" ]; do
    [ $SECONDS -lt $end ] || return 1
    sleep 0.02
  done
}
