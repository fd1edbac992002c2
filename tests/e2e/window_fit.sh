#!/usr/bin/env bash
# On a small screen at a large scale factor the main window and the results window come up within
# the screen, a stored frame too large for it shrinks, and a window closed maximised comes back
# maximised over the screen.
KELVORN="$1"
unset DISPLAY # a screen of the size under test, whatever display the caller has
export SCREEN_SIZE=1366x768 QT_SCALE_FACTOR=2
source "$(dirname "$0")/lib.bash"
start_window_manager

# The frame of window $1 lies within the 1366 x 768 screen.
expect_on_screen() {
    local frame left top width height
    for _ in $(seq 50); do
        frame=$(outer_frame "$1")
        read -r left top width height <<<"$frame"
        [ "$left" -ge 0 ] && [ "$top" -ge 0 ] && [ $((left + width)) -le 1366 ] && [ $((top + height)) -le 768 ] &&
            return 0
        sleep 0.1
    done
    fail "$2: the frame '$frame' does not fit the 1366 x 768 screen"
}

close_kelvorn() {
    focus_window "$MAIN_WINDOW"
    xdotool key --clearmodifiers alt+f
    sleep 0.3
    xdotool key e
    wait_exit
}

# A frame stored by a larger screen, and the results window's too.
printf '[Windows]\r\ntop=50\r\nleft=40\r\nwidth=1520\r\nheight=1080\r\n[Results]\r\nleft=200\r\ntop=100\r\nwidth=1520\r\nheight=1080\r\n' \
    >"$WORK/options.ini"
start_kelvorn "$WORK"
expect_on_screen "$MAIN_WINDOW" "the main window"
xdotool key --clearmodifiers ctrl+r
RESULTS=$(timeout 20 xdotool search --sync --onlyvisible --name '^Results$' | head -n 1) ||
    fail "Ctrl+R did not open the results window"
expect_on_screen "$RESULTS" "the results window"
[ -n "${SHOT:-}" ] && QT_SCALE_FACTOR=1 "$SHOT" "$WORK/../window_fit.png" || true
xdotool key --clearmodifiers Escape
sleep 0.3
close_kelvorn

# A window closed maximised comes back maximised, and is stored so again.
sed -i '0,/^height=.*\r$/s//&\nmaximized=1\r/' "$WORK/options.ini" # the first height is the main window's
start_kelvorn "$WORK"
state=""
for _ in $(seq 50); do
    state=$(xprop -id "$MAIN_WINDOW" _NET_WM_STATE)
    [[ "$state" == *_NET_WM_STATE_MAXIMIZED_VERT* ]] && break
    sleep 0.1
done
[[ "$state" == *_NET_WM_STATE_MAXIMIZED_HORZ* ]] ||
    fail "the window did not come back maximised: $state; $(tr -d '\r' <"$WORK/options.ini" | paste -sd' ')"
close_kelvorn
grep -q $'^maximized=1\r$' "$WORK/options.ini" || fail "the maximised state was not kept: $(cat "$WORK/options.ini")"
echo "window_fit: 3 passed, 0 failed"
