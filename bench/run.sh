#!/usr/bin/env bash
# Runs every benchmark (bench/run.js) on a virtual screen with a session bus,
# the way the board runs on a classroom desktop.
#
#   bench/run.sh [BUILD_DIR]     (make bench builds everything first)
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${DASOMPAN_BENCH_ON_DESKTOP:-}" ]; then
  export DASOMPAN_BENCH_ON_DESKTOP=1
  # The session bus logs every service it starts; keep that out of the results.
  exec xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- "$0" "$@" \
    2> >(grep --line-buffered -v '^dbus-daemon\[' >&2)
fi
exec node bench/run.js "${1:-build}"
