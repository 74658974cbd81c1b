#!/usr/bin/env bash
# measure_cpu.sh VARDOKE2 [SECONDS] [WINDOWS]
# CPU time the whole trainer uses while a test plays, side by side with a plain PulseAudio client
# in the same windows of time. The trainer runs under a private X server with a private sound
# server and plays a digits test at 20 wpm; beside it, in every window, paplay plays a stream of
# the same format (an 800 Hz tone at 8000 Hz, 16-bit, mono) into the same server, as the yardstick
# of a PulseAudio client that does nothing else.
#
# Three modes, WINDOWS windows of SECONDS each (defaults 20 and 6):
#   alone   the trainer and paplay only;
#   pacat5  the same, beside another stream at 5 ms latency (pacat --latency-msec=5), which drives
#           the sink's own period down to a few milliseconds;
#   band    a second trainer with the band on, every part of the channel at work.
# The windows of alone and pacat5 alternate on one trainer, so that a change in the machine's
# load falls on both. Each window prints both processes' CPU (from the scheduler's accounting of
# all their threads, in percent of one core), their wakeups a second (voluntary context
# switches) and the ratio trainer / paplay; each mode then prints the ratio's min, median and max
# and a table of the trainer's threads: CPU, wakeups a second, and CPU per wakeup.
#   scripts/with-pulse.sh /dev/null scripts/with-xvfb.sh bench/app/measure_cpu.sh build/src/app/vardoke2
set -euo pipefail
vardoke2=$1 seconds=${2:-20} windows=${3:-6}
work=$(mktemp -d)
app="" player="" other=""
stop() { for p in "$@"; do [ -n "$p" ] && kill "$p" 2>/dev/null && wait "$p" 2>/dev/null; done; true; }
trap 'stop "$other" "$player" "$app"; rm -rf "$work"' EXIT

# Starts the trainer with the settings in the .reg lines given, and a digits test of 200 groups.
start_trainer() {
  rm -rf "$work/vardoke2"
  mkdir -p "$work/vardoke2"
  {
    printf 'Windows Registry Editor Version 5.00\r\n\r\n'
    printf '[HKEY_CURRENT_USER\\Software\\Quenwick\\Vardoke]\r\n"Speed"=dword:00000014\r\n'
    for line in "$@"; do printf '%s\r\n' "$line"; done
  } >"$work/vardoke2/registry.reg"
  XDG_CONFIG_HOME=$work "$vardoke2" >/dev/null 2>&1 &
  app=$!
  local win
  win=$(timeout 20 xdotool search --sync --onlyvisible --name '^Vardoke2 - ' | head -n1)
  xdotool windowfocus --sync "$win"
  sleep 3.8 # the splash
  xdotool mousemove --window "$win" 180 232 click --repeat 2 1
  xdotool key ctrl+a
  xdotool type 200
  xdotool mousemove --window "$win" 40 232 click 1
  sleep 2
}

sox -n -r 8000 -c 1 -b 16 -e signed-integer -t raw "$work/tone.raw" synth 3600 sine 800
paplay --raw --format=s16le --rate=8000 --channels=1 "$work/tone.raw" &
player=$!

# One line per thread of process $1: id, CPU [ns], voluntary and involuntary context switches,
# name. Threads that end while they are read are left out.
snapshot() {
  local task
  for task in /proc/"$1"/task/*; do
    {
      read -r ns _ <"$task/schedstat"
      awk -v id="${task##*/}" -v ns="$ns" -v name="$(tr ' ' _ <"$task/comm")" \
        -v main="$1" '/^voluntary_ctxt_switches/ { v = $2 } /^nonvoluntary_ctxt_switches/ { n = $2 }
         END { print id, ns, v, n, name (id == main ? "(main)" : "") }' "$task/status"
    } 2>/dev/null || true
  done
}

# The difference of two snapshots: per thread, "id name ns voluntary", a thread born meanwhile
# from zero.
delta() {
  awk 'FNR == NR { ns[$1] = $2; v[$1] = $3; next }
       { print $1, $5, $2 - ns[$1], $3 - v[$1] }' "$1" "$2"
}

# Measures one window of the mode $1: appends the trainer's threads to $work/$1.threads and the
# window's figures to $work/$1.windows, and prints them.
window() {
  local mode=$1 n=$2
  snapshot "$app" >"$work/a0"
  snapshot "$player" >"$work/p0"
  sleep "$seconds"
  snapshot "$app" >"$work/a1"
  snapshot "$player" >"$work/p1"
  delta "$work/a0" "$work/a1" | tee -a "$work/$mode.threads" >"$work/a"
  delta "$work/p0" "$work/p1" >"$work/p"
  awk -v s="$seconds" -v mode="$mode" -v n="$n" -v out="$work/$mode.windows" '
    FNR == NR { ans += $3; aw += $4; next } { pns += $3; pw += $4 }
    END {
      ratio = ans / pns
      printf "%-6s window %d: trainer %.3f%% of a core, %6.1f wakeups/s; paplay %.3f%%, %6.1f wakeups/s; ratio %.2f\n",
        mode, n, 100 * ans / 1e9 / s, aw / s, 100 * pns / 1e9 / s, pw / s, ratio
      print ratio >> out
    }' "$work/a" "$work/p"
}

# The mode's ratios (min/median/max) and its table of the trainer's threads.
summary() {
  local mode=$1
  sort -g "$work/$mode.windows" | awk -v mode="$mode" '
    { r[NR] = $1 }
    END {
      median = NR % 2 ? r[(NR + 1) / 2] : (r[NR / 2] + r[NR / 2 + 1]) / 2
      printf "%-6s ratio over %d windows: min %.2f, median %.2f, max %.2f\n", mode, NR, r[1], median, r[NR]
    }'
  awk -v s="$((seconds * windows))" '
    { key = $2 " " $1; ns[key] += $3; w[key] += $4; total_ns += $3; total_w += $4 }
    END {
      printf "  %-22s %8s %11s %12s\n", "thread (name id)", "% core", "wakeups/s", "us/wakeup"
      for (k in ns)
        if (ns[k] > 0 || w[k] > 0)
          printf "  %-22s %8.3f %11.1f %12.1f\n", k, 100 * ns[k] / 1e9 / s, w[k] / s,
            w[k] ? ns[k] / 1e3 / w[k] : 0 | "sort -k3 -g -r"
      close("sort -k3 -g -r")
      printf "  %-22s %8.3f %11.1f %12.1f\n", "all threads", 100 * total_ns / 1e9 / s,
        total_w / s, total_w ? total_ns / 1e3 / total_w : 0
    }' "$work/$mode.threads"
}

start_trainer
for n in $(seq "$windows"); do
  window alone "$n"
  pacat --latency-msec=5 --format=s16le --rate=8000 --channels=1 "$work/tone.raw" 2>/dev/null &
  other=$!
  sleep 1
  window pacat5 "$n"
  stop "$other"
  other=""
  sleep 1
done
stop "$app"
app=""

# Every part of the channel: noise, the receiver's filter, fading with flutter, static, three
# interfering stations and a human fist with chirp and clicks.
start_trainer '"BandOn"=dword:00000001' \
  '"Band"="snr=10 filter=500 qsb=10:0.5:10 qrn=2:0 qrm=120:-3:28:pileup qrm=-90:-6:32:pileup qrm=260:0:24:qso fist=10:bug:20:5:1"'
for n in $(seq "$windows"); do
  window band "$n"
done

echo
for mode in alone pacat5 band; do
  summary "$mode"
done
