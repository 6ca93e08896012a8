#!/usr/bin/env bash
# The end of a round in the real client (sdl backend) under Xvfb against the
# test server with three bots: the start button is clicked, the own turns run
# out so the round plays itself under trustee, and the screenshot taken after
# the settlement must show the end panel over the table and the cards the
# seats kept, and the history opened by its button.
set -euo pipefail

BIN_DIR=${1:?usage: settlement_screenshot_check.sh BIN_DIR [OUT_PNG]}
OUT=${2:-$BIN_DIR/settlement_screenshot.png}

. "$(dirname "$0")/window_check_lib.sh"
window_check_begin "settlement screenshot" "$BIN_DIR" xdotool
start_xvfb
start_test_server --bots 3 --think-ms 30 --seed 11 --turn-seconds 1 --roar-seconds 1 --time-limit 120
start_client
wait_for_window

wait_for_room
press_start
expect_server_log "game 39" 900 "no round ended"
# The client takes one game message a frame, so it shows the settlement a little
# after the server sent it: look until the end panel is up (it stays 19 seconds,
# a trustee round leaves the room 5 seconds after it).
# The end panel is recognised by its end sign, the won (yellow) or lost (grey)
# plate that stands half above the panel's top middle; the table around it is dark.
panel_share() {
  convert "$1" -crop 100x30+352+307 +repage -fuzz 10% -fill '#00ff00' -opaque '#ffd040' -opaque '#b0b0b0' \
    -fill black +opaque '#00ff00' -format '%[fx:int(mean.g*100)]' info:
}
PANEL=0
for _ in $(seq 60); do
  import -window "$WIN" "$WORK/shot.png" 2>/dev/null || true
  if [ -s "$WORK/shot.png" ]; then
    PANEL=$(panel_share "$WORK/shot.png")
    [ "$PANEL" -ge 40 ] && break
  fi
  sleep 0.3
done
# Open the history: its button stands at the table's top right; the box slides down in 20 frames.
xdotool mousemove --window "$WIN" 775 41 click 1
sleep 1.2
import -window "$WIN" "$OUT"
# The history box: a light plate of 242 x 108 under the button, with the seats' rows.
HISTORY=$(convert "$OUT" -crop 200x60+575+80 +repage -fuzz 15% -fill white -opaque '#e6d8b4' -fill black +opaque white \
  -format '%[fx:int(mean*100)]' info:)
echo "settlement screenshot: ${HISTORY}% of the history rows light plate"
[ "$HISTORY" -ge 40 ] || { echo "settlement screenshot: the history did not open"; exit 1; }
PANEL=$(panel_share "$OUT")
SIZE=$(identify -format '%wx%h' "$OUT")
COLOURS=$(convert "$OUT" -format '%k' info:)
echo "settlement screenshot: image $SIZE, $COLOURS colours, ${PANEL}% of the end sign's plate, saved to $OUT"
[ "$SIZE" = "1024x768" ] || { echo "settlement screenshot: wrong image size"; exit 1; }
[ "$COLOURS" -gt 64 ] || { echo "settlement screenshot: the window is nearly blank"; exit 1; }
[ "$PANEL" -ge 40 ] || { echo "settlement screenshot: no end panel where it should stand"; exit 1; }
echo "settlement screenshot: ok"
