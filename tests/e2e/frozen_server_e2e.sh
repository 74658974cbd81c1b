#!/usr/bin/env bash
# frozen_server_e2e.sh SCENARIO VARDOKE2 CAPTURE_CHECK WORKDIR
# The sound server stops answering (SIGSTOP: frozen, not dead) under the real trainer, which
# plays into it under a private X server while a screen reader's questions (AT-SPI) check,
# all the while the server is frozen, that the window goes on answering.
#   mid_test        frozen while a file test plays: the warning that the sound stopped, the test
#                   stopped with Continue offered; the server thaws, nothing of the failed
#                   stream stays on it, Continue plays the rest, and the capture holds the test
#                   resumed from the start of a character; Exit stores the settings.
#   before_start    frozen before Start: the open error (no device driver, no format error) once
#                   the open has waited its bound; Exit while the server is still frozen ends
#                   the program and stores the settings.
#   before_launch   frozen before the trainer starts: the window comes all the same, and then as
#                   before_start.
#   exit_mid_test   frozen while a test plays, Exit at once: the program ends within the close
#                   query's bound and stores the settings.
#   short_freeze    frozen for a second while a file test plays, shorter than the device waits
#                   for a stream that stands still: no warning, the test goes on to its end, and
#                   the capture holds the whole test with silence where the server stood still,
#                   nothing of it lost or played twice.
#   thawed_after_open_error
#                   frozen before Start, the open error; the server thaws: nothing of the open
#                   that gave up stays on it, and the next Start plays.
#   thawed_after_long_freeze
#                   the same, the server thawing only after the client library too has given up
#                   waiting for it (half a minute).
# Each run notes how long the trainer took (freeze to warning, Start to open error, Exit to
# the process gone) in WORKDIR/figures.txt; the limits below only catch a hang.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

if [ "$1" != "--inner" ]; then
  scenario=$1 vardoke2=$2 check=$3 work=$4
  rm -rf "$work"
  mkdir -p "$work/config/vardoke2"
  # The file test for the scenario whose sound is checked, the digits test for the others.
  test_type=00000000
  case "$scenario" in mid_test | short_freeze) test_type=00000003 ;; esac
  cat >"$work/config/vardoke2/registry.reg" <<EOF
Windows Registry Editor Version 5.00

[HKEY_CURRENT_USER\\Software\\Quenwick\\Vardoke]
"Speed"=dword:00000028
"Spacing"=dword:00000001
"Test"=dword:$test_type
"Pitch"=dword:00000007
"Volume"=dword:00000001
EOF
  printf 'cq de vrd\r\nparis 73\r\n' >"$work/text.txt"
  "$check" render "$work/text.txt" 40 1 7 1 "$work/expected.raw" >"$work/duration_ms"
  "$root/scripts/with-xvfb.sh" dbus-run-session -- "$0" --inner "$@"
  case "$scenario" in
    mid_test) exec "$check" resumed "$work/expected.raw" "$work/capture.raw" ;;
    short_freeze) exec "$check" gapped "$work/expected.raw" "$work/capture.raw" ;;
  esac
  exit 0
fi
shift
scenario=$1 vardoke2=$2 check=$3 work=$4

# shellcheck source=tests/support/e2e_session.sh
source "$root/tests/support/e2e_session.sh"
# shellcheck source=tests/support/pulse_server.sh
source "$root/tests/support/pulse_server.sh"
export XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=xcb
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 NO_AT_BRIDGE=0
# As a user runs it, the sound libraries' messages go nowhere; asked for, they go to the sound
# log. Never to stderr.
unset VARDOKE_SOUND_LOG
case "$scenario" in
  before_start | thawed_after_long_freeze) export VARDOKE_SOUND_LOG="$work/sound.log" ;;
esac

fail() { echo "FAIL ($scenario): $*" >&2; import -window root "$work/failure.png" 2>/dev/null || true; exit 1; }
now_ms() { date +%s%3N; }
figure() { echo "$1 $2 ms" >>"$work/figures.txt"; }

app="" bus=""
cleanup() {
  [ -z "$app" ] || kill -KILL "$app" 2>/dev/null || true
  [ -z "$bus" ] || kill "$bus" 2>/dev/null || true
  pulse_cleanup
}
trap cleanup EXIT

capture=/dev/null
case "$scenario" in mid_test | short_freeze) capture="$work/capture.raw" ;; esac
pulse_start "$capture" || fail "the private PulseAudio server did not start"
/usr/libexec/at-spi-bus-launcher --launch-immediately &
bus=$!

