#!/usr/bin/env bash
# The list as a player works it, under a window manager: a click on the Prize title sorts by prize, a
# click and a Shift+click select the first three rows, Del asks once and "y" deletes them; Ctrl+Z brings
# them back, Ctrl+Shift+Z deletes them again, and so do Ctrl+Z and Ctrl+Y. After each step the data pair
# is, byte for byte, the one the command line's import writes for the entries expected.
KELVORN="$1"
source "$(dirname "$0")/lib.bash"
start_window_manager

run() {
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u KELVORN_DATA HOME="$WORK/home" LC_ALL=C.UTF-8 \
        LANG=C.UTF-8 "$KELVORN" "$@"
}
mkdir -p "$WORK/home"

# Six entries, file order unlike prize order. The three lowest prizes (0, 5, 10) are the second, fourth
# and sixth entries; file order, text order ("0", "10", "120") and the highest prizes all pick others.
title='date,type,buyin,rake,currency,entrants,places_paid,place,prize,minutes,remark'
entry=('' '2026-03-01,Sit and Go,10,1,US$,9,3,1,120,60,one' '2026-03-02,MTT,5,0.5,US$,180,27,40,5,150,two'
    '2026-03-03,Sit and Go,20,2,US$,9,3,1,300,70,three' '2026-03-04,MTT,5,0.5,US$,200,30,120,0,90,four'
    '2026-03-05,Sit and Go,10,1,US$,6,2,2,45.5,50,five' '2026-03-06,MTT,11,1,US$,90,12,55,10,130,six')
pair() { # folder $1 holding entries $2...
    local folder="$WORK/$1" n
    shift
    printf '%s\r\n' "$title" >"$WORK/in.csv"
    for n in "$@"; do printf '%s\r\n' "${entry[$n]}" >>"$WORK/in.csv"; done
    run import --data "$folder" "$WORK/in.csv" >/dev/null 2>&1 || fail "the import into $folder failed"
}
pair data 1 2 3 4 5 6
pair all 1 2 3 4 5 6
pair kept 1 3 5
D="$WORK/data"

# Every column 100 pixels wide, the user's own widths: the Prize title, the seventh, spans 600 to 700.
printf '%s\r\n' '[Windows]' top=40 left=40 width=1000 height=700 '[Columns]' date=100 type=100 buyin=100 \
    entrants=100 itm=100 placed=100 prize=100 time=100 remarks=100 >"$D/options.ini"

# Waits until the data pair is the one in folder $1.
expect_pair() {
    for _ in $(seq 100); do
        cmp -s "$D/dados.kvr" "$WORK/$1/dados.kvr" && cmp -s "$D/dados.kvb" "$WORK/$1/dados.kvb" && return 0
        sleep 0.1
    done
    echo "--- dados.kvr"; cat -A "$D/dados.kvr"
    echo "--- expected"; cat -A "$WORK/$1/dados.kvr"
    fail "$2: the data files do not hold the entries of '$1'"
}

start_kelvorn "$D"

# The grid lies right below the menu bar, whose height is where the File menu opens, below it.
xdotool key --clearmodifiers alt+f
menu=""
for _ in $(seq 50); do
    menu=$(xdotool search --onlyvisible --pid "$KELVORN_PID" 2>/dev/null | grep -vx "$MAIN_WINDOW" | head -n 1) &&
        [ -n "$menu" ] && break
    sleep 0.1
done
[ -n "$menu" ] || fail "Alt+F opened no menu"
window_top() { xwininfo -id "$1" | sed -n 's/.*Absolute upper-left Y: *//p'; }
menu_height=$(($(window_top "$menu") - $(window_top "$MAIN_WINDOW")))
xdotool key --clearmodifiers Escape
[ "$menu_height" -gt 0 ] && [ "$menu_height" -lt 100 ] || fail "a menu bar $menu_height pixels high"
sleep 0.5

# The titles' row and every other row are 24 pixels high.
click_at() { # x, y within the window; a modifier held down, if any
    if [ -n "${3:-}" ]; then
        xdotool keydown "$3" mousemove --window "$MAIN_WINDOW" "$1" "$2" click 1 keyup "$3"
    else
        xdotool mousemove --window "$MAIN_WINDOW" "$1" "$2" click 1
    fi
    sleep 0.6 # longer than a double click
}
row_y() { echo $((menu_height + 24 * $1 + 12)); }
click_at 650 $((menu_height + 12))
click_at 250 "$(row_y 1)"
click_at 250 "$(row_y 3)" shift

xdotool key --clearmodifiers Delete
QUESTION=$(timeout 10 xdotool search --sync --onlyvisible --name '^Confirm deletion$' | head -n 1) ||
    fail "Del asked nothing"
focus_window "$QUESTION"
xdotool key --clearmodifiers y
expect_pair kept "after the delete"

focus_window "$MAIN_WINDOW"
xdotool key --clearmodifiers ctrl+z
expect_pair all "after Ctrl+Z"
xdotool key --clearmodifiers ctrl+shift+z
expect_pair kept "after Ctrl+Shift+Z"
xdotool key --clearmodifiers ctrl+z
expect_pair all "after the second Ctrl+Z"
xdotool key --clearmodifiers ctrl+y
expect_pair kept "after Ctrl+Y"

exit_kelvorn
wait_exit
expect_pair kept "after the exit"
tr -d '\r' <"$D/options.ini" | grep -A2 -x '\[Sort\]' | grep -qx 'column=6' ||
    fail "the order by Prize was not kept: $(cat "$D/options.ini")"
echo "list_undo: 1 passed, 0 failed"
