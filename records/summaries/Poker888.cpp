// 888poker: a short text summary, one tournament a file, headed by a line of stars
// ("***** 888poker Tournament Summary *****"; older files name the company instead). It gives no date:
// the day comes from the file's name.
#include "records/summaries/Site.h"
#include <QDate>

namespace summaries {
namespace {

// The refusal given when the heading or an amount is in words rather than money or digits.
const char* const kLanguage = "a summary in a language Kelvorn does not read";

// The heading's words between the stars, or nothing when the line is not such a heading.
std::optional<std::string_view> Heading(std::string_view text) {
    const std::string_view first = TrimView(*Lines(TrimView(text)).begin());
    // The line needs five stars at each end and at least two characters between them. For "***** X
    // Tournament Summary *****", substr(5, size - 10) keeps " X Tournament Summary ", which is
    // then trimmed.
    if (first.size() < 12 || !StartsWith(first, "*****") || !EndsWith(first, "*****")) return std::nullopt;
    return TrimView(first.substr(5, first.size() - 10));
}

// The site's hand histories: passed over, and counted as such.
bool IsHandHistory(std::string_view text) {
    return StartsWith(TrimView(text), "#Game No");
}

bool Owns(std::string_view text) {
    return Heading(text).has_value() || IsHandHistory(text);
}

// "20250314", "2025-03-14" or "2025_03_14" in the file's name.
std::optional<QDate> DateInName(std::string_view name) {
    // A run is tried only where it begins, never after a digit. Eight digits are collected, and
    // '-' or '_' is allowed once four or six have been taken. In "s_2025-03-14.txt" the run
    // starting at '2' gives "20250314"; the next character, '.', is no digit, so the run is
    // accepted.
    for (size_t i = 0; i + 8 <= name.size(); ++i) {
        if (!IsDigit(name[i]) || (i > 0 && IsDigit(name[i - 1]))) continue;
        std::string digits;
        size_t j = i;
        while (j < name.size() && digits.size() < 8) {
            if (IsDigit(name[j]))
                digits += name[j];
            else if (!((name[j] == '-' || name[j] == '_') && (digits.size() == 4 || digits.size() == 6)))
                break;
            ++j;
        }
        if (digits.size() != 8 || (j < name.size() && IsDigit(name[j]))) continue;
        const QDate date(std::stoi(digits.substr(0, 4)), std::stoi(digits.substr(4, 2)),
                         std::stoi(digits.substr(6, 2)));
        // An impossible day such as "20251399", or a year before 2000, moves the scan on to later
        // positions.
        if (date.isValid() && date.year() >= 2000) return date;
    }
    return std::nullopt;
}

// A word of letters Kelvorn does not read: another language ("Бесплатно", "Gratuit").
bool IsWord(std::string_view s) {
    return !s.empty() && !IsDigit(s[0]) && !ReadMoney(s) && !TakeSign(s);
}

// What was won: "$50.80", "13,50 €", "a $5.50 Ticket".
std::optional<SummaryRefusal> ReadWon(std::string_view won, Reading& r) {
    won = NoStop(won);
    // A plain amount is cash. Its unit is taken only when the buy-in gave none.
    if (auto m = ReadMoneyEitherForm(won)) {
        r.cash = m->units;
        if (r.unit.empty()) r.unit = m->unit;
        return std::nullopt;
    }
    if (won.find("Ticket") == std::string_view::npos && won.find("ticket") == std::string_view::npos)
        return IsWord(won) ? SummaryRefusal{kLanguage} : AmountRefusal(won);
    // The first word that reads as money with a unit is the ticket's worth: "a $5.50 Ticket" gives
    // 5.50. A bare "2" has no unit and is passed over.
    for (std::string_view word : Split(won, ' '))
        if (auto m = ReadMoneyEitherForm(word); m && !m->unit.empty()) {
            r.ticket = m->units;
            if (r.unit.empty()) r.unit = m->unit;
            return std::nullopt;
        }
    // A ticket is named, but nothing gives its worth.
    r.ticketWithoutValue = true;
    return std::nullopt;
}

Result Read888(std::string_view text, std::string_view fileName) {
    Reading r;
    r.site = SummarySite::Poker888;
    r.game = "Poker";
    std::optional<Money> rebuyCost, addonCost;
    bool buyIn = false, free = false, first = true;
    for (std::string_view line : Lines(TrimView(text))) {
        line = TrimView(line);
        // The first line is the heading, already checked by ReadFile.
        if (first || line.empty()) {
            first = false;
            continue;
        }
        if (Take(line, "Tournament ID:")) {
            r.number = TrimView(line);
        } else if (Take(line, "Buy-In:")) {
            line = TrimView(line);
            buyIn = true;
            if (line == "Free") {
                free = true;
                continue;
            }
            std::vector<Money> parts;
            // Two parts are prize and fee, three are prize, bounty and fee; any unreadable part
            // refuses the whole file.
            for (std::string_view p : Split(line, '+')) {
                auto m = ReadMoneyEitherForm(p);
                if (!m) return IsWord(p) ? SummaryRefusal{kLanguage} : AmountRefusal(p);
                parts.push_back(*m);
            }
            if (!SetParts(r, parts, {Part::Prize, Part::Fee}, {Part::Prize, Part::Bounty, Part::Fee}))
                return AmountRefusal(line);
        } else if (const bool rebuy = Take(line, "Rebuy:"); rebuy || Take(line, "Add-On:")) {
            auto m = ReadMoneyEitherForm(line);
            if (!m) return AmountRefusal(TrimView(line));
            (rebuy ? rebuyCost : addonCost) = m;
        } else if (const size_t at = line.find(" performed "); at != std::string_view::npos) {
            // 11 is the length of " performed ". In "Hero performed 2 rebuys", TakeCount gives 2
            // and " rebuy" matches the start of " rebuys".
            std::string_view what = line.substr(at + 11);
            auto count = TakeCount(what);
            if (!count) continue;
            if (Take(what, " rebuy"))
                r.rebuys = *count;
            else if (Take(what, " add-on"))
                r.addons = *count;
        } else if (const size_t fin = line.find(" finished "); fin != std::string_view::npos) {
            // 10 is the length of " finished ". "Hero finished 3/120 and won $50.80" gives place
            // 3, 120 players and the won text "$50.80".
            std::string_view rest = line.substr(fin + 10);
            auto place = TakeCount(rest);
            if (!place || !Take(rest, "/")) return AmountRefusal(line.substr(fin + 10));
            auto players = TakeCount(rest);
            if (!players) return AmountRefusal(line.substr(fin + 10));
            r.place = place;
            r.players = players;
            if (Take(rest, " and won "))
                if (auto refusal = ReadWon(rest, r)) return *refusal;
        }
    }
    // The tournament number, a buy-in line and a place are all required.
    if (r.number.empty() || !buyIn || !r.place) return SummaryRefusal{kCutShort};
    if (free && r.unit.empty()) r.unit = "$"; // a freeroll that paid nothing: the site's own currency
    const auto day = DateInName(fileName);
    if (!day) return SummaryRefusal{"no date in the file or its name"};
    // The summary gives no time of day, so the start is midnight of the day in the file's name.
    r.start = TDateTime{*day, QTime(0, 0)};
    // Rebuys and add-ons at their own price, all in the prize pool.
    for (auto [cost, count] : {std::pair{&rebuyCost, r.rebuys}, std::pair{&addonCost, r.addons}})
        if (*cost && count > 0)
            r.extraBuyIn = int64_t(
                std::min<__int128>(__int128(r.extraBuyIn) + __int128((*cost)->units) * count, kMaxUnits + 1));
    // extraBuyIn is summed in 128 bits and capped at kMaxUnits + 1, so a huge count stays too
    // large instead of wrapping. Three rebuys at 500 units add 1500.
    return Finish(r);
}

SummaryRead ReadFile(std::string_view text, std::string_view fileName, const SummaryPlayers&) {
    SummaryRead read;
    // Text without a star heading is claimed only as a hand history, so it is treated as one.
    const std::string_view heading = Heading(text).value_or("Hand History");
    if (IsHandHistory(text) || heading.find("Hand History") != std::string_view::npos) {
        read.notSummary = read.handHistory = true;
        return read;
    }
    // Any heading that does not say "Tournament Summary" is taken as another language.
    Result result = heading.find("Tournament Summary") == std::string_view::npos ? SummaryRefusal{kLanguage}
                                                                                 : Read888(text, fileName);
    Hold(std::move(result), read);
    return read;
}

} // namespace

// Only the ownership test and the file reader are given; the three other slots are null.
extern const SiteReader Poker888{
    SummarySite::Poker888, "888poker", nullptr, nullptr, nullptr, Owns, ReadFile};

} // namespace summaries
