#!/usr/bin/env bash
# Takes a screenshot of the game window under a virtual X server:
#   scripts/screenshot.sh [build-dir] [out.png]
# It answers the name prompt and the greeting, then photographs the first
# question on the board.
set -euo pipefail
build=${1:-build}
out=${2:-shot.png}
if [ -z "${INSIDE_XVFB:-}" ]; then
    INSIDE_XVFB=1 exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$build" "$out"
fi
"$build/minimo" &
game=$!
trap 'kill $game 2>/dev/null || true' EXIT
sleep 2
xdotool type --delay 50 "Anna"
xdotool key Return
sleep 1
xdotool key Return
sleep 2
import -window root "$out"
echo "saved $out"
