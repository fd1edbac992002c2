// Unibet: a text summary laid out like PokerStars's, its ranking written "2: NAME[Unibet_id] finished €9.30".
#include "records/summaries/Site.h"
#include <QDateTime>
#include <QString>

namespace summaries {
namespace {

constexpr std::string_view kHead = "Unibet Tournament #";

bool Heads(std::string_view line) {
    // A digit must follow the "#" directly, so "Unibet Tournament #" alone, or followed by a space
    // or letter, heads nothing.
    return StartsWith(line, kHead) && line.size() > kHead.size() && IsDigit(line[kHead.size()]);
}

struct Ranked {
    int32_t place;
    std::string_view name;   // without the site's "[Unibet_...]" id
    std::string_view payout; // "€18.60", "€25.00 Ticket", ""
};

// "2: NAME[Unibet_id] finished €9.30" gives place 2, name "NAME" and payout "€9.30"; a line with
// no count, no ": " after it, or no " finished" is no ranking line.
std::optional<Ranked> ReadRanked(std::string_view line) {
    auto place = TakeCount(line);
    if (!place || !Take(line, ": ")) return std::nullopt;
    // The last " finished" is taken, so a name that holds those words keeps them; the 9 below is
    // that word's length with its blank.
    size_t at = line.rfind(" finished");
    if (at == std::string_view::npos) return std::nullopt;
    Ranked r{*place, TrimView(line.substr(0, at)), TrimView(line.substr(at + 9))};
    // The id is cut only when the name ends in "]", at the last "[", so a name with brackets
    // inside it keeps them.
    if (EndsWith(r.name, "]"))
        if (const size_t open = r.name.rfind('['); open != std::string_view::npos)
            r.name = TrimView(r.name.substr(0, open));
    return r;
}

// The two names are compared as QStrings with case ignored, so the given screen name need not
// match the file's capitals.
bool SameName(std::string_view a, const std::string& b) {
    return QString::fromUtf8(a.data(), qsizetype(a.size()))
               .compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

// A payout: money, or a ticket ("€25.00 Ticket") with or without its value.
void ReadPayout(std::string_view payout, Reading& r) {
    // A payout that reads whole as money is cash; otherwise its first word is tried, and only an
    // amount with a unit counts as a ticket's value: "€25.00 Ticket" gives a ticket of €25.00,
    // "Ticket" a ticket without value.
    if (auto m = ReadMoney(payout)) {
        r.cash = m->units;
        return;
    }
    std::string_view amount = payout.substr(0, payout.find(' '));
    if (auto m = ReadMoney(amount); m && !m->unit.empty())
        r.ticket = m->units;
    else
        r.ticketWithoutValue = true;
}

Result Read(std::string_view head, Lines rest, bool complete, const SummaryPlayers& players) {
    Reading r;
    r.site = SummarySite::Unibet;
    Take(head, kHead);
    r.number = TakeNumber(head);
    Take(head, ",");
    r.game = TrimView(head);

    std::vector<Ranked> ranking;
    std::optional<Stamp> finished;
    bool buyIn = false, broken = false;
    for (std::string_view line : rest) {
        line = TrimView(line);
        // Reset on every line and left false by blank ones, so broken tells only whether the last
        // written line was unreadable; with an incomplete file that refuses it below.
        broken = false;
        if (line.empty()) continue;
        if (Take(line, "Buy-In:")) {
            std::vector<Money> parts;
            for (std::string_view p : Split(line, '+')) {
                auto m = ReadMoney(p);
                if (!m) return AmountRefusal(p);
                parts.push_back(*m);
            }
            if (!SetParts(r, parts, {Part::Prize, Part::Fee}, {Part::Prize, Part::Bounty, Part::Fee}))
                return AmountRefusal(TrimView(line));
            buyIn = true;
        } else if (EndsWith(line, " players") && PlayerCount(line.substr(0, line.size() - 8))) {
            r.players = PlayerCount(line.substr(0, line.size() - 8));
        } else if (StartsWith(line, "Total Prize Pool:")) {
        } else if (Take(line, "Tournament started ")) {
            if (auto refusal = ReadStart(line, r)) return *refusal;
        } else if (Take(line, "Tournament finished ")) {
            auto st = ReadStamp(line);
            if (auto* refusal = std::get_if<SummaryRefusal>(&st)) return *refusal;
            if (auto* stamp = std::get_if<Stamp>(&st)) finished = *stamp;
        } else if (auto ranked = ReadRanked(line)) {
            ranking.push_back(*ranked);
        } else if (IsDigit(line[0])) {
            broken = true; // a ranking line without its end
        } else if (Take(line, "You finished in ")) {
            auto place = TakeOrdinal(line);
            if (!place || !Take(line, " place")) {
                broken = true;
                continue;
            }
            r.place = place;
        } else if (StartsWith(line, "You are still playing")) {
            r.notFinished = true;
        }
    }
    // A summary without its buy-in, its player count or its start is refused as cut short,
    // whatever else it held.
    if (!buyIn || !r.players || !r.start) return SummaryRefusal{kCutShort};
    if (!complete && broken) return SummaryRefusal{kCutShort};
    // A player still in play has no place or payout to take from the ranking.
    if (r.notFinished) return Finish(r);

    // The player: "You finished", else the screen names given for the site.
    const Ranked* mine = nullptr;
    if (r.place) {
        // The loop runs on, so of several ranking lines with that place the last one is kept.
        for (const Ranked& k : ranking)
            if (k.place == *r.place) mine = &k;
    } else {
        // Counts every ranking line that matches one of the given names, so one player's several
        // entries make several entries.
        int32_t entries = 0;
        for (const Ranked& k : ranking) {
            bool me = false;
            for (const std::string& name : players.Of(r.site))
                me = me || SameName(k.name, name);
            if (!me) continue;
            ++entries;
            if (!mine) mine = &k; // the best place of the player's entries
        }
        // With no screen names given the file cannot be read at all; with names given that all
        // miss, the refusal says so instead.
        if (!mine && players.Of(r.site).empty())
            return SummaryRefusal{"Unibet: give your screen name (this file names you only in its ranking)"};
        if (!mine) return SummaryRefusal{"the player's screen name is not in the file"};
        r.entries = entries;
        r.place = mine->place;
    }
    // mine stays null when "You finished" names a place the ranking lacks; then no payout is read.
    if (mine && !mine->payout.empty()) ReadPayout(mine->payout, r);
    int32_t paid = 0;
    // The paid places are the lowest place that has a payout: payouts on places 1 to 3 give 3.
    for (const Ranked& k : ranking)
        if (!k.payout.empty()) paid = std::max(paid, k.place);
    r.placesPaid = paid;
    // The count written in the file is raised to the ranking's length when the ranking lists more
    // players.
    r.players = std::max<int32_t>(*r.players, int32_t(ranking.size()));
    // The player's own time: the file tells it for the winner alone.
    if (finished && r.startStamp && r.place == 1) r.minutes = MinutesBetween(*r.startStamp, *finished);
    return Finish(r);
}

} // namespace

// Number, Owns and ReadFile stay null, so a refused tournament is named by the digits after the
// heading's first "#".
extern const SiteReader Unibet{SummarySite::Unibet, "Unibet", Heads, Read};

} // namespace summaries
