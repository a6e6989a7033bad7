#!/usr/bin/env bash
# Runs a command on a virtual desktop of its own: an X server (Xvfb), a
# session bus (for the single-instance guard) and a window manager (maximise,
# minimise and full screen are the window manager's work). Several may run at
# once: each X server takes a display number that no other one holds.
set -euo pipefail
if [ -z "${DASOMPAN_ON_DESKTOP:-}" ]; then
  export DASOMPAN_ON_DESKTOP=1
  exec dbus-run-session -- "$0" "$@"
fi

scratch=$(mktemp -d)
xserver=""
wm=""
cleanup() {
  [ -n "$wm" ] && { kill "$wm" 2>/dev/null; pkill -P "$wm" 2>/dev/null; } || true
  [ -n "$xserver" ] && kill "$xserver" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

# The server itself picks a free display and writes its number once it
# accepts clients (picking one beforehand races with another run doing the
# same).
mkfifo "$scratch/display"
Xvfb -displayfd 3 -nolisten tcp -screen 0 1920x1080x24 3>"$scratch/display" >/dev/null 2>&1 &
xserver=$!
if ! read -r -t 30 display <"$scratch/display"; then
  echo "the virtual X server did not start" >&2
  exit 1
fi
export DISPLAY=":$display"

# Kept running: should it ever end, every later maximise, minimise and full
# screen request would go unanswered.
( while true; do openbox --sm-disable >/dev/null 2>&1; sleep 0.2; done ) &
wm=$!
# Wait until the window manager has taken the screen.
for _ in $(seq 50); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
  sleep 0.1
done
"$@"
