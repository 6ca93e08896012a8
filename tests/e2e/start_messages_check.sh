#!/usr/bin/env bash
# What a person at a terminal sees when the client is started the wrong way,
# and the exit status it ends with: the usage for --help, no argument and a
# start block that does not exist; a clear word for no display; a failed
# connect that is not a success. (The headless runs are on the injected clock:
# the countdowns take no real time.)
set -uo pipefail
BIN=${1:?usage: start_messages_check.sh BIN_DIR}
BIN=$(cd "$BIN" && pwd)
WORK=$(mktemp -d)
trap 'kill -KILL "${PID:-}" 2>/dev/null; kill "${SERVER:-}" 2>/dev/null; wait 2>/dev/null; rm -rf "$WORK"' EXIT
. "$(dirname "$0")/window_check_lib.sh"
link_program_files "$BIN" "$WORK/prog"
BIN=$WORK/prog
export CARD_LOG_DIR=$WORK CARD_NO_MESSAGE_BOXES=1
export CARD_HEADLESS_CLOCK=injected
unset SDL_VIDEODRIVER

fail() { echo "start messages: $*"; exit 1; }
# Runs the rest of the line with at most $LIMIT seconds; STATUS, $WORK/out and $WORK/err after.
run() {
  timeout "${LIMIT:-20}" "$@" >"$WORK/out" 2>"$WORK/err"
  STATUS=$?
}
expect() {  # WHAT STATUS FILE PATTERN...: the status, and each pattern in the file
  local what=$1 status=$2 file=$3
  shift 3
  [ "$STATUS" -eq "$status" ] || { cat "$WORK/err"; fail "$what: exit status $STATUS, not $status"; }
  for p in "$@"; do grep -q -- "$p" "$WORK/$file" || { cat "$WORK/$file"; fail "$what: no '$p' on std$file"; }; done
}

# Asked for its usage: on standard output, naming the launcher; nothing started.
CARD_PLATFORM=headless run "$BIN/cardclient" --help
expect "--help" 0 out "usage: cardclient START-BLOCK" "lobby-launch"
# No argument, and a block that does not exist: the usage on the terminal, status 2.
CARD_PLATFORM=headless run "$BIN/cardclient"
expect "no argument" 2 err "usage: cardclient START-BLOCK" "lobby-launch"
CARD_PLATFORM=headless run "$BIN/cardclient" no-such-block
expect "a missing block" 2 err "no-such-block" "lobby-launch"

# The status says why the room failed, not what the arguments looked like: a
# room that cannot be built (a picture missing from the resource description)
# fails the start (1) before any start block is looked at.
mkdir "$WORK/broken"
link_program_files "$BIN" "$WORK/broken"
rm "$WORK/broken/resource.xml"
grep -v 'resname="ad"' "$BIN/resource.xml" >"$WORK/broken/resource.xml"
CARD_PLATFORM=headless run "$WORK/broken/cardclient" no-such-block
expect "a room that cannot be built" 1 err "could not start"
grep -q "no-such-block" "$WORK/err" && { cat "$WORK/err"; fail "a room that cannot be built: blamed on the block"; }

# A bad cipher setting: one line that names the setting that is wrong, status 2.
for bad in "CARD_CIPHER_IV=6d3a9f" "CARD_CIPHER_DEFAULT_KEY=xyz"; do
  name=${bad%%=*}
  other=CARD_CIPHER_IV; [ "$name" = CARD_CIPHER_IV ] && other=CARD_CIPHER_DEFAULT_KEY
  env CARD_PLATFORM=headless "$bad" "$BIN/lobby-launch" --host 127.0.0.1 --port 1 -- "$BIN/cardclient" \
    >"$WORK/out" 2>"$WORK/err"
  STATUS=$?
  expect "bad $name" 2 err "$name"
  grep -q "$other" "$WORK/err" && { cat "$WORK/err"; fail "bad $name: $other is named too"; }
  [ "$(grep -c CARD_CIPHER "$WORK/err")" -eq 1 ] || { cat "$WORK/err"; fail "bad $name: more than one line"; }
done

# No server on the port, and a host that does not exist: a failed connect.
CARD_PLATFORM=headless run "$BIN/lobby-launch" --host 127.0.0.1 --port 1 -- "$BIN/cardclient"
expect "no server" 4 err
CARD_PLATFORM=headless run "$BIN/lobby-launch" --host no-such-host.invalid --port 4000 -- "$BIN/cardclient"
expect "an unknown host" 4 err

# No display: the window backend says so on one line, why and what to do, and ends at once.
"$BIN/testserver" --port 0 --port-file "$WORK/port" --bots 3 --log "$WORK/server.log" --stay >/dev/null &
SERVER=$!
for _ in $(seq 100); do [ -s "$WORK/port" ] && break; sleep 0.05; done
PORT=$(cat "$WORK/port")
LIMIT=10 run env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR CARD_PLATFORM=sdl SDL_AUDIODRIVER=dummy \
  "$BIN/lobby-launch" --host 127.0.0.1 --port "$PORT" -- "$BIN/cardclient"
expect "no display" 3 err "^No display: " "neither DISPLAY nor WAYLAND_DISPLAY" "CARD_PLATFORM=headless"
[ "$(wc -l <"$WORK/err")" -eq 1 ] || { cat "$WORK/err"; fail "no display: more than the one line"; }
grep -q "lobby 11100" "$WORK/server.log" && fail "no display: the client logged in all the same"
# A display named that is not there is said as such.
LIMIT=10 run env -u WAYLAND_DISPLAY DISPLAY=:4093 CARD_PLATFORM=sdl SDL_AUDIODRIVER=dummy \
  "$BIN/lobby-launch" --host 127.0.0.1 --port "$PORT" -- "$BIN/cardclient"
expect "a display not there" 3 err "^No display: " "DISPLAY=:4093 cannot be reached"
[ "$(wc -l <"$WORK/err")" -eq 1 ] || { cat "$WORK/err"; fail "a display not there: more than the one line"; }

# A driver asked for by name is used as it is: the client logs in, and TERM ends it. The
# sound device named is not there: one line says so (none of the sound library's own).
env -u DISPLAY -u WAYLAND_DISPLAY CARD_PLATFORM=sdl SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=alsa AUDIODEV=no_such_device \
  "$BIN/lobby-launch" --host 127.0.0.1 --port "$PORT" -- "$BIN/cardclient" >"$WORK/out" 2>"$WORK/err" &
PID=$!
for _ in $(seq 200); do grep -q "lobby 11100" "$WORK/server.log" && break; sleep 0.05; done
grep -q "lobby 11100" "$WORK/server.log" || { cat "$WORK/err"; fail "offscreen by name: no login"; }
kill -TERM "$PID"
wait "$PID"
STATUS=$?
PID=""
expect "offscreen by name" 0 err "^No sound: "
[ "$(wc -l <"$WORK/err")" -eq 1 ] || { cat "$WORK/err"; fail "no sound: more than the one line"; }
echo "start messages: passed"
