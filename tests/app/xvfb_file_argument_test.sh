#!/usr/bin/env bash
# xvfb_file_argument_test.sh VARDOKE2 WORKDIR   (run under scripts/with-xvfb.sh)
# "vardoke2 FILE", as the desktop entry runs it for a file opened with the trainer: the file is
# chosen for the file test, the file test is selected, and both are kept for the next run, which
# is started without an argument.
set -uo pipefail
program=$(realpath "$1")
work=$2
rm -rf "$work"
mkdir -p "$work/config" "$work/texts"
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# shellcheck source=tests/support/x11_wait.sh
source "$root/tests/support/x11_wait.sh"
fail() { echo "FAIL: $*" >&2; [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null; exit 1; }
settings=$work/config/vardoke2/registry.reg

# Runs the program with the given arguments from the texts folder and ends it as Exit does.
run() {
  (cd "$work/texts" && XDG_CONFIG_HOME="$work/config" exec "$program" "$@") \
    >"$work/stdout.log" 2>"$work/stderr.log" &
  pid=$!
  [ -n "$(wait_for_window '^Vardoke2 - ')" ] || fail "no window appeared: $(cat "$work/stderr.log")"
  kill -TERM "$pid"
  wait_for_exit "$pid" || fail "the program did not end on SIGTERM"
  wait "$pid" || fail "the program ended with status $?"
  pid=
}

printf 'cq de\n' >"$work/texts/qso 1.txt"
run "qso 1.txt"  # a name relative to the folder it was started in
grep -qxF '"Test"=dword:00000003' "$settings" || fail "the file test is not selected: $(cat "$settings")"
grep -qxF "\"TestFile\"=\"$work/texts/qso 1.txt\"" "$settings" ||
  fail "the file is not kept by its full path: $(cat "$settings")"
run
grep -qxF "\"TestFile\"=\"$work/texts/qso 1.txt\"" "$settings" ||
  fail "a run without an argument lost the file: $(cat "$settings")"
echo "the file named on the command line is chosen and kept"
