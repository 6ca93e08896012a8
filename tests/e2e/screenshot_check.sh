#!/usr/bin/env bash
# Starts the real client (sdl backend) under Xvfb, captures its window, checks
# its size and that it is not blank, then asks it to close (SIGTERM arrives as
# a close request, WM_CLOSE) and checks for a clean exit.
set -euo pipefail

BIN_DIR=${1:?usage: screenshot_check.sh BIN_DIR [OUT_PNG]}
OUT=${2:-$BIN_DIR/screenshot.png}
BIN_DIR=$(cd "$BIN_DIR" && pwd)

for tool in Xvfb xwininfo import convert; do
  command -v "$tool" >/dev/null || { echo "screenshot check: $tool is missing"; exit 1; }
done

WORK=$(mktemp -d)
cleanup() {
  [ -n "${CLIENT_PID:-}" ] && kill -KILL "$CLIENT_PID" 2>/dev/null || true
  [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null || true
  [ -n "${SERVER_PID:-}" ] && kill "$SERVER_PID" 2>/dev/null || true
  { wait 2>/dev/null || true; rm -rf "$WORK" 2>/dev/null || true; }
}
trap cleanup EXIT

# Xvfb picks a free display itself and writes its number to the pipe, so
# two checks running at once never share a display.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
XVFB_PID=$!
for _ in $(seq 100); do [ -s "$WORK/display" ] && break; sleep 0.05; done
DISP=":$(head -n1 "$WORK/display" | tr -dc 0-9)"
[ "$DISP" != ":" ] || { echo "screenshot check: Xvfb did not start"; cat "$WORK/xvfb.log"; exit 1; }
for _ in $(seq 50); do DISPLAY=$DISP xwininfo -root >/dev/null 2>&1 && break; sleep 0.1; done

# The client starts as scripts/play starts it: the test server with its bots,
# then the start record through lobby-launch.
"$BIN_DIR/testserver" --port 0 --port-file "$WORK/port" --bots 3 --log "$WORK/server.log" --time-limit 60 &
SERVER_PID=$!
for _ in $(seq 100); do [ -s "$WORK/port" ] && break; sleep 0.05; done
PORT=$(cat "$WORK/port")

# Sound on: the client opens an SDL audio device (the dummy driver, unless one is chosen).
export DISPLAY=$DISP CARD_PLATFORM=sdl CARD_LOG_DIR=$WORK CARD_NO_MESSAGE_BOXES=1
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
# The client runs from a folder of its own (the program's files linked in), whose
# settings ask for the game's own window size rather than the maximised start.
PROG="$WORK/prog"
mkdir -p "$PROG"
for f in "$BIN_DIR"/*; do
  case "$(basename "$f")" in *_tests | bench_* | html_demo | controls_screen | fuzz-seeds | Config.ini*) ;; *) cp -al "$f" "$PROG/" 2>/dev/null || true ;; esac
done
printf '[GAME]\r\nSND=1\r\nWNDTOP=0\r\nWNDFLASH=1\r\nMAXWND=0\r\n' >"$PROG/Config.ini"
(cd "$PROG" && exec ./lobby-launch --host 127.0.0.1 --port "$PORT" -- ./cardclient ${CARD_CLIENT_ARGS:-}) \
  >"$WORK/client.out" 2>&1 &
CLIENT_PID=$!

# Wait for a mapped 1024x768 window.
WIN=""
for _ in $(seq 100); do
  WIN=$(xwininfo -root -children 2>/dev/null | awk '/1024x768/ {print $1; exit}')
  [ -n "$WIN" ] && break
  kill -0 "$CLIENT_PID" 2>/dev/null || { echo "screenshot check: the client exited early"; cat "$WORK/client.out"; exit 1; }
  sleep 0.1
done
[ -n "$WIN" ] || { echo "screenshot check: no 1024x768 window appeared"; cat "$WORK/client.out"; exit 1; }
sleep 1.5  # a few frames

GEOM=$(xwininfo -id "$WIN" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
import -window "$WIN" "$OUT"
SIZE=$(identify -format '%wx%h' "$OUT")
COLOURS=$(convert "$OUT" -format '%k' info:)
echo "screenshot check: window $GEOM, image $SIZE, $COLOURS colours, saved to $OUT"
[ "$GEOM" = "1024x768" ] || { echo "screenshot check: wrong window size"; exit 1; }
[ "$SIZE" = "1024x768" ] || { echo "screenshot check: wrong image size"; exit 1; }
[ "$COLOURS" -gt 4 ] || { echo "screenshot check: the window is blank"; exit 1; }

kill -TERM "$CLIENT_PID"
RC=0
for _ in $(seq 100); do kill -0 "$CLIENT_PID" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$CLIENT_PID" 2>/dev/null; then echo "screenshot check: the client did not close"; exit 1; fi
wait "$CLIENT_PID" || RC=$?
CLIENT_PID=""
[ "$RC" -eq 0 ] || { echo "screenshot check: exit code $RC"; cat "$WORK/client.out"; exit 1; }
grep -q "Successful release." "$WORK"/*.log || { echo "screenshot check: no release line in the log"; exit 1; }
if grep -q "using no sound" "$WORK"/*.log; then echo "screenshot check: no audio device was opened"; exit 1; fi
# It was in the room: the server saw the enter request and the leave.
grep -q "lobby 11100" "$WORK/server.log" || { echo "screenshot check: the client did not enter the room"; exit 1; }
grep -q "lobby 11101" "$WORK/server.log" || { echo "screenshot check: the client did not leave"; exit 1; }
echo "screenshot check: passed"
