#!/usr/bin/env bash
# run_a11y.sh SCENARIO VARDOKE2 WORKDIR   (run under scripts/with-xvfb.sh, and for the orca
# scenario also under scripts/with-pulse.sh)
# Gives the real program a private session bus with the accessibility bus on it, as a desktop
# does, and runs the scenario of a11y_check.py against it.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
scenario=$1 program=$2 work=$3
rm -rf "$work"
mkdir -p "$work"
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
# Debian's own Python, which has the gi module.
exec dbus-run-session -- /usr/bin/python3 "$here/a11y_check.py" "$scenario" "$program" "$work"
