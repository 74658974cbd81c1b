#!/usr/bin/env bash
# copy_check_e2e.sh VARDOKE2 CAPTURE_CHECK WORKDIR [ru|en]
# A trainee's whole copy check, on the real program: under a private X server, a private sound
# server and a private accessibility bus, F5 plays a digits test; once it has ended, the groups
# are read from the text window as a screen reader reads them, the capture must be their sound,
# Ctrl+K opens the copy window, the copy is typed with a group skipped and a digit wrong, and
# the result read over the bus must give exactly the counts those two errors make. The scored
# test must be in the history file afterwards. With en, the same in the English interface: every
# text read is the English one.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# shellcheck source=tests/support/e2e_session.sh
source "$root/tests/support/e2e_session.sh"

if [ "${1:-}" != "--inner" ]; then
  vardoke2=$1 check=$2 work=$3 language=${4:-ru}
  e2e_workdir "$work" <<'REG'
"Speed"=dword:00000028
"Spacing"=dword:00000000
"Test"=dword:00000000
"Pitch"=dword:00000007
"Volume"=dword:00000001
REG
  if [ "$language" = en ]; then
    printf '"Language"=dword:00000001\n' >>"$work/config/vardoke2/registry.reg"
  fi
  "$root/scripts/with-pulse.sh" "$work/capture.raw" "$root/scripts/with-xvfb.sh" \
    dbus-run-session -- "$0" --inner "$vardoke2" "$check" "$work" "$language"
  # The sound played is the sound of the groups the text window showed.
  "$check" render "$work/sent.txt" 40 0 7 1 "$work/expected.raw" >/dev/null
  exec "$check" compare "$work/expected.raw" "$work/capture.raw"
fi
shift
vardoke2=$1 check=$2 work=$3 language=$4
# The texts read, in the interface's language.
if [ "$language" = en ]; then
  t_finished="Test finished" t_copy_window="Copy check" t_result="Result of the check"
  t_totals="Characters sent: 50, correct: 44, substituted: 1, missed: 5, extra: 0."
  t_accuracy="Accuracy: 88.0 %." t_group="Group" t_missed="missed" t_copied="copied"
  t_errors="errors"
else
  t_finished="Тест закончен" t_copy_window="Проверка приёма" t_result="Результат проверки"
  t_totals="Передано знаков: 50, верно: 44, заменено: 1, пропущено: 5, лишних: 0."
  t_accuracy="Точность: 88,0 %." t_group="Группа" t_missed="пропущена" t_copied="принято"
  t_errors="ошибок"
fi
e2e_environment --a11y

e2e_start "$vardoke2"
e2e_main_window
e2e_past_splash
# F5 starts a test: the status bar says so. A key pressed before the window reads keys is lost,
# so it is pressed again if nothing has started after a while.
started() { [ "$(read_ui status)" != "" ]; }
xdotool key F5
wait_for 5 started || { xdotool key F5 && wait_for 10 started; } || fail "F5 did not start a test"
status_is() { [ "$(read_ui status)" = "$1" ]; }
wait_for 60 status_is "$t_finished" || fail "the test did not end: '$(read_ui status)'"
import -window root "$work/finished.png"

echo=$(read_ui echo) || fail "the text window cannot be read"
printf '%s' "$echo" | tr '\n' ' ' | sed 's/  */ /g; s/^ //; s/ $//' >"$work/sent.txt"
read -r -a groups <"$work/sent.txt" || true
[ ${#groups[@]} -eq 10 ] || fail "the text window shows ${#groups[@]} groups: '$echo'"

# The copy: the third group skipped, the second digit of the sixth one wrong.
copy=""
for i in "${!groups[@]}"; do
  g=${groups[$i]}
  [ "$i" -eq 2 ] && continue
  if [ "$i" -eq 5 ]; then
    d=${g:1:1}
    w=$(((d + 1) % 10))
    g="${g:0:1}$w${g:2}"
    wrong_sent=$d wrong_typed=$w sixth=${groups[5]}
  fi
  copy+="$g "
done

xdotool key ctrl+k
copywin=$(timeout 10 xdotool search --sync --onlyvisible --name "^$t_copy_window\$" | head -n1) ||
  fail "Ctrl+K did not open the copy window"
xdotool windowfocus --sync "$copywin"
xdotool type --delay 20 "$copy"
xdotool key ctrl+Return
has_result() { read_ui text "$t_result" | grep -qF "${t_totals%%:*}"; }
wait_for 10 has_result || fail "no result after Ctrl+Enter"
import -window root "$work/scored.png"
result=$(read_ui text "$t_result")
printf '%s\n' "$result" >"$work/result.txt"

expect_line() {
  grep -qxF "$1" <<<"$result" || fail "the result lacks '$1'; it reads:
$result"
}
expect_line "$t_totals"
expect_line "$t_accuracy"
marked="${sixth:0:1}[$wrong_typed]${sixth:2}"
expect_line "$t_group 3: ${groups[2]}, $t_missed"
expect_line "$t_group 6: $sixth, $t_copied $marked; $t_errors: 1 ($wrong_sent→$wrong_typed)"

# Escape closes the copy window; the exit button ends the program, which keeps the test.
xdotool key Escape
xdotool windowfocus --sync "$win"
click_client "$win" 500 214
e2e_wait_end Exit
stored=$(sqlite3 "$work/data/vardoke2/history.sqlite" \
  "SELECT test_type, sent_characters, correct, substituted, missed, extra FROM tests")
[ "$stored" = "digits|50|44|1|5|0" ] || fail "the history holds '$stored'"
echo "copy scored as sent: $(head -n1 <<<"$result")"
