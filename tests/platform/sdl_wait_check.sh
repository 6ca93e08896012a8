#!/usr/bin/env bash
# The message wait's cases on the real window (sdl backend) under Xvfb, the
# mouse moved by xdotool.
set -euo pipefail

BIN_DIR=${1:?usage: sdl_wait_check.sh BIN_DIR}
. "$(dirname "$0")/../e2e/window_check_lib.sh"
window_check_begin "sdl wait" "$BIN_DIR" xdotool
start_xvfb
CARD_PLATFORM=sdl SDL_AUDIODRIVER=dummy "$BIN_DIR/platform_tests" --gtest_filter='WaitTest.*'
