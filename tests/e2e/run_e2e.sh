#!/usr/bin/env bash
# run_e2e.sh SCENARIO VARDOKE2 CAPTURE_CHECK WORKDIR
# Drives the real trainer as a person would: under a private X server, playing through the real
# PortAudio device into a private PulseAudio null sink whose monitor is recorded.
#   full_test        file test through the file dialog, Start, wait for the end, Exit; the capture
#                    must equal the rendering of the text, and the settings file the values shown.
#   pause_continue   the same with a Pause in the middle and a Continue; the capture must hold the
#                    cut character again from its start.
#   no_sound_server  Start with no sound server at all: the open error dialog, and the trainer
#                    keeps working.
#   export_matches_play
#                    the full test, then the same text and settings exported with the program
#                    in $VARDOKE_EXPORT: the capture must be the exported WAV file over its whole
#                    length, silence included, and nothing but silence after it; and the same
#                    test saved from the window (Ctrl+S, "Сохранить как звук…") must hold the
#                    same samples.
#   band_matches_play
#                    the band on from the settings file (every part of it): the test the window
#                    would play is saved first (Ctrl+S), then played: the capture must be the
#                    saved file, sample for sample, noise, stations and fist included, since the
#                    window draws a test's band seed before either; and the caption shows the SNR.
#   pause_80wpm      the pause_continue text at 80 wpm with no extra spacing, paused at a random
#                    moment: the capture must hold the character that was sounding whole, nothing
#                    of the one queued behind it, and then the rest from that one.
#   server_restart   the sound server is killed in the middle of the test: a warning dialog, and
#                    the trainer does not hang; a new server is started and Continue plays the
#                    rest into it: both captures together must hold the test resumed from the
#                    start of a character; then Exit stores the settings.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

if [ "$1" != "--inner" ]; then
  scenario=$1 vardoke2=$2 check=$3 work=$4
  rm -rf "$work"
  mkdir -p "$work/config/vardoke2"
  # Non-default settings, so that the test shows they are read, applied and written back.
  cat >"$work/config/vardoke2/registry.reg" <<'EOF'
Windows Registry Editor Version 5.00

[HKEY_CURRENT_USER\Software\Quenwick\Vardoke]
"Speed"=dword:00000028
"Spacing"=dword:00000001
"Test"=dword:00000003
"Pitch"=dword:00000007
"Volume"=dword:00000001
EOF
  if [ "$scenario" = band_matches_play ]; then
    cat >>"$work/config/vardoke2/registry.reg" <<'EOF'
"BandOn"=dword:00000001
"Band"="snr=6 filter=400 qsb=10:0.5:8 qrn=1:0 qrm=250:-6:24:qso qrm=-180:-10:30:pileup fist=10:bug:20:30:1"
EOF
  fi
  if [ "$scenario" = pause_continue ]; then
    printf 'cq cq de vrd vrd\r\nparis paris 73\r\nthe quick brown fox 599\r\n' >"$work/text.txt"
  else
    printf 'cq de vrd\r\nparis 73\r\n' >"$work/text.txt"
  fi
  if [ "$scenario" = pause_80wpm ]; then
    printf 'cq cq de vrd vrd\r\nparis paris 73\r\nthe quick brown fox 599\r\n' >"$work/text.txt"
    sed -i 's/"Speed"=dword:00000028/"Speed"=dword:00000050/; s/"Spacing"=dword:00000001/"Spacing"=dword:00000000/' \
      "$work/config/vardoke2/registry.reg"
    "$check" render "$work/text.txt" 80 0 7 1 "$work/expected.raw" >"$work/duration_ms"
  else
    "$check" render "$work/text.txt" 40 1 7 1 "$work/expected.raw" >"$work/duration_ms"
  fi
  if [ "$scenario" = no_sound_server ]; then
    exec "$root/scripts/with-xvfb.sh" "$0" --inner "$@"
  fi
  if [ "$scenario" = server_restart ]; then
    # The inner part runs the sound servers itself; the two captures, joined, hold the whole test.
    "$root/scripts/with-xvfb.sh" "$0" --inner "$@"
    cat "$work/capture1.raw" "$work/capture2.raw" >"$work/capture.raw"
    exec "$check" resumed "$work/expected.raw" "$work/capture.raw"
  fi
  "$root/scripts/with-pulse.sh" "$work/capture.raw" "$root/scripts/with-xvfb.sh" "$0" --inner "$@"
  # The recorder has stopped now, so the capture is complete.
  if [ "$scenario" = full_test ]; then
    exec "$check" compare "$work/expected.raw" "$work/capture.raw"
  fi
  if [ "$scenario" = export_matches_play ]; then
    # The trainer's positions 40, 1, 7 and 1 are 40 wpm, spacing 1, 700 Hz and level 8 - 1.
    "$VARDOKE_EXPORT" -o "$work/export.wav" --file "$work/text.txt" --wpm 40 --spacing 1 \
      --pitch 700 --level 7
    sox "$work/export.wav" -t raw -e signed-integer -b 16 -L "$work/export.raw"
    sox "$work/window.wav" -t raw -e signed-integer -b 16 -L "$work/window.raw"
    cmp "$work/export.raw" "$work/window.raw" ||
      { echo "FAIL: the window saved other samples than vardoke2-export wrote" >&2; exit 1; }
    exec "$check" whole "$work/export.raw" "$work/capture.raw"
  fi
  if [ "$scenario" = band_matches_play ]; then
    sox "$work/window.wav" -t raw -e signed-integer -b 16 -L "$work/window.raw"
    exec "$check" whole "$work/window.raw" "$work/capture.raw"
  fi
  if [ "$scenario" = pause_80wpm ]; then
    exec "$check" paused "$work/expected.raw" "$work/capture.raw"
  fi
  exec "$check" resumed "$work/expected.raw" "$work/capture.raw"
