#!/usr/bin/env bash
# Ctrl+R opens the results window from the keyboard; on its Breakdown tab Ctrl+C puts the table on the X
# clipboard, each currency apart; Esc closes it.
KELVORN="$1"
source "$(dirname "$0")/lib.bash"

# A US$ entry and an R$ entry.
printf '7/1/2006|Sit and Go|10 + 1 US$|10|3|2|30 US$|60 mins||\r\n7/3/2006|Live tournament|20 + 2 R$|10|3|7|0 R$|30 mins||\r\n' \
    > "$WORK/dados.kvr"
perl -e 'print pack("d<4q<4", 10, 1, 30, 60, 13537 << 16, 10, 3, 2),
               pack("d<4q<4", 20, 2, 0, 30, 13539 << 16, 10, 3, 7)' > "$WORK/dados.kvb"

breakdown=$'Group\tCurrency\tGames\tBuy-ins\tAvg buy-in\tGains\tNet\tROI %\tITM %\tHours\tHourly\tWins\r\nLive tournament\tR$\t1\t22.00\t22.00\t0.00\t-22.00\t-100.0\t0.0\t0.5\t-44.00\t0\r\nSit and Go\tUS$\t1\t11.00\t11.00\t30.00\t19.00\t172.7\t100.0\t1.0\t19.00\t0\r\nTotal\tR$\t1\t22.00\t22.00\t0.00\t-22.00\t-100.0\t0.0\t0.5\t-44.00\t0\r\nTotal\tUS$\t1\t11.00\t11.00\t30.00\t19.00\t172.7\t100.0\t1.0\t19.00\t0\r\n'

clipboard() { xclip -o -selection clipboard | od -c; }

start_kelvorn "$WORK"
xdotool key --clearmodifiers ctrl+r
RESULTS=$(timeout 20 xdotool search --sync --onlyvisible --name '^Results$' | head -n 1) ||
    fail "Ctrl+R did not open the results window"
focus_window "$RESULTS"
xdotool key --clearmodifiers alt+b
sleep 0.3
xdotool key --clearmodifiers ctrl+c
want=$(printf '%s' "$breakdown" | od -c)
got=""
for _ in $(seq 30); do
    got=$(clipboard 2>/dev/null || true)
    [ "$got" = "$want" ] && break
    sleep 0.2
done
if [ "$got" != "$want" ]; then
    echo "--- expected"; echo "$want"; echo "--- clipboard"; echo "$got"
    fail "Ctrl+C on the Breakdown tab did not copy the table"
fi

# Esc closes the window; the program goes on.
xdotool key --clearmodifiers Escape
for _ in $(seq 30); do
    xdotool search --onlyvisible --name '^Results$' >/dev/null 2>&1 || break
    sleep 0.2
done
xdotool search --onlyvisible --name '^Results$' >/dev/null 2>&1 && fail "Esc did not close the results window"
focus_window "$MAIN_WINDOW"
xdotool key --clearmodifiers alt+f
sleep 0.3
xdotool key e
wait_exit
echo "results: 2 passed, 0 failed"
