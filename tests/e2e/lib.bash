# Shared by the end-to-end tests: the real program on an X display, driven with xdotool.
# Sourced with the program's path in KELVORN.
set -euo pipefail

fail() { echo "FAIL: $*" >&2; exit 1; }

# An X display: the one given, or a virtual one of our own (SCREEN_SIZE, 1280x1024 unless set). Xvfb
# picks a free display number itself and names it once it takes connections, so tests that start at
# the same moment, or stale lock files, cannot hand two tests one display or a display not yet there.
ensure_display() {
    [ -n "${DISPLAY:-}" ] && return 0
    local named="$WORK/display" n
    : >"$named"
    Xvfb -displayfd 3 -screen 0 "${SCREEN_SIZE:-1280x1024}x24" -nolisten tcp 3>"$named" >/dev/null 2>&1 &
    XVFB_PID=$!
    for _ in $(seq 300); do
        n=$(tr -dc 0-9 <"$named")
        [ -n "$n" ] && { export DISPLAY=":$n"; return 0; }
        kill -0 "$XVFB_PID" 2>/dev/null || fail "the virtual display did not start"
        sleep 0.1
    done
    fail "the virtual display did not start"
}

# A window manager on the display (openbox), for the frames, title bars and dialog hints it gives.
start_window_manager() {
    ensure_display
    local check tries=0
    for _ in $(seq 300); do
        # --replace: a window manager of an earlier test that is still on its way out gives way. One
        # that ends at once (a display busy elsewhere for a moment) is started again.
        if [ -z "${WM_PID:-}" ] || ! kill -0 "$WM_PID" 2>/dev/null; then
            [ "$tries" -lt 5 ] || break
            tries=$((tries + 1))
            openbox --replace --sm-disable >/dev/null 2>&1 &
            WM_PID=$!
        fi
        # The root names the manager's check window; an old name may outlive its manager.
        check=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | sed -n 's/.*window id # //p')
        [ -n "$check" ] && xprop -id "$check" _NET_WM_NAME 2>/dev/null | grep -q Openbox &&
            kill -0 "$WM_PID" 2>/dev/null && return 0
        sleep 0.1
    done
    fail "the window manager did not start"
}

# The outer frame of window $1 as the window manager draws it: "left top width height".
outer_frame() {
    local extents x y width height
    extents=$(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.* = //p' | tr -d ,)
    [ -n "$extents" ] || extents="0 0 0 0"
    read -r el er et eb <<<"$extents"
    x=$(xwininfo -id "$1" | sed -n 's/.*Absolute upper-left X: *//p')
    y=$(xwininfo -id "$1" | sed -n 's/.*Absolute upper-left Y: *//p')
    width=$(xwininfo -id "$1" | sed -n 's/^ *Width: *//p')
    height=$(xwininfo -id "$1" | sed -n 's/^ *Height: *//p')
    echo "$((x - el)) $((y - et)) $((width + el + er)) $((height + et + eb))"
}

# The main window's title: "Kelvorn", or "Kelvorn - <folder>" on a folder other than ~/Kelvorn.
MAIN_TITLE='^Kelvorn( - .*)?$'

# Starts the program on data folder $1 (also its working folder) and waits for its main window;
# sets KELVORN_PID and MAIN_WINDOW.
start_kelvorn() {
    launch_kelvorn "$1" "$MAIN_TITLE" env KELVORN_DATA="$1" "$KELVORN"
}

# Runs the command $3... in folder $1 with the tests' locale and waits for a window whose title matches
# $2; sets KELVORN_PID and MAIN_WINDOW.
launch_kelvorn() {
    local dir="$1" title="$2"
    shift 2
    ensure_display
    (cd "$dir" && exec env -u QT_QPA_PLATFORM LC_ALL=C.UTF-8 LANG=C.UTF-8 "$@") &
    KELVORN_PID=$!
    MAIN_WINDOW=$(timeout 20 xdotool search --sync --onlyvisible --name "$title" | head -n 1) ||
        fail "no window titled $title appeared"
    focus_window "$MAIN_WINDOW"
}

# File, Exit.
exit_kelvorn() {
    xdotool key --clearmodifiers alt+f
    sleep 0.3
    xdotool key e
}

# There is no window manager: focus is given by hand, again after every dialog.
focus_window() {
    xdotool windowactivate --sync "$1" >/dev/null 2>&1 || true
    xdotool windowfocus --sync "$1"
    sleep 0.3
}

# Waits until the program has ended and checks its exit code ($1, else 0).
wait_exit() {
    local code=0 want=${1:-0}
    for _ in $(seq 100); do kill -0 "$KELVORN_PID" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$KELVORN_PID" 2>/dev/null && { kill "$KELVORN_PID"; fail "the program did not end"; }
    wait "$KELVORN_PID" || code=$?
    [ "$code" -eq "$want" ] || fail "exit code $code, not $want"
}

cleanup() {
    [ -n "${KELVORN_PID:-}" ] && kill "$KELVORN_PID" 2>/dev/null || true
    if [ -n "${WM_PID:-}" ]; then # gone before the next test starts its own
        kill "$WM_PID" 2>/dev/null || true
        wait "$WM_PID" 2>/dev/null || true
    fi
    [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null || true
    [ -n "${WORK:-}" ] && rm -rf "$WORK"
}
trap cleanup EXIT
WORK=$(mktemp -d)
