// Unibet: a text summary laid out like PokerStars's, its ranking written "2: NAME[Unibet_id] finished €9.30".
#include "records/summaries/Site.h"
#include <QDateTime>
#include <QString>
#include <QTimeZone>

namespace summaries {
namespace {

constexpr std::string_view kHead = "Unibet Tournament #";

bool Heads(std::string_view line) {
    return StartsWith(line, kHead) && line.size() > kHead.size() && IsDigit(line[kHead.size()]);
}

struct Ranked {
    int32_t place;
    std::string_view name;   // without the site's "[Unibet_...]" id
    std::string_view payout; // "€18.60", "€25.00 Ticket", ""
};

std::optional<Ranked> ReadRanked(std::string_view line) {
    auto place = TakeCount(line);
    if (!place || !Take(line, ": ")) return std::nullopt;
    size_t at = line.rfind(" finished");
    if (at == std::string_view::npos) return std::nullopt;
    Ranked r{*place, TrimView(line.substr(0, at)), TrimView(line.substr(at + 9))};
    if (EndsWith(r.name, "]"))
        if (const size_t open = r.name.rfind('['); open != std::string_view::npos)
            r.name = TrimView(r.name.substr(0, open));
    return r;
}

bool SameName(std::string_view a, const std::string& b) {
    return QString::fromUtf8(a.data(), qsizetype(a.size()))
               .compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

// A payout: money, or a ticket ("€25.00 Ticket") with or without its value.
void ReadPayout(std::string_view payout, Reading& r) {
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

// The site writes its stamps in UTC ("2025/02/20 19:30:00 UTC"): the player's own clock.
TDateTime FromUtc(TDateTime at, std::string_view line) {
    if (line.find(" UTC") == std::string_view::npos) return at;
    const QDateTime local = QDateTime(at.date, at.time, QTimeZone::utc()).toLocalTime();
    return TDateTime{local.date(), local.time()};
}

Result Read(std::string_view head, Lines rest, bool complete, const SummaryPlayers& players) {
    Reading r;
    r.site = SummarySite::Unibet;
    Take(head, kHead);
    r.number = TakeNumber(head);
    Take(head, ",");
    r.game = TrimView(head);

    std::vector<Ranked> ranking;
    std::optional<TDateTime> finished;
    bool buyIn = false, lastKnown = false;
    for (std::string_view line : rest) {
        line = TrimView(line);
        lastKnown = true;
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
            if (auto refusal = ReadStart(line, r.start)) return *refusal;
            r.start = FromUtc(*r.start, line);
        } else if (Take(line, "Tournament finished ")) {
            if (auto refusal = ReadStart(line, finished)) return *refusal;
            finished = FromUtc(*finished, line);
        } else if (auto ranked = ReadRanked(line)) {
            ranking.push_back(*ranked);
        } else if (Take(line, "You finished in ")) {
            auto place = TakeOrdinal(line);
            if (!place || !Take(line, " place")) {
                lastKnown = false;
                continue;
            }
            r.place = place;
        } else if (StartsWith(line, "You are still playing")) {
            r.notFinished = true;
        } else
            lastKnown = false;
    }
    if (!buyIn || !r.players || !r.start) return SummaryRefusal{kCutShort};
    if (LastLineCut(complete, lastKnown)) return SummaryRefusal{kCutShort};
    if (r.notFinished) return Finish(r);

    // The player: "You finished", else the screen names given for the site.
    const Ranked* mine = nullptr;
    if (r.place) {
        for (const Ranked& k : ranking)
            if (k.place == *r.place) mine = &k;
    } else {
        int32_t entries = 0;
        for (const Ranked& k : ranking) {
            bool me = false;
            for (const std::string& name : players.Of(r.site))
                me = me || SameName(k.name, name);
            if (!me) continue;
            ++entries;
            if (!mine) mine = &k; // the best place of the player's entries
        }
        if (!mine) return SummaryRefusal{"the player's screen name is not in the file"};
        r.entries = entries;
        r.place = mine->place;
    }
    if (mine && !mine->payout.empty()) ReadPayout(mine->payout, r);
    int32_t paid = 0;
    for (const Ranked& k : ranking)
        if (!k.payout.empty()) paid = std::max(paid, k.place);
    r.placesPaid = paid;
    r.players = std::max<int32_t>(*r.players, int32_t(ranking.size()));
    if (finished) {
        const qint64 secs =
            QDateTime(r.start->date, r.start->time).secsTo(QDateTime(finished->date, finished->time));
        r.minutes = secs > 0 ? (secs + 30) / 60 : 0;
    }
    return Finish(r);
}

} // namespace

extern const SiteReader Unibet{SummarySite::Unibet, "Unibet", Heads, Read};

} // namespace summaries
