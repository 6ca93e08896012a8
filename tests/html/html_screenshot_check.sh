#!/usr/bin/env bash
# Starts the HTML view demo (sdl backend) under Xvfb, captures its window and
# checks what a player would see: the host's own colour around the page, the
# page's text in its colours, and the scroll bar's track at the right. Then
# the wheel over the page scrolls it, and only the page changes.
set -euo pipefail

DEMO=${1:?usage: html_screenshot_check.sh DEMO [OUT_PNG]}
OUT=${2:-html_screenshot.png}
. "$(dirname "$0")/../e2e/window_check_lib.sh"
window_check_begin "html screenshot" "$(dirname "$DEMO")" compare xdotool
start_xvfb
start_program "$DEMO"
wait_for_window 480x320
sleep 1
import -window "$WIN" "$OUT"
count() { convert "$OUT" -fill black +opaque "$1" -fill white -opaque "$1" -format '%[fx:int(mean*w*h+0.5)]' info:; }
HOST=$(count '#203050'); RED=$(count '#ff0000'); BLUE=$(count '#0000ff'); GREEN=$(count '#008000')
TRACK=$(count '#f0f0f0'); PAGE=$(count '#fffff4')
echo "html screenshot: host $HOST, page $PAGE, red $RED, green $GREEN, blue $BLUE, scroll track $TRACK; saved to $OUT"
[ "$HOST" -gt 20000 ] || { echo "html screenshot: the window's own pixels are missing"; exit 1; }
[ "$PAGE" -gt 40000 ] || { echo "html screenshot: the page is missing"; exit 1; }
[ "$RED" -gt 100 ] && [ "$GREEN" -gt 100 ] && [ "$BLUE" -gt 100 ] || { echo "html screenshot: coloured text is missing"; exit 1; }
[ "$TRACK" -gt 1000 ] || { echo "html screenshot: the scroll bar is missing"; exit 1; }
# The wheel over the page (SDL's events routed into the overlay) scrolls it down.
xdotool mousemove --window "$WIN" 200 150 click --repeat 3 --delay 50 5
sleep 1
import -window "$WIN" "$WORK/scrolled.png"
CHANGED=$(compare -metric AE "$OUT" "$WORK/scrolled.png" null: 2>&1 || true)
HOST2=$(convert "$WORK/scrolled.png" -fill black +opaque '#203050' -fill white -opaque '#203050' -format '%[fx:int(mean*w*h+0.5)]' info:)
echo "html screenshot: $CHANGED pixels changed by the wheel; host $HOST2"
[ "${CHANGED%% *}" -gt 1000 ] 2>/dev/null || { echo "html screenshot: the wheel did not scroll the page"; exit 1; }
[ "$HOST2" -eq "$HOST" ] || { echo "html screenshot: the window's own pixels changed"; exit 1; }
echo "html screenshot: passed"
