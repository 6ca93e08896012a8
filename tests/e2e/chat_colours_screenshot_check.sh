#!/usr/bin/env bash
# The room in the real client (sdl backend) under Xvfb against the test
# server: the chat view shows the colours its own page (ChatView.html) asks
# for, a warm light background behind the lines, not the plain white of a
# page whose body attributes were ignored.
set -euo pipefail

BIN_DIR=${1:?usage: chat_colours_screenshot_check.sh BIN_DIR [OUT_PNG]}
OUT=${2:-$BIN_DIR/chat_colours_screenshot.png}

. "$(dirname "$0")/window_check_lib.sh"
window_check_begin "chat colours screenshot" "$BIN_DIR" xdotool
start_xvfb
start_test_server --bots 3 --think-ms 400 --seed 7 --time-limit 60
start_client
wait_for_window
fail() { window_check_fail "$@"; }
wait_for_room
sleep 1
import -window "$WIN" "$OUT"

# The chat view's area below its system lines (the column at the right).
AREA=200x120+810+560
PAGE=$(convert "$OUT" -crop "$AREA" +repage -fuzz 2% -fill black +opaque '#FFF8E6' -fill white -opaque '#FFF8E6' \
  -colorspace gray -format '%[fx:int(mean*100)]' info:)
WHITE=$(convert "$OUT" -crop "$AREA" +repage -fuzz 1% -fill black +opaque white -colorspace gray \
  -format '%[fx:int(mean*100)]' info:)
echo "chat colours screenshot: ${PAGE}% of the chat view in the page's background, ${WHITE}% white, saved to $OUT"
[ "$PAGE" -ge 80 ] || fail "the chat view does not show its page's background colour"
[ "$WHITE" -le 5 ] || fail "the chat view is white"
echo "chat colours screenshot: ok"
