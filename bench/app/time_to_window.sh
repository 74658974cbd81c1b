#!/usr/bin/env bash
# bench/app/time_to_window.sh [BUILD_DIR] [RUNS]
# Time from exec to the main window's first pixels on the screen, for the trainer and for an empty
# Qt 6 window (bench/app/empty_window), alternately in the same private X server and sound server,
# RUNS times each (default 9), as bench/app/first_paint clocks it. Prints the median and the range
# of each, in milliseconds, and their ratio.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${1:-$root/build}
runs=${2:-9}
if [ "${3:-}" != --inner ]; then
  exec "$root/scripts/with-pulse.sh" /dev/null "$root/scripts/with-xvfb.sh" "$0" "$build" "$runs" --inner
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/vardoke2"

# time_once PROGRAM TITLE_PREFIX: milliseconds from exec until the window's first pixels show.
time_once() {
  XDG_CONFIG_HOME="$work" "$build/bench/app/first_paint" "$2" "$1" 2>/dev/null | awk '{ printf "%d", $2 + 0.5 }'
}
trainer=() empty=()
for _ in $(seq "$runs"); do
  trainer+=("$(time_once "$build/src/app/vardoke2" 'Vardoke2 - ')")
  empty+=("$(time_once "$build/bench/app/empty_window" 'Empty - ')")
done
stats() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { printf "%d %d %d", v[int((NR + 1) / 2)], v[1], v[NR] }'; }
read -r tm tlo thi <<<"$(stats "${trainer[@]}")"
read -r em elo ehi <<<"$(stats "${empty[@]}")"
echo "trainer:          median $tm ms ($tlo to $thi) over $runs runs"
echo "empty Qt window:  median $em ms ($elo to $ehi)"
awk -v t="$tm" -v e="$em" 'BEGIN { printf "ratio: %.2f\n", t / e }'
