# The shared steps of the checks that run a real window (sdl backend) under
# Xvfb: the client against the test server, or a test program of its own. A
# check sources this file, then:
#   window_check_begin "table screenshot" "$BIN_DIR" xdotool ...   # tools it needs besides Xvfb
#   start_xvfb                       # DISP, XVFB_PID
#   start_test_server --bots 3 ...   # SERVER_PID, PORT; the log in $WORK/server.log
#   make_program_folder "$WORK/prog" # the program's files linked in, settings for 1024 x 768
#   start_client                     # CLIENT_PID, from $WORK/prog; output in $WORK/client.out
#   start_program PROGRAM [ARGS...]  # or a test program instead: CLIENT_PID, $WORK/client.out
#   wait_for_window [SIZE]           # WIN, the program's window (1024x768 unless told)
#   wait_for_room                    # the server offered the start
#   press_start                      # the table's start button
#   expect_server_log PATTERN TENTHS MESSAGE   # or the check fails with MESSAGE
#   close_client                     # SIGTERM closes the program with exit status 0
# On exit every process it started is ended and waited for, then $WORK goes
# (kept when KEEP_WORK is set).

window_check_fail() { echo "$CHECK_NAME: $*"; tail -5 "$WORK/client.out" 2>/dev/null || true; exit 1; }

window_check_cleanup() {
  local pids="" p
  for p in "${PEER_PID:-}" "${CLIENT_PID:-}" "${SERVER_PID:-}" "${XVFB_PID:-}"; do
    [ -n "$p" ] && kill -TERM "$p" 2>/dev/null && pids+=" $p"
  done
  # The clients close on SIGTERM as on a window close; one that hangs is killed.
  for p in $pids; do
    for _ in $(seq 50); do kill -0 "$p" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$p" 2>/dev/null || true
  done
  wait 2>/dev/null || true
  if [ -n "${KEEP_WORK:-}" ]; then echo "$CHECK_NAME: kept $WORK"; else rm -rf "$WORK" 2>/dev/null || true; fi
}

window_check_begin() {  # NAME BIN_DIR [TOOL...]
  CHECK_NAME=$1
  BIN_DIR=$(cd "$2" && pwd)
  shift 2
  local tool
  for tool in Xvfb xwininfo import convert "$@"; do
    command -v "$tool" >/dev/null || { echo "$CHECK_NAME: $tool is missing"; exit 1; }
  done
  WORK=$(mktemp -d)
  trap window_check_cleanup EXIT
}

# Xvfb picks a free display itself and writes its number to the pipe, so two
# checks running at once never share a display.
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
  XVFB_PID=$!
  for _ in $(seq 100); do [ -s "$WORK/display" ] && break; sleep 0.05; done
  DISP=":$(head -n1 "$WORK/display" | tr -dc 0-9)"
  [ "$DISP" != ":" ] || { cat "$WORK/xvfb.log"; window_check_fail "Xvfb did not start"; }
  for _ in $(seq 50); do DISPLAY=$DISP xwininfo -root >/dev/null 2>&1 && break; sleep 0.1; done
  export DISPLAY=$DISP
}

start_test_server() {  # testserver options besides the port and the log
  "$BIN_DIR/testserver" --port 0 --port-file "$WORK/port" --log "$WORK/server.log" "$@" >/dev/null &
  SERVER_PID=$!
  for _ in $(seq 100); do [ -s "$WORK/port" ] && break; sleep 0.05; done
  PORT=$(cat "$WORK/port")
}

# The program's files of FROM linked into DIR, without the test programs and the
# settings left there. (The headless checks source this file for this alone.)
link_program_files() {  # FROM DIR
  mkdir -p "$2"
  local f
  for f in "$1"/*; do
    case "$(basename "$f")" in
      *_tests | bench_* | html_demo | controls_screen | fuzz-seeds | Config.ini*) ;;
      *) cp -al "$f" "$2/" 2>/dev/null || true ;;
    esac
  done
}

# A client runs from a folder of its own (the program's files linked in, not the
# tests' settings files), whose settings ask for the game's own window size rather
# than the maximised start: the clicks and areas of the checks are placed for it.
make_program_folder() {  # DIR
  link_program_files "$BIN_DIR" "$1"
  printf '[GAME]\r\nSND=1\r\nWNDTOP=0\r\nWNDFLASH=1\r\nMAXWND=0\r\n' >"$1/Config.ini"
}

# LAUNCH_OPTIONS, when set, are passed to lobby-launch (e.g. --id-low 501).
start_client() {  # [CLIENT ARGS...]: the client as scripts/play starts it, through lobby-launch
  make_program_folder "$WORK/prog"
  # Sound on: the client opens an SDL audio device (the dummy driver, unless one is chosen).
  # shellcheck disable=SC2086  # the launch options, split as words
  (cd "$WORK/prog" && CARD_PLATFORM=sdl CARD_LOG_DIR=$WORK CARD_NO_MESSAGE_BOXES=1 \
    SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} exec ./lobby-launch --host 127.0.0.1 --port "$PORT" ${LAUNCH_OPTIONS:-} -- ./cardclient "$@") >"$WORK/client.out" 2>&1 &
  CLIENT_PID=$!
}

start_program() {  # PROGRAM [ARGS...]: a test program with a window of its own, in place of the client
  "$@" >"$WORK/client.out" 2>&1 &
  CLIENT_PID=$!
}

# A client shows its window once its start-up loads are done; with every test
# of a run going at once that can take many seconds, so the wait is long.
wait_for_window() {  # [SIZE]: the window's size as xwininfo prints it
  local size=${1:-1024x768}
  WIN=""
  for _ in $(seq 400); do
    WIN=$(DISPLAY=$DISP xwininfo -root -children 2>/dev/null | awk -v size="$size" '$0 ~ size {print $1; exit}')
    [ -n "$WIN" ] && return 0
    kill -0 "$CLIENT_PID" 2>/dev/null || { cat "$WORK/client.out"; window_check_fail "the program exited early"; }
    sleep 0.1
  done
  window_check_fail "no $size window appeared"
}

# SIGTERM arrives as a close request (WM_CLOSE): the program must be gone within
# ten seconds, with exit status 0.
close_client() {
  local rc=0
  kill -TERM "$CLIENT_PID"
  for _ in $(seq 100); do kill -0 "$CLIENT_PID" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$CLIENT_PID" 2>/dev/null && window_check_fail "the program did not close"
  wait "$CLIENT_PID" || rc=$?
  CLIENT_PID=""
  [ "$rc" -eq 0 ] || { cat "$WORK/client.out"; window_check_fail "exit code $rc"; }
}

# True once the test server's log holds PATTERN, looking for TENTHS tenths of a second.
server_log_has() {  # PATTERN TENTHS
  for _ in $(seq "$2"); do grep -q -- "$1" "$WORK/server.log" && return 0; sleep 0.1; done
  grep -q -- "$1" "$WORK/server.log"
}

expect_server_log() {  # PATTERN TENTHS MESSAGE
  server_log_has "$1" "$2" && return 0
  echo "$CHECK_NAME: $3"
  tail -20 "$WORK/server.log"
  echo "$CHECK_NAME: the client's last lines:"
  tail -5 "$WORK/client.out" 2>/dev/null || true
  exit 1
}

wait_for_room() {
  server_log_has "StartPermission" 100 || true
  sleep 1
}

# The start button, where the room's table puts it in a 1024 x 768 window.
press_start() { xdotool mousemove --window "$WIN" 402 580 click 1; }
