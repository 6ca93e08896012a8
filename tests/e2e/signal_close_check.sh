#!/usr/bin/env bash
# Runs the client unattended (headless backend, real clock) and ends it with a
# signal: SIGTERM and SIGINT must close it as a window close does, with a
# clean release and exit status 0.
set -euo pipefail
CLIENT=${1:?usage: signal_close_check.sh CLIENT}
BIN=$(cd "$(dirname "$CLIENT")" && pwd)
WORK=$(mktemp -d)
trap 'kill -KILL "${PID:-}" 2>/dev/null || true; kill "${SERVER:-}" 2>/dev/null || true; rm -rf "$WORK"' EXIT

# The client starts as the lobby starts it: from a start record naming the test server.
"$BIN/testserver" --port 0 --port-file "$WORK/port" --bots 3 --log "$WORK/server.log" --time-limit 50 &
SERVER=$!
for _ in $(seq 100); do [ -s "$WORK/port" ] && break; sleep 0.05; done
PORT=$(cat "$WORK/port")

# The client runs from a folder of its own (the program's files linked in, no
# Config.ini), so that it starts with the first start's settings and the
# settings it saves when it closes stay out of the program's folder.
PROG="$WORK/prog"
. "$(dirname "$0")/window_check_lib.sh"
link_program_files "$BIN" "$PROG"

for sig in TERM INT; do
  mkdir -p "$WORK/$sig"
  CARD_PLATFORM=headless CARD_HEADLESS_CLOCK=real CARD_LOG_DIR="$WORK/$sig" \
    "$PROG/lobby-launch" --host 127.0.0.1 --port "$PORT" -- "$PROG/$(basename "$CLIENT")" >"$WORK/$sig.out" 2>&1 &
  PID=$!
  # Wait until the client has started (its log says so), then signal it.
  for _ in $(seq 100); do grep -qs "Make Time" "$WORK/$sig"/*.log && break; sleep 0.05; done
  kill -"$sig" "$PID"
  status=0
  for _ in $(seq 100); do kill -0 "$PID" 2>/dev/null || break; sleep 0.05; done
  if kill -0 "$PID" 2>/dev/null; then echo "SIG$sig: the client did not close"; exit 1; fi
  wait "$PID" || status=$?
  [ "$status" -eq 0 ] || { echo "SIG$sig: exit status $status"; cat "$WORK/$sig.out"; exit 1; }
  grep -qs "Successful release." "$WORK/$sig"/*.log || { echo "SIG$sig: no clean release in the log"; exit 1; }
  echo "SIG$sig: closed cleanly"
done
