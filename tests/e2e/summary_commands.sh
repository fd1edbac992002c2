#!/usr/bin/env bash
# kelvorn import-summaries without a display: a folder of summaries imported, the same folder again
# adding nothing, a refused file named while the others are imported (exit 1), a missing path (exit
# 2), the player's screen name and one type for every entry.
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
S="$WORK/summaries"
mkdir -p "$D" "$WORK/home" "$S/june"
cd "$WORK"

summary() { # number, place, received
    printf '%s\n' "Tournament #$1, Night Owl Turbo \$5.5, Hold'em No Limit" 'Buy-in: $5+$0.5' '24 Players' \
        'Total Prize Pool: $120' 'Tournament started 2025/06/01 18:30:00 ' "$2th : Hero, $3" \
        "You finished the tournament in $2th place." "You received a total of $3."
}
summary 90000101 4 '$9' >"$S/june/GG 1.txt"
summary 90000102 8 '$0' >"$S/GG 2.txt"

expect_code 0 import-summaries --data "$D" "$S"
[ "$(cat err)" = "2 entries to add:
  2 from GGPoker
Added 2 entries." ] || fail "import summary: $(cat err)"
grep -q '^[^|]*|Night Owl Turbo|5 + 0.5 US\$|24|4|4|9 US\$|0 mins|GGPoker #90000101|' "$D/dados.kvr" ||
    fail "the entry: $(cat "$D/dados.kvr")"
grep -q ' GGPoker #90000101$' "$D/imported.txt" || fail "the list of imported tournaments: $(cat "$D/imported.txt")"

expect_code 0 import-summaries --data "$D" "$S/june" "$S"
grep -q '^No entries to add\.$' err || fail "again: $(cat err)"
grep -q '^2 tournaments skipped: already here (GGPoker #90000101 in the entry of ' err || fail "again: $(cat err)"
grep -q '^1 tournament skipped: found twice in these files\.$' err || fail "again: $(cat err)"
tail -n 1 err | grep -q '^No entries were added\.$' || fail "again: $(cat err)"

# Ten files named one by one, one of them no summary: the nine are imported, the tenth is named
# with its folder, and the exit code says a file was refused.
mkdir -p "$S/ten"
for i in 1 2 3 4 5 6 7 8 9; do summary 9100000$i 5 '$0' >"$S/ten/GG $i.txt"; done
printf 'not a summary\n' >"$S/ten/notes.txt"
expect_code 1 import-summaries --data "$D" "$S"/ten/*
grep -qxF "  $S/ten/notes.txt: not a tournament summary" err || fail "refusal: $(cat err)"
tail -n 1 err | grep -qx 'Added 9 entries; 1 file refused\.' || fail "refusal: $(cat err)"
[ "$(grep -c 'GGPoker #910000' "$D/dados.kvr")" -eq 9 ] || fail "the nine: $(cat "$D/dados.kvr")"
# In a folder, what is no summary is passed over.
expect_code 0 import-summaries --data "$D" "$S/ten"
grep -qx '1 file passed over: not tournament summaries\.' err || fail "passed over: $(cat err)"

expect_code 2 import-summaries --data "$D" "$S/missing"
grep -q 'missing' err || fail "missing path: $(cat err)"
expect_code 2 import-summaries --data "$D"
expect_code 2 import-summaries --data "$D" --player

printf '%s\n' 'PokerStars Tournament #3300001, No Limit Hold'"'"'em' 'Buy-In: $2.00/$0.20 USD' '3 players' \
    'Total Prize Pool: $6.00 USD' 'Tournament started 2024/11/03 21:15:00 ET' '' \
    '  1: Quiet Heron (Atlantis), $4.00 (66.67%)' '  2: Velvet Otter (Atlantis), $2.00 (33.33%)' \
    '  3: Sandy Lynx (Atlantis),' >"$S/stars.txt"
summary 90000103 2 '$30' >"$S/GG 3.txt"
expect_code 0 import-summaries --data "$D" --player 'Velvet Otter' --type 'Online tournament' "$S/GG 3.txt" "$S/stars.txt"
head -n 3 err | tr '\n' '/' | grep -qx '2 entries to add:/  1 from GGPoker/  1 from PokerStars/' ||
    fail "with a player: $(cat err)"
grep -q '^[^|]*|Online tournament|2 + 0.2 US\$|3|2|2|2 US\$|0 mins|PokerStars #3300001|' "$D/dados.kvr" ||
    fail "the PokerStars entry: $(cat "$D/dados.kvr")"
# --again adds what was deleted here; a tournament here stays as it is.
expect_code 0 import-summaries --data "$D" --again "$S/ten/GG 1.txt"
grep -q '^1 tournament skipped: already here ' err || fail "--again: $(cat err)"
echo "summary_commands: 8 passed, 0 failed"
