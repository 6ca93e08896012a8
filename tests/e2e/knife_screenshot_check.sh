#!/usr/bin/env bash
# The knife movie over the table in the real client (sdl backend) under Xvfb:
# the test server deals the bot banker pairs of 3, 4 and 5 and lets it lead
# them. A screenshot of the table before the lead and one while the movie plays
# must be the window's size, not blank, and differ where the movie stands.
set -euo pipefail

BIN_DIR=${1:?usage: knife_screenshot_check.sh BIN_DIR [OUT_PNG]}
OUT=${2:-$BIN_DIR/knife_screenshot.png}
BIN_DIR=$(cd "$BIN_DIR" && pwd)

for tool in Xvfb xwininfo xdotool import convert compare; do
  command -v "$tool" >/dev/null || { echo "knife screenshot: $tool is missing"; exit 1; }
done

WORK=$(mktemp -d)
cleanup() {
  [ -n "${CLIENT_PID:-}" ] && kill -TERM "$CLIENT_PID" 2>/dev/null || true
  [ -n "${SERVER_PID:-}" ] && kill "$SERVER_PID" 2>/dev/null || true
  [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
XVFB_PID=$!
for _ in $(seq 100); do [ -s "$WORK/display" ] && break; sleep 0.05; done
DISP=":$(head -n1 "$WORK/display" | tr -dc 0-9)"
[ "$DISP" != ":" ] || { echo "knife screenshot: Xvfb did not start"; exit 1; }
for _ in $(seq 50); do DISPLAY=$DISP xwininfo -root >/dev/null 2>&1 && break; sleep 0.1; done

# The bots think 2.5 s: time for the picture of the table before the lead.
"$BIN_DIR/testserver" --port 0 --port-file "$WORK/port" --bots 3 --think-ms 2500 --seed 7 --lead-pair-run \
  --roar-seconds 1 --time-limit 120 --log "$WORK/server.log" >/dev/null &
SERVER_PID=$!
for _ in $(seq 100); do [ -s "$WORK/port" ] && break; sleep 0.05; done
PORT=$(cat "$WORK/port")

# The client runs from a folder of its own (the program's files linked in), whose
# settings ask for the game's own window size: the clicks and areas below are
# placed for a 1024 x 768 window.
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
[ -n "$WIN" ] || { echo "knife screenshot: no 1024x768 window appeared"; cat "$WORK/client.out"; exit 1; }

for _ in $(seq 100); do grep -q "StartPermission" "$WORK/server.log" && break; sleep 0.1; done
sleep 1
xdotool mousemove --window "$WIN" 402 580 click 1
# The roar phase ends (game 25); the banker's lead follows after the bots' think time.
for _ in $(seq 400); do grep -q "game 25 Banker" "$WORK/server.log" && break; sleep 0.1; done
grep -q "game 25 Banker" "$WORK/server.log" || { echo "knife screenshot: no play phase"; tail -20 "$WORK/server.log"; exit 1; }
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
