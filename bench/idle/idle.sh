#!/usr/bin/env bash
# What an idle client costs: the real client against the test server, sitting
# (1) in the room with nothing happening (also with the keys in the chat box,
# whose caret blinks, in the window) and (2) at the table mid-round while
# the turn is at a bot that thinks for 30 s, in the real window under Xvfb and
# headless on the real clock. For each it prints the client's share of one
# core and its system calls a second over a 10 s window, beside a `sleep`
# process and bench_idle_wait (a program that only wakes 30 times a second,
# the frame rate, from one blocking wait) measured the same way: the second
# is the floor of any loop paced at that rate on this machine. Then the share
# over a whole round that the bots play with the own seat under trustee play.
# The sound output runs on SDL's dummy driver (SDL_AUDIODRIVER chooses another).
#
#   bench_idle [BIN_DIR]      (default: the folder of this script)
#
# The share comes from the per-thread run times in /proc (nanoseconds), the
# system calls from `strace -f` in a second window of the same length (a
# traced process runs slower, so the two are never measured at once). Both
# are also given for the UI thread alone: the frame loop's part, apart from the
# threads of sound output and video chat.
set -euo pipefail

BIN_DIR=${1:-$(dirname "$(readlink -f "$0")")}
SECONDS_MEASURED=${IDLE_SECONDS:-10}
LIB=$(dirname "$(readlink -f "$0")")/window_check_lib.sh
[ -f "$LIB" ] || LIB=$(dirname "$(readlink -f "$0")")/../../tests/e2e/window_check_lib.sh
# shellcheck source=../../tests/e2e/window_check_lib.sh
. "$LIB"
window_check_begin "idle" "$BIN_DIR" strace xdotool
PEER_PID=""   # the sleep reference, ended with the rest

