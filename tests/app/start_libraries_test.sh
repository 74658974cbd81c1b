#!/usr/bin/env bash
# start_libraries_test.sh PROGRAM
# The libraries that the first window does not use are opened by the first command that needs
# them, not by the loader at every start: none of them is among the program's needed libraries.
set -uo pipefail
program=$1
fail() { echo "FAIL: $*" >&2; exit 1; }
needed=$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
[ -n "$needed" ] || fail "readelf found no needed libraries in $program"
grep -q '^libQt6Widgets\.so' <<<"$needed" || fail "the check reads the wrong list: $needed"
for late in libespeak-ng libportaudio libasound libsqlite3 libQt6Charts libQt6OpenGL; do
  if grep -q "^$late\.so" <<<"$needed"; then
    fail "$late is loaded at start: $(tr '\n' ' ' <<<"$needed")"
  fi
done
echo "needed at start: $(tr '\n' ' ' <<<"$needed")"
