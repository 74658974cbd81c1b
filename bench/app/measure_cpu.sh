#!/usr/bin/env bash
# measure_cpu.sh VARDOKE2 [SECONDS]
# CPU time the whole trainer uses while a test plays: starts it under a private X server with a
# private sound server, starts a digits test of 100 groups at 20 wpm, and reads the process's
# user and system time over SECONDS (default 60) of playing.
#   scripts/with-pulse.sh /dev/null scripts/with-xvfb.sh bench/app/measure_cpu.sh build/src/app/vardoke2
set -euo pipefail
vardoke2=$1 seconds=${2:-60}
work=$(mktemp -d)
trap 'kill $app 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$work/vardoke2"
printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Quenwick\\Vardoke]\r\n"Speed"=dword:00000014\r\n' \
  >"$work/vardoke2/registry.reg"
XDG_CONFIG_HOME=$work "$vardoke2" >/dev/null 2>&1 &
app=$!
win=$(timeout 20 xdotool search --sync --onlyvisible --name '^Vardoke2 - ' | head -n1)
xdotool windowfocus --sync "$win"
sleep 3.8 # the splash
xdotool mousemove --window "$win" 180 214 click --repeat 2 1
xdotool key ctrl+a
xdotool type 100
xdotool mousemove --window "$win" 40 214 click 1
sleep 2
ticks() { awk '{ print $14 + $15 }' "/proc/$app/stat"; }
hz=$(getconf CLK_TCK)
t0=$(ticks)
sleep "$seconds"
t1=$(ticks)
awk -v d=$((t1 - t0)) -v hz="$hz" -v s="$seconds" \
  'BEGIN { printf "CPU while playing: %.2f s in %d s = %.2f%% of one core\n", d / hz, s, 100 * d / hz / s }'