# ---- measuring -------------------------------------------------------------------------------------
cpu_ns() {  # PID: run time of all its threads so far
  local t sum=0 v
  for t in /proc/"$1"/task/*/schedstat; do
    read -r v _ <"$t" 2>/dev/null || continue
    sum=$((sum + v))
  done
  echo "$sum"
}

# PID LABEL: the share of one core over the window, then the system calls a
# second over another, for the whole process and for its main (UI) thread.
measure() {
  local pid=$1 label=$2 a b am bm t0 t1 trace=$WORK/strace.$1
  a=$(cpu_ns "$pid"); am=$(main_ns "$pid"); t0=$(date +%s%N)
  sleep "$SECONDS_MEASURED"
  b=$(cpu_ns "$pid"); bm=$(main_ns "$pid"); t1=$(date +%s%N)
  timeout -s INT "$SECONDS_MEASURED" strace -f -qq -o "$trace" -p "$pid" 2>/dev/null || true
  # One line a call; a call that another thread's line cut in two is counted at its start.
  awk -v pid="$pid" -v s="$SECONDS_MEASURED" -v c=$((b - a)) -v cm=$((bm - am)) -v t=$((t1 - t0)) -v l="$label" '
    $2 ~ /^<\.\.\./ || $2 ~ /^(---|\+\+\+)/ { next }
    { n++; if ($1 == pid) nm++ }
    END { printf "%-34s %7.3f%% of a core (UI thread %.3f%%) %7.0f calls/s (UI thread %.0f)\n",
                 l, 100 * c / t, 100 * cm / t, n / s, nm / s }' "$trace"
  if [ -n "${IDLE_VERBOSE:-}" ]; then
    awk '$2 !~ /^<\.\.\./ { split($2, f, "("); k[$1 " " f[1]]++ } END { for (x in k) print k[x], x }' "$trace" |
      sort -rn | head -12
  fi
}

main_ns() {  # PID: run time of its main thread, the one that runs the frame loop
  local v
  read -r v _ <"/proc/$1/task/$1/schedstat" 2>/dev/null || v=0
  echo "$v"
}

# PROGRAM LABEL: a reference process measured as the client is.
reference() {
  "$1" 600 &
  PEER_PID=$!
  sleep 0.5   # started, not starting
  measure "$PEER_PID" "$2"
  kill "$PEER_PID" 2>/dev/null || true
  wait "$PEER_PID" 2>/dev/null || true
  PEER_PID=""
}

# ---- the client ------------------------------------------------------------------------------------
# BACKEND (sdl|headless): the client through lobby-launch; CLIENT_PID is the launcher, PROG the client.
run_client() {
  local backend=$1
  rm -rf "$WORK/prog"
  make_program_folder "$WORK/prog"
  (cd "$WORK/prog" && CARD_PLATFORM=$backend CARD_HEADLESS_CLOCK=real CARD_LOG_DIR=$WORK CARD_NO_MESSAGE_BOXES=1 \
    SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} exec ./lobby-launch --host 127.0.0.1 --port "$PORT" -- ./cardclient) \
    >"$WORK/client.out" 2>&1 &
  CLIENT_PID=$!
  PROG=""
  for _ in $(seq 100); do
    PROG=$(pgrep -P "$CLIENT_PID" -x cardclient || true)
    [ -n "$PROG" ] && break
    kill -0 "$CLIENT_PID" 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$PROG" ] || PROG=$CLIENT_PID   # a launcher that became the client itself
}

stop_all() {
  local p
  for p in "${CLIENT_PID:-}" "${SERVER_PID:-}"; do
    [ -n "$p" ] || continue
    kill -TERM "$p" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$p" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$p" 2>/dev/null || true
    wait "$p" 2>/dev/null || true
  done
  CLIENT_PID="" SERVER_PID=""
}

# BACKEND LABEL [SERVER OPTIONS]: in the room, the start offered and nothing happening.
room_case() {
  : >"$WORK/server.log"
  rm -f "$WORK/port"   # the last server's port is not this one's
  start_test_server --bots 3 --start-seconds 255 --time-limit 300 "${@:3}"
  run_client "$1"
  server_log_has "StartPermission" 200 || { tail -5 "$WORK/client.out"; window_check_fail "$2: no room"; }
  sleep 3
  measure "$PROG" "$2"
  stop_all
}

# LABEL [SERVER OPTIONS]: in the room in the window, a click into the chat box
# giving it the keys: its caret blinks twice a second, nothing else happens.
# The pointer stays there, still (off the window it could take the keys away).
room_chat_case() {
  : >"$WORK/server.log"
  rm -f "$WORK/port"   # the last server's port is not this one's
  start_test_server --bots 3 --start-seconds 255 --time-limit 300 "${@:2}"
  run_client sdl
  server_log_has "StartPermission" 200 || { tail -5 "$WORK/client.out"; window_check_fail "$1: no room"; }
  wait_for_window
  sleep 1
  # The chat box, where the table puts it in a 1024 x 768 window.
  xdotool mousemove --window "$WIN" 845 746 click 1
  sleep 2
  measure "$PROG" "$1"
  stop_all
}

# BACKEND LABEL [SERVER OPTIONS]: mid-round, the turn at a bot that thinks for
# 30 s (with this seed the banker, seat 3, acts first; the own seat is 1). The
# turn clocks give it the minute it needs: with the default 10 s the server
# would take the turn from it, and the clock's last seconds would sound.
table_case() {
  : >"$WORK/server.log"
  rm -f "$WORK/port"   # the last server's port is not this one's
  start_test_server --bots 3 --seat 1 --seed 7 --auto-ready --think-ms 30000 --roar-seconds 60 --turn-seconds 60 \
    --time-limit 300 "${@:3}"
  run_client "$1"
  server_log_has "table: round 1, banker" 200 || { tail -5 "$WORK/server.log"; window_check_fail "$2: no round"; }
  sleep 4   # the deal is shown
  measure "$PROG" "$2"
  stop_all
}

# BACKEND LABEL: a whole round played by the bots, the own seat put under trustee play by its clocks.
round_case() {
  local a b t0 t1
  : >"$WORK/server.log"
  rm -f "$WORK/port"   # the last server's port is not this one's
  start_test_server --bots 3 --seed 7 --auto-ready --think-ms 300 --turn-seconds 1 --roar-seconds 1 --time-limit 300
  run_client "$1"
  server_log_has "table: round 1, banker" 200 || window_check_fail "$2: no round"
  a=$(cpu_ns "$PROG"); t0=$(date +%s%N)
  server_log_has "table: round 1 settled" 6000 || window_check_fail "$2: the round did not end"
  b=$(cpu_ns "$PROG"); t1=$(date +%s%N)
  awk -v c=$((b - a)) -v t=$((t1 - t0)) -v l="$2" \
    'BEGIN { printf "%-34s %8.3f%% of a core over %.1f s\n", l, 100 * c / t, t / 1e9 }'
  stop_all
}

echo "idle: $SECONDS_MEASURED s windows"
reference sleep "reference: sleep"
reference "$BIN_DIR/bench_idle_wait" "reference: waking 30 times a second"
start_xvfb
room_case sdl "room, window under Xvfb"
room_case headless "room, headless"
room_chat_case "room, chat box focused, window"
table_case sdl "table (bot thinking), window"
table_case headless "table (bot thinking), headless"
# The same without video chat (the own camera's pictures go out ten times a second).
room_case sdl "room, window, no video" --no-video
room_case headless "room, headless, no video" --no-video
room_chat_case "room, chat focused, window, no video" --no-video
table_case sdl "table, window, no video" --no-video
table_case headless "table, headless, no video" --no-video
# Not idle: the default clocks, whose last five seconds sound, run out turn after turn.
table_case sdl "table, clocks running out, window" --roar-seconds 10 --turn-seconds 20
round_case sdl "whole round on trustee, window"
round_case headless "whole round on trustee, headless"
echo "goals: <= 0.3% of a core and <= 200 calls/s idle; <= 5% of a core for the round"
