#!/usr/bin/env bash
# exercise_copy_e2e.sh VARDOKE2 CAPTURE_CHECK WORKDIR
# A contest exchange copied with one field wrong, on the real program: under a private X server,
# a private sound server and a private accessibility bus, with the exchange chosen in the
# settings ("Тест" → "Упражнение"), F5 plays it; once it has ended, its text is read from the
# text window as a screen reader reads it and the capture must be its sound. Ctrl+K opens the
# copy window and the exchange is typed whole: every field is right. Then the other station's
# call (taken from the fields the history keeps) is typed wrong wherever it was sent: the result
# read over the bus, and the history, must have exactly that field wrong.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# shellcheck source=tests/support/e2e_session.sh
source "$root/tests/support/e2e_session.sh"

if [ "${1:-}" != "--inner" ]; then
  vardoke2=$1 check=$2 work=$3
  e2e_workdir "$work" <<'REG'
"Speed"=dword:00000028
"Spacing"=dword:00000000
"Test"=dword:00000000
"Pitch"=dword:00000007
"Volume"=dword:00000001
"Exercise"=dword:00000004
"ExerciseLanguage"=dword:00000000
"ExerciseWords"=dword:00000064
REG
  "$root/scripts/with-pulse.sh" "$work/capture.raw" "$root/scripts/with-xvfb.sh" \
    dbus-run-session -- "$0" --inner "$vardoke2" "$check" "$work"
  # The sound played is the sound of the text the window showed (the exchange sends no BK, the
  # one prosign the Morse table lacks).
  "$check" render "$work/sent.txt" 40 0 7 1 "$work/expected.raw" >/dev/null
  exec "$check" compare "$work/expected.raw" "$work/capture.raw"
fi
shift
vardoke2=$1 check=$2 work=$3
e2e_environment --a11y
history="$work/data/vardoke2/history.sqlite"

e2e_start "$vardoke2"
e2e_main_window
caption=$(xdotool getwindowname "$win")
[[ $caption == *" - exercise: contest RST + serial (English)" ]] ||
  fail "the caption does not name the exercise: '$caption'"
e2e_past_splash
started() { [ "$(read_ui status)" != "" ]; }
xdotool key F5
wait_for 5 started || { xdotool key F5 && wait_for 10 started; } || fail "F5 did not start a test"
status_is() { [ "$(read_ui status)" = "Тест закончен" ]; }
wait_for 90 status_is || fail "the test did not end: '$(read_ui status)'"

echo=$(read_ui echo) || fail "the text window cannot be read"
printf '%s' "$echo" | tr '\n' ' ' | sed 's/  */ /g; s/^ //; s/ $//' >"$work/sent.txt"
sent=$(cat "$work/sent.txt")
# An exchange opens with a call for stations: CQ, or TEST as contests call.
[[ $sent == *CQ* || $sent == *TEST* ]] || fail "the text window shows no exchange: '$sent'"

xdotool key ctrl+k
copywin=$(timeout 10 xdotool search --sync --onlyvisible --name '^Проверка приёма$' | head -n1) ||
  fail "Ctrl+K did not open the copy window"
xdotool windowfocus --sync "$copywin"
# check COPY: types it in place of what the field holds and checks it; prints the result.
check() {
  xdotool key ctrl+a BackSpace
  xdotool type --delay 15 "$1"
  xdotool key ctrl+Return
  local before=${2:-}
  for _ in $(seq 100); do
    result=$(read_ui text "Результат проверки" || true)
    if grep -q '^Полей принято верно: ' <<<"$result" && [ "$result" != "$before" ]; then
      printf '%s\n' "$result"
      return 0
    fi
    sleep 0.1
  done
  fail "no result after Ctrl+Enter"
}
whole=$(check "$sent")
fields=$(sqlite3 "$history" "SELECT COUNT(*) FROM test_items")
[ "$fields" -gt 2 ] || fail "the history holds $fields fields"
grep -qxF "Полей принято верно: $fields из $fields." <<<"$whole" ||
  fail "the whole copy is not right field by field:
$whole"

# The other station's call, its last character changed wherever it was sent.
call=$(sqlite3 "$history" "SELECT sent FROM test_items WHERE item = 'call' AND station = 2")
[ -n "$call" ] || fail "the history holds no call of station 2"
last=${call: -1}
spoiled="${call:0:${#call}-1}$([ "$last" = E ] && echo T || echo E)"
# A portable call ("DL1ABC/P") holds a slash: escaped on both sides of the substitution.
pattern=$(sed 's/[/.]/\\&/g' <<<"$call")
replacement=$(sed 's/[/&]/\\&/g' <<<"$spoiled")
copy=$(sed "s/\(^\| \)$pattern\( \|$\)/\1$replacement\2/g" <<<"$sent")
copy=$(sed "s/\(^\| \)$pattern\( \|$\)/\1$replacement\2/g" <<<"$copy")
[ "$copy" != "$sent" ] || fail "the call $call is not in '$sent'"
result=$(check "$copy" "$whole")
printf '%s\n' "$result" >"$work/result.txt"
import -window root "$work/scored.png"
grep -qxF "Полей принято верно: $((fields - 1)) из $fields." <<<"$result" ||
  fail "not exactly one field wrong:
$result"
grep -qxF "станция 2, позывной: $call — ошибка, принято: $spoiled" <<<"$result" ||
  fail "the call of station 2 is not the field wrong:
$result"
[ "$(grep -c ' — ошибка, принято: ' <<<"$result")" -eq 1 ] || fail "more than one field wrong:
$result"
wrong=$(sqlite3 "$history" "SELECT item, station, copied FROM test_items WHERE correct = 0")
[ "$wrong" = "call|2|$spoiled" ] || fail "the history has wrong: '$wrong'"
[ "$(sqlite3 "$history" "SELECT test_type FROM tests")" = exchange ] ||
  fail "the history does not name the exercise"

xdotool key Escape
xdotool windowfocus --sync "$win"
click_client "$win" 500 214
e2e_wait_end Exit
echo "exchange scored field by field: $(grep '^Полей' <<<"$result")"
