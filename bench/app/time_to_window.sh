#!/usr/bin/env bash
# bench/app/time_to_window.sh [BUILD_DIR] [ROUNDS]
# Time from exec to the main window's first pixels on the screen, for the trainer and for an empty
# Qt 6 window (bench/app/empty_window), side by side in the same private X server and sound server,
# as bench/app/first_paint clocks it. Each of ROUNDS rounds (default 11) starts both once, in turns
# (the trainer first in odd rounds, the empty window first in even ones), so that a machine that
# gets busier or quieter weighs on both alike; each round's ratio of the two is one paired ratio.
# Prints the median and the range of each program [ms] and the min/median/max of the paired ratio.
#
# Then the phase table: in the same rounds, bench/app/vardoke2_phases (the trainer with its start's
# phases marked) and the empty window with the same marks, each phase's median [ms].
#
# With VARDOKE_YARDSTICK=plain, the yardstick is bench/app/plain_window in place of the empty
# window: the trainer's widgets drawn by Qt alone, so that the difference is the trainer's own.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${1:-$root/build}
rounds=${2:-11}
if [ "${3:-}" != --inner ]; then
  exec "$root/scripts/with-pulse.sh" /dev/null "$root/scripts/with-xvfb.sh" "$0" "$build" "$rounds" --inner
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/vardoke2"
trainer_bin=$build/src/app/vardoke2
phases_bin=$build/bench/app/vardoke2_phases
empty_bin=$build/bench/app/empty_window
empty_title='Empty - '
empty_name='empty Qt window'
empty_column='empty window'
if [ "${VARDOKE_YARDSTICK:-}" = plain ]; then
  empty_bin=$build/bench/app/plain_window
  empty_title='Plain - '
  empty_name='plain Qt widgets'
  empty_column='plain widgets'
fi

# time_once PROGRAM TITLE_PREFIX [PHASE_LOG]: milliseconds from exec until the window's first
# pixels show; with PHASE_LOG, the program's phase marks go there, followed by "pixels MS". A run
# that shows no window (first_paint gives up after 20 s) is tried again, up to three times.
time_once() {
  local ms='' try
  for try in 1 2 3; do
    if [ -n "${3:-}" ]; then
      : >"$3"
      ms=$(VARDOKE_PHASE_LOG="$3" XDG_CONFIG_HOME="$work" "$build/bench/app/first_paint" "$2" "$1" \
        2>/dev/null | awk '{ print $2 }')
    else
      ms=$(XDG_CONFIG_HOME="$work" "$build/bench/app/first_paint" "$2" "$1" 2>/dev/null | awk '{ print $2 }')
    fi
    [ -n "$ms" ] && break
    echo "time_to_window: no window from $1 (try $try)" >&2
  done
  [ -n "$ms" ] || return 1
  [ -z "${3:-}" ] || echo "pixels $ms" >>"$3"
  echo "$ms"
}

# phase_row LOG: the log's phases as durations, in the table's order.
phase_row() {
  awk '{ t[$1] = $2 } END {
    printf "%.3f %.3f %.3f %.3f %.3f %.3f %.3f %.3f\n", t["main"], t["prepared"] - t["main"],
      t["application"] - t["prepared"], t["style"] - t["application"], t["window"] - t["style"],
      t["show"] - t["window"], t["pixels"] - t["show"], t["pixels"] }' "$1"
}

: >"$work/pairs" && : >"$work/trainer_phases" && : >"$work/empty_phases"
for round in $(seq "$rounds"); do
  if ((round % 2)); then
    t=$(time_once "$trainer_bin" 'Vardoke2 - ')
    e=$(time_once "$empty_bin" "$empty_title")
    time_once "$phases_bin" 'Vardoke2 - ' "$work/log" >/dev/null && phase_row "$work/log" >>"$work/trainer_phases"
    time_once "$empty_bin" "$empty_title" "$work/log" >/dev/null && phase_row "$work/log" >>"$work/empty_phases"
  else
    e=$(time_once "$empty_bin" "$empty_title")
    t=$(time_once "$trainer_bin" 'Vardoke2 - ')
    time_once "$empty_bin" "$empty_title" "$work/log" >/dev/null && phase_row "$work/log" >>"$work/empty_phases"
    time_once "$phases_bin" 'Vardoke2 - ' "$work/log" >/dev/null && phase_row "$work/log" >>"$work/trainer_phases"
  fi
  echo "$t $e" >>"$work/pairs"
done

# median COLUMN FILE, low COLUMN FILE, high COLUMN FILE
column_stats() {
  awk -v c="$1" '{ print $c }' "$2" | sort -g | awk '{ v[NR] = $1 } END {
    m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.1f %.1f %.1f", m, v[1], v[NR] }'
}
awk '{ print $1 / $2 }' "$work/pairs" >"$work/ratios"
read -r tm tlo thi <<<"$(column_stats 1 "$work/pairs")"
read -r em elo ehi <<<"$(column_stats 2 "$work/pairs")"
read -r rm rlo rhi <<<"$(awk -v c=1 '{ print $c }' "$work/ratios" | sort -g | awk '{ v[NR] = $1 } END {
  m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.2f %.2f %.2f", m, v[1], v[NR] }')"
echo "exec to first pixels over $rounds alternating rounds [ms]:"
echo "  trainer:          median $tm ($tlo to $thi)"
printf '  %-17s median %s (%s to %s)\n' "$empty_name:" "$em" "$elo" "$ehi"
echo "  paired ratio:     min $rlo, median $rm, max $rhi"
echo
echo "phases, medians over $rounds rounds [ms]:"
printf '  %-30s %8s %13s\n' phase trainer "$empty_column"
names=('exec -> main (loader)' 'command line, sound thread' 'QApplication' 'style and language'
  'window construction' 'show' 'show -> first pixels' 'exec -> first pixels')
for i in "${!names[@]}"; do
  read -r pt _ _ <<<"$(column_stats $((i + 1)) "$work/trainer_phases")"
  read -r pe _ _ <<<"$(column_stats $((i + 1)) "$work/empty_phases")"
  printf '  %-30s %8s %13s\n' "${names[$i]}" "$pt" "$pe"
done
