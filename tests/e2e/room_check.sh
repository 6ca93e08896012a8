#!/usr/bin/env bash
# The client as the lobby starts it (headless, real clock): against the test
# server it logs in, enters the room, keeps the heartbeat and leaves on SIGTERM; a
# server that goes away ends in the lost-link line, the countdown, a clean
# release and the lost link's exit status.
set -euo pipefail
BIN=${1:?usage: room_check.sh BIN_DIR}
BIN=$(cd "$BIN" && pwd)
WORK=$(mktemp -d)
trap 'kill -KILL "${PID:-}" 2>/dev/null || true; kill "${SERVER:-}" 2>/dev/null || true; rm -rf "$WORK"' EXIT
export CARD_PLATFORM=headless CARD_HEADLESS_CLOCK=real

# The client runs from a folder of its own (the program's files linked in, no
# Config.ini), so that it starts with the first start's settings and the
# settings it saves when it closes stay out of the program's folder.
. "$(dirname "$0")/window_check_lib.sh"
link_program_files "$BIN" "$WORK/prog"
BIN=$WORK/prog

start_server() {  # $1: folder, then server options
  local dir=$1; shift
  mkdir -p "$dir"
  "$BIN/testserver" --port 0 --port-file "$dir/port" --bots 3 --log "$dir/server.log" "$@" &
  SERVER=$!
  for _ in $(seq 100); do [ -s "$dir/port" ] && break; sleep 0.05; done
}
wait_for() {  # $1 file, $2 pattern, $3 tenths of a second
  for _ in $(seq "$3"); do grep -qas -- "$2" $1 && return 0; sleep 0.1; done
  echo "room check: '$2' never appeared in $1"; cat $1 2>/dev/null | tail -20; return 1
}

# In the room, the heartbeat, a clean leave. (Ready waits for the player's
# start button: the table's own round tests press it.)
start_server "$WORK/a"
CARD_LOG_DIR="$WORK/a" "$BIN/lobby-launch" --host 127.0.0.1 --port "$(cat "$WORK/a/port")" -- "$BIN/cardclient" \
  >"$WORK/a/client.out" 2>&1 &
PID=$!
wait_for "$WORK/a/server.log" "lobby 11100" 100
wait_for "$WORK/a/server.log" "lobby 2 " 50
kill -TERM "$PID"
wait "$PID" || { echo "room check: exit status $? on SIGTERM"; cat "$WORK/a/client.out"; exit 1; }
wait_for "$WORK/a/server.log" "lobby 11101" 20
grep -qa "Successful release." "$WORK"/a/*.log
kill "$SERVER" 2>/dev/null || true; wait "$SERVER" 2>/dev/null || true

# Cipher settings other than the defaults, the same on both sides: the login still works.
K=00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff
IV=0f0e0d0c0b0a09080706050403020100
start_server "$WORK/k" --default-key "$K" --iv "$IV"
CARD_CIPHER_DEFAULT_KEY=$K CARD_CIPHER_IV=$IV CARD_LOG_DIR="$WORK/k" \
  "$BIN/lobby-launch" --host 127.0.0.1 --port "$(cat "$WORK/k/port")" -- "$BIN/cardclient" >"$WORK/k/client.out" 2>&1 &
PID=$!
wait_for "$WORK/k/server.log" "lobby 11100" 100
kill -TERM "$PID"
wait "$PID"
kill "$SERVER" 2>/dev/null || true; wait "$SERVER" 2>/dev/null || true

# The server goes away: the line, the countdown, a clean release and the lost link's status.
start_server "$WORK/b" --time-limit 2
CARD_LOG_DIR="$WORK/b" "$BIN/lobby-launch" --host 127.0.0.1 --port "$(cat "$WORK/b/port")" -- "$BIN/cardclient" \
  >"$WORK/b/client.out" 2>&1 &
PID=$!
status=0
wait "$PID" || status=$?
[ "$status" -eq 5 ] || { echo "room check: exit status $status after the server left, not 5"; exit 1; }
grep -qa "Successful release." "$WORK"/b/*.log || { echo "room check: no clean release after the server left"; exit 1; }
iconv -f GB18030 -t UTF-8 "$WORK"/b/cardclient*.log > "$WORK/b/log.txt"
grep -q "网络连接断开" "$WORK/b/log.txt" || { echo "room check: no lost-link line"; cat "$WORK/b/log.txt"; exit 1; }
grep -q "自动关闭倒计时,剩余1秒" "$WORK/b/log.txt" || { echo "room check: no countdown"; exit 1; }
echo "room check: passed"
