#!/usr/bin/env bash
# reaction_timing_e2e.sh VARDOKE2 REACTION_KEYS WORKDIR [TRIALS]
# The reaction times of "Мгновенное узнавание" against the truth, on the real program: under a
# private X server and a private sound server, Ctrl+R opens the drill on a typed list at 30 wpm;
# reaction_keys listens to the sink's monitor, presses each character's key (XTest) 150..600 ms
# after the character was heard, and notes when. The drill's answers, read back from the history
# file on disk once the program has ended, must agree with those moments within 10 ms at the
# median and 20 ms at the 95th percentile (200 trials unless told). How the truth is made and
# what it can get wrong: reaction_keys.cpp.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# shellcheck source=tests/support/e2e_session.sh
source "$root/tests/support/e2e_session.sh"

if [ "${1:-}" != "--inner" ]; then
  vardoke2=$1 keys=$2 work=$3 trials=${4:-200}
  e2e_workdir "$work" <<'REG'
"Speed"=dword:0000001e
"Spacing"=dword:00000000
"Test"=dword:00000000
"Pitch"=dword:00000007
"Volume"=dword:00000001
REG
  "$root/scripts/with-pulse.sh" /dev/null "$root/scripts/with-xvfb.sh" \
    "$0" --inner "$vardoke2" "$keys" "$work" "$trials"
  sqlite3 "$work/data/vardoke2/history.sqlite" \
    "SELECT character || '|' || ifnull(reaction_ms, '') FROM reactions ORDER BY id" \
    >"$work/reported.txt"
  exec "$keys" compare "$work/trials.tsv" "$work/reported.txt"
fi
shift
vardoke2=$1 keys=$2 work=$3 trials=$4
e2e_environment
characters=KMRSUAPTLOWI  # the drill's typed list as it opens

"$vardoke2" >"$work/stdout.log" 2>"$work/stderr.log" &
app=$!
trap 'kill $app ${listener:-} 2>/dev/null || true' EXIT
win=$(wait_for_window '^Vardoke2 - ') && [ -n "$win" ] || fail "the main window did not appear"
focus_past_splash "$win" || fail "the splash did not come and go"
xdotool windowfocus --sync "$win"
xdotool key ctrl+r
drill=$(wait_for_window '^Мгновенное узнавание$') && [ -n "$drill" ] ||
  fail "Ctrl+R did not open the drill"
xdotool windowfocus --sync "$drill"
# From Start, which has the focus: back to the pause (200 ms, to keep the run short), then to
# the set box, whose last entry is the typed list.
xdotool key shift+Tab shift+Tab ctrl+a
xdotool type 200
xdotool key shift+Tab shift+Tab shift+Tab End

mkfifo "$work/ready"
"$keys" press 30 "$characters" "$trials" 28 "$work/trials.tsv" >"$work/ready" &
listener=$!
exec 3<"$work/ready"
read -r -u 3 _ || fail "reaction_keys did not start"
cat <&3 >"$work/keys.log" &
xdotool key F5
wait $listener || fail "reaction_keys failed: $(cat "$work/keys.log")"
listener=""
sleep 0.3
cat "$work/keys.log"
xdotool key F5
kill -TERM $app
e2e_wait_end
