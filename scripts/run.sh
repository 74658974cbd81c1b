#!/usr/bin/env bash
# Installs what is missing, builds the trainer and starts it.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=scripts/deps.sh
source "$root/scripts/deps.sh"

ensure_packages "${vardoke_build_packages[@]}"
build="$root/build-run"
cmake -S "$root" -B "$build" -DVARDOKE_BUILD_TESTS=OFF -DVARDOKE_BUILD_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(build_jobs)" --target vardoke2 >/dev/null

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "Vardoke2 needs a desktop session (no DISPLAY or WAYLAND_DISPLAY is set)." >&2
  exit 1
fi
exec "$build/src/app/vardoke2" "$@"
