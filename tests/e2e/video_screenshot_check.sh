#!/usr/bin/env bash
# The table in the real client (sdl backend) under Xvfb with a second client
# (headless, real clock) at the table of the test server and its video relay:
# a screenshot of the window must show the other client's test picture (its
# yellow and cyan bars) in the seat's video view, and the own one in view 0.
set -euo pipefail

BIN_DIR=${1:?usage: video_screenshot_check.sh BIN_DIR [OUT_PNG]}
OUT=${2:-$BIN_DIR/video_screenshot.png}
BIN_DIR=$(cd "$BIN_DIR" && pwd)

for tool in Xvfb xwininfo import convert; do
  command -v "$tool" >/dev/null || { echo "video screenshot: $tool is missing"; exit 1; }
done

WORK=$(mktemp -d)
cleanup() {
  [ -n "${PEER_PID:-}" ] && kill -TERM "$PEER_PID" 2>/dev/null || true
  [ -n "${CLIENT_PID:-}" ] && kill -TERM "$CLIENT_PID" 2>/dev/null || true
  [ -n "${SERVER_PID:-}" ] && kill "$SERVER_PID" 2>/dev/null || true
  [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null || true
  if [ -n "${KEEP_WORK:-}" ]; then echo "video screenshot: kept $WORK"; else { wait 2>/dev/null || true; rm -rf "$WORK" 2>/dev/null || true; }; fi
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
XVFB_PID=$!
for _ in $(seq 100); do [ -s "$WORK/display" ] && break; sleep 0.05; done
DISP=":$(head -n1 "$WORK/display" | tr -dc 0-9)"
[ "$DISP" != ":" ] || { echo "video screenshot: Xvfb did not start"; exit 1; }
for _ in $(seq 50); do DISPLAY=$DISP xwininfo -root >/dev/null 2>&1 && break; sleep 0.1; done

"$BIN_DIR/testserver" --port 0 --port-file "$WORK/port" --bots 2 --think-ms 400 --seed 7 \
  --time-limit 120 --log "$WORK/server.log" >/dev/null &
SERVER_PID=$!
for _ in $(seq 100); do [ -s "$WORK/port" ] && break; sleep 0.05; done
PORT=$(cat "$WORK/port")

# Each client runs from a folder of its own (the program's files linked in),
# whose settings ask for the game's own window size rather than the maximised start.
for who in a b; do
  mkdir -p "$WORK/$who/prog"
  for f in "$BIN_DIR"/*; do
    case "$(basename "$f")" in *_tests | bench_* | html_demo | controls_screen | fuzz-seeds | Config.ini*) ;; *) cp -al "$f" "$WORK/$who/prog/" 2>/dev/null || true ;; esac
  done
  printf '[GAME]\r\nSND=1\r\nWNDTOP=0\r\nWNDFLASH=1\r\nMAXWND=0\r\n' >"$WORK/$who/prog/Config.ini"
done
(cd "$WORK/a/prog" && DISPLAY=$DISP CARD_PLATFORM=sdl CARD_LOG_DIR=$WORK/a CARD_NO_MESSAGE_BOXES=1 \
  exec ./lobby-launch --host 127.0.0.1 --port "$PORT" --id-low 501 -- ./cardclient) >"$WORK/a.out" 2>&1 &
CLIENT_PID=$!
WIN=""
for _ in $(seq 100); do
  WIN=$(DISPLAY=$DISP xwininfo -root -children 2>/dev/null | awk '/1024x768/ {print $1; exit}')
  [ -n "$WIN" ] && break
  sleep 0.1
done
[ -n "$WIN" ] || { echo "video screenshot: no 1024x768 window appeared"; cat "$WORK/a.out"; exit 1; }
for _ in $(seq 100); do grep -q "enters room" "$WORK/server.log" && break; sleep 0.1; done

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
