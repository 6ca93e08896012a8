#!/usr/bin/env bash
# One Ctrl+C ends the client cleanly however many processes it reaches. A
# terminal sends SIGINT to its whole foreground group: the client gets one and
# lobby-launch passes a second on. Each run starts lobby-launch and the client
# in a process group of their own (as a terminal's foreground job), lets a
# round begin, and sends TERM or INT to lobby-launch alone or to the whole
# group; the client must end within a second with status 0, its leave must
# reach the server, Config.ini must be saved and the release be clean. The
# other moments: "start", while the client starts (its log has begun, the
# room is not built yet): it ends just as cleanly, without a room; "refused"
# and "lost", during the countdown after a refused connect or a lost link:
# it ends at once with that failure's status (4, 5), its settings saved.
#
#   group_signal_check.sh CLIENT [RUNS [COUNTDOWN_RUNS]]   (3 and 1: the countdown's runs take seconds)
#   BACKENDS="headless sdl" SIGNALS="TERM INT" TARGETS="process group" MOMENTS="round start refused lost"
# The sdl runs need Xvfb; without it they are left out (and said so).
set -uo pipefail
CLIENT=${1:?usage: group_signal_check.sh CLIENT [RUNS]}
RUNS=${2:-3}
COUNTDOWN_RUNS=${3:-1}
BIN=$(cd "$(dirname "$CLIENT")" && pwd)
WORK=$(mktemp -d)
XVFB_PID=""
cleanup() {
  [ -n "${PGID:-}" ] && kill -KILL -- "-$PGID" 2>/dev/null
  [ -n "${SERVER:-}" ] && kill "$SERVER" 2>/dev/null
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
  wait 2>/dev/null
  if [ -n "${KEEP_WORK:-}" ]; then echo "kept $WORK"; else rm -rf "$WORK"; fi
}
trap cleanup EXIT
. "$(dirname "$0")/window_check_lib.sh"
CHECK_NAME="group signals"
link_program_files "$BIN" "$WORK/prog0"

FAILED=0
# One run: BACKEND SIGNAL TARGET MOMENT N. Prints a line only when it fails.
run_one() {
  local backend=$1 sig=$2 target=$3 moment=$4 n=$5
  local dir=$WORK/run prog=$WORK/run/prog what="$1 SIG$2 to the $3 at the $4, run $5"
  rm -rf "$dir"
  mkdir -p "$dir"
  cp -al "$WORK/prog0" "$prog"
  "$BIN/testserver" --port 0 --port-file "$dir/port" --bots 3 --auto-ready --think-ms 200 \
    --log "$dir/server.log" --time-limit 60 >/dev/null &
  SERVER=$!
  for _ in $(seq 100); do [ -s "$dir/port" ] && break; sleep 0.02; done
  local port
  port=$(cat "$dir/port")
  if [ "$moment" = refused ]; then kill "$SERVER"; wait "$SERVER" 2>/dev/null; fi
  # setsid: lobby-launch leads a new process group, as a terminal's job does.
  (cd "$prog" && unset CARD_HEADLESS_CLOCK && CARD_PLATFORM=$backend CARD_LOG_DIR=$dir SDL_AUDIODRIVER=dummy \
    CARD_NO_MESSAGE_BOXES=1 exec setsid ./lobby-launch --host 127.0.0.1 --port "$port" \
    -- "./$(basename "$CLIENT")") >"$dir/out" 2>&1 &
  PGID=$!
  local ready="" problem=""
  if [ "$moment" = round ] || [ "$moment" = lost ]; then
    for _ in $(seq 400); do grep -qs "table: round 1" "$dir/server.log" && { ready=1; break; }; sleep 0.025; done
    # The server goes away; the client's countdown runs.
    if [ -n "$ready" ] && [ "$moment" = lost ]; then { kill -KILL "$SERVER"; wait "$SERVER"; } 2>/dev/null; sleep 1; fi
  elif [ "$moment" = refused ]; then
    for _ in $(seq 400); do grep -qs "Version:" "$dir"/cardclient*.log 2>/dev/null && { ready=1; break; }; sleep 0.01; done
    sleep 1
  else
    # The log's version line comes as the engine starts; the loads follow.
    for _ in $(seq 400); do grep -qs "Version:" "$dir"/cardclient*.log 2>/dev/null && { ready=1; break; }; sleep 0.005; done
  fi
  if [ -z "$ready" ]; then
    problem=" the client did not get to the $moment;"
  else
    if [ "$target" = group ]; then kill -"$sig" -- "-$PGID"; else kill -"$sig" "$PGID"; fi
    for _ in $(seq 20); do kill -0 "$PGID" 2>/dev/null || break; sleep 0.05; done
    if kill -0 "$PGID" 2>/dev/null; then
      problem+=" the client did not end within a second;"
      kill -KILL -- "-$PGID" 2>/dev/null
    fi
    local status=0
    wait "$PGID" 2>/dev/null || status=$?
    local want=0
    case $moment in refused) want=4 ;; lost) want=5 ;; esac
    [ "$status" -eq "$want" ] || problem+=" exit status $status, not $want;"
    grep -qs "Successful release." "$dir"/cardclient*.log || problem+=" no clean release;"
    [ "$moment" = start ] || grep -qs "^SND" "$prog/Config.ini" || problem+=" the settings were not saved;"
    if [ "$moment" = round ]; then
      grep -qs "lobby 11101" "$dir/server.log" || problem+=" no leave reached the server;"
    fi
  fi
  [ -z "$problem" ] || { echo "$what:$problem"; tail -3 "$dir/out"; FAILED=$((FAILED + 1)); }
  PGID=""
  kill "$SERVER" 2>/dev/null
  wait "$SERVER" 2>/dev/null
  SERVER=""
}

for backend in ${BACKENDS:-headless sdl}; do
  if [ "$backend" = sdl ] && [ -z "$XVFB_PID" ]; then
    if ! command -v Xvfb >/dev/null; then echo "sdl: no Xvfb, left out"; continue; fi
    start_xvfb
  fi
  for moment in ${MOMENTS:-round start refused lost}; do
    for sig in ${SIGNALS:-TERM INT}; do
      for target in ${TARGETS:-process group}; do
        before=$FAILED runs=$RUNS
        case $moment in refused | lost) runs=$COUNTDOWN_RUNS ;; esac
        for n in $(seq "$runs"); do run_one "$backend" "$sig" "$target" "$moment" "$n"; done
        echo "$backend SIG$sig to the $target at the $moment: $((runs - (FAILED - before))) of $runs clean"
      done
    done
  done
done
[ "$FAILED" -eq 0 ]
