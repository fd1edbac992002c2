#!/usr/bin/env bash
# Under a window manager the stored place is the window's outer frame: the first start shows the frame
# at the defaults, and closing and starting again, round after round, neither moves nor grows it.
KELVORN="$1"
source "$(dirname "$0")/lib.bash"
start_window_manager

stored_place() {
    local key
    for key in left top width height; do
        sed -n "s/^$key=\([-0-9]*\)\r\$/\1/p" "$WORK/options.ini"
    done | paste -sd' '
}

# The frame settles once the window manager has framed the window.
expect_frame() {
    local frame=""
    for _ in $(seq 50); do
        frame=$(outer_frame "$MAIN_WINDOW")
        [ "$frame" = "$1" ] && return 0
        sleep 0.1
    done
    fail "$2: the frame stands at '$frame', not at '$1'"
}

close_kelvorn() {
    focus_window "$MAIN_WINDOW"
    xdotool key --clearmodifiers alt+f
    sleep 0.3
    xdotool key e
    wait_exit
}

start_kelvorn "$WORK"
expect_frame "10 10 640 480" "first start"
close_kelvorn
[ "$(stored_place)" = "10 10 640 480" ] || fail "first close stored '$(stored_place)'"

for round in 1 2 3 4 5; do
    start_kelvorn "$WORK"
    expect_frame "10 10 640 480" "round $round"
    close_kelvorn
    [ "$(stored_place)" = "10 10 640 480" ] || fail "round $round stored '$(stored_place)'"
done

# A place of the user's own comes back as stored.
sed -i 's/^left=.*\r$/left=200\r/; s/^top=.*\r$/top=150\r/; s/^width=.*\r$/width=800\r/; s/^height=.*\r$/height=600\r/' \
    "$WORK/options.ini"
start_kelvorn "$WORK"
expect_frame "200 150 800 600" "a stored place"
close_kelvorn
[ "$(stored_place)" = "200 150 800 600" ] || fail "a stored place came back as '$(stored_place)'"
echo "window_frame: 3 passed, 0 failed"
