#!/usr/bin/env bash
# Takes the board's screenshots (tools/screenshots.js) on a virtual screen
# with a session bus, as the board runs on a classroom desktop.
#
#   tools/screenshots.sh [BUILD_DIR]     (make screenshots builds first)
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${DASOMPAN_ON_DESKTOP:-}" ]; then
  export DASOMPAN_ON_DESKTOP=1
  exec xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- "$0" "$@" \
    2> >(grep --line-buffered -v '^dbus-daemon\[' >&2)
fi
exec node tools/screenshots.js "${1:-build}"
