#!/usr/bin/env bash
# Installs what is missing, configures, builds and runs every test through ctest.
#   scripts/test.sh              all tests, in build/
#   scripts/test.sh --sanitize   the unit tests under AddressSanitizer and UBSan, in build-sanitize/
# Extra arguments after -- go to ctest (e.g. scripts/test.sh -- -R Render).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=scripts/deps.sh
source "$root/scripts/deps.sh"

sanitize=0
ctest_args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --sanitize) sanitize=1 ;;
    --) shift; ctest_args=("$@"); break ;;
    *) echo "usage: scripts/test.sh [--sanitize] [-- ctest arguments]" >&2; exit 2 ;;
  esac
  shift
done

ensure_packages "${vardoke_build_packages[@]}" "${vardoke_test_packages[@]}"

jobs=$(build_jobs)
if [ $sanitize -eq 1 ]; then
  build="$root/build-sanitize"
  cmake -S "$root" -B "$build" -DVARDOKE_WERROR=ON -DVARDOKE_SANITIZE=ON -DVARDOKE_BUILD_BENCH=OFF \
    -DCMAKE_BUILD_TYPE=Debug >/dev/null
  # The end-to-end tests drive the real program through servers in real time, and the package
  # test builds the package without sanitizers; the sanitizer run covers the unit and widget tests.
  ctest_args=(-LE 'e2e|package' "${ctest_args[@]}")
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
  export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp}
else
  build="$root/build"
  cmake -S "$root" -B "$build" -DVARDOKE_WERROR=ON >/dev/null
fi
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "$jobs" "${ctest_args[@]}"
