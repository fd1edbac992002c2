#!/usr/bin/env bash
# Ended by a signal, the program runs its close sequence without a question: the settings reach the
# file, also while a dialog or the start-up's warning is open, and it ends with exit code 0.
KELVORN="$1"
source "$(dirname "$0")/lib.bash"

passed=0
# signal, whether the entry dialog is open when it comes, the window's new place
for case in "TERM no 123 77" "INT no 131 85" "HUP no 147 93" "TERM yes 155 101"; do
    read -r signal dialog left top <<<"$case"
    start_kelvorn "$WORK"
    xdotool windowmove --sync "$MAIN_WINDOW" "$left" "$top"
    sleep 0.3
    if [ "$dialog" = yes ]; then
        xdotool key --clearmodifiers ctrl+a
        timeout 10 xdotool search --sync --onlyvisible --name '^Add Tournament$' >/dev/null ||
            fail "SIG$signal: the entry dialog did not open"
    fi
    kill -s "$signal" "$KELVORN_PID"
    wait_exit
    grep -q $'^left='"$left"$'\r$' "$WORK/options.ini" && grep -q $'^top='"$top"$'\r$' "$WORK/options.ini" ||
        fail "SIG$signal (dialog open: $dialog): the window's place was not written"
    [ "$(tr -d '\r' <"$WORK/types1.txt" | head -n 1)" = "Sit and Go" ] || fail "SIG$signal: the lists were not written"
    rm "$WORK/options.ini" "$WORK/types1.txt" "$WORK/types2.txt"
    passed=$((passed + 1))
done

# A signal while the close waits for an answer to "Close Kelvorn without saving its settings?" ends it.
printf '[Filters]\r\nbuyin_value=\r\n' >"$WORK/options.ini"
start_kelvorn "$WORK"
xdotool key --clearmodifiers alt+f
sleep 0.3
xdotool key e
sleep 0.5
xdotool key Return # the error box; the question follows
sleep 0.5
kill -0 "$KELVORN_PID" || fail "the program ended before the question"
kill -s TERM "$KELVORN_PID"
wait_exit
passed=$((passed + 1))
rm -f "$WORK/options.ini"

# A signal while the start-up's warning is shown (records beyond the lines) runs the same close: the
# settings are written, the lock goes, the data files stay as they were, exit code 0.
printf '1/1/2024|Sit and Go|10 + 1 US$|9|3|2|36 US$|75 mins||\r\n' >"$WORK/dados.kvr"
head -c 128 /dev/zero >"$WORK/dados.kvb"
launch_kelvorn "$WORK" '^Kelvorn$' env KELVORN_DATA="$WORK" "$KELVORN" # the warning; the window names its folder
kill -s TERM "$KELVORN_PID"
wait_exit
[ -f "$WORK/options.ini" ] && [ -f "$WORK/types1.txt" ] || fail "the close did not write the settings"
[ ! -e "$WORK/.kelvorn.lock" ] || fail "the lock was left behind"
[ "$(stat -c %s "$WORK/dados.kvb")" -eq 128 ] || fail "the data files were changed"
passed=$((passed + 1))

# A signal while the message of a start that fails is shown ends it, with the start's exit code 2.
touch "$WORK/a-file"
launch_kelvorn "$WORK" '^Kelvorn$' env KELVORN_DATA="$WORK/a-file/data" "$KELVORN"
kill -s TERM "$KELVORN_PID"
wait_exit 2
passed=$((passed + 1))
echo "signals: $passed passed, 0 failed"