fi
shift
scenario=$1 vardoke2=$2 check=$3 work=$4

export XDG_CONFIG_HOME="$work/config"
export QT_QPA_PLATFORM=xcb
if [ "$scenario" = no_sound_server ]; then
  export PULSE_SERVER=unix:/nonexistent/pulse
fi
# The server_restart scenario runs its sound servers itself, always at the same socket, so that
# the trainer finds a new server where the old one was.
# shellcheck source=tests/support/pulse_server.sh
source "$root/tests/support/pulse_server.sh"
# shellcheck source=tests/support/pulse_wait.sh
source "$root/tests/support/pulse_wait.sh"
if [ "$scenario" = server_restart ]; then
  pulse_start "$work/capture1.raw" ||
    { echo "FAIL: the private PulseAudio server did not start" >&2; exit 1; }
  trap 'pulse_stop TERM; pulse_cleanup' EXIT
fi

# shellcheck source=tests/support/x11_wait.sh
source "$root/tests/support/x11_wait.sh"
fail() { echo "FAIL: $*" >&2; import -window root "$work/failure.png" 2>/dev/null || true; exit 1; }
shot() { import -window root "$work/$1.png"; }

"$vardoke2" >"$work/stdout.log" 2>"$work/stderr.log" &
app=$!
trap 'kill $app 2>/dev/null || true; pulse_stop TERM; pulse_cleanup' EXIT

win=$(timeout 20 xdotool search --sync --onlyvisible --name '^Vardoke2 - ' | head -n1) ||
  fail "the main window did not appear"
caption="Vardoke2 - 40 wpm Increased spacing"
[ "$scenario" = pause_80wpm ] && caption="Vardoke2 - 80 wpm Normal spacing"
[ "$scenario" = band_matches_play ] && caption="Vardoke2 - 40 wpm Increased spacing - SNR +6 dB"
[ "$(xdotool getwindowname "$win")" = "$caption" ] ||
  fail "caption is '$(xdotool getwindowname "$win")'"
# The first activation shows the splash, which holds the window for three seconds.
focus_past_splash "$win" || fail "the splash did not come and go"

click() { click_client "$win" "$1" "$2"; }
# windows: how many windows are visible (the trainer's dialogs add to them).
windows() { xdotool search --onlyvisible --name '.' 2>/dev/null | wc -l; }
# windows_above COUNT [LIMIT], windows_back_to COUNT [LIMIT]: until more than COUNT windows are
# visible, or COUNT at the most again.
windows_above() {
  local end=$((SECONDS + ${2:-10}))
  until [ "$(windows)" -gt "$1" ]; do
    [ $SECONDS -lt $end ] || return 1
    sleep 0.05
  done
}
windows_back_to() {
  local end=$((SECONDS + ${2:-10}))
  until [ "$(windows)" -le "$1" ]; do
    [ $SECONDS -lt $end ] || return 1
    sleep 0.05
  done
}
# The test plays: its stream is on the sound server; it has ended (or stopped): the stream is
# gone, since the trainer closes the device at the end of a test and at a pause.
plays() { wait_for_playing 20 || fail "the test did not start playing"; }
ends() { wait_for_silence "${1:-$((duration_ms / 1000 + 30))}" || fail "the test did not end"; }
# A moment within the test, MS milliseconds after its sound began: when a pause or a fault
# comes is what the scenario is about, so this one waits for a time.
into_test() { sleep "$(awk -v ms="$1" 'BEGIN { print ms / 1000 }')"; }
start_btn() { click 40 214; }
pause_btn() { click 116 214; }
exit_btn() { click 500 214; }

# Every scenario plays the file test: its file is chosen through the file dialog first.
click 476 336 # "..." beside "Файл"
dialog=$(timeout 10 xdotool search --sync --onlyvisible --name 'Select text file for test' |
  head -n1) || fail "the file dialog did not open"
focus_window "$dialog" || fail "the file dialog did not take the focus"
xdotool type --delay 15 "$work/text.txt"
xdotool key Return
wait_until_gone 'Select text file for test' 10 || fail "the file dialog did not take the typed path"
focus_window "$win" || fail "the main window did not take the focus back"

