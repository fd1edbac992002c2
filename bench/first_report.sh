#!/usr/bin/env bash
# The window's first "Copy statistics" report after start beside `kelvorn report` on the same folder,
# in turn, round after round, so that a busy machine weighs on both alike. Each time runs from the
# program's start: the command's to its end, the window's to the moment the report is on the
# clipboard (Ctrl+C is sent as soon as the window is there; the X server keeps it until the program
# reads its events). Beside the times from start, the processor time each has used by then (user and
# system): on a machine shared with other work, the window's waits for a busy X server weigh on its
# time from start far more than on the command's. Also the memory the window holds then, per entry:
# its resident size on this folder less its resident size on an empty one.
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
# "<milliseconds> <resident KB> <processor milliseconds>" and closes it.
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
    local ms=$((($(now) - start) / 1000000)) cpu
    rss=$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status")
    cpu=$(awk -v tick="$(getconf CLK_TCK)" '{print int(($14 + $15) * 1000 / tick)}' "/proc/$pid/stat")
    kill -TERM "$pid"
    wait "$pid" || true
    echo "$ms $rss $cpu"
}

# Prints "<milliseconds> <processor milliseconds>" of `kelvorn report` on folder $1.
command_round() {
    local TIMEFORMAT='%3R %3U %3S'
    { time "$KELVORN" report --data "$1" >/dev/null; } 2>&1 | awk '{print int($1 * 1000), int(($2 + $3) * 1000)}'
}

# What the clipboard must hold: the command's report, the line ends aside.
WANT=$("$KELVORN" report --data "$DATA" | tr -d '\r')
WANT_EMPTY=$("$KELVORN" report --data "$EMPTY" | tr -d '\r')
# A first start of each writes the settings, as any later start finds them.
WANT="$WANT_EMPTY" window_round "$EMPTY" >/dev/null
window_round "$DATA" >/dev/null

command_sum=0 window_sum=0 ccpu_sum=0 wcpu_sum=0 rss_sum=0 empty_sum=0
for round in $(seq "$ROUNDS"); do
    read -r c ccpu < <(command_round "$DATA")
    read -r w rss wcpu < <(window_round "$DATA")
    read -r _ empty_rss _ < <(WANT="$WANT_EMPTY" window_round "$EMPTY")
    echo "round $round: report ${c} ms (processor ${ccpu} ms), window ${w} ms (processor ${wcpu} ms)," \
        "window resident ${rss} KB (empty folder ${empty_rss} KB)"
    command_sum=$((command_sum + c)) window_sum=$((window_sum + w))
    ccpu_sum=$((ccpu_sum + ccpu)) wcpu_sum=$((wcpu_sum + wcpu))
    rss_sum=$((rss_sum + rss)) empty_sum=$((empty_sum + empty_rss))
done
awk -v c="$command_sum" -v w="$window_sum" -v cc="$ccpu_sum" -v wc="$wcpu_sum" -v r="$rss_sum" -v e="$empty_sum" \
    -v n="$ROUNDS" -v entries="$ENTRIES" \
    'BEGIN { printf "mean from start: report %.0f ms, window first report %.0f ms, times %.2f\n", c / n, w / n, w / c;
             printf "mean processor time: report %.0f ms, window %.0f ms, times %.2f\n", cc / n, wc / n, wc / cc;
             printf "memory per entry after the first report: %.0f bytes\n", (r - e) * 1024 / n / entries }'
