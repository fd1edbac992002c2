#!/usr/bin/env bash
# Ctrl+A in the running program opens the entry dialog; the fields typed in their keyboard order and
# Return store the entry: one exact line in dados.kvr and its exact 64 bytes in dados.kvb.
KELVORN="$1"
source "$(dirname "$0")/lib.bash"

# The program runs under the C locale (lib.bash): short dates read like "17 Dec 2026". The dialog's date
# is today's, taken when the program starts; a start just around midnight may see either day.
day_before=$(LC_ALL=C date +%F)
start_kelvorn "$WORK"
day_after=$(LC_ALL=C date +%F)

xdotool key --clearmodifiers ctrl+a
DIALOG=$(timeout 20 xdotool search --sync --onlyvisible --name '^Add Tournament$' | head -n 1) ||
    fail "the entry dialog did not appear"
focus_window "$DIALOG"

# Each field takes its text in place of what it holds; Tab passes the "+" buttons and the date.
field() {
    xdotool key --clearmodifiers ctrl+a
    xdotool type --delay 30 "$1"
}
next() { xdotool key --clearmodifiers "$@"; }

field 'Online tournament' # ComboTourneyType, focused when the dialog opens
next Tab Tab
field 22                  # EditBuyIn1
next Tab
field 2                   # EditBuyIn2
next Tab
field 'R$'                # ComboCoin
next Tab Tab
field 45                  # EditEntrants
next Tab
field 007                 # EditITM
next Tab Tab
field 3                   # EditPlaced
next Tab
field 36.50               # EditPrize
next Tab
field 95                  # EditTime
next Tab
field 'final table'       # EditOBS
next Return

for _ in $(seq 100); do [ -e "$WORK/dados.kvr" ] && [ -e "$WORK/dados.kvb" ] && break; sleep 0.1; done
[ -e "$WORK/dados.kvr" ] && [ -e "$WORK/dados.kvb" ] || fail "no data files were written after Return"

focus_window "$MAIN_WINDOW"
xdotool key --clearmodifiers alt+f
sleep 0.3
xdotool key e
wait_exit

# The line and the record for a given day (YYYY-MM-DD).
expected_line() {
    printf '%s|Online tournament|22 + 2 R$|45|007|3|36.50 R$|95 mins|final table|\r\n' \
        "$(LC_ALL=C date -d "$1" '+%-d %b %Y')" | xxd -p | tr -d '\n'
}
expected_record() {
    local y m d
    IFS=- read -r y m d <<<"$1"
    local packed=$(((((10#$y - 1980) << 9) | (10#$m << 5) | 10#$d) << 16))
    perl -e 'print pack("d<4q<4", 22, 2, 36.5, 95, $ARGV[0], 45, 7, 3)' "$packed" | xxd -p | tr -d '\n'
}

line=$(xxd -p "$WORK/dados.kvr" | tr -d '\n')
record=$(xxd -p "$WORK/dados.kvb" | tr -d '\n')
for day in "$day_before" "$day_after"; do
    if [ "$line" = "$(expected_line "$day")" ] && [ "$record" = "$(expected_record "$day")" ]; then
        echo "add_entry: 1 passed, 0 failed"
        exit 0
    fi
done
echo "--- dados.kvr"; od -c "$WORK/dados.kvr"
echo "--- expected"; expected_line "$day_after" | xxd -r -p | od -c
echo "--- dados.kvb"; xxd "$WORK/dados.kvb"
echo "--- expected"; expected_record "$day_after" | xxd -r -p | xxd
fail "the data files do not hold the entry typed"
