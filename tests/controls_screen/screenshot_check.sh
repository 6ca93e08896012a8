#!/usr/bin/env bash
# Starts the controls test screen (sdl backend) under Xvfb, captures its
# window, checks its size, that it is not blank and a few pixels of known
# controls, then closes it (SIGTERM arrives as a close request) and checks
# for a clean exit.
set -euo pipefail

PROGRAM=${1:?usage: screenshot_check.sh PROGRAM [OUT_PNG]}
OUT=${2:-controls_screen.png}

. "$(dirname "$0")/../e2e/window_check_lib.sh"
window_check_begin "controls screenshot" "$(dirname "$PROGRAM")"
start_xvfb
CARD_PLATFORM=sdl start_program "$PROGRAM"
wait_for_window 640x480
sleep 1.5  # a few frames

import -window "$WIN" "$OUT"
SIZE=$(identify -format '%wx%h' "$OUT")
COLOURS=$(convert "$OUT" -format '%k' info:)
echo "controls screenshot: image $SIZE, $COLOURS colours, saved to $OUT"
[ "$SIZE" = "640x480" ] || { echo "controls screenshot: wrong image size"; exit 1; }
[ "$COLOURS" -gt 64 ] || { echo "controls screenshot: too few colours, the screen is not drawn"; exit 1; }

# Known pixels: the panel's centre, the selected list row, the picture's top line, the track of the vertical bar.
pixel() { convert "$OUT" -format "%[fx:int(255*u.r)],%[fx:int(255*u.g)],%[fx:int(255*u.b)]" -crop "1x1+$1+$2" info:; }
check() {
  local got
  got=$(pixel "$1" "$2")
  [ "$got" = "$3" ] || { echo "controls screenshot: pixel $1,$2 is $got, expected $3 ($4)"; exit 1; }
}
check 600 400 30,58,46 "the panel's centre"
check 324 71 255,0,255 "the selected row"
check 455 40 240,240,240 "the picture"
check 351 200 40,48,56 "the vertical bar's track"

close_client
echo "controls screenshot: passed"
