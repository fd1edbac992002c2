/*
 * Reads Winamax's text summaries: the heading gives the tournament's name and, in its last
 * all-digit bracket, its number; the lines below give the buy-in's parts, rebuy and add-on prices
 * and counts, registered players, the start, the time played, the place and the winnings. Bounties
 * are kept apart from cash and added up from every "You won" line. After the loop the rebuys and
 * add-ons are priced and their prize and fee shares added to the extra buy-in and rake before
 * Finish. The site's reader ignores the screen names it is given, and WinamaxNumber names a
 * refused tournament.
 */
#include "records/summaries/Site.h"
#include <algorithm>

namespace summaries {
namespace {
// "9€ + 1€", "4.50€ + 0.50€", "0,93€ + 0,07€", "0€ + 0€": money parts.
std::optional<std::vector<Money>> WinamaxParts(std::string_view s) {
    // One part that is not money refuses the whole string; no partial list is returned.
    std::vector<Money> parts;
    for (std::string_view p : Split(s, '+')) {
        auto m = ReadMoneyEitherForm(p);
        if (!m) return std::nullopt;
        parts.push_back(*m);
    }
    return parts;
}

// Where the number's "(" stands in "W SERIES Event 102(191089502)", maybe with " - Late registration"
// after it: the last bracket that holds digits alone. Numbers of any length: their digits are the key.
size_t NumberOpen(std::string_view head) {
    // Every "(" is tried and the last whose bracket holds digits alone wins: in "W SERIES Event
    // 102(191089502) - Late registration" that is the "(" before 191089502. "()" and "(abc)" are
    // passed over, and an unclosed "(" ends the search.
    size_t open = std::string_view::npos;
    for (size_t p = head.find('('); p != std::string_view::npos; p = head.find('(', p + 1)) {
        const size_t close = head.find(')', p);
        if (close == std::string_view::npos) break;
        const std::string_view inside = TrimView(head.substr(p + 1, close - p - 1));
        if (!inside.empty() && inside.find_first_not_of("0123456789") == std::string_view::npos) open = p;
    }
    return open;
}

std::string WinamaxNumber(std::string_view head) {
    const size_t open = NumberOpen(head);
    // Empty when no bracket holds digits alone; the number is read from just after the chosen "(".
    if (open == std::string_view::npos) return {};
    head = TrimView(head.substr(open + 1));
    return TakeNumber(head);
}

Result ReadWinamax(std::string_view head, Lines rest, bool complete) {
    Reading r;
    r.site = SummarySite::Winamax;
    // Bounty winnings are counted apart from cash, as the "You won" lines write them apart.
    r.bountiesApart = true;
    Take(head, "Winamax Poker - Tournament summary :");
    head = TrimView(head);
    const size_t open = NumberOpen(head);
    // A heading with no number in brackets is not taken for a summary.
    if (open == std::string_view::npos) return SummaryRefusal{kNotSummary};
    r.name = TrimView(head.substr(0, open));
    const size_t close = head.find(')', open);
    // The closing ")" is sure to be found, since NumberOpen only picks a bracket that closes.
    r.number = TrimView(head.substr(open + 1, close - open - 1));
    r.game = "Poker";

    std::vector<Money> rebuyCost, addonCost;
    bool buyIn = false, broken = false, finished = false;
    for (std::string_view raw : rest) {
        std::string_view line = TrimView(raw);
        broken = false;
        if (line.empty()) continue;
        if (Take(line, "Buy-In :")) {
            // "Ticket uniquement" carries no amount; the buy-in counts as read, in euros.
            if (TrimView(line) == "Ticket uniquement") {
                r.enteredWithTicket = true; // no amount; the prizes are in euros
                r.unit = "€";
                buyIn = true;
                continue;
            }
            auto parts = WinamaxParts(line);
            // Winamax: prize pool + fee, or prize pool + bounty + fee.
            if (!parts ||
                !SetParts(r, *parts, {Part::Prize, Part::Fee}, {Part::Prize, Part::Bounty, Part::Fee}))
                return AmountRefusal(TrimView(line));
            buyIn = true;
        } else if (Take(line, "Rebuy cost :")) {
            auto parts = WinamaxParts(line);
            if (!parts) return AmountRefusal(TrimView(line));
            rebuyCost = *parts;
        } else if (Take(line, "Addon cost :")) {
            auto parts = WinamaxParts(line);
            if (!parts) return AmountRefusal(TrimView(line));
            addonCost = *parts;
        } else if (Take(line, "Your rebuys :")) {
            auto v = WholeCount(line);
            if (!v) return AmountRefusal(TrimView(line));
            r.rebuys = *v;
        } else if (Take(line, "Your addons :")) {
            auto v = WholeCount(line);
            if (!v) return AmountRefusal(TrimView(line));
            r.addons = *v;
        } else if (Take(line, "Registered players :")) {
            r.players = PlayerCount(line);
            if (!r.players) return AmountRefusal(TrimView(line));
        } else if (Take(line, "Tournament started ")) {
            if (auto refusal = ReadStart(line, r)) return *refusal;
        } else if (Take(line, "You played ")) {
            // "1h 11min 5s", "3min 40s"
            int64_t secs = 0;
            // Each piece is a count with its unit: "1h 11min 5s" is 3600 + 660 + 5 = 4265 seconds,
            // and (4265 + 30) / 60 rounds it to 71 minutes; "3min 40s" is 220 seconds, which gives
            // 4.
            for (std::string_view piece : Split(line, ' ')) {
                if (piece.empty()) continue;
                std::string_view t = piece;
                auto v = TakeCount(t);
                // A piece without a leading count, or with a unit other than h, min or s, refuses
                // the whole line.
                if (!v) return AmountRefusal(line);
                if (t == "h")
                    secs += int64_t(*v) * 3600;
                else if (t == "min")
                    secs += int64_t(*v) * 60;
                else if (t == "s")
                    secs += *v;
                else
                    return AmountRefusal(line);
            }
            r.minutes = (secs + 30) / 60;
        } else if (Take(line, "You finished in ")) {
            auto place = TakeOrdinal(line);
            // As in the other text readers, a torn "You finished" line marks the line broken
            // rather than refusing it at once.
            if (!place || !Take(line, " place")) {
                broken = true;
                continue;
            }
            r.place = place;
            finished = true;
        } else if (Take(line, "You won ")) {
            // "50€", "15.50€ + Bounty 2.00€", "Ticket ...".
            for (std::string_view piece : Split(line, '+')) {
                if (Take(piece, "Bounty")) {
                    auto m = ReadMoneyEitherForm(piece);
                    if (!m) return AmountRefusal(TrimView(piece));
                    r.bounties += m->units;
                } else if (StartsWith(piece, "Ticket")) {
                    // A ticket's value is read from its first digit on, and counts only with a
                    // currency unit; otherwise the ticket has no value.
                    const size_t digit = piece.find_first_of("0123456789");
                    auto m = digit == std::string_view::npos ? std::nullopt
                                                             : ReadMoneyEitherForm(piece.substr(digit));
                    if (m && !m->unit.empty())
                        r.ticket += m->units;
                    else
                        r.ticketWithoutValue = true;
                } else {
                    auto m = ReadMoneyEitherForm(piece);
                    if (!m) return AmountRefusal(piece);
                    r.cash += m->units;
                }
            }
        } else if (StartsWith(line, "Player :") || StartsWith(line, "Prizepool :") ||
                   StartsWith(line, "Mode :") || StartsWith(line, "Type :") || StartsWith(line, "Speed :") ||
                   StartsWith(line, "Flight ID :") || StartsWith(line, "Levels :") ||
                   StartsWith(line, "Total rebuys :") || StartsWith(line, "Total addons :")) {
        }
    }
    if (!buyIn || !r.players || !r.start) return SummaryRefusal{kCutShort};
    if (!complete && broken) return SummaryRefusal{kCutShort};
    // No "You finished" line means the player is still in the tournament.
    if (!finished) r.notFinished = true;
    // Rebuys and add-ons at their own prices, parted as the buy-in is.
    auto extra = [&](const std::vector<Money>& cost, int32_t count) {
        // Nothing is added without a price or with a count of zero.
        if (cost.empty() || count <= 0) return;
        Reading parts;
        // The cost is parted as the buy-in is: its prize and bounty parts go to the extra buy-in
        // and its fee to the extra rake. Rebuys at "9€ + 1€" twice add 18€ and 2€.
        SetParts(parts, cost, {Part::Prize, Part::Fee}, {Part::Prize, Part::Bounty, Part::Fee});
        // Held below 2^53 each, so that the sums of Finish cannot overflow; too large a total is refused
        // there.
        const __int128 buy = __int128(r.extraBuyIn) + __int128(parts.prizePart + parts.bountyPart) * count;
        const __int128 fee = __int128(r.extraRake) + __int128(parts.feePart) * count;
        r.extraBuyIn = int64_t(std::min<__int128>(buy, kMaxUnits + 1));
        r.extraRake = int64_t(std::min<__int128>(fee, kMaxUnits + 1));
    };
    // Rebuys are added first, then add-ons, each onto what is already held.
    extra(rebuyCost, r.rebuys);
    extra(addonCost, r.addons);
    return Finish(r);
}
} // namespace

// Only the heading is checked here; the number for a refused tournament comes from WinamaxNumber.
extern const SiteReader Winamax{
    SummarySite::Winamax, "Winamax",
    [](std::string_view line) { return StartsWith(line, "Winamax Poker - Tournament summary :"); },
    [](std::string_view head, Lines rest, bool complete, const SummaryPlayers&) {
        return ReadWinamax(head, rest, complete);
    },
    WinamaxNumber};
} // namespace summaries
