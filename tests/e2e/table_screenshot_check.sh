#!/usr/bin/env bash
# A round in the real client (sdl backend) under Xvfb against the test server
# with three bots: the start button is clicked, and a screenshot taken in the
# middle of the round must be the window's size, not blank, and show card
# faces where the own hand lies.
set -euo pipefail

BIN_DIR=${1:?usage: table_screenshot_check.sh BIN_DIR [OUT_PNG]}
OUT=${2:-$BIN_DIR/table_screenshot.png}

. "$(dirname "$0")/window_check_lib.sh"
window_check_begin "table screenshot" "$BIN_DIR" xdotool
start_xvfb
start_test_server --bots 3 --think-ms 400 --seed 7 --time-limit 120
start_client
wait_for_window

# Wait for the room (the start permission), then press start.
wait_for_room
press_start
# The deal, the roar phase, the first plays.
expect_server_log "game 26 Play" 150 "no round started"
sleep 1
import -window "$WIN" "$OUT"

SIZE=$(identify -format '%wx%h' "$OUT")
COLOURS=$(convert "$OUT" -format '%k' info:)
# The own hand's strip: white card faces cover much of it.
WHITE=$(convert "$OUT" -crop 440x50+180+640 +repage -fuzz 4% -fill black +opaque white -format '%[fx:int(mean*100)]' info:)
echo "table screenshot: image $SIZE, $COLOURS colours, hand strip ${WHITE}% white, saved to $OUT"
[ "$SIZE" = "1024x768" ] || { echo "table screenshot: wrong image size"; exit 1; }
[ "$COLOURS" -gt 64 ] || { echo "table screenshot: the window is nearly blank"; exit 1; }
[ "$WHITE" -ge 25 ] || { echo "table screenshot: no card faces in the own hand's area"; exit 1; }
echo "table screenshot: ok"
