#!/usr/bin/env bash
# command_line_test.sh VARDOKE2 WORKDIR
# The command line is answered without a display, a settings file or a sound device: no DISPLAY,
# the X11 platform forced (so that a window would fail at once), and an empty settings folder
# that must stay empty.
set -uo pipefail
program=$1
work=$2
rm -rf "$work"
mkdir -p "$work/config"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# arguments | exit status | text the output must hold (stdout for status 0, stderr otherwise)
cases=(
  "--version|0|^Vardoke2 [0-9]+\.[0-9]+\.[0-9]+$"
  "-v|0|^Vardoke2 [0-9]+\.[0-9]+\.[0-9]+$"
  "--help|0|--version +Displays version information"
  "-h|0|Morse code receiving trainer"
  "--help-all|0|--help +Displays help"
  "-style fusion --version|0|^Vardoke2 "
  "--bogus|1|Unknown option 'bogus'"
  "-x|1|Unknown option 'x'"
  "--help|0|file +A text file for the file test\."
  "somefile.txt|1|cannot open 'somefile.txt': no such file"
  "/|1|cannot open '/': it is a folder, not a text file"
  "a.txt b.txt|1|unexpected argument 'b.txt'"
  "-platform|1|Missing value after '-platform'"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r args want pattern <<<"$entry"
  # shellcheck disable=SC2086  # the arguments are split on purpose
  env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME="$work/config" \
    timeout 20 "$program" $args >"$work/out" 2>"$work/err"
  status=$?
  [ "$status" -eq "$want" ] || fail "'$args' ended with $status, not $want: $(cat "$work/err")"
  if [ "$want" -eq 0 ]; then
    grep -Eq -- "$pattern" "$work/out" || fail "'$args' printed '$(cat "$work/out")'"
    [ -s "$work/err" ] && fail "'$args' wrote to stderr: $(cat "$work/err")"
  else
    grep -Eq -- "$pattern" "$work/err" || fail "'$args' reported '$(cat "$work/err")'"
    [ -s "$work/out" ] && fail "'$args' wrote to stdout: $(cat "$work/out")"
  fi
done
leftovers=$(find "$work/config" -mindepth 1)
[ -z "$leftovers" ] || fail "the settings folder was touched: $leftovers"
[ "$failures" -eq 0 ] || exit 1
echo "${#cases[@]} command lines answered"
