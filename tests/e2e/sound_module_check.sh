#!/usr/bin/env bash
# The client asks for sound: without its sound module beside it the start
# fails with the module's name in the log and exit status 1; with the module
# it starts, opens the audio output and closes cleanly.
set -euo pipefail
BIN_DIR=$(cd "${1:?usage: sound_module_check.sh BIN_DIR}" && pwd)
WORK=$(mktemp -d)
trap 'kill -KILL "${PID:-}" 2>/dev/null || true; rm -rf "$WORK"' EXIT

# A copy of the program alone in a folder: no module beside it.
mkdir -p "$WORK/alone" "$WORK/log1" "$WORK/log2"
cp "$BIN_DIR/cardclient" "$WORK/alone/"
status=0
CARD_PLATFORM=headless CARD_LOG_DIR="$WORK/log1" "$WORK/alone/cardclient" >"$WORK/alone.out" 2>&1 || status=$?
[ "$status" -eq 1 ] || { echo "without the module: exit status $status"; cat "$WORK/alone.out"; exit 1; }
grep -qsF "Can't load sound module $WORK/alone/bass.dll!" "$WORK/log1"/*.log ||
  { echo "without the module: no such line in the log"; cat "$WORK/log1"/*.log; exit 1; }
echo "without the module: the start fails with exit status 1"

# The program in its own folder: sound starts, the client runs until asked to close.
CARD_PLATFORM=headless CARD_HEADLESS_CLOCK=real CARD_LOG_DIR="$WORK/log2" "$BIN_DIR/cardclient" >"$WORK/run.out" 2>&1 &
PID=$!
for _ in $(seq 100); do grep -qs "Make Time" "$WORK/log2"/*.log && break; sleep 0.05; done
kill -TERM "$PID"
status=0
wait "$PID" || status=$?
[ "$status" -eq 0 ] || { echo "with the module: exit status $status"; cat "$WORK/run.out"; exit 1; }
if grep -qs "sound" "$WORK/log2"/*.log; then echo "with the module: sound trouble in the log"; cat "$WORK/log2"/*.log; exit 1; fi
grep -qs "Successful release." "$WORK/log2"/*.log || { echo "with the module: no clean release"; exit 1; }
echo "with the module: started with sound and closed cleanly"
