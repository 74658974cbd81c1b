# Sourced by the tests that drive the real program under Xvfb: waits for what the X server
# shows, never for a fixed time. Each function gives up after its limit in seconds.

# wait_for_window REGEX [LIMIT]: prints the id of the first visible window whose name matches.
wait_for_window() {
  timeout "${2:-20}" xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -n1
}

# wait_until_gone REGEX [LIMIT]: returns once no visible window's name matches.
wait_until_gone() {
  local end=$((SECONDS + ${2:-20}))
  while xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; do
    [ $SECONDS -lt $end ] || return 1
    sleep 0.05
  done
}

# splash_up: whether the splash is showing: a visible window of the program named just "Vardoke2"
# (in _NET_WM_NAME only, which xdotool's name search does not read).
splash_up() {
  local w
  for w in $(xdotool search --onlyvisible --class '^vardoke2$' 2>/dev/null); do
    xprop -id "$w" _NET_WM_NAME 2>/dev/null | grep -q '= "Vardoke2"$' && return 0
  done
  return 1
}

# focus_past_splash WINDOW: gives the main window its first focus, which shows the splash, and
# returns once the splash has come and gone.
focus_past_splash() {
  xdotool windowfocus --sync "$1"
  local end=$((SECONDS + 10))
  until splash_up; do
    [ $SECONDS -lt $end ] || return 1
    sleep 0.05
  done
  end=$((SECONDS + 10))
  while splash_up; do
    [ $SECONDS -lt $end ] || return 1
    sleep 0.05
  done
}

# click_client WINDOW X Y: clicks the point X,Y of the main window's 544 x 375 client area, which
# fills the window below its menu bar.
click_client() {
  local height
  height=$(xdotool getwindowgeometry --shell "$1" | sed -n 's/^HEIGHT=//p')
  xdotool mousemove --window "$1" "$2" $(($3 + height - 375)) click 1
}

# wait_for_exit PID [LIMIT]: returns once the process has ended.
wait_for_exit() {
  local end=$((SECONDS + ${2:-20}))
  while kill -0 "$1" 2>/dev/null; do
    [ $SECONDS -lt $end ] || return 1
    sleep 0.05
  done
}

# focus_window WINDOW [LIMIT]: gives WINDOW the keyboard focus and returns once it has it, so
# that what is typed next goes to it.
focus_window() {
  local end=$((SECONDS + ${2:-10}))
  until [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; do
    xdotool windowfocus "$1" 2>/dev/null || true
    [ $SECONDS -lt $end ] || return 1
    sleep 0.05
  done
}
