#!/usr/bin/env bash
# The room in the real client (sdl backend) under Xvfb against the test server
# with three bots: a chat line typed into the input and sent comes back into
# the chat view, a quick phrase picked in the panel is spoken and shown, the
# window is dragged by its title strip and its mode toggled by a double click,
# and a screenshot of the whole room mid-round shows the player list's four
# rows, the chat lines and the media strip of room code 18 kind 4 with its
# address, below the own hand.
set -euo pipefail

BIN_DIR=${1:?usage: room_screenshot_check.sh BIN_DIR [OUT_PNG]}
OUT=${2:-$BIN_DIR/room_screenshot.png}

. "$(dirname "$0")/window_check_lib.sh"
window_check_begin "room screenshot" "$BIN_DIR" xdotool iconv
start_xvfb
start_test_server --bots 3 --think-ms 400 --seed 7 --time-limit 120 --web-media "http://media.example/strip"
start_client
wait_for_window
fail() { window_check_fail "$@"; }
wait_for_room

# The window backend keeps the room's lines out of the log: a new line shows
# as more dark ink in the chat view.
chat_ink() {
  import -window "$WIN" "$WORK/chat.png"
  convert "$WORK/chat.png" -crop 200x260+810+430 +repage -colorspace gray -threshold 45% -negate \
    -format '%[fx:int(mean*100000)]' info:
}
ink_grows() {  # $1 the ink before, $2 tenths of a second
  local now
  for _ in $(seq "$2"); do
    now=$(chat_ink)
    [ "$now" -gt "$1" ] && { echo "room screenshot: chat view ink $1 -> $now"; return 0; }
    sleep 0.1
  done
  return 1
}
geometry() { xwininfo -id "$WIN" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} /Width/ {w=$NF} /Height/ {h=$NF} END {print x, y, w, h}'; }

# Chat: a click into the input (the table moves it 10 pixels right), the line, Enter.
xdotool mousemove --window "$WIN" 845 746 click 1
sleep 0.3
INK=$(chat_ink)
xdotool type --delay 30 "hello room"
xdotool key Return
expect_server_log "room 17" 50 "the chat line never reached the server"
ink_grows "$INK" 50 || fail "the chat line never came back into the chat view"

# A quick phrase: the joke button opens the panel, its first line is pressed.
xdotool mousemove --window "$WIN" 880 729 click 1
sleep 0.5
INK=$(chat_ink)
xdotool mousemove --window "$WIN" 640 552 sleep 0.2 click 1
ink_grows "$INK" 50 || fail "the quick phrase was not shown"
expect_server_log "room 13" 50 "the quick phrase never reached the server"

# Drag by the title strip, in the game's size.
read -r X0 Y0 W0 H0 < <(geometry)
xdotool mousemove --window "$WIN" 500 12 mousedown 1
sleep 0.2
xdotool mousemove_relative --sync -- 60 40
sleep 0.3
xdotool mouseup 1
sleep 0.5
read -r X1 Y1 W1 H1 < <(geometry)
echo "room screenshot: dragged from $X0,$Y0 to $X1,$Y1"
[ "$X1" -ne "$X0" ] || [ "$Y1" -ne "$Y0" ] || fail "the window did not move"

# A double click on the title strip: the work area, then the game's size again.
xdotool mousemove --window "$WIN" 500 12 click --repeat 2 --delay 80 1
sleep 0.8
read -r X2 Y2 W2 H2 < <(geometry)
echo "room screenshot: toggled to ${W2}x${H2} at $X2,$Y2"
[ "$W2" -eq 1280 ] && [ "$H2" -eq 1024 ] || fail "the double click did not fill the work area"
xdotool mousemove --window "$WIN" 500 12 click --repeat 2 --delay 80 1
sleep 0.8
read -r X3 Y3 W3 H3 < <(geometry)
[ "$W3" -eq 1024 ] && [ "$H3" -eq 768 ] || fail "the second double click did not restore the game's size"

# The round: the start button, the deal, the first plays; then the whole room.
press_start
expect_server_log "game 26 Play" 150 "no round started"
sleep 1
import -window "$WIN" "$OUT"

SIZE=$(identify -format '%wx%h' "$OUT")
# The player list's rows: dark name text on the light list, in four rows.
ROWS=$(convert "$OUT" -crop 200x90+810+300 +repage -colorspace gray -threshold 50% -negate -format '%[fx:int(mean*1000)]' info:)
# The chat view holds red system lines and the echoed black chat line.
RED=$(convert "$OUT" -crop 200x260+810+430 +repage -fuzz 25% -fill black +opaque red -format '%[fx:int(mean*10000)]' info:)
WHITE=$(convert "$OUT" -crop 440x50+180+640 +repage -fuzz 4% -fill black +opaque white -format '%[fx:int(mean*100)]' info:)
# The media strip, 400 x 22 centred on the table's width at the table's height
# in the window: light address text on its dark ground.
STRIP=$(convert "$OUT" -crop 400x22+202+743 +repage -colorspace gray -threshold 60% -format '%[fx:int(mean*10000)]' info:)
echo "room screenshot: image $SIZE, list ink ${ROWS}/1000, chat red ${RED}/10000, hand ${WHITE}% white, strip text ${STRIP}/10000, saved to $OUT"
[ "$SIZE" = "1024x768" ] || fail "wrong image size"
[ "$ROWS" -ge 20 ] || fail "no rows in the player list"
[ "$RED" -ge 5 ] || fail "no system lines in the chat view"
[ "$WHITE" -ge 25 ] || fail "no card faces in the own hand"
[ "$STRIP" -ge 200 ] || fail "the media strip is not drawn"
# Players' chat stays out of the log file of the window backend.
if iconv -f GB18030 -t UTF-8 "$WORK"/cardclient*.log 2>/dev/null | grep -q -- "hello room"; then
  fail "the chat line was written to the log"
fi
echo "room screenshot: ok"
