#!/usr/bin/env bash
# The knife movie over the table in the real client (sdl backend) under Xvfb:
# the test server deals the bot banker pairs of 3, 4 and 5 and lets it lead
# them. A screenshot of the table before the lead and one while the movie plays
# must be the window's size, not blank, and differ where the movie stands.
set -euo pipefail

BIN_DIR=${1:?usage: knife_screenshot_check.sh BIN_DIR [OUT_PNG]}
OUT=${2:-$BIN_DIR/knife_screenshot.png}

. "$(dirname "$0")/window_check_lib.sh"
window_check_begin "knife screenshot" "$BIN_DIR" xdotool compare
start_xvfb
start_test_server --bots 3 --think-ms 2500 --seed 7 --lead-pair-run --roar-seconds 1 --time-limit 120
start_client
wait_for_window

wait_for_room
press_start
# The roar phase ends (game 25); the banker's lead follows after the bots' think time.
expect_server_log "game 25 Banker" 400 "no play phase"
sleep 0.8
import -window "$WIN" "$WORK/plain.png"
grep -q "plays 6 cards" "$WORK/server.log" && { echo "knife screenshot: the lead came before the plain picture"; exit 1; }
for _ in $(seq 100); do grep -q "plays 6 cards" "$WORK/server.log" && break; sleep 0.05; done
grep -q "seat 1 plays 6 cards" "$WORK/server.log" || { echo "knife screenshot: the banker did not lead the run of pairs"; tail -20 "$WORK/server.log"; exit 1; }

# The movie stands left of the right seat, in the table's middle; its sweep covers the
# left part of that area, where nothing else changes with the lead.
AREA=210x240+125+300
convert "$WORK/plain.png" -crop $AREA +repage "$WORK/plain_area.png"
moved() {
  convert "$1" -crop $AREA +repage "$WORK/area.png"
  compare -metric AE -fuzz 8% "$WORK/plain_area.png" "$WORK/area.png" null: 2>&1 | sed 's/[^0-9].*//' || true
}
BEST=0
for i in $(seq 20); do
  import -window "$WIN" "$WORK/shot$i.png" 2>/dev/null || continue
  N=$(moved "$WORK/shot$i.png")
  if [ "${N:-0}" -gt "$BEST" ]; then BEST=$N; cp "$WORK/shot$i.png" "$OUT"; fi
  sleep 0.05
done
[ -s "$OUT" ] || { echo "knife screenshot: no picture taken"; exit 1; }
SIZE=$(identify -format '%wx%h' "$OUT")
COLOURS=$(convert "$OUT" -format '%k' info:)
SHARE=$((BEST * 100 / (210 * 240)))
echo "knife screenshot: image $SIZE, $COLOURS colours, ${SHARE}% of the movie's area changed, saved to $OUT"
[ "$SIZE" = "1024x768" ] || { echo "knife screenshot: wrong image size"; exit 1; }
[ "$COLOURS" -gt 64 ] || { echo "knife screenshot: the window is nearly blank"; exit 1; }
[ "$SHARE" -ge 5 ] || { echo "knife screenshot: the movie's area is the plain table"; exit 1; }
echo "knife screenshot: ok"
