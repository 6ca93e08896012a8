#!/usr/bin/env bash
# The client asks for sound: a copy of it alone in a folder, without its sound
# module beside it, is started as the lobby starts it; the start fails with
# the module's full path in the log and exit status 1. (The other end-to-end
# checks start the client beside its module, with sound on.)
set -euo pipefail
BIN_DIR=$(cd "${1:?usage: sound_module_check.sh BIN_DIR}" && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

mkdir -p "$WORK/alone" "$WORK/log"
cp "$BIN_DIR/cardclient" "$WORK/alone/"
status=0
# The start fails before any connection is made: the port is never used.
CARD_PLATFORM=headless CARD_LOG_DIR="$WORK/log" \
  "$BIN_DIR/lobby-launch" --host 127.0.0.1 --port 9 -- "$WORK/alone/cardclient" >"$WORK/out" 2>&1 || status=$?
[ "$status" -eq 1 ] || { echo "without the module: exit status $status"; cat "$WORK/out"; exit 1; }
grep -qsF "Can't load sound module $WORK/alone/bass.dll!" "$WORK/log"/*.log ||
  { echo "without the module: no such line in the log"; cat "$WORK/log"/*.log "$WORK/out"; exit 1; }
echo "without the module: the start fails with exit status 1"
