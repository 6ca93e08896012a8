#!/usr/bin/env bash
# The client in a folder named in Chinese, started by hand the wrong way, as a
# user does: the terminal shows the folder as the file system names it (UTF-8),
# and the log beside the program, read as the README says (iconv -f gbk -t
# utf-8), names it too. Each start fails in another layer: the room (a start
# block that does not exist), the sound module, the resource description.
set -uo pipefail
BIN=$(cd "${1:?usage: folder_names_check.sh BIN_DIR}" && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
. "$(dirname "$0")/window_check_lib.sh"
export CARD_PLATFORM=headless CARD_NO_MESSAGE_BOXES=1
unset CARD_LOG_DIR CARD_HEADLESS_CLOCK

fail() { echo "folder names: $*"; exit 1; }

# NAME STATUS DROP LINE...: the program's files in $WORK/NAME but the ones
# DROP names (or none, for ""); the client started there with a block that
# does not exist ends with STATUS, the terminal names its log as the file
# system does, and each LINE (@ standing for the folder) is in the log.
check() {
  local name=$1 status=$2 drop=$3
  shift 3
  local dir=$WORK/$name
  link_program_files "$BIN" "$dir"
  if [ -n "$drop" ]; then (cd "$dir" && rm -rf $drop); fi
  timeout 20 "$dir/cardclient" no-such-block >"$WORK/out" 2>"$WORK/err"
  local got=$?
  [ "$got" -eq "$status" ] || { cat "$WORK/err"; fail "$name, without ${drop:-nothing}: exit status $got, not $status"; }
  grep -qF -- "see the log file $dir/cardclient~0.log" "$WORK/err" ||
    { cat "$WORK/err"; fail "$name: the terminal does not show the folder as it is"; }
  iconv -f gbk -t utf-8 "$dir/cardclient~0.log" >"$WORK/log" ||
    { od -c "$dir/cardclient~0.log" | head -20; fail "$name, without ${drop:-nothing}: the log is not GBK"; }
  local line
  for line in "$@"; do
    line=${line//@/$dir}
    grep -qF -- "$line" "$WORK/log" || { cat "$WORK/log"; fail "$name, without ${drop:-nothing}: no '$line' in the log"; }
  done
  rm -rf "$dir"
}

# "状态" and "游戏": the first is no GBK text as it is, the second is other GBK characters.
check 状态 2 "" "CommandLine:@/cardclient no-such-block"
check 游戏 1 "bass.dll" "Can't load sound module @/bass.dll!"
check 游戏 1 "resource.dat resource.xml" "XML Loading document parser failure![@/resource.xml]" \
  "Loading resources configuration @/resource.xml failure!"
echo "folder names: passed"
