#!/usr/bin/env bash
# The end of a round in the real client (sdl backend) under Xvfb against the
# test server with three bots: the start button is clicked, the own turns run
# out so the round plays itself under trustee, and the screenshot taken after
# the settlement must show the end panel over the table and the cards the
# seats kept, and the history opened by its button.
set -euo pipefail

BIN_DIR=${1:?usage: settlement_screenshot_check.sh BIN_DIR [OUT_PNG]}
OUT=${2:-$BIN_DIR/settlement_screenshot.png}
BIN_DIR=$(cd "$BIN_DIR" && pwd)

for tool in Xvfb xwininfo xdotool import convert; do
  command -v "$tool" >/dev/null || { echo "settlement screenshot: $tool is missing"; exit 1; }
done

WORK=$(mktemp -d)
cleanup() {
  [ -n "${CLIENT_PID:-}" ] && kill -TERM "$CLIENT_PID" 2>/dev/null || true
  [ -n "${SERVER_PID:-}" ] && kill "$SERVER_PID" 2>/dev/null || true
  [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null || true
  if [ -n "${KEEP_WORK:-}" ]; then echo "kept $WORK"; else { wait 2>/dev/null || true; rm -rf "$WORK" 2>/dev/null || true; }; fi
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
XVFB_PID=$!
for _ in $(seq 100); do [ -s "$WORK/display" ] && break; sleep 0.05; done
DISP=":$(head -n1 "$WORK/display" | tr -dc 0-9)"
[ "$DISP" != ":" ] || { echo "settlement screenshot: Xvfb did not start"; exit 1; }
for _ in $(seq 50); do DISPLAY=$DISP xwininfo -root >/dev/null 2>&1 && break; sleep 0.1; done

# Short clocks: the own seat's first turn runs out and trustee play finishes the round.
"$BIN_DIR/testserver" --port 0 --port-file "$WORK/port" --bots 3 --think-ms 30 --seed 11 \
  --turn-seconds 1 --roar-seconds 1 --time-limit 120 --log "$WORK/server.log" >/dev/null &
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
[ -n "$WIN" ] || { echo "settlement screenshot: no 1024x768 window appeared"; cat "$WORK/client.out"; exit 1; }

for _ in $(seq 100); do grep -q "StartPermission" "$WORK/server.log" && break; sleep 0.1; done
sleep 1
xdotool mousemove --window "$WIN" 402 580 click 1
for _ in $(seq 900); do grep -q "game 39" "$WORK/server.log" && break; sleep 0.1; done
grep -q "game 39" "$WORK/server.log" || { echo "settlement screenshot: no round ended"; tail -20 "$WORK/server.log"; exit 1; }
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
