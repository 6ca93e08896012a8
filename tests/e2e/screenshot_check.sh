#!/usr/bin/env bash
# Starts the real client (sdl backend) under Xvfb, captures its window, checks
# its size and that it is not blank, then asks it to close (SIGTERM arrives as
# a close request, WM_CLOSE) and checks for a clean exit.
set -euo pipefail

BIN_DIR=${1:?usage: screenshot_check.sh BIN_DIR [OUT_PNG]}
OUT=${2:-$BIN_DIR/screenshot.png}

. "$(dirname "$0")/window_check_lib.sh"
window_check_begin "screenshot check" "$BIN_DIR"
start_xvfb
# The client starts as scripts/play starts it: the test server with its bots,
# then the start record through lobby-launch.
start_test_server --bots 3 --time-limit 60
# shellcheck disable=SC2086  # extra client options, split as words
start_client ${CARD_CLIENT_ARGS:-}
wait_for_window
sleep 1.5  # a few frames

GEOM=$(xwininfo -id "$WIN" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
import -window "$WIN" "$OUT"
SIZE=$(identify -format '%wx%h' "$OUT")
COLOURS=$(convert "$OUT" -format '%k' info:)
echo "screenshot check: window $GEOM, image $SIZE, $COLOURS colours, saved to $OUT"
[ "$GEOM" = "1024x768" ] || { echo "screenshot check: wrong window size"; exit 1; }
[ "$SIZE" = "1024x768" ] || { echo "screenshot check: wrong image size"; exit 1; }
[ "$COLOURS" -gt 4 ] || { echo "screenshot check: the window is blank"; exit 1; }

close_client
grep -q "Successful release." "$WORK"/*.log || { echo "screenshot check: no release line in the log"; exit 1; }
if grep -q "using no sound" "$WORK"/*.log; then echo "screenshot check: no audio device was opened"; exit 1; fi
# It was in the room: the server saw the enter request and the leave.
grep -q "lobby 11100" "$WORK/server.log" || { echo "screenshot check: the client did not enter the room"; exit 1; }
grep -q "lobby 11101" "$WORK/server.log" || { echo "screenshot check: the client did not leave"; exit 1; }
echo "screenshot check: passed"
