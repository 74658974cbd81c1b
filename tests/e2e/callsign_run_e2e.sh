#!/usr/bin/env bash
# callsign_run_e2e.sh VARDOKE2 CAPTURE_CHECK WORKDIR
# A whole callsign run on the real program: under a private X server, a private sound server and
# a private accessibility bus, Ctrl+L opens the run window and F5 starts it. Each call is read
# back from the capture as it is heard (the tests' decoder), and the capture must be that call at
# the speed the window shows, sample for sample. The copy is typed with xdotool: mostly right,
# some wrong (one at the top speed, one left empty), one in lower case, one asked for again with
# F6. After every Enter the speed, the score and the last call read over the bus, and the
# announcement the screen reader gets (short: right, or wrong and the call spelled out, the speed
# and score with every tenth call), must be what the run's rule makes of the answers so far:
# a step of 2 wpm up after a right call and down after a wrong one, within 5..80, as many points
# as the speed for a right call, half for one repeated. The finished run must then be in the
# history file with each of its calls.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# shellcheck source=tests/support/e2e_session.sh
source "$root/tests/support/e2e_session.sh"

# The main window's speed, pitch and level positions the run takes.
start_wpm=20 pitch=7 volume=1
if [ "${1:-}" != "--inner" ]; then
  vardoke2=$1 check=$2 work=$3
  e2e_workdir "$work" <<REG
"Speed"=dword:$(printf '%08x' $start_wpm)
"Pitch"=dword:$(printf '%08x' $pitch)
"Volume"=dword:$(printf '%08x' $volume)
REG
  exec "$root/scripts/with-pulse.sh" "$work/capture.raw" "$root/scripts/with-xvfb.sh" \
    dbus-run-session -- "$0" --inner "$vardoke2" "$check" "$work"
fi
shift
vardoke2=$1 check=$2 work=$3
e2e_environment --a11y

e2e_start "$vardoke2"
e2e_main_window
e2e_past_splash

xdotool key ctrl+l
runwin=$(timeout 10 xdotool search --sync --onlyvisible --name '^Позывные$' | head -n1) ||
  fail "Ctrl+L did not open the callsign run"
xdotool windowfocus --sync "$runwin"
# The figures read as a screen reader reads them: each label's own text.
label_is() { [ "$(read_ui label "$1")" = "$2" ]; }
wait_for 10 label_is "Скорость" "Скорость $start_wpm wpm" ||
  fail "the run window reads '$(read_ui label Скорость)' for the speed"

# The call heard from the capture's sample $from on at $1 wpm; sets call and from.
from=0
hear() {
  local deadline=$((SECONDS + 30)) out status
  while :; do
    status=0
    out=$("$check" call "$work/capture.raw" "$from" "$pitch" "$volume" "$1" 2>&1) || status=$?
    [ $status -eq 0 ] && break
    [ $status -eq 1 ] || fail "call $n: $out"
    [ $SECONDS -lt $deadline ] || fail "call $n was not heard at $1 wpm after sample $from"
    sleep 0.1
  done
  read -r call from <<<"$out"
}
# Once a call has sounded the window takes the copy (Enter while it sounds is not an answer).
repeat_enabled() { [ "$(read_ui button 'Повторить позывной')" = enabled ]; }

xdotool key F5
wpm=$start_wpm score=0 top=0 right=0
declare -a expected_rows=()
for n in $(seq 1 50); do
  hear $wpm
  wait_for 10 repeat_enabled || fail "call $n: the window does not take the copy"
  repeats=0
  copy=$call
  case $n in
    3) # one character wrong
      last=${call: -1}
      if [ "$last" = A ]; then copy="${call%?}B"; else copy="${call%?}A"; fi ;;
    5) # heard again: the same call at the same speed, for half its points
      xdotool key F6
      first=$call
      hear $wpm
      [ "$call" = "$first" ] || fail "F6 played '$call' in place of '$first'"
      wait_for 10 repeat_enabled || fail "the window does not take the copy after F6"
      repeats=1 ;;
    8) copy=${call,,} ;;                       # typed in lower case: still right
    13) copy=${call:1} ;;                    # the first character missed
    40) copy="${call}E" ;;                   # one too many, at the top speed
    45) copy="" ;;                           # Enter alone: every character missed
  esac
  [ -z "$copy" ] || xdotool type --delay 15 "$copy"
  xdotool key Return
  if [ "${copy^^}" = "$call" ]; then
    points=$wpm errors=0
    for _ in $(seq 1 $repeats); do points=$((points / 2)); done
    right=$((right + 1))
    [ $wpm -gt $top ] && top=$wpm
    said_last="$call — верно, очков: $points"
    said="Верно."
    next=$((wpm + 2))
  else
    points=0 errors=1
    [ -z "$copy" ] && errors=${#call}
    said_last="$call — принято «${copy^^}», ошибок: $errors"
    said="Неверно: $(sed 's/./& /g; s/ $//' <<<"$call")."
    next=$((wpm - 2))
  fi
  expected_rows+=("$n|$call|${copy^^}|$wpm|$repeats|$errors|$points")
  score=$((score + points))
  [ $next -gt 80 ] && next=80
  [ $next -lt 5 ] && next=5
  wpm=$next
  if [ "$n" -lt 50 ]; then
    wait_for 10 label_is "Очки" "Очки $score" ||
      fail "call $n ($call, typed '$copy'): the score reads '$(read_ui label Очки)', not $score"
    label_is "Скорость" "Скорость $wpm wpm" ||
      fail "call $n: the speed reads '$(read_ui label Скорость)', not $wpm wpm"
    label_is "Последний позывной" "$said_last" ||
      fail "call $n: the last call reads '$(read_ui label 'Последний позывной')'"
    [ $((n % 10)) -ne 0 ] || said="$said Скорость $wpm wpm, очки $score."
    announced() { [ "$(read_ui announced 'Позывные')" = "$said" ]; }
    wait_for 5 announced ||
      fail "call $n: the screen reader was told '$(read_ui announced 'Позывные')', not '$said'"
  fi
done
summary="Прогон окончен: очки $score, лучшая скорость $top wpm, верно $right из 50."
finished() { read_ui label 'Последний позывной' | grep -qxF "$summary"; }
wait_for 10 finished || fail "the run ends with '$(read_ui label 'Последний позывной')'"
announced_summary() { [ "$(read_ui announced 'Позывные')" = "$summary" ]; }
wait_for 5 announced_summary ||
  fail "the end was announced as '$(read_ui announced 'Позывные')'"
import -window root "$work/finished.png"

# Escape closes the run window; Ctrl+Q ends the program.
xdotool key Escape
wait_for 10 windows 1 || fail "Escape did not close the run window"
xdotool windowfocus --sync "$win"
xdotool key ctrl+q
e2e_wait_end Ctrl+Q
db=$work/data/vardoke2/history.sqlite
run=$(sqlite3 "$db" "SELECT start_wpm, top_wpm, score, pitch_hz FROM callsign_runs")
[ "$run" = "$start_wpm|$top|$score|$((pitch * 100))" ] || fail "the history holds the run '$run'"
sqlite3 "$db" "SELECT position, call, copied, speed_wpm, repeats, errors, points
               FROM callsign_run_calls ORDER BY position" >"$work/stored_calls.txt"
printf '%s\n' "${expected_rows[@]}" >"$work/expected_calls.txt"
diff "$work/expected_calls.txt" "$work/stored_calls.txt" >&2 ||
  fail "the history's calls differ from the run's"
echo "callsign run: score $score, top speed $top wpm, $right of 50 right, as the rule makes it"
