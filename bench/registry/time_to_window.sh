#!/usr/bin/env bash
# bench/registry/time_to_window.sh [BUILD_DIR]
# Time from the start of the real program to its main window on a private X server, with no
# settings file, with 50 MB of key sections and with 50 MB of values in the trainer's key (the
# files of registry_bench --generate). Prints one line for each, in milliseconds.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${1:-$root/build}
if [ "${2:-}" != --inner ]; then
  exec "$root/scripts/with-xvfb.sh" "$0" "$build" --inner
fi
program=$build/src/app/vardoke2
generate=$build/bench/registry/registry_bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for kind in none sections values; do
  mkdir -p "$work/$kind/vardoke2"
  if [ "$kind" != none ]; then
    "$generate" --generate "$kind" 50 "$work/$kind/vardoke2/registry.reg"
  fi
  start=$(date +%s%N)
  XDG_CONFIG_HOME="$work/$kind" "$program" >/dev/null 2>&1 &
  pid=$!
  until xdotool search --onlyvisible --name '^Vardoke2 - ' >/dev/null 2>&1; do
    kill -0 "$pid" 2>/dev/null || { echo "$kind: the program ended without a window" >&2; exit 1; }
    sleep 0.01
  done
  end=$(date +%s%N)
  kill -KILL "$pid"
  wait "$pid" 2>/dev/null || true
  echo "$kind: window after $(((end - start) / 1000000)) ms"
done
