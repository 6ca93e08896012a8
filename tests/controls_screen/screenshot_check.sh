#!/usr/bin/env bash
# Starts the controls test screen (sdl backend) under Xvfb, captures its
# window, checks its size, that it is not blank and a few pixels of known
# controls, then closes it (SIGTERM arrives as a close request) and checks
# for a clean exit.
set -euo pipefail

PROGRAM=${1:?usage: screenshot_check.sh PROGRAM [OUT_PNG]}
OUT=${2:-controls_screen.png}

for tool in Xvfb xwininfo import convert; do
  command -v "$tool" >/dev/null || { echo "controls screenshot: $tool is missing"; exit 1; }
done

WORK=$(mktemp -d)
cleanup() {
  [ -n "${SCREEN_PID:-}" ] && kill -KILL "$SCREEN_PID" 2>/dev/null || true
  [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

# Xvfb picks a free display itself, so checks running at once never share one.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
XVFB_PID=$!
for _ in $(seq 100); do [ -s "$WORK/display" ] && break; sleep 0.05; done
DISP=":$(head -n1 "$WORK/display" | tr -dc 0-9)"
[ "$DISP" != ":" ] || { echo "controls screenshot: Xvfb did not start"; cat "$WORK/xvfb.log"; exit 1; }
for _ in $(seq 50); do DISPLAY=$DISP xwininfo -root >/dev/null 2>&1 && break; sleep 0.1; done

export DISPLAY=$DISP CARD_PLATFORM=sdl
"$PROGRAM" >"$WORK/screen.out" 2>&1 &
SCREEN_PID=$!

WIN=""
for _ in $(seq 100); do
  WIN=$(xwininfo -root -children 2>/dev/null | awk '/640x480/ {print $1; exit}')
  [ -n "$WIN" ] && break
  kill -0 "$SCREEN_PID" 2>/dev/null || { echo "controls screenshot: the program exited early"; cat "$WORK/screen.out"; exit 1; }
  sleep 0.1
done
[ -n "$WIN" ] || { echo "controls screenshot: no 640x480 window appeared"; cat "$WORK/screen.out"; exit 1; }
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

kill -TERM "$SCREEN_PID"
RC=0
for _ in $(seq 100); do kill -0 "$SCREEN_PID" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$SCREEN_PID" 2>/dev/null; then echo "controls screenshot: the program did not close"; exit 1; fi
wait "$SCREEN_PID" || RC=$?
SCREEN_PID=""
[ "$RC" -eq 0 ] || { echo "controls screenshot: exit code $RC"; cat "$WORK/screen.out"; exit 1; }
echo "controls screenshot: passed"
