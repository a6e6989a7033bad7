#!/usr/bin/env bash
# Runs a command on a virtual desktop: an X server (Xvfb), a session bus
# (for the single-instance guard) and a window manager (maximise, minimise
# and full screen are the window manager's work).
set -euo pipefail
if [ -z "${DASOMPAN_ON_DESKTOP:-}" ]; then
  export DASOMPAN_ON_DESKTOP=1
  exec xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- "$0" "$@"
fi
# Kept running: should it ever end, every later maximise, minimise and full
# screen request would go unanswered.
( while true; do openbox --sm-disable >/dev/null 2>&1; sleep 0.2; done ) &
wm=$!
trap 'kill $wm 2>/dev/null; pkill -P $wm 2>/dev/null || true' EXIT
# Wait until the window manager has taken the screen.
for _ in $(seq 50); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
  sleep 0.1
done
"$@"
