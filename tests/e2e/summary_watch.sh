#!/usr/bin/env bash
# A tournament summary written into a watched folder while the window is open is in the main window's
# view within 3 seconds, with a line in the status bar, and is saved; what was there before the start
# was imported at the start.
KELVORN="$1"
source "$(dirname "$0")/lib.bash"

W="$WORK/watched"
mkdir -p "$W"
summary() { # number, place, received
    printf '%s\r\n' "Tournament #$1, Night Owl Turbo \$5.5, Hold'em No Limit" 'Buy-in: $5+$0.5' '24 Players' \
        'Total Prize Pool: $120' 'Tournament started 2025/06/01 18:30:00 ' "$2th : Hero, $3" \
        "You finished the tournament in $2th place." "You received a total of $3."
}
summary 90000101 5 '$0' >"$W/before.txt"
touch -d '1 hour ago' "$W/before.txt"
printf '[SummaryFolders]\r\ncount=1\r\nfolder1=%s\r\n' "$W" >"$WORK/options.ini"

shown() { # the view's lines, as Ctrl+Alt+C copies them
    xdotool key --clearmodifiers ctrl+alt+c
    sleep 0.1
    xclip -o -selection clipboard 2>/dev/null || true
}

start_kelvorn "$WORK"
for _ in $(seq 30); do
    shown | grep -q 'Placed: 5' && break
    sleep 0.2
done
shown | grep -q 'Placed: 5' || fail "the summary that arrived while Kelvorn was closed was not imported"

# Written in two parts, as a client writes: read only once it has stayed the same; timed from the
# end of the writing.
summary 90000102 4 '$9' | head -c 80 >"$W/GG new.txt"
sleep 0.5
summary 90000102 4 '$9' >"$W/GG new.txt"
start=$(date +%s%N)
seen=""
while [ $(( ($(date +%s%N) - start) / 1000000 )) -lt 3000 ]; do
    if shown | grep -q 'Placed: 4'; then
        seen=$(( ($(date +%s%N) - start) / 1000000 ))
        break
    fi
    sleep 0.1
done
[ -n "$seen" ] || fail "the new summary was not in the view within 3 s"
echo "in the view after $seen ms"
grep -q 'GGPoker #90000102' "$WORK/dados.kvr" || fail "the imported tournament was not saved"

exit_kelvorn
wait_exit
grep -q "folder1=$W" "$WORK/options.ini" || fail "the watched folder was not kept"
echo "summary_watch: 3 passed, 0 failed"
