#!/usr/bin/env bash
# Ctrl+C and Ctrl+Alt+C in the running program put the statistics report and the data report on the
# X clipboard, exactly.
KELVORN="$1"
source "$(dirname "$0")/lib.bash"

# Entries A and B, with only the type filter ticked.
printf '7/1/2006|Sit and Go|10 + 1 US$|10|3|2|30 US$|50 mins|final table|\r\n7/2/2006|Sit and Go|10 + 1 US$|10|3|5|0 US$|45 mins||\r\n' \
    > "$WORK/dados.kvr"
perl -e 'print pack("d<4q<4", 10, 1, 30, 50, 13537 << 16, 10, 3, 2),
               pack("d<4q<4", 10, 1, 0, 45, 13538 << 16, 10, 3, 5)' > "$WORK/dados.kvb"
printf '[Filters]\r\ntype_filter=1\r\ntype_str=Sit and Go\r\n' > "$WORK/options.ini"

statistics=$'\r\nStatistics\r\n\r\nSit and Go\r\n\r\nTotal Buy-Ins: ($ 22.00)\r\nTotal Gains: $ 30.00\r\nNet Gains: $ 8.00\r\nIn The Money: 50.0% ITM\r\nReturn On Investment: 36.4% ROI\r\nGames played: 2\r\nHours played: 1.6 h\r\nHourly: $ 5.05\r\nITM from Bubble: 100.0%\r\n\r\n1st: 0\r\n2nd: 1\r\n3rd: 0\r\n4th: 0\r\n5th: 1\r\n6th: 0\r\n7th: 0\r\n8th: 0\r\n9th: 0\r\n\r\n'
hyphens=$(printf '%.0s-' $(seq 70))
data="$statistics"$'\r\n'"$hyphens"$'\r\n\r\nAll tournaments:\r\n7/1/2006\tSit and Go\t10 + 1 US$\t10 players (3 ITM):\tPlaced: 2\twon: 30 US$\ttime: 50 mins\r\n7/2/2006\tSit and Go\t10 + 1 US$\t10 players (3 ITM):\tPlaced: 5\twon: 0 US$\ttime: 45 mins\r\n\r\n'

clipboard() { xclip -o -selection clipboard | od -c; }
expect_clipboard() {
    local want got
    want=$(printf '%s' "$1" | od -c)
    for _ in $(seq 30); do
        got=$(clipboard 2>/dev/null || true)
        [ "$got" = "$want" ] && return 0
        sleep 0.2
    done
    echo "--- expected"; echo "$want"; echo "--- clipboard"; echo "$got"
    fail "$2"
}

start_kelvorn "$WORK"
xdotool key --clearmodifiers ctrl+c
expect_clipboard "$statistics" "Ctrl+C did not copy the statistics report"
xdotool key --clearmodifiers ctrl+alt+c
expect_clipboard "$data" "Ctrl+Alt+C did not copy the data report"

# File, Exit ends the program with exit code 0 and writes no data file.
before=$(md5sum "$WORK/dados.kvr" "$WORK/dados.kvb")
xdotool key --clearmodifiers alt+f
sleep 0.3
xdotool key e
wait_exit
[ "$before" = "$(md5sum "$WORK/dados.kvr" "$WORK/dados.kvb")" ] || fail "the data files changed"
echo "clipboard: 2 passed, 0 failed"
