#!/usr/bin/env bash
# Data folders the program can trust only in part: a sync of the folder that fails after a save's
# mark (the import still counts as done, and the next start shows the entries); a folder on a
# read-only filesystem (read, never written, no lock), where the machine lets the test mount one.
KELVORN="$1"
source "$(dirname "$0")/lib.bash"

run() {
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u KELVORN_DATA HOME="$WORK/home" LC_ALL=C.UTF-8 \
        LANG=C.UTF-8 "$@"
}
D="$WORK/data"
mkdir -p "$D" "$WORK/home"
cd "$WORK"
printf '%s\r\n' 'date,type,buyin,rake,currency,entrants,places_paid,place,prize,minutes,remark' \
    '2024-03-05,Sit and Go,10,1,US$,9,3,1,45.5,75,' >one.csv

# The fourth fsync of an import into an empty folder is the folder's, right after the mark.
if strace -f -o /dev/null true 2>/dev/null; then
    code=0
    # LeakSanitizer cannot run under ptrace: the sanitizer build checks for leaks everywhere else.
    run env ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" strace -f -o /dev/null -e trace=fsync -e inject=fsync:error=EIO:when=4 "$KELVORN" import --data "$D" \
        one.csv 2>err || code=$?
    [ "$code" -eq 0 ] || fail "an import whose folder sync failed after the mark gave exit code $code: $(cat err)"
    grep -q 'the next save or start of Kelvorn puts them in place' err || fail "no word of the failed sync: $(cat err)"
    run "$KELVORN" report --data "$D" >out 2>err || fail "report after the failed sync: $(cat err)"
    grep -q '^Games played: 1$' out || fail "the entry was lost: $(cat out)"
    [ -z "$(ls "$D" | grep -E '\.(saving|commit)$')" ] || fail "left after the start: $(ls "$D")"
else
    echo "folder_trust: no strace here, the failed folder sync is left out"
fi

# A read-only filesystem holding a copy of the folder.
R="$WORK/ro"
mkdir -p "$R"
if mount -t tmpfs -o size=4m tmpfs "$R" 2>/dev/null; then
    trap 'umount "$R" 2>/dev/null || true; cleanup' EXIT
    cp "$D/dados.kvr" "$D/dados.kvb" "$R/"
    mount -o remount,ro "$R" || fail "cannot make the mount read-only"
    run "$KELVORN" report --data "$R" >out 2>err || fail "report on a read-only folder: $(cat err)"
    grep -q '^Games played: 1$' out || fail "report on a read-only folder: $(cat out)"
    run "$KELVORN" export --data "$R" - >out 2>err || fail "export from a read-only folder: $(cat err)"
    cmp -s out one.csv || fail "export from a read-only folder: $(cat out)"
    code=0
    run "$KELVORN" import --data "$R" one.csv >out 2>err || code=$?
    [ "$code" -eq 2 ] && grep -q "The data folder $R is read-only" err ||
        fail "import into a read-only folder gave exit code $code: $(cat err)"
    code=0
    run "$KELVORN" import-summaries --data "$R" one.csv >out 2>err || code=$?
    [ "$code" -eq 2 ] && grep -q "The data folder $R is read-only" err ||
        fail "import-summaries into a read-only folder gave exit code $code: $(cat err)"

    launch_kelvorn "$WORK" '^Kelvorn - ro \(read-only\)$' env -u KELVORN_DATA HOME="$WORK/home" "$KELVORN" --data "$R"
    exit_kelvorn # no question about settings that cannot be written
    wait_exit
    umount "$R"
    [ "$(ls -A "$R")" = "" ] || fail "the mount point was written"
else
    echo "folder_trust: no mount here, the read-only filesystem is left out"
fi
echo "folder_trust: 1 passed, 0 failed"
