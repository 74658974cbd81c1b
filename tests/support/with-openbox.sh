#!/usr/bin/env bash
# with-openbox.sh COMMAND...   (run under scripts/with-xvfb.sh)
# Runs COMMAND while the openbox window manager manages the display: windows get frames, title
# bars and the focus as on a desktop.
set -uo pipefail
dir=$(mktemp -d)
XDG_CONFIG_HOME="$dir" XDG_CACHE_HOME="$dir" openbox --sm-disable >"$dir/openbox.log" 2>&1 &
wm_pid=$!
trap 'kill "$wm_pid" 2>/dev/null; wait "$wm_pid" 2>/dev/null; rm -rf "$dir"' EXIT
for _ in $(seq 200); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.05
done
if ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
  echo "with-openbox.sh: openbox did not start" >&2
  cat "$dir/openbox.log" >&2
  exit 1
fi
"$@"
