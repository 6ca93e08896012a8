#!/usr/bin/env bash
# A round in the real client (sdl backend) under Xvfb against the test server
# with three bots: the start button is clicked, and a screenshot taken in the
# middle of the round must be the window's size, not blank, and show card
# faces where the own hand lies.
set -euo pipefail

BIN_DIR=${1:?usage: table_screenshot_check.sh BIN_DIR [OUT_PNG]}
OUT=${2:-$BIN_DIR/table_screenshot.png}
BIN_DIR=$(cd "$BIN_DIR" && pwd)

for tool in Xvfb xwininfo xdotool import convert; do
  command -v "$tool" >/dev/null || { echo "table screenshot: $tool is missing"; exit 1; }
done

WORK=$(mktemp -d)
cleanup() {
  [ -n "${CLIENT_PID:-}" ] && kill -TERM "$CLIENT_PID" 2>/dev/null || true
  [ -n "${SERVER_PID:-}" ] && kill "$SERVER_PID" 2>/dev/null || true
  [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null || true
  { wait 2>/dev/null || true; rm -rf "$WORK" 2>/dev/null || true; }
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
XVFB_PID=$!
for _ in $(seq 100); do [ -s "$WORK/display" ] && break; sleep 0.05; done
DISP=":$(head -n1 "$WORK/display" | tr -dc 0-9)"
[ "$DISP" != ":" ] || { echo "table screenshot: Xvfb did not start"; exit 1; }
for _ in $(seq 50); do DISPLAY=$DISP xwininfo -root >/dev/null 2>&1 && break; sleep 0.1; done

"$BIN_DIR/testserver" --port 0 --port-file "$WORK/port" --bots 3 --think-ms 400 --seed 7 \
  --time-limit 120 --log "$WORK/server.log" >/dev/null &
SERVER_PID=$!
for _ in $(seq 100); do [ -s "$WORK/port" ] && break; sleep 0.05; done
PORT=$(cat "$WORK/port")

# The client runs from a folder of its own (the program's files linked in), whose
# settings ask for the game's own window size rather than the maximised start:
# the clicks below are placed for a 1024 x 768 window.
PROG="$WORK/prog"
mkdir -p "$PROG"
for f in "$BIN_DIR"/*; do
  case "$(basename "$f")" in *_tests | bench_* | html_demo | controls_screen | fuzz-seeds | Config.ini*) ;; *) cp -al "$f" "$PROG/" 2>/dev/null || true ;; esac
done
printf '[GAME]\r\nSND=1\r\nWNDTOP=0\r\nWNDFLASH=1\r\nMAXWND=0\r\n' >"$PROG/Config.ini"
export DISPLAY=$DISP CARD_PLATFORM=sdl CARD_LOG_DIR=$WORK CARD_NO_MESSAGE_BOXES=1
(cd "$PROG" && exec ./lobby-launch --host 127.0.0.1 --port "$PORT" -- ./cardclient) >"$WORK/client.out" 2>&1 &
CLIENT_PID=$!

WIN=""
for _ in $(seq 100); do
  WIN=$(xwininfo -root -children 2>/dev/null | awk '/1024x768/ {print $1; exit}')
  [ -n "$WIN" ] && break
  sleep 0.1
done
[ -n "$WIN" ] || { echo "table screenshot: no 1024x768 window appeared"; cat "$WORK/client.out"; exit 1; }

# Wait for the room (the start permission), then press start where the room's
# table puts its start button in a 1024 x 768 window.
for _ in $(seq 100); do grep -q "StartPermission" "$WORK/server.log" && break; sleep 0.1; done
sleep 1
xdotool mousemove --window "$WIN" 402 580 click 1
# The deal, the roar phase, the first plays.
for _ in $(seq 150); do grep -q "game 26 Play" "$WORK/server.log" && break; sleep 0.1; done
grep -q "game 26 Play" "$WORK/server.log" || { echo "table screenshot: no round started"; tail -20 "$WORK/server.log"; exit 1; }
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
