#!/usr/bin/env bash
# The table in the real client (sdl backend) under Xvfb with a second client
# (headless, real clock) at the table of the test server and its video relay:
# a screenshot of the window must show the other client's test picture (its
# yellow and cyan bars) in the seat's video view, and the own one in view 0.
set -euo pipefail

BIN_DIR=${1:?usage: video_screenshot_check.sh BIN_DIR [OUT_PNG]}
OUT=${2:-$BIN_DIR/video_screenshot.png}

# Both clients send the moving test picture as their own camera.
export CARD_VIDEO_SOURCE=test
. "$(dirname "$0")/window_check_lib.sh"
window_check_begin "video screenshot" "$BIN_DIR"
start_xvfb
start_test_server --bots 2 --think-ms 400 --seed 7 --time-limit 120
LAUNCH_OPTIONS="--id-low 501" start_client
make_program_folder "$WORK/b/prog"
wait_for_window
server_log_has "enters room" 100 || true

(cd "$WORK/b/prog" && CARD_PLATFORM=headless CARD_HEADLESS_CLOCK=real CARD_LOG_DIR=$WORK/b \
  exec ./lobby-launch --host 127.0.0.1 --port "$PORT" --id-low 502 --block video-shot-b-$$ -- ./cardclient) \
  >"$WORK/b.out" 2>&1 &
PEER_PID=$!
for _ in $(seq 100); do [ "$(grep -c 'enters room' "$WORK/server.log")" -ge 2 ] && break; sleep 0.1; done
count() { convert "$OUT" -fill black +opaque "$1" -fill white -opaque "$1" -format '%[fx:int(mean*w*h+0.5)]' info:; }
# Two pictures of 112 x 84: each has a yellow and a cyan bar of 14 x 63 pixels.
# The pictures come within a second or so; under load the shot is taken again.
YELLOW=0
CYAN=0
for _ in $(seq 20); do
  sleep 0.5
  DISPLAY=$DISP import -window "$WIN" "$OUT"
  YELLOW=$(count '#FFFF00')
  CYAN=$(count '#00FFFF')
  [ "$YELLOW" -ge 1500 ] && [ "$CYAN" -ge 1500 ] && break
done
SIZE=$(identify -format '%wx%h' "$OUT")
echo "video screenshot: image $SIZE, $YELLOW yellow and $CYAN cyan pixels, saved to $OUT"
[ "$SIZE" = "1024x768" ] || { echo "video screenshot: wrong image size"; exit 1; }
[ "$YELLOW" -ge 1500 ] && [ "$CYAN" -ge 1500 ] || {
  echo "video screenshot: the test pictures are not in the video views"; tail -20 "$WORK/server.log"; exit 1; }
echo "video screenshot: ok"
