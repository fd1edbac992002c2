#!/usr/bin/env bash
# What the commands write into: an export reaches the file behind a link, a FIFO and a device as a
# shell's redirect would, and refuses a folder (exit 2) leaving it as it was.
KELVORN="$1"
source "$(dirname "$0")/lib.bash"

run() {
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u KELVORN_DATA HOME="$WORK/home" LC_ALL=C.UTF-8 \
        LANG=C.UTF-8 "$KELVORN" "$@"
}
expect_code() { # expected, then the command
    local want=$1 code=0
    shift
    run "$@" >"$WORK/out" 2>"$WORK/err" </dev/null || code=$?
    [ "$code" -eq "$want" ] || fail "$* gave exit code $code, not $want: $(cat "$WORK/err")"
}
passed=0
D="$WORK/data"
mkdir -p "$D" "$WORK/home"
cd "$WORK"
printf '%s\r\n' 'date,type,buyin,rake,currency,entrants,places_paid,place,prize,minutes,remark' \
    '2024-03-05,Sit and Go,10,1,US$,9,3,1,45.5,75,' >in.csv
expect_code 0 import --data "$D" in.csv

# A link: the file it names gets the export, the link stays a link.
mkdir elsewhere
echo old >elsewhere/target.csv
ln -s elsewhere/target.csv link.csv
expect_code 0 export --data "$D" link.csv
[ -L link.csv ] || fail "the link was replaced by a file"
cmp -s elsewhere/target.csv in.csv || fail "the file behind the link: $(cat elsewhere/target.csv)"
passed=$((passed + 1))

# A FIFO is written into, as a redirect would; it stays a FIFO.
mkfifo pipe
cat pipe >from-pipe &
reader=$!
expect_code 0 export --data "$D" pipe
wait "$reader"
[ -p pipe ] || fail "the FIFO was replaced"
cmp -s from-pipe in.csv || fail "through the FIFO: $(cat from-pipe)"
expect_code 0 export --data "$D" /dev/null
[ -c /dev/null ] || fail "/dev/null is no device any more"
passed=$((passed + 1))

# A folder is refused and left as it was.
mkdir folder
expect_code 2 export --data "$D" folder
grep -q "folder" err || fail "the refusal names nothing: $(cat err)"
[ -d folder ] && [ -z "$(ls -A folder)" ] || fail "the folder was changed"
passed=$((passed + 1))

echo "command_targets: $passed passed, 0 failed"
