/*
 * Reads a GGPoker tournament summary into a Reading, which Finish turns into the entry. The head
 * line gives the number, name and game; each later line is chosen by its opening words, and
 * ReadGGReceived reads the amounts won for the re-entry, total and Hero lines. A file without a
 * buy-in, player count or start, or without a place when the player did not advance, is refused as
 * cut short. So is a file not marked complete whose last line did not read.
 */
#include "records/summaries/Site.h"

namespace summaries {
namespace {
// What GGPoker says was received: "$20", "$50 Entry", "$0 Entry$7.02", "0 chips". An "Entry" is a
// ticket. False when an amount does not read.
bool ReadGGReceived(std::string_view s, Reading& r, bool& any) {
    s = NoStop(s);
    int64_t cash = 0, ticket = 0;
    // Six is the length of " chips"; only whether the count reads matters.
    if (EndsWith(s, " chips")) {
        // A stage's chips, not money: nothing was received yet.
        any = true;
        r.cash = 0, r.ticket = 0;
        return ReadNumber(TrimView(s.substr(0, s.size() - 6))).has_value();
    }
    // Each piece is a sign-led amount, and an "Entry" after it makes it a ticket. For "$0
    // Entry$7.02", the $0 goes to the ticket and $7.02 to cash.
    while (!s.empty()) {
        s = TrimView(s);
        if (Take(s, "+")) continue;
        size_t end = 0;
        std::string_view t = s;
        if (!TakeSign(t)) return false;
        end = s.size() - t.size();
        // The scan stops at the first letter, so "Entry" is left for the test below.
        while (end < s.size() && (IsDigit(s[end]) || s[end] == ',' || s[end] == '.'))
            ++end;
        auto m = ReadMoney(s.substr(0, end));
        if (!m) return false;
        s.remove_prefix(end);
        std::string_view rest = TrimView(s);
        if (Take(rest, "Entry")) {
            ticket += m->units;
            s = rest;
        } else
            cash += m->units;
    }
    any = true;
    r.cash = cash;
    r.ticket = ticket;
    return true;
}

Result ReadGGPoker(std::string_view head, Lines rest, bool complete) {
    Reading r;
    r.site = SummarySite::GGPoker;
    Take(head, "Tournament #");
    r.number = TakeNumber(head);
    Take(head, ",");
    head = TrimView(head);
    // The last ", " is used, so a name holding a comma keeps it.
    const size_t comma = head.rfind(", ");
    if (comma == std::string_view::npos)
        r.game = head;
    else
        r.name = head.substr(0, comma), r.game = head.substr(comma + 2);

    // `broken` starts true, so a head with no lines after it counts as broken; each line clears
    // it, and only the last line's outcome stays.
    bool buyIn = false, result = false, broken = true;
    std::optional<int32_t> finishedPlace;
    for (std::string_view raw : rest) {
        std::string_view line = TrimView(raw);
        broken = false;
        if (line.empty()) continue;
        if (Take(line, "Buy-in:")) {
            std::vector<Money> parts;
            for (std::string_view p : Split(line, '+')) {
                auto m = ReadMoney(p);
                if (!m) return AmountRefusal(p);
                parts.push_back(*m);
            }
            // GGPoker: prize pool + fee, or prize pool + fee + bounty.
            if (!SetParts(r, parts, {Part::Prize, Part::Fee}, {Part::Prize, Part::Fee, Part::Bounty}))
                return AmountRefusal(line);
            buyIn = true;
        } else if (EndsWith(line, " Players")) {
            // Eight is the length of " Players".
            r.players = PlayerCount(line.substr(0, line.size() - 8));
            if (!r.players) return AmountRefusal(line);
        } else if (Take(line, "Tournament started ")) {
            if (auto refusal = ReadStart(line, r)) return *refusal;
        } else if (StartsWith(line, "Total Prize Pool:")) {
        } else if (Take(line, "You finished the tournament in ") || Take(line, "You finished in ")) {
            finishedPlace = TakeOrdinal(line);
            broken = !finishedPlace || !StartsWith(line, " place");
        } else if (StartsWith(line, "You have advanced") ||
                   line.find("advanced to Day") != std::string_view::npos) {
            r.notFinished = true;
            result = true;
        } else if (Take(line, "You made ")) {
            auto count = TakeCount(line);
            if (!count || !Take(line, " re-entries and received a total of ")) {
                broken = true;
                continue;
            }
            // The first entry plus the re-entries the line counts.
            r.entries = 1 + *count;
            bool any = false;
            if (!ReadGGReceived(line, r, any)) return AmountRefusal(line);
            result = true;
        } else if (Take(line, "You received a total of ")) {
            bool any = false;
            if (!ReadGGReceived(line, r, any)) return AmountRefusal(line);
            result = true;
        } else if (line.find(" : Hero") != std::string_view::npos) {
            std::string_view t = line;
            auto place = TakeOrdinal(t);
            if (!place || !Take(t, " : Hero")) {
                broken = true;
                continue;
            }
            r.place = place;
            // The Hero row's amount is read only while no "received" line has been seen, and a
            // later one overwrites it.
            if (Take(t, ",") && !result) {
                bool any = false;
                if (!ReadGGReceived(t, r, any)) return AmountRefusal(TrimView(t));
            }
        }
    }
    // The "You finished" place wins over the Hero row's place.
    if (finishedPlace) r.place = finishedPlace;
    if (!buyIn || !r.players || !r.start) return SummaryRefusal{kCutShort};
    if (!r.place && !r.notFinished) return SummaryRefusal{kCutShort};
    if (!complete && broken) return SummaryRefusal{kCutShort};
    return Finish(r);
}
} // namespace

// The owner test wants "Tournament #" followed by a digit.
extern const SiteReader GGPoker{
    SummarySite::GGPoker, "GGPoker",
    [](std::string_view line) { return Take(line, "Tournament #") && !line.empty() && IsDigit(line[0]); },
    [](std::string_view head, Lines rest, bool complete, const SummaryPlayers&) {
        return ReadGGPoker(head, rest, complete);
    }};
} // namespace summaries
