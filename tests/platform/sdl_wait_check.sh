#!/usr/bin/env bash
# The message wait's cases on the real window (sdl backend) under Xvfb, the
# mouse moved by xdotool.
set -euo pipefail

BIN_DIR=${1:?usage: sdl_wait_check.sh BIN_DIR}
. "$(dirname "$0")/../e2e/window_check_lib.sh"
window_check_begin "sdl wait" "$BIN_DIR" xdotool
start_xvfb
# The display server's own timing can end a case early on a loaded machine:
# a case that fails is run once more, alone, and must pass then.
run_cases() { CARD_PLATFORM=sdl SDL_AUDIODRIVER=dummy "$BIN_DIR/platform_tests" --gtest_filter="$1"; }
if ! run_cases 'WaitTest.*' | tee "$WORK/first.out"; then
  failed=$(sed -n 's/^\[  FAILED  \] \(WaitTest\.[A-Za-z0-9_]*\).*/\1/p' "$WORK/first.out" | sort -u | paste -sd:)
  [ -n "$failed" ] || exit 1
  echo "sdl wait: running $failed again"
  run_cases "$failed"
fi
