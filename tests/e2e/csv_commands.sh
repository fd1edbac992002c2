#!/usr/bin/env bash
# The command line without a display: an import into an empty folder, the export of the same bytes,
# the report under the saved filters, an import refused for one bad line (exit 1, nothing written),
# a folder whose data pair does not belong together (exit 2, nothing written).
KELVORN="$1"
source "$(dirname "$0")/lib.bash"

run() {
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u KELVORN_DATA HOME="$WORK/home" LC_ALL=C.UTF-8 \
        LANG=C.UTF-8 "$KELVORN" "$@"
}
expect_code() { # expected, then the command
    local want=$1 code=0
    shift
    run "$@" >"$WORK/out" 2>"$WORK/err" || code=$?
    [ "$code" -eq "$want" ] || fail "$* gave exit code $code, not $want: $(cat "$WORK/err")"
}
D="$WORK/data"
mkdir -p "$D" "$WORK/home"
cd "$WORK"

printf '%s\r\n' 'date,type,buyin,rake,currency,entrants,places_paid,place,prize,minutes,remark' \
    '2024-03-05,Sit and Go,10,1,US$,9,3,1,45.5,75,' \
    '2024-03-06,MTT,5,0.5,€,180,27,3,120,240,"final table, ""deep"""' \
    '2024-03-07,MTT,5,0.5,€,200,30,150,0,90,' >in.csv

expect_code 0 import --data "$D" in.csv
grep -q '^Added 3 entries\.$' err || fail "import summary: $(cat err)"
[ -s "$D/dados.kvr" ] && [ "$(stat -c %s "$D/dados.kvb")" -eq 192 ] || fail "the data files were not written"

expect_code 0 export --data "$D" -
cmp -s out in.csv || fail "the export differs from the imported file: $(cat out)"

printf '[Filters]\r\ntype_filter=1\r\ntype_str=MTT\r\n' >"$D/options.ini"
expect_code 0 export --filtered --data="$D" filtered.csv
[ "$(cat filtered.csv)" = "$(sed -n '1p;3,4p' in.csv)" ] || fail "filtered export: $(cat filtered.csv)"

expect_code 0 report --data "$D"
printf '%s\n' '' 'Statistics' '' 'MTT' '' \
    'Total Buy-Ins: ($ 11.00)' 'Total Gains: $ 120.00' 'Net Gains: $ 109.00' 'In The Money: 50.0% ITM' \
    'Return On Investment: 990.9% ROI' 'Games played: 2' 'Hours played: 5.5 h' 'Hourly: $ 19.82' \
    'ITM from Bubble: 100.0%' '' \
    '1st: 0' '2nd: 0' '3rd: 1' '4th: 0' '5th: 0' '6th: 0' '7th: 0' '8th: 0' '9th: 0' '' >expected
cmp -s out expected || fail "report: $(diff expected out)"

# Texts a spreadsheet would run as formulas go out after an apostrophe and come back as they were;
# amounts that are no number go out and come back as nan, inf and -inf.
printf '%s\r\n' 'date,type,buyin,rake,currency,entrants,places_paid,place,prize,minutes,remark' \
    "2024-05-01,'=SUM(A1:A9),1,0,US\$,2,1,1,2,5,'@cmd" "2024-05-02,\"'=HYPERLINK(\"\"x\"\",\"\"y\"\")\",1,0,US\$,2,1,1,2,5,''-1" \
    '2024-05-03,STT,nan,inf,US$,2,1,1,-inf,nan,' >formulas.csv
expect_code 0 import --data "$WORK/formulas" formulas.csv
grep -q '=SUM(A1:A9)|' "$WORK/formulas/dados.kvr" || fail "the apostrophe was kept: $(cat "$WORK/formulas/dados.kvr")"
expect_code 0 export --data "$WORK/formulas" -
cmp -s out formulas.csv || fail "formula texts: $(diff formulas.csv out)"

cp "$D/dados.kvr" kvr.before
cp "$D/dados.kvb" kvb.before
printf '%s\r\n' 'date,type,buyin,rake,currency,entrants,places_paid,place,prize,minutes,remark' \
    '2024-04-01,STT,10,1,US$,9,3,2,20,60,' '2024-04-02,STT,10,1,US$,9,3,1,abc,60,' >bad.csv
expect_code 1 import --data "$D" bad.csv
grep -q "line 3: 'abc' is not a number (prize)" err || fail "refusal: $(cat err)"
cmp -s kvr.before "$D/dados.kvr" && cmp -s kvb.before "$D/dados.kvb" || fail "a refused import changed the files"

expect_code 2 import --data "$D" missing.csv
grep -q 'missing.csv' err || fail "missing file: $(cat err)"

mkdir lone
cp "$D/dados.kvr" lone/
expect_code 2 report --data lone
grep -q 'Only dados.kvr was found, without dados.kvb.' err || fail "lone file: $(cat err)"
[ "$(ls lone)" = "dados.kvr" ] || fail "files were written beside a lone data file: $(ls lone)"

expect_code 2 export --data "$D"
grep -q 'Usage: kelvorn' err || fail "usage: $(cat err)"
echo "command_line: 1 passed, 0 failed"