[ "$scenario" = before_launch ] && kill -STOP "$pulse_pid"
"$vardoke2" >"$work/stdout.log" 2>"$work/stderr.log" &
app=$!
win=$(wait_for_window '^Vardoke2 - ') && [ -n "$win" ] || fail "the main window did not appear"
for _ in $(seq 200); do read_ui ready && break; sleep 0.1; done
read_ui ready || fail "the trainer is not on the accessibility bus"
focus_past_splash "$win" || fail "the splash did not come and go"

click() { click_client "$win" "$1" "$2"; }
start_btn() { click 40 214; }
pause_btn() { click 116 214; }
exit_btn() { click 500 214; }
status_is() { [ "$(read_ui status)" = "$1" ]; }
warning_up() { xdotool search --onlyvisible --name '^Warning$' >/dev/null 2>&1; }
warning_gone() { ! warning_up; }
echo_shown() { [ -n "$(read_ui echo | tr -d ' \n')" ]; }
trainer_streams_gone() { [ -z "$(pactl list short sink-inputs 2>/dev/null)" ]; }
playing() { [ -n "$(pactl list short sink-inputs 2>/dev/null)" ]; }
# answering_until SECONDS COMMAND...: as wait_for, and between two looks the window must answer
# a screen reader's question within 1.5 s: a window thread that waits on the frozen server
# answers nothing until the server thaws.
answering_until() {
  local deadline=$((SECONDS + $1)); shift
  until "$@" >/dev/null 2>&1; do
    read_ui --within 1500 status >/dev/null ||
      fail "the window did not answer while the sound server was frozen"
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.05
  done
}
# note_when SECONDS FILE COMMAND...: in the background, the time [ms] at which COMMAND first
# succeeds goes into FILE (nothing if it never does within SECONDS).
note_when() {
  local limit=$1 file=$2; shift 2
  (
    end=$((SECONDS + limit))
    until "$@" >/dev/null 2>&1; do
      [ $SECONDS -lt $end ] || exit 0
      sleep 0.02
    done
    now_ms >"$file"
  ) &
}
freeze() { kill -STOP "$pulse_pid"; }
thaw() { kill -CONT "$pulse_pid"; }
# The warning shown: its text, dismissed with its button.
warning_text() { read_ui dialog Warning; }
dismiss_warning() {
  xdotool windowfocus --sync "$(xdotool search --onlyvisible --name '^Warning$' | head -n1)"
  xdotool key Return
  wait_for 10 warning_gone || fail "the warning did not close"
  xdotool windowfocus --sync "$win"
}
expect_stopped() {
  status_is "Тест остановлен" || fail "the status reads '$(read_ui status)'"
  [ "$(read_ui button Продолжить)" = enabled ] || fail "Continue is not offered"
}

if [ "$scenario" = mid_test ] || [ "$scenario" = short_freeze ]; then
  # The file test: its file chosen through the file dialog.
  click 476 336
  dialog=$(wait_for_window 'Select text file for test' 10) && [ -n "$dialog" ] ||
    fail "the file dialog did not open"
  focus_window "$dialog" || fail "the file dialog did not take the focus"
  xdotool type --delay 15 "$work/text.txt"
  xdotool key Return
  wait_until_gone 'Select text file for test' 10 || fail "the file dialog did not take the path"
  xdotool windowfocus --sync "$win"
fi
duration_s=$(($(cat "$work/duration_ms") / 1000 + 1))

