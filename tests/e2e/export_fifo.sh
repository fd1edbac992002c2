#!/usr/bin/env bash
# An export from the window into a FIFO that nobody reads says so at once (the message's text is the
# window tests' business) and leaves the window working; the FIFO stays a FIFO.
KELVORN="$1"
source "$(dirname "$0")/lib.bash"

mkfifo "$WORK/pipe.csv"
start_kelvorn "$WORK"
xdotool key --clearmodifiers alt+f
sleep 0.3
xdotool key x
timeout 20 xdotool search --sync --onlyvisible --name '^Export to CSV$' >/dev/null || fail "no export dialog"
sleep 0.3
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 20 "$WORK/pipe.csv"
xdotool key Return
# Qt's dialog asks before it writes over a name that is there.
sleep 0.5
xdotool key --clearmodifiers alt+y

box=""
for _ in $(seq 50); do
    box=$(xdotool search --onlyvisible --name '^Kelvorn$' 2>/dev/null | grep -vx "$MAIN_WINDOW" | head -n 1) && [ -n "$box" ] &&
        break
    sleep 0.2
done
[ -n "$box" ] || fail "no message within 10 s: the export waits for a reader"
focus_window "$box"
xdotool key Return
[ -p "$WORK/pipe.csv" ] || fail "the FIFO was replaced"

focus_window "$MAIN_WINDOW"
exit_kelvorn
wait_exit
echo "export_fifo: 2 passed, 0 failed"
