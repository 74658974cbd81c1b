#!/usr/bin/env bash
# measure_cpu.sh VARDOKE2 [SECONDS]
# CPU time the whole trainer uses while a test plays: starts it under a private X server with a
# private sound server, starts a digits test of 100 groups at 20 wpm, and reads the process's
# user and system time over SECONDS (default 60) of playing. Beside it, over the same seconds,
# a plain paplay plays a stream of the same format (an 800 Hz tone at 8000 Hz, 16-bit, mono)
# into the same server, as the yardstick of a PulseAudio client that does nothing else.
#   scripts/with-pulse.sh /dev/null scripts/with-xvfb.sh bench/app/measure_cpu.sh build/src/app/vardoke2
set -euo pipefail
vardoke2=$1 seconds=${2:-60}
work=$(mktemp -d)
trap 'kill $app $player 2>/dev/null || true; rm -rf "$work"' EXIT
player=""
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
sox -n -r 8000 -c 1 -b 16 -e signed-integer -t raw "$work/tone.raw" synth $((seconds + 10)) sine 800
paplay --raw --format=s16le --rate=8000 --channels=1 "$work/tone.raw" &
player=$!
sleep 2
# CPU time [ns] of all the process's threads, from the scheduler's own accounting (clock ticks
# are too coarse for a fraction of a percent).
cpu_ns() { cat /proc/"$1"/task/*/schedstat | awk '{ n += $1 } END { printf "%d", n }'; }
# Context switches of all the process's threads: how often it wakes, whatever the CPU clock says.
switches() { cat /proc/"$1"/task/*/status | awk '/ctxt_switches/ { n += $2 } END { print n }'; }
ns_per_s=1000000000
t0=$(cpu_ns $app) p0=$(cpu_ns $player) w0=$(switches $app) q0=$(switches $player)
declare -A thread0
for task in /proc/"$app"/task/*; do thread0[${task##*/}]=$(awk '{ print $1 }' "$task/schedstat"); done
sleep "$seconds"
t1=$(cpu_ns $app) p1=$(cpu_ns $player) w1=$(switches $app) q1=$(switches $player)
# Which of the trainer's threads the time went to, over the same seconds.
for task in /proc/"$app"/task/*; do
  id=${task##*/}
  awk -v name="$(cat "$task/comm")" -v before="${thread0[$id]:-0}" \
    '{ printf "  thread %-16s %.3f s\n", name, ($1 - before) / 1e9 }' "$task/schedstat"
done
awk -v d=$((t1 - t0)) -v ns="$ns_per_s" -v s="$seconds" \
  'BEGIN { printf "CPU of the trainer while playing: %.2f s in %d s = %.2f%% of one core\n", d / ns, s, 100 * d / ns / s }'
awk -v d=$((p1 - p0)) -v ns="$ns_per_s" -v s="$seconds" \
  'BEGIN { printf "CPU of paplay beside it:          %.2f s in %d s = %.2f%% of one core\n", d / ns, s, 100 * d / ns / s }'
awk -v t=$((w1 - w0)) -v p=$((q1 - q0)) -v s="$seconds" \
  'BEGIN { printf "context switches a second: trainer %.1f, paplay %.1f\n", t / s, p / s }'
