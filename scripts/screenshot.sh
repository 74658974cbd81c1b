#!/usr/bin/env bash
# screenshot.sh VARDOKE2 OUT.png
# Takes the picture of the main window that the AppStream file shows: a first run's window after
# a test of ten groups of Latin letters at 40 wpm, played into a private sound server under a
# private X server. Run it again whenever the window changes (data/screenshots/main-window.png).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
if [ "${1:-}" != "--inner" ]; then
  [ $# -eq 2 ] || { echo "usage: scripts/screenshot.sh VARDOKE2 OUT.png" >&2; exit 2; }
  exec "$root/scripts/with-pulse.sh" /dev/null "$root/scripts/with-xvfb.sh" "$0" --inner "$@"
fi
program=$2
out=$3
# shellcheck source=tests/support/x11_wait.sh
source "$root/tests/support/x11_wait.sh"
work=$(mktemp -d)
trap 'kill "${pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$work/vardoke2"
cat >"$work/vardoke2/registry.reg" <<'REG'
Windows Registry Editor Version 5.00

[HKEY_CURRENT_USER\Software\Quenwick\Vardoke]
"Speed"=dword:00000028
"Spacing"=dword:00000000
"Test"=dword:00000001
"Pitch"=dword:00000007
"Volume"=dword:00000002
REG
XDG_CONFIG_HOME="$work" QT_QPA_PLATFORM=xcb "$program" >/dev/null 2>&1 &
pid=$!
win=$(timeout 20 xdotool search --sync --onlyvisible --name '^Vardoke2 - ' | head -n1)
xdotool windowfocus --sync "$win"
sleep 3.8 # the splash holds the window for three seconds
click_client "$win" 40 214 # Start
sleep 30 # ten groups of five letters at 40 wpm take about 25 s
# The window with its menu bar.
read -r x y w h <<<"$(xdotool getwindowgeometry --shell "$win" |
  sed -n 's/^\(X\|Y\|WIDTH\|HEIGHT\)=//p' | xargs)"
import -window root -crop "${w}x${h}+${x}+${y}" +repage "$out"
click_client "$win" 500 214 # Exit
wait "$pid"
echo "window $(identify -format '%wx%h' "$out") in $out"
