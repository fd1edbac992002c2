#!/usr/bin/env bash
# Where the commands read and write: an export reaches the file behind a link, a FIFO and a device as a
# shell's redirect would (a FIFO that nobody reads is refused at once), and refuses a folder (exit 2);
# report and export never create a data folder, import only inside a folder that is there; standard
# input that cannot be read gives exit 2; a pair with records beyond its lines is loaded as the window
# loads it.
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
expect_code 2 export --data "$D" pipe
grep -q "nobody reads pipe" err || fail "a FIFO that nobody reads: $(cat err)"
cat pipe >from-pipe &
reader=$!
for _ in $(seq 50); do # until cat has opened it
    code=0
    run export --data "$D" pipe >out 2>err </dev/null || code=$?
    [ "$code" -eq 0 ] && break
    grep -q "nobody reads" err || fail "export into a FIFO gave exit code $code: $(cat err)"
    sleep 0.1
done
[ "$code" -eq 0 ] || fail "cat never read the FIFO"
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

# report and export never create a data folder; a folder that is not there is refused.
for args in "report --data $WORK/typo/sub" "export --data $WORK/typo -" "report --data=$WORK/in.csv"; do
    # shellcheck disable=SC2086  # the words of a case are its arguments
    expect_code 2 $args
    grep -q "^There is no data folder $WORK/[a-z.]*\(/sub\)\?\.$" err || fail "$args: $(cat err)"
done
expect_code 2 report # ~/Kelvorn, not there either
grep -qF "There is no data folder $WORK/home/Kelvorn." err || fail "the default folder: $(cat err)"
expect_code 2 report --data ""
expect_code 2 export --data= -
[ ! -e "$WORK/typo" ] && [ ! -e "$WORK/home/Kelvorn" ] || fail "a data folder was made"
passed=$((passed + 1))

# import makes the folder, but only inside one that is there, and says so.
expect_code 0 import --data "$WORK/new" in.csv
grep -qF "Created the data folder $WORK/new." err || fail "the new folder was not told: $(cat err)"
[ -s "$WORK/new/dados.kvr" ] || fail "nothing was imported into the new folder"
expect_code 2 import --data "$WORK/none/sub" in.csv
[ ! -e "$WORK/none" ] || fail "a folder was made with its parent"
passed=$((passed + 1))

# Standard input that cannot be read is an error, and nothing changes.
cp "$D/dados.kvr" kvr.before
for input in closed folder; do
    code=0
    if [ "$input" = closed ]; then
        run import --data "$D" - <&- >out 2>err || code=$?
    else
        run import --data "$D" - <"$WORK" >out 2>err || code=$?
    fi
    [ "$code" -eq 2 ] || fail "import - with standard input $input gave $code: $(cat err)"
    grep -q "standard input" err || fail "import - with standard input $input: $(cat err)"
done
cmp -s kvr.before "$D/dados.kvr" || fail "a failed import changed the files"
passed=$((passed + 1))

# A pair with records beyond its lines: the commands load it as the window does and give its warning;
# report and export write nothing, import keeps the copies before it saves.
S="$WORK/surplus"
mkdir "$S"
printf '%s\r\n' '3/5/2024|Sit and Go|10 + 1 US$|9|3|1|45.5 US$|75 mins||' >"$S/dados.kvr"
head -c 64 "$D/dados.kvb" >"$S/dados.kvb"
head -c 64 /dev/zero >>"$S/dados.kvb"
cp "$S/dados.kvb" kvb.surplus
warning="dados.kvb holds the numbers of 2 entries, but dados.kvr lists only 1 entry: the numbers after the last entry were not loaded."
expect_code 0 report --data "$S"
grep -qF "$warning" err || fail "report gave no warning: $(cat err)"
grep -q '^Games played: 1$' out || fail "report: $(cat out)"
expect_code 0 export --data "$S" -
cmp -s out in.csv || fail "export: $(cat out)"
grep -qF "$warning" err || fail "export gave no warning: $(cat err)"
[ "$(ls "$S")" = "$(printf 'dados.kvb\ndados.kvr')" ] || fail "report or export wrote files: $(ls "$S")"
printf '%s\r\n' 'date,type,buyin,rake,currency,entrants,places_paid,place,prize,minutes,remark' \
    '2024-03-06,MTT,5,0.5,US$,180,27,3,120,240,' >more.csv
expect_code 0 import --data "$S" more.csv
grep -qF "$warning" err || fail "import gave no warning: $(cat err)"
copy=$(ls "$S" | grep '^dados\.kvb\.not-loaded-') || fail "import kept no copy: $(ls "$S")"
cmp -s "$S/$copy" kvb.surplus || fail "the copy differs from the file found"
[ "$(stat -c %s "$S/dados.kvb")" -eq 128 ] && [ "$(grep -c . "$S/dados.kvr")" -eq 2 ] ||
    fail "the import did not save the loaded entry and the new one"
passed=$((passed + 1))

echo "command_targets: $passed passed, 0 failed"
