#!/usr/bin/env bash
# Under a window manager every dialog is a dialog of the main window: the window type of one, no
# maximise action, Motif hints that ask for no minimise or maximise button, and no close box on the
# entry dialog. The message boxes too, though no widget owns them.
KELVORN="$1"
source "$(dirname "$0")/lib.bash"
start_window_manager
printf '[Filters]\r\nbuyin_value=\r\n' >"$WORK/options.ini" # the close fails, with an error box and a question
start_kelvorn "$WORK"

# The one shown window named $1 besides those in $2.
find_window() {
    local window
    for _ in $(seq 50); do
        for window in $(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null); do
            [[ " ${2:-} " == *" $window "* ]] || { echo "$window"; return 0; }
        done
        sleep 0.2
    done
    fail "'$1' did not open"
}

# check_dialog WINDOW NAME CLOSE_BOX(yes|no)
check_dialog() {
    local props motif flags functions decorations
    sleep 0.3
    props=$(xprop -id "$1" _NET_WM_WINDOW_TYPE WM_TRANSIENT_FOR _NET_WM_ALLOWED_ACTIONS _MOTIF_WM_HINTS)
    grep -q '_NET_WM_WINDOW_TYPE(ATOM) = _NET_WM_WINDOW_TYPE_DIALOG' <<<"$props" || fail "$2 is no dialog: $props"
    grep -q "WM_TRANSIENT_FOR(WINDOW): window id # $(printf '0x%x' "$MAIN_WINDOW")\$" <<<"$props" ||
        fail "$2 is not the main window's: $props"
    ! grep -q '_NET_WM_ACTION_MAXIMIZE' <<<"$props" || fail "$2 can be maximised: $props"
    motif=$(sed -n 's/^_MOTIF_WM_HINTS([^)]*) = //p' <<<"$props" | tr -d ,)
    read -r flags functions decorations _ <<<"$motif"
    ((flags & 1)) || fail "$2 leaves its buttons to the window manager: $motif"
    ((functions & (0x8 | 0x10))) && fail "$2 asks for minimise or maximise: $motif"
    ((flags & 2)) && ((decorations & (0x20 | 0x40))) && fail "$2 asks for a minimise or maximise button: $motif"
    [ "$3" = no ] && ((functions & 0x20)) && fail "$2 asks for a close box: $motif"
    return 0
}

xdotool key --clearmodifiers F1
check_dialog "$(find_window About)" "the About box" yes
xdotool key Escape

focus_window "$MAIN_WINDOW"
xdotool key --clearmodifiers ctrl+a
check_dialog "$(find_window 'Add Tournament')" "the entry dialog" no
xdotool key Tab space # the type list's "+"
check_dialog "$(find_window 'Add Tournament Types')" "the type list editor" yes
xdotool key Escape
sleep 0.3
xdotool key Escape

focus_window "$MAIN_WINDOW"
xdotool key --clearmodifiers alt+f
sleep 0.3
xdotool key e
error_box=$(find_window Kelvorn "$MAIN_WINDOW")
check_dialog "$error_box" "the error box" yes
xdotool key Return
check_dialog "$(find_window Kelvorn "$MAIN_WINDOW $error_box")" "the question" yes
xdotool key Escape # No: the window stays
sleep 0.3
kill -0 "$KELVORN_PID" || fail "No to the question closed the program"
kill -TERM "$KELVORN_PID"
wait_exit
echo "dialog_hints: 5 passed, 0 failed"
