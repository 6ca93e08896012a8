#!/usr/bin/env bash
# SIGTERM and SIGINT during a round end the client within a second, without
# the quit question that nobody would answer: the leave goes to the server,
# the settings are saved, the release is clean and the exit status is 0. Run
# unattended (headless backend, real clock), and in a real window under Xvfb
# when Xvfb is there.
set -euo pipefail
CLIENT=${1:?usage: signal_close_check.sh CLIENT}
BIN=$(cd "$(dirname "$CLIENT")" && pwd)
WORK=$(mktemp -d)
trap 'kill -KILL "${PID:-}" 2>/dev/null || true; kill "${SERVER:-}" "${XVFB:-}" 2>/dev/null || true; [ -n "${KEEP_WORK:-}" ] && echo "kept $WORK" || rm -rf "$WORK"' EXIT
. "$(dirname "$0")/window_check_lib.sh"

run_one() {  # BACKEND SIGNAL
  local backend=$1 sig=$2 dir=$WORK/$1-$2
  mkdir -p "$dir"
  # A server of its own, whose round starts as the client enters.
  "$BIN/testserver" --port 0 --port-file "$dir/port" --bots 3 --auto-ready --think-ms 200 >/dev/null \
    --log "$dir/server.log" --time-limit 50 &
  SERVER=$!
  for _ in $(seq 100); do [ -s "$dir/port" ] && break; sleep 0.05; done
  # The client runs from a folder of its own (the program's files linked in, no
  # Config.ini): the settings it saves as it ends appear there.
  link_program_files "$BIN" "$dir/prog"
  (cd "$dir/prog" && CARD_PLATFORM=$backend CARD_HEADLESS_CLOCK=real CARD_LOG_DIR=$dir SDL_AUDIODRIVER=dummy \
    exec ./lobby-launch --host 127.0.0.1 --port "$(cat "$dir/port")" -- "./$(basename "$CLIENT")") >"$dir/out" 2>&1 &
  PID=$!
  # The round is dealt and the client has it on its table.
  for _ in $(seq 300); do grep -qs "table: round 1" "$dir/server.log" && break; sleep 0.05; done
  grep -qs "table: round 1" "$dir/server.log" || { echo "$backend SIG$sig: no round"; tail "$dir/out"; exit 1; }
  sleep 1
  kill -"$sig" "$PID"
  for _ in $(seq 10); do kill -0 "$PID" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$PID" 2>/dev/null; then echo "$backend SIG$sig: the client did not end within a second"; exit 1; fi
  local status=0
  wait "$PID" || status=$?
  PID=""
  [ "$status" -eq 0 ] || { echo "$backend SIG$sig: exit status $status"; cat "$dir/out"; exit 1; }
  grep -qs "Successful release." "$dir"/cardclient*.log || { echo "$backend SIG$sig: no clean release"; exit 1; }
  grep -qs "lobby 11101" "$dir/server.log" || { echo "$backend SIG$sig: no leave reached the server"; exit 1; }
  grep -qs "^SND" "$dir/prog/Config.ini" || { echo "$backend SIG$sig: the settings were not saved"; exit 1; }
  kill "$SERVER" 2>/dev/null || true
  wait "$SERVER" 2>/dev/null || true
  SERVER=""
  echo "$backend SIG$sig: ended at once"
}

for sig in TERM INT; do run_one headless "$sig"; done

if command -v Xvfb >/dev/null; then
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
  XVFB=$!
  for _ in $(seq 100); do [ -s "$WORK/display" ] && break; sleep 0.05; done
  export DISPLAY=":$(head -n1 "$WORK/display" | tr -dc 0-9)"
  for sig in TERM INT; do run_one sdl "$sig"; done
fi
