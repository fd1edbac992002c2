#!/usr/bin/env bash
# A second start on a folder that a running program holds shows why and ends, touching no file there;
# the first program goes on and ends as usual.
KELVORN="$1"
source "$(dirname "$0")/lib.bash"

start_kelvorn "$WORK"
first_pid=$KELVORN_PID
first_window=$MAIN_WINDOW
# Every name, size, time and byte in the folder; the folder's own time changes with any file made or removed.
snapshot() { (cd "$WORK" && find . -printf '%p %s %T@\n' | sort && find . -type f -exec cat {} + | md5sum); }
before=$(snapshot)

launch_kelvorn "$WORK" '^Kelvorn$' env KELVORN_DATA="$WORK" "$KELVORN"
second_pid=$KELVORN_PID
[ -n "${SHOT:-}" ] && import -window root "$SHOT"
xdotool key Return
KELVORN_PID=$second_pid
wait_exit 2 # a start that fails
[ "$(snapshot)" = "$before" ] || fail "the second start touched the folder"

KELVORN_PID=$first_pid
kill -0 "$first_pid" 2>/dev/null || fail "the first program ended"
focus_window "$first_window"
exit_kelvorn
wait_exit
[ ! -e "$WORK/.kelvorn.lock" ] || fail "the lock was left behind"
echo "second_start: 1 passed, 0 failed"
