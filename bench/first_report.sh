#!/usr/bin/env bash
# The window's first "Copy statistics" report after start beside `kelvorn report` on the same folder,
# in turn, round after round, so that a busy machine weighs on both alike. Each time runs from the
# program's start: the command's to its end, the window's to the moment the report is on the
# clipboard (Ctrl+C is sent as soon as the window is there; the X server keeps it until the program
# reads its events). Also the memory the window holds then, per entry: its resident size on this
# folder less its resident size on an empty one.
#
# Usage: bench/first_report.sh KELVORN [ENTRIES [ROUNDS]]   (defaults 1000000 and 5)
# Needs Xvfb, xdotool, xclip and perl (the test packages). A Release build is the one to measure.
set -euo pipefail

KELVORN=$(realpath "$1")
ENTRIES=${2:-1000000}
ROUNDS=${3:-5}

if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
export LC_ALL=C.UTF-8 LANG=C.UTF-8
unset QT_QPA_PLATFORM

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
DATA="$WORK/data"
EMPTY="$WORK/empty"
mkdir -p "$DATA" "$EMPTY"

# Entries of five types, two currencies, dates over twenty years, a remark on two in three.
perl -e '
    my ($n, $dir) = @ARGV;
    my @types = ("Sit and Go", "Turbo Sit and Go", "Multi-table", "Satellite", "Live");
    my @cur = ("US\$", "EUR", "US\$", "US\$");
    open(my $t, ">", "$dir/dados.kvr") or die; open(my $b, ">", "$dir/dados.kvb") or die;
    binmode $t; binmode $b;
    for my $i (0 .. $n - 1) {
        my ($m, $d, $y) = (1 + $i % 12, 1 + $i % 28, 2000 + $i % 20);
        my $entrants = 9 + $i % 180; my $itm = 1 + int($entrants / 6); my $place = 1 + $i % $entrants;
        my ($value, $rake) = (1 + $i % 100, $i % 10); my $c = $cur[$i % 4];
        my $prize = $place <= $itm ? 36 + $i % 500 : 0; my $minutes = 20 + $i % 300;
        my $remark = $i % 3 ? "some remark $i" : "";
        print $t "$m/$d/$y|$types[$i % 5]|$value + $rake $c|$entrants|$itm|$place|$prize $c|$minutes mins|$remark|\r\n";
        print $b pack("d<4q<4", $value, $rake, $prize, $minutes,
                      ((($y - 1980) << 9) | ($m << 5) | $d) << 16, $entrants, $itm, $place);
    }' "$ENTRIES" "$DATA"

now() { date +%s%N; }

# Runs the window on folder $1 until its statistics report is on the clipboard; prints
# "<milliseconds> <resident KB>" and closes it.
window_round() {
    local folder="$1" start pid win="" got="" rss tries=0
    xclip -selection clipboard </dev/null # an empty clipboard, owned by nobody that stays
    start=$(now)
    "$KELVORN" --data "$folder" >/dev/null 2>&1 &
    pid=$!
    while [ -z "$win" ]; do
        win=$(xdotool search --onlyvisible --pid "$pid" --name '^Kelvorn' 2>/dev/null | head -n 1 || true)
        [ -n "$win" ] || sleep 0.005
    done
    xdotool windowfocus "$win" key --clearmodifiers ctrl+c
    while :; do
        got=$(xclip -o -selection clipboard 2>/dev/null | tr -d '\r' || true)
        [ "$got" = "$WANT" ] && break
        sleep 0.005
        tries=$((tries + 1))
        if [ $((tries % 200)) -eq 0 ]; then # a key lost before the window took the focus
            xdotool windowfocus "$win" key --clearmodifiers ctrl+c
            echo "  (Ctrl+C sent again)" >&2
        fi
    done
    local ms=$((($(now) - start) / 1000000))
    rss=$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status")
    kill -TERM "$pid"
    wait "$pid" || true
    echo "$ms $rss"
}

command_round() {
    local start
    start=$(now)
    "$KELVORN" report --data "$1" >/dev/null
    echo $((($(now) - start) / 1000000))
}

# What the clipboard must hold: the command's report, the line ends aside.
WANT=$("$KELVORN" report --data "$DATA" | tr -d '\r')
WANT_EMPTY=$("$KELVORN" report --data "$EMPTY" | tr -d '\r')
# A first start of each writes the settings, as any later start finds them.
WANT="$WANT_EMPTY" window_round "$EMPTY" >/dev/null
window_round "$DATA" >/dev/null

command_sum=0 window_sum=0 rss_sum=0 empty_sum=0
for round in $(seq "$ROUNDS"); do
    c=$(command_round "$DATA")
    read -r w rss < <(window_round "$DATA")
    read -r _ empty_rss < <(WANT="$WANT_EMPTY" window_round "$EMPTY")
    echo "round $round: report ${c} ms, window ${w} ms, window resident ${rss} KB (empty folder ${empty_rss} KB)"
    command_sum=$((command_sum + c)) window_sum=$((window_sum + w))
    rss_sum=$((rss_sum + rss)) empty_sum=$((empty_sum + empty_rss))
done
awk -v c="$command_sum" -v w="$window_sum" -v r="$rss_sum" -v e="$empty_sum" -v n="$ROUNDS" -v entries="$ENTRIES" \
    'BEGIN { printf "mean: report %.0f ms, window first report %.0f ms, times %.2f; memory per entry %.0f bytes\n",
             c / n, w / n, w / c, (r - e) * 1024 / n / entries }'
