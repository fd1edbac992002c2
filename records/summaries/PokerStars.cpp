#include "records/summaries/Site.h"
#include <QDateTime>
#include <QString>
#include <algorithm>
#include <cmath>

namespace summaries {
namespace {
struct Ranked {
    int32_t place;
    std::string_view name;
    std::string_view payout; // after the country: "$11,267.10 (7.77%)", "still playing", ""
};

// "  5: name [2] (Mexico), $11,267.10 (7.77%)". Names may hold blanks, brackets and commas.
std::optional<Ranked> ReadRanked(std::string_view line) {
    std::string_view t = TrimView(line);
    auto place = TakeCount(t);
    if (!place || !Take(t, ": ")) return std::nullopt;
    Ranked r{*place, {}, {}};
    size_t close = t.rfind("),");
    if (close == std::string_view::npos) {
        if (EndsWith(t, ")"))
            close = t.size() - 1;
        else
            return std::nullopt;
    }
    std::string_view who = t.substr(0, close);
    r.payout = TrimView(t.substr(std::min(t.size(), close + 2)));
    const size_t open = who.rfind(" (");
    if (open == std::string_view::npos) return std::nullopt;
    who = who.substr(0, open);
    // " [2]" marks the player's second entry.
    if (EndsWith(who, "]")) {
        const size_t b = who.rfind(" [");
        if (b != std::string_view::npos && WholeCount(who.substr(b + 2, who.size() - b - 3)))
            who = who.substr(0, b);
    }
    r.name = who;
    return r;
}

bool SameName(std::string_view a, const std::string& b) {
    return QString::fromUtf8(a.data(), qsizetype(a.size()))
               .compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

// A buy-in as PokerStars writes it: "$10.00/$1.00 USD", "$10.00/1.00 USD", "21250/3750". The code
// after the last part names the unit of all of them.
std::optional<std::vector<Money>> StarsParts(std::string_view line) {
    std::vector<std::string_view> pieces = Split(line, '/');
    std::string code;
    std::string_view& last = pieces.back();
    const size_t space = last.rfind(' ');
    if (space != std::string_view::npos && IsCode(last.substr(space + 1))) {
        code = last.substr(space + 1);
        last = TrimView(last.substr(0, space));
    }
    std::vector<Money> parts;
    for (std::string_view p : pieces) {
        auto m = ReadMoney(p);
        if (!m) return std::nullopt;
        if (!code.empty()) m->unit = code;
        parts.push_back(*m);
    }
    return parts;
}

// Money in a PokerStars line: "USD 875.00", "$530.00", "3,180.00". Its unit may be empty.
std::optional<Money> StarsMoney(std::string_view s) {
    return ReadMoney(NoStop(s));
}

} // namespace

Result ReadStarsForm(SummarySite site, std::string_view prefix, std::string_view head, Lines rest,
                     bool complete, const SummaryPlayers& players) {
    Reading r;
    r.site = site;
    Take(head, prefix);
    r.number = TakeNumber(head);
    Take(head, ",");
    r.game = TrimView(head);

    // The ranking's lines, read again where needed: a list of what they say would cost several times
    // the file's size for a ranking of short lines.
    std::vector<std::string_view> ranking;
    std::optional<Stamp> finished, eliminated;
    std::optional<int64_t> received;
    std::string_view dear;
    std::string hintUnit; // a currency seen elsewhere, for freerolls
    int64_t targetValue = 0;
    bool buyInSeen = false, broken = false, youLines = false, freeroll = false;
    for (std::string_view raw : rest) {
        std::string_view line = TrimView(raw);
        broken = false;
        if (line.empty()) continue;
        if (Take(line, "Buy-In:")) {
            line = TrimView(line);
            auto parts = StarsParts(line);
            // PokerStars: prize pool / fee, or prize pool / bounty / fee.
            if (!parts ||
                !SetParts(r, *parts, {Part::Prize, Part::Fee}, {Part::Prize, Part::Bounty, Part::Fee}))
                return AmountRefusal(line);
            buyInSeen = true;
        } else if (EndsWith(line, " players") && PlayerCount(line.substr(0, line.size() - 8))) {
            r.players = PlayerCount(line.substr(0, line.size() - 8));
        } else if (Take(line, "Total Prize Pool:")) {
            if (auto m = StarsMoney(line)) hintUnit = m->unit;
        } else if (Take(line, "Target Tournament #")) {
            // "Buy-In: $109.00 USD", or its value and fee "$10.00/1.00 USD": the ticket is worth both.
            const size_t b = line.find("Buy-In:");
            if (b != std::string_view::npos) {
                const std::string_view value = TrimView(line.substr(b + 7));
                auto parts = StarsParts(value);
                if (!parts) return AmountRefusal(value);
                targetValue = 0;
                for (const Money& m : *parts)
                    targetValue += m.units;
            }
        } else if (Take(line, "Tournament started ")) {
            if (auto refusal = ReadStart(line, r)) return *refusal;
        } else if (Take(line, "Tournament finished ")) {
            auto st = ReadStamp(line);
            if (auto* refusal = std::get_if<SummaryRefusal>(&st)) return *refusal;
            if (auto* stamp = std::get_if<Stamp>(&st)) finished = *stamp;
        } else if (IsDigit(line[0]) && ReadRanked(line)) {
            ranking.push_back(line);
        } else if (IsDigit(line[0])) {
            broken = true; // a ranking line without its end
        } else if (Take(line, "You finished the tournament") || Take(line, "You finished")) {
            // "in 9th place", "(eliminated at 2020/05/06 2:54:01 CUST [2020/05/05 18:54:01 ET])", or both.
            const size_t at = line.find("(eliminated at ");
            if (at != std::string_view::npos) {
                auto st = ReadStamp(line.substr(at + 15));
                if (auto* refusal = std::get_if<SummaryRefusal>(&st)) return *refusal;
                if (auto* stamp = std::get_if<Stamp>(&st)) eliminated = *stamp;
            }
            line = TrimView(line);
            if (!Take(line, "in ")) {
                broken = at == std::string_view::npos;
                continue;
            }
            auto place = TakeOrdinal(line);
            if (!place || !Take(line, " place")) {
                broken = true;
                continue;
            }
            r.place = place;
            youLines = true;
            // E-mailed: ". A EUR 0.90 award has been credited to your Real Money account."
            const size_t a = line.find(" A ");
            const size_t award = line.find(" award");
            if (a != std::string_view::npos && award != std::string_view::npos && award > a) {
                auto m = StarsMoney(line.substr(a + 3, award - a - 3));
                if (!m) return AmountRefusal(line.substr(a + 3, award - a - 3));
                received = m->units;
                hintUnit = m->unit;
            }
        } else if (Take(line, "You received ")) {
            const size_t paren = line.find(" (");
            auto m = StarsMoney(line.substr(0, paren));
            if (!m) return AmountRefusal(line.substr(0, paren));
            received = m->units;
            youLines = true;
        } else if (Take(line, "You made ")) {
            // "1 re-entries for a total of $530.00." / "5 rebuys and 1 addons for a total of USD 3,180.00."
            const size_t total = line.find(" for a total of ");
            if (total == std::string_view::npos) {
                broken = true;
                continue;
            }
            std::string_view what = line.substr(0, total);
            std::string_view amount = line.substr(total + 16);
            auto m = StarsMoney(amount);
            if (!m) return AmountRefusal(NoStop(amount));
            youLines = true;
            if (auto count = TakeCount(what); count && Take(what, " re-entries")) {
                r.entries = 1 + *count;
                continue;
            }
            what = line.substr(0, total);
            int32_t rebuys = 0, addons = 0;
            std::string_view w = what;
            while (!w.empty()) {
                auto count = TakeCount(w);
                if (!count) break;
                if (Take(w, " rebuys") || Take(w, " rebuy"))
                    rebuys = *count;
                else if (Take(w, " addons") || Take(w, " addon"))
                    addons = *count;
                else
                    break;
                Take(w, " and ");
            }
            // Rebuys and add-ons may come on lines of their own: each adds to the others.
            r.rebuys += rebuys, r.addons += addons;
            // The total holds the fees: they are split off in the buy-in's own proportion.
            const int64_t full = r.prizePart + r.bountyPart + r.feePart;
            const int64_t fee =
                full > 0 ? int64_t(std::llround(double(m->units) * double(r.feePart) / double(full))) : 0;
            r.extraRake += fee;
            r.extraBuyIn += m->units - fee;
        } else if (Take(line, "You collected ")) {
            const size_t total = line.find(" for a total of ");
            if (total == std::string_view::npos) {
                broken = true;
                continue;
            }
            auto m = StarsMoney(line.substr(total + 16));
            if (!m) return AmountRefusal(NoStop(line.substr(total + 16)));
            r.bounties = m->units;
            r.bountiesApart = true;
            youLines = true;
        } else if (StartsWith(line, "You are still playing")) {
            r.notFinished = true;
            youLines = true;
        } else if (Take(line, "Dear ")) {
            dear = NoStop(line);
            if (!dear.empty() && dear.back() == ',') dear.remove_suffix(1);
        } else if (StartsWith(line, "Freeroll")) {
            freeroll = true;
            if (r.name.empty()) r.name = line;
        } else if (!buyInSeen && !r.players && r.name.empty()) {
            r.name = line; // a line of its own before the buy-in: the tournament's name
        }
    }
    if ((!buyInSeen && !freeroll) || !r.players || !r.start) return SummaryRefusal{kCutShort};
    if (!complete && broken) return SummaryRefusal{kCutShort};
    if (!buyInSeen) r.unit = hintUnit.empty() ? "$" : hintUnit; // a freeroll takes the prizes' currency
    // Play chips and points are passed over whoever played them.
    if (!CurrencyOf(r.unit)) return Finish(r);

    // The player: "You ..." lines, else the screen names given for the site (or the e-mail's "Dear").
    std::optional<Ranked> mine;
    if ((!youLines || !r.place) && !r.notFinished) {
        int32_t entries = 0;
        for (std::string_view line : ranking) {
            const Ranked k = *ReadRanked(line);
            bool me = !dear.empty() && SameName(k.name, std::string(dear));
            for (const std::string& name : players.Of(site))
                me = me || SameName(k.name, name);
            if (!me) continue;
            ++entries;
            if (!mine) mine = k; // the best place of the player's entries
        }
        if (!mine) {
            if (r.place)
                youLines = true; // "Dear" mails say the place themselves
            else if (players.Of(site).empty() && dear.empty())
                return SummaryRefusal{std::string(SiteName(site)) +
                                      ": give your screen name (this file names you only in its ranking)"};
            else
                return SummaryRefusal{"the player's screen name is not in the file"};
        } else {
            r.entries = std::max(r.entries, entries);
            if (!r.place) r.place = mine->place;
        }
    }
    if (r.notFinished) return Finish(r);
    if (r.place && !mine)
        for (std::string_view line : ranking)
            if (const Ranked k = *ReadRanked(line); k.place == *r.place) mine = k;
    if (mine && mine->payout == "still playing") r.notFinished = true;

    // The place's prize: "You received", else the ranking's line.
    if (received)
        r.cash = *received;
    else if (mine && !mine->payout.empty() && mine->payout != "still playing") {
        std::string_view payout = mine->payout;
        const size_t paren = payout.find(" (");
        auto m = StarsMoney(payout.substr(0, paren));
        std::string_view named = payout.substr(0, paren);
        const size_t space = named.find(' ');
        std::optional<Money> worth =
            space == std::string_view::npos ? std::nullopt : StarsMoney(named.substr(0, space));
        if (m)
            r.cash = m->units;
        else if (targetValue > 0)
            r.ticket = targetValue;
        else if (worth && !worth->unit.empty() &&
                 EndsWith(named, "Ticket")) // "$1.00 Power Path Step 2 Ticket"
            r.ticket = worth->units;
        else
            r.ticketWithoutValue = true;
    }
    if (!ranking.empty()) {
        int32_t paid = 0;
        for (std::string_view line : ranking)
            if (const Ranked k = *ReadRanked(line); !k.payout.empty() && k.payout != "still playing")
                paid = std::max(paid, k.place);
        r.placesPaid = paid;
        r.players = std::max<int32_t>(*r.players, int32_t(ranking.size()));
    }
    // The player's own time: to the elimination, or to the end for the winner.
    if (eliminated && r.startStamp)
        r.minutes = MinutesBetween(*r.startStamp, *eliminated);
    else if (finished && r.startStamp && r.place == 1)
        r.minutes = MinutesBetween(*r.startStamp, *finished);
    return Finish(r);
}

namespace {
Result ReadPokerStars(std::string_view head, Lines rest, bool complete, const SummaryPlayers& players) {
    return ReadStarsForm(SummarySite::PokerStars, "PokerStars Tournament #", head, rest, complete, players);
}
} // namespace

extern const SiteReader PokerStars{SummarySite::PokerStars, "PokerStars",
                                   [](std::string_view line) {
                                       return Take(line, "PokerStars Tournament #") && !line.empty() &&
                                              IsDigit(line[0]);
                                   },
                                   ReadPokerStars};
} // namespace summaries
