#!/usr/bin/env bash
# --help and --version answer without a display and end with 0; a command line that cannot be understood
# prints the usage to standard error and ends with 2. None of them touches a data folder.
KELVORN="$1"
source "$(dirname "$0")/lib.bash"

home="$WORK/home"
mkdir -p "$home"
run() { env -u DISPLAY -u WAYLAND_DISPLAY -u KELVORN_DATA -u QT_QPA_PLATFORM HOME="$home" "$KELVORN" "$@"; }

help=$(run --help) || fail "--help ended with $?"
for line in "kelvorn [--data DIR]" "kelvorn report [--data DIR]" "kelvorn export [--data DIR] [--filtered] FILE" \
    "kelvorn import [--data DIR] [--add-matching] FILE" "--version" "KELVORN_DATA"; do
    grep -qF -- "$line" <<<"$help" || fail "--help does not show: $line"
done
version=$(run --version) || fail "--version ended with $?"
[[ $version =~ ^Kelvorn\ [0-9]+(\.[0-9]+)+$ ]] || fail "--version printed: $version"

bad=("--bogus" "-x" "stray" "--data" "--data $WORK/a --data $WORK/b" "--data= " "--filtered report")
for args in "${bad[@]}"; do
    code=0
    # shellcheck disable=SC2086  # the words of a case are its arguments
    run $args >"$WORK/out" 2>"$WORK/err" || code=$?
    [ "$code" -eq 2 ] || fail "'$args' ended with $code"
    grep -q "^Usage: kelvorn" "$WORK/err" || fail "'$args' printed no usage on standard error"
    [ ! -s "$WORK/out" ] || fail "'$args' printed on standard output"
done

# A command needs no display: it is not the window that answers.
code=0
run report --data "$WORK/folder" >/dev/null 2>"$WORK/err" || code=$?
[ "$code" -le 2 ] || fail "report ended with $code: $(cat "$WORK/err")"
! grep -qi "could not connect to display" "$WORK/err" || fail "report wanted a display: $(cat "$WORK/err")"

[ ! -e "$home/Kelvorn" ] || fail "a data folder was made"
echo "command_line: $((${#bad[@]} + 3)) passed, 0 failed"
