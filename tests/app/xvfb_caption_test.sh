#!/usr/bin/env bash
# xvfb_caption_test.sh VARDOKE2 WORKDIR   (run under scripts/with-xvfb.sh)
# Starts the real program on a first run, reads its title bar as the X server has it, takes a
# screenshot with the splash up and one of the window alone (WORKDIR/splash.png, shot.png), and
# closes the program with its exit button.
set -uo pipefail
program=$1
work=$2
rm -rf "$work"
mkdir -p "$work/config"
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# shellcheck source=tests/support/x11_wait.sh
source "$root/tests/support/x11_wait.sh"
fail() { echo "FAIL: $*" >&2; [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null; exit 1; }

XDG_CONFIG_HOME="$work/config" "$program" >"$work/stdout.log" 2>"$work/stderr.log" &
pid=$!

win=$(timeout 20 xdotool search --sync --onlyvisible --name '^Vardoke2 - ' | head -n1) ||
  fail "no window titled Vardoke2 appeared"
[ -n "$win" ] || fail "no window titled Vardoke2 appeared"
title=$(xdotool getwindowname "$win")
[ "$title" = "Vardoke2 - 12 wpm Normal spacing" ] || fail "title bar reads '$title'"

# Without a window manager nothing gives the window the focus; the first focus shows the splash.
xdotool windowfocus --sync "$win"
end=$((SECONDS + 10))
until splash_up; do [ $SECONDS -lt $end ] || fail "no splash"; sleep 0.05; done
import -window root "$work/splash.png" || fail "no screenshot"
# The splash closes itself after 3 s.
end=$((SECONDS + 10))
while splash_up; do [ $SECONDS -lt $end ] || fail "the splash stayed"; sleep 0.05; done
import -window root "$work/shot.png" || fail "no screenshot"

# The exit button at 464,204 (75 x 21) closes the program, which then stores its settings.
click_client "$win" 500 214
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "the program did not end after Exit"
wait "$pid" || fail "the program ended with status $?"
grep -q '"Speed"=dword:0000000c' "$work/config/vardoke2/registry.reg" ||
  fail "settings not stored: $(cat "$work/config/vardoke2/registry.reg" 2>&1)"
echo "caption '$title'; screenshots in $work"
