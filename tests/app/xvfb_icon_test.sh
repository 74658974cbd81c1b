#!/usr/bin/env bash
# xvfb_icon_test.sh VARDOKE2 ICON_PNG WORKDIR   (run under scripts/with-xvfb.sh)
# Starts the real program and reads the icon its window gives the window manager (_NET_WM_ICON,
# which the taskbar and Alt+Tab show): it must be the program's own icon, pixel for pixel.
set -uo pipefail
program=$1
icon=$2
work=$3
rm -rf "$work"
mkdir -p "$work/config"
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# shellcheck source=tests/support/x11_wait.sh
source "$root/tests/support/x11_wait.sh"
fail() { echo "FAIL: $*" >&2; [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null; exit 1; }

XDG_CONFIG_HOME="$work/config" "$program" >"$work/stdout.log" 2>"$work/stderr.log" &
pid=$!
win=$(wait_for_window '^Vardoke2 - ')
[ -n "$win" ] || fail "no window titled Vardoke2 appeared"
xprop -id "$win" -notype 32c _NET_WM_ICON >"$work/net_wm_icon.txt" || fail "xprop failed"
convert "$icon" -depth 8 rgba:"$work/icon.rgba" || fail "cannot read $icon"
size=$(identify -format '%w %h' "$icon") || fail "cannot read $icon"

# _NET_WM_ICON: width, height, then that many ARGB pixels, for each size the window offers.
python3 - "$work/net_wm_icon.txt" "$work/icon.rgba" $size <<'PY' || fail "the window's icon is not the program's"
import sys
text = open(sys.argv[1]).read()
if "=" not in text:
    sys.exit(f"the window has no icon: {text.strip()}")
cardinals = [int(v) for v in text.split("=", 1)[1].replace(",", " ").split()]
rgba = open(sys.argv[2], "rb").read()
width, height = int(sys.argv[3]), int(sys.argv[4])
want = []
for i in range(0, len(rgba), 4):
    r, g, b, a = rgba[i:i + 4]
    want.append(0 if a == 0 else a << 24 | r << 16 | g << 8 | b)
offered = []
k = 0
while k + 2 <= len(cardinals):
    w, h = cardinals[k], cardinals[k + 1]
    pixels = [0 if p >> 24 == 0 else p for p in cardinals[k + 2:k + 2 + w * h]]
    offered.append(f"{w}x{h}")
    if (w, h) == (width, height) and pixels == want:
        print(f"icon {w}x{h} matches the program's icon; sizes offered: ", end="")
        break
    k += 2 + w * h
else:
    sys.exit(f"no {width}x{height} image equal to the program's icon among {offered}")
print(" ".join(offered))
PY

kill -TERM "$pid"
wait_for_exit "$pid" || fail "the program did not end on SIGTERM"
wait "$pid" || fail "the program ended with status $?"
