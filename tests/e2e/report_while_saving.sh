#!/usr/bin/env bash
# kelvorn report runs while the window is open on the folder and saves: every report is whole and
# counts the entries of one save (never fewer than the report before), and none fails; an import
# from the command line is still refused while the window holds the folder.
KELVORN="$1"
source "$(dirname "$0")/lib.bash"

W="$WORK/watched"
mkdir -p "$W" "$WORK/home"
cd "$WORK"
run() {
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u KELVORN_DATA HOME="$WORK/home" LC_ALL=C.UTF-8 \
        LANG=C.UTF-8 "$KELVORN" "$@"
}

# A history large enough that a save takes a while: 20,000 made-up entries.
{
    echo 'date,type,buyin,rake,currency,entrants,places_paid,place,prize,minutes,remark'
    for i in $(seq 0 19999); do
        echo "2024-0$((1 + i % 9))-1$((i % 10)),Harbour Turbo,5,0.5,US\$,18,3,$((1 + i % 18)),10,$((40 + i % 30)),"
    done
} >history.csv
run import --data "$WORK" history.csv 2>err || fail "the history was not imported: $(cat err)"

summary() { # number, place, received
    printf '%s\r\n' "Tournament #$1, Quiet Lagoon \$2.2, Hold'em No Limit" 'Buy-in: $2+$0.2' '18 Players' \
        'Total Prize Pool: $36' 'Tournament started 2025/07/01 20:00:00 ' "$2th : Hero, $3" \
        "You finished the tournament in $2th place." "You received a total of $3."
}
printf '[SummaryFolders]\r\ncount=1\r\nfolder1=%s\r\n' "$W" >"$WORK/options.ini"
start_kelvorn "$WORK"

run import --data "$WORK" history.csv >out 2>err && fail "an import ran while the window holds the folder"
grep -q 'already open' err || fail "the refused import said: $(cat err)"

# Reports in a loop while summaries arrive one by one and each is saved.
(
    last=0
    while [ ! -e "$WORK/stop" ]; do
        run report --data "$WORK" >report.out 2>report.err || { echo "exit $?: $(cat report.err)" >>failures; continue; }
        [ -s report.err ] && echo "said: $(cat report.err)" >>failures
        games=$(sed -n 's/^Games played: //p' report.out)
        grep -q '^9th: ' report.out || echo "a report cut short" >>failures
        if [ -z "$games" ] || [ "$games" -lt "$last" ] || [ "$games" -lt 20000 ] || [ "$games" -gt 20008 ]; then
            echo "games '$games' after $last" >>failures
        fi
        last=${games:-$last}
        echo "$games" >>counts
    done
) &
LOOP=$!
for n in $(seq 1 8); do
    summary "9100000$n" $((n + 3)) '$0' >"$W/GG $n.txt"
    for _ in $(seq 50); do
        grep -q "GGPoker #9100000$n" "$WORK/dados.kvr" 2>/dev/null && break
        sleep 0.1
    done
done
sleep 0.5
touch "$WORK/stop"
wait "$LOOP"

[ ! -e failures ] || fail "$(head -5 failures)"
reports=$(wc -l <counts)
[ "$reports" -ge 10 ] || fail "only $reports reports ran"
[ "$(tail -1 counts)" = 20008 ] || fail "the last report counted $(tail -1 counts), not 20008"
[ "$(sort -u counts | wc -l)" -ge 3 ] || fail "the reports saw only $(sort -u counts | tr '\n' ' ')"
exit_kelvorn
wait_exit
echo "report_while_saving: $reports reports, $(sort -u counts | wc -l) states seen"
