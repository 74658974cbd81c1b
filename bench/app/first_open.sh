#!/usr/bin/env bash
# bench/app/first_open.sh [BUILD_DIR] [RUNS]
# The first open of each window and dialog that the main window makes on demand, each in a fresh
# process (bench/app/first_open_bench), RUNS times (default 5), in a private X server and sound
# server: from the command until it has painted [ms], the median and the largest.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${1:-$root/build}
runs=${2:-5}
if [ "${3:-}" != --inner ]; then
  exec "$root/scripts/with-pulse.sh" /dev/null "$root/scripts/with-xvfb.sh" "$0" "$build" "$runs" --inner
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '%-12s %8s %8s\n' feature median max
for feature in copy settings band keys about statistics reaction callsign save-sound file; do
  : >"$work/times"
  for _ in $(seq "$runs"); do
    rm -rf "$work/config" "$work/data" && mkdir -p "$work/config" "$work/data"
    XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
      "$build/bench/app/first_open_bench" "$feature" >>"$work/times" 2>/dev/null || echo "failed" >&2
  done
  sort -g "$work/times" | awk -v f="$feature" '{ v[NR] = $1 } END {
    m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%-12s %8.1f %8.1f\n", f, m, v[NR] }'
done