case "$scenario" in
  mid_test | exit_mid_test)
    start_btn
    wait_for 10 playing || fail "the test did not start playing"
    if [ "$scenario" = mid_test ]; then
      # Frozen once something has been heard, so that the failure is one of a playing stream.
      wait_for 20 echo_shown || fail "nothing was echoed"
    fi
    freeze
    frozen_at=$(now_ms)
    if [ "$scenario" = exit_mid_test ]; then
      exit_at=$(now_ms)
      exit_btn
      wait_for_exit "$app" 15 || fail "the trainer did not end after Exit while the server was frozen"
      figure exit_to_gone $(($(now_ms) - exit_at))
    else
      note_when 30 "$work/warning_at" warning_up
      answering_until 30 warning_up || fail "no warning while the sound server was frozen"
      wait_for 2 test -s "$work/warning_at" || fail "the time the warning came was not noted"
      figure freeze_to_warning $(($(cat "$work/warning_at") - frozen_at))
      text=$(warning_text)
      grep -qxF 'Waveform audio stopped!' <<<"$text" &&
        grep -qxF 'no device driver present' <<<"$text" || fail "the warning reads: $text"
      import -window root "$work/stopped.png"
      dismiss_warning
      expect_stopped
      thaw
      wait_for 10 trainer_streams_gone ||
        fail "the failed stream stayed on the server after it thawed: $(pactl list short sink-inputs)"
      pause_btn # Continue
      wait_for $((duration_s + 20)) status_is "Тест закончен" ||
        fail "the test did not end after Continue: '$(read_ui status)'"
      import -window root "$work/finished.png"
    fi
    ;;
  short_freeze)
    start_btn
    wait_for 10 playing || fail "the test did not start playing"
    wait_for 20 echo_shown || fail "nothing was echoed"
    freeze
    frozen_at=$(now_ms)
    a_second_passed() { [ $(($(now_ms) - frozen_at)) -ge 1000 ]; }
    answering_until 10 a_second_passed || fail "the second of freezing did not pass"
    thaw
    warning_up && fail "a warning came for a server that stood still for a second"
    ended_or_warned() { warning_up || status_is "Тест закончен"; }
    wait_for $((duration_s + 20)) ended_or_warned || fail "the test did not end: '$(read_ui status)'"
    warning_up && fail "a warning came after the server went on: $(warning_text)"
    import -window root "$work/finished.png"
    ;;
  before_start | before_launch | thawed_after_open_error | thawed_after_long_freeze)
    [ "$scenario" = before_launch ] || freeze
    note_when 30 "$work/warning_at" warning_up
    started_at=$(now_ms)
    start_btn
    answering_until 30 warning_up || fail "no open error while the sound server was frozen"
    wait_for 2 test -s "$work/warning_at" || fail "the time the open error came was not noted"
    figure start_to_open_error $(($(cat "$work/warning_at") - started_at))
    text=$(warning_text)
    grep -qxF 'Error opening waveform audio!' <<<"$text" &&
      grep -qxF 'no device driver present' <<<"$text" || fail "the open error reads: $text"
    import -window root "$work/open_error.png"
    dismiss_warning
    expect_stopped
    if [ "$scenario" = before_start ] || [ "$scenario" = before_launch ]; then
      exit_at=$(now_ms)
      exit_btn
      wait_for_exit "$app" 15 || fail "the trainer did not end after Exit while the server was frozen"
      figure exit_to_gone $(($(now_ms) - exit_at))
    else
      if [ "$scenario" = thawed_after_long_freeze ]; then
        gave_up() { grep -q 'a stream was never made' "$work/sound.log"; }
        answering_until 60 gave_up || fail "the device did not see the stream given up"
      fi
      thaw
      wait_for 10 trainer_streams_gone ||
        fail "the open that gave up left a stream on the server: $(pactl list short sink-inputs)"
      start_btn
      wait_for 20 echo_shown || fail "the next Start did not play"
    fi
    ;;
  *) fail "unknown scenario" ;;
esac

if kill -0 "$app" 2>/dev/null; then
  xdotool windowfocus --sync "$win"
  exit_btn
  wait_for_exit "$app" 15 || fail "the trainer did not end after Exit"
fi
status=0
wait "$app" || status=$?
app=""
[ $status -eq 0 ] || fail "the trainer exited with status $status"

reg="$work/config/vardoke2/registry.reg"
grep -qi '"WindowPos"=hex:' "$reg" || fail "the settings were not stored: $(cat "$reg")"
for value in '"Speed"=dword:00000028' '"Spacing"=dword:00000001' '"Pitch"=dword:00000007' \
  '"Volume"=dword:00000001'; do
  grep -qiF "$value" "$reg" || fail "settings file lacks $value"
done
# Nothing on stderr but Qt's own notes about the test machine.
if grep -vqE '^(QStandardPaths: |qt\.)' "$work/stderr.log"; then
  fail "stderr: $(head -c 300 "$work/stderr.log")"
fi
if [ "$scenario" = before_start ]; then
  grep -q 'no stream within' "$work/sound.log" || fail "the sound log lacks the open that gave up"
fi
thaw 2>/dev/null || true
pulse_stop TERM # the recorder has all of the test now
echo "the trainer came through the frozen sound server ($scenario): $(tr '\n' ' ' <"$work/figures.txt")"
