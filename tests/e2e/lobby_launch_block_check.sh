#!/usr/bin/env bash
# lobby-launch names its block after its own process id. A block of that name
# left behind by a killed process that had the same id is taken over; a block
# named on the command line that exists already is still refused.
set -euo pipefail
LAUNCH=${1:?usage: lobby_launch_block_check.sh LOBBY_LAUNCH}
[ -d /dev/shm ] && [ -w /dev/shm ] || { echo "lobby-launch block: no /dev/shm"; exit 1; }

# The shell's id stays the launcher's through exec; `true` stands in for the client.
rc=0
bash -c ': >"/dev/shm/cardlobby-$$"; exec "$0" --host 127.0.0.1 --port 1 -- true' "$LAUNCH" || rc=$?
[ "$rc" -eq 0 ] || { echo "lobby-launch block: a stale block of its own name failed the start ($rc)"; exit 1; }

NAME="cardlobby-check-$$"
: >"/dev/shm/$NAME"
trap 'rm -f "/dev/shm/$NAME"' EXIT
rc=0
"$LAUNCH" --host 127.0.0.1 --port 1 --block "$NAME" -- true 2>/dev/null || rc=$?
[ "$rc" -eq 1 ] || { echo "lobby-launch block: an existing block named on the command line was taken ($rc)"; exit 1; }
echo "lobby-launch block: ok"
