#!/usr/bin/env bash
# Started in an empty folder, the program shows its window and ends through File, Exit with exit code 0,
# writing no data file.
KELVORN="$1"
source "$(dirname "$0")/lib.bash"

start_kelvorn "$WORK"
xdotool key --clearmodifiers alt+f
sleep 0.3
xdotool key e
wait_exit
[ ! -e "$WORK/dados.kvr" ] && [ ! -e "$WORK/dados.kvb" ] || fail "a data file was written"
echo "empty_start: 1 passed, 0 failed"