duration_ms=$(cat "$work/duration_ms")
case "$scenario" in
  full_test | export_matches_play)
    start_btn
    plays
    ends
    shot finished
    if [ "$scenario" = export_matches_play ]; then
      # The test just played, saved from the window: its file name typed into the save dialog.
      xdotool key ctrl+s
      dialog=$(timeout 10 xdotool search --sync --onlyvisible --name 'Сохранить как звук' |
        head -n1) || fail "the save dialog did not open"
      focus_window "$dialog" || fail "the save dialog did not take the focus"
      xdotool key ctrl+a
      xdotool type --delay 15 "$work/window.wav"
      xdotool key Return
      for _ in $(seq 100); do [ -f "$work/window.wav" ] && break; sleep 0.1; done
      [ -f "$work/window.wav" ] || fail "the window saved no sound file"
      wait_until_gone 'Сохранить как звук' 10 || fail "the save dialog stayed open"
      shot saved
      focus_window "$win" || fail "the main window did not take the focus back"
    fi
    ;;
  band_matches_play)
    # The test the window would play now, saved before it is played.
    xdotool key ctrl+s
    dialog=$(timeout 10 xdotool search --sync --onlyvisible --name 'Сохранить как звук' |
      head -n1) || fail "the save dialog did not open"
    sleep 0.5
    xdotool windowfocus --sync "$dialog"
    sleep 0.3
    xdotool key ctrl+a
    xdotool type --delay 15 "$work/window.wav"
    xdotool key Return
    for _ in $(seq 100); do [ -f "$work/window.wav" ] && break; sleep 0.1; done
    [ -f "$work/window.wav" ] || fail "the window saved no sound file"
    xdotool windowfocus --sync "$win"
    sleep 0.3
    start_btn
    sleep "$(awk -v ms="$duration_ms" 'BEGIN { print ms / 1000 + 4 }')"
    shot finished
    ;;
  pause_80wpm)
    start_btn
    plays
    # Somewhere in the middle, at a moment that falls anywhere within a character.
    into_test $((duration_ms / 3 + RANDOM % 1000))
    pause_btn
    ends 20
    shot paused
    pause_btn # Continue
    plays
    ends
    shot finished
    ;;
  pause_continue)
    start_btn
    plays
    into_test $((duration_ms / 2))
    pause_btn
    ends 20
    shot paused
    pause_btn # Continue
    plays
    ends
    shot finished
    ;;
  server_restart)
    start_btn
    plays
    into_test $((duration_ms / 2))
    before=$(windows)
    pulse_stop KILL
    # The device notices at once (the connection is gone) or within its stall bound.
    windows_above "$before" 10 || { shot stopped; fail "no warning appeared when the sound server died"; }
    shot stopped
    xdotool key Return
    windows_back_to "$before" 10 || fail "the warning did not close"
    kill -0 $app 2>/dev/null || fail "the trainer ended when the sound server died"
    pulse_start "$work/capture2.raw" || fail "the second PulseAudio server did not start"
    focus_window "$win" || fail "the main window did not take the focus back"
    pause_btn # Continue
    plays
    ends
    shot finished
    ;;
  no_sound_server)
    before=$(windows)
    start_btn
    windows_above "$before" 10 || { shot open_error; fail "no error dialog appeared"; }
    shot open_error
    xdotool key Return
    windows_back_to "$before" 10 || fail "the error dialog did not close"
    kill -0 $app 2>/dev/null || fail "the trainer ended after the open error"
    ;;
esac

exit_btn
for _ in $(seq 100); do kill -0 $app 2>/dev/null || break; sleep 0.1; done
kill -0 $app 2>/dev/null && fail "the trainer did not end after Exit"
wait $app || fail "the trainer exited with status $?"
trap - EXIT

reg="$work/config/vardoke2/registry.reg"
speed='"Speed"=dword:00000028' spacing='"Spacing"=dword:00000001'
if [ "$scenario" = pause_80wpm ]; then
  speed='"Speed"=dword:00000050' spacing='"Spacing"=dword:00000000'
fi
for value in "$speed" "$spacing" '"Test"=dword:00000003' \
  '"Pitch"=dword:00000007' '"Volume"=dword:00000001'; do
  grep -qiF "$value" "$reg" || fail "settings file lacks $value"
done
grep -qi '"WindowPos"=hex:' "$reg" || fail "settings file lacks the window placement"
if [ -s "$work/stderr.log" ] && grep -qiE 'alsa|pulse|jack|pcm' "$work/stderr.log"; then
  fail "the sound libraries wrote to stderr: $(head -c 300 "$work/stderr.log")"
fi
if [ "$scenario" = server_restart ]; then
  recorded_past_now "$work/capture2.raw" || fail "the recording did not catch up"
  pulse_stop TERM # the recorder has the rest of the test now
  pulse_cleanup
fi

echo "the trainer ran and stored its settings ($scenario)"
