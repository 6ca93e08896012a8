#!/usr/bin/env bash
# Starts the HTML view demo (sdl backend) under Xvfb, captures its window and
# checks what a player would see: the host's own colour around the page, the
# page's text in its colours, and the scroll bar's track at the right. Then
# the wheel over the page scrolls it, and only the page changes.
set -euo pipefail

DEMO=${1:?usage: html_screenshot_check.sh DEMO [OUT_PNG]}
OUT=${2:-html_screenshot.png}
for tool in Xvfb xwininfo import convert compare xdotool; do
  command -v "$tool" >/dev/null || { echo "html screenshot: $tool is missing"; exit 1; }
done
WORK=$(mktemp -d)
cleanup() {
  [ -n "${DEMO_PID:-}" ] && kill -KILL "$DEMO_PID" 2>/dev/null || true
  [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
XVFB_PID=$!
for _ in $(seq 100); do [ -s "$WORK/display" ] && break; sleep 0.05; done
DISP=":$(head -n1 "$WORK/display" | tr -dc 0-9)"
[ "$DISP" != ":" ] || { echo "html screenshot: Xvfb did not start"; exit 1; }
for _ in $(seq 50); do DISPLAY=$DISP xwininfo -root >/dev/null 2>&1 && break; sleep 0.1; done
export DISPLAY=$DISP
"$DEMO" >"$WORK/demo.out" 2>&1 &
DEMO_PID=$!
WIN=""
for _ in $(seq 100); do
  WIN=$(xwininfo -root -children 2>/dev/null | awk '/480x320/ {print $1; exit}')
  [ -n "$WIN" ] && break
  kill -0 "$DEMO_PID" 2>/dev/null || { echo "html screenshot: the demo exited early"; cat "$WORK/demo.out"; exit 1; }
  sleep 0.1
done
[ -n "$WIN" ] || { echo "html screenshot: no window appeared"; exit 1; }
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
kill -TERM "$DEMO_PID"
for _ in $(seq 50); do kill -0 "$DEMO_PID" 2>/dev/null || break; sleep 0.1; done
DEMO_PID=""
echo "html screenshot: passed"
