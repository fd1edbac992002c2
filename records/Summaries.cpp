/*
 * Turns a file's bytes into tournament summaries: the text of a mail or the decoded bytes, then
 * either one site reader that takes the whole file or a split at each site's headings. Each part
 * from one heading to the next is read by that heading's reader, with player names gathered from
 * history headings and a greeting added to those given. Refusals are labelled with their
 * tournament's position and number, and only the first thousand are listed. ReadSummary keeps the
 * first result, and SummaryEntryInput moves a summary's fields into an entry.
 */
#include "records/Summaries.h"
#include "records/summaries/Mail.h"
#include "records/summaries/Site.h"
#include <algorithm>

using namespace summaries;

const char* SiteName(SummarySite site) {
    for (const SiteReader* reader : Sites())
        if (reader->site == site) return reader->name;
    // A site with no reader gets an empty name.
    return "";
}

const std::vector<std::string>& SummaryPlayers::Of(SummarySite site) const {
    static const std::vector<std::string> none;
    switch (site) {
    case SummarySite::GGPoker:
        return ggpoker;
    case SummarySite::PokerStars:
        return pokerstars;
    case SummarySite::Winamax:
        return winamax;
    case SummarySite::WinningPokerNetwork:
        return wpn;
    case SummarySite::Unibet:
        return unibet;
    case SummarySite::Betfair:
        return betfair;
    default:
        // The static empty list gives a reference that stays valid for any other site.
        return none;
    }
}

std::string SummaryKey(const TournamentSummary& summary) {
    std::string_view number = summary.number;
    // Leading zeros are dropped but one digit stays: "00123" gives "123", "000" gives "0".
    while (number.size() > 1 && number[0] == '0')
        number.remove_prefix(1);
    return (summary.room.empty() ? std::string(SiteName(summary.site)) : summary.room) + " #" +
           std::string(number);
}

namespace {

// Refusals past this count are summed into one closing line instead of each being listed.
constexpr size_t kRefusalsNamed = 1000;

const SiteReader* HeadOf(std::string_view line) {
    const std::string_view head = TrimView(line);
    for (const SiteReader* reader : Sites())
        if (reader->Heads && reader->Heads(head)) return reader;
    return nullptr;
}

// The tournament's number as its heading writes it, for naming a refused one.
std::string HeadNumber(const SiteReader& reader, std::string_view head) {
    if (reader.Number) return reader.Number(head);
    const size_t at = head.find('#');
    // Without a reader's own Number, the digits after the first '#' are taken; a heading with no
    // '#' gives an empty number.
    if (at == std::string_view::npos) return {};
    std::string_view rest = head.substr(at + 1);
    return TakeNumber(rest);
}

// "Tournament History for your last 3 tournaments requested by NAME (address)": NAME.
std::string HistoryPlayer(std::string_view line) {
    if (!Take(line, "Tournament History for your last ")) return {};
    const size_t by = line.find(" requested by ");
    if (by == std::string_view::npos) return {};
    // 14 is the length of " requested by ".
    line.remove_prefix(by + 14);
    const size_t paren = line.rfind(" (");
    // With no " (" the rfind gives npos, and the whole rest is the name.
    return std::string(TrimView(line.substr(0, paren)));
}

// The first lines of the sites' hand histories, which a client keeps beside its summaries.
bool IsHandHistory(std::string_view text) {
    for (std::string_view line : Lines(text)) {
        line = TrimView(line);
        if (line.empty()) continue;
        for (std::string_view start :
             {"PokerStars Hand #", "PokerStars Zoom Hand #", "PokerStars Home Game Hand #", "Poker Hand #",
              "Game Hand #", "Winamax Poker - "})
            if (StartsWith(line, start)) return line.find("Hand") != std::string_view::npos;
        // Only the first non-empty line decides; a line matching a start still needs "Hand" in it.
        return false;
    }
    return false;
}

Result ReadOne(const SiteReader& reader, std::string_view text, const SummaryPlayers& players) {
    Lines lines(text);
    auto it = lines.begin();
    const std::string_view head = TrimView(*it);
    // A text that does not end in a line break may have lost its end.
    const bool complete = !text.empty() && (text.back() == '\n' || text.back() == '\r');
    Result result = reader.Read(head, Lines(text.substr(it.NextOffset())), complete, players);
    // A last line broken off in the middle ("You received a total of $1,2") reads as a bad amount or
    // date; when the tournament reads without it, the file was cut short.
    if (auto* r = std::get_if<SummaryRefusal>(&result); r && !complete && r->reason != kCutShort) {
        const size_t lastEnd = text.find_last_of("\r\n");
        // The shortened text must keep the heading's line, or the body would start past its end.
        if (lastEnd != std::string_view::npos && lastEnd >= it.NextOffset()) {
            const std::string_view shorter = text.substr(0, lastEnd + 1);
            Result again = reader.Read(head, Lines(shorter.substr(it.NextOffset())), true, players);
            auto* refusal = std::get_if<SummaryRefusal>(&again);
            // If the shorter text reads, or fails for another reason, the failure came from the
            // broken last line.
            if (!refusal || refusal->reason != r->reason) return SummaryRefusal{kCutShort};
        }
    }
    return result;
}

} // namespace

SummaryRead ReadSummaries(std::string_view bytes, const SummaryPlayers& players, std::string_view fileName) {
    SummaryRead read;
    const char* refusal = nullptr;
    std::string converted;
    std::optional<std::string_view> text;
    // A mail that is refused sets refusal with no text, and then decoding is not tried.
    if (auto mail = MailText(bytes, refusal)) {
        converted = std::move(*mail);
        text = converted;
    } else if (!refusal) {
        text = DecodeText(bytes, converted, refusal);
    }
    if (!text) {
        if (refusal == kNotSummary)
            read.notSummary = true;
        else
            read.refused.push_back(SummaryRefusal{refusal});
        return read;
    }
    for (const SiteReader* reader : Sites())
        if (reader->Owns && reader->Owns(*text)) return reader->ReadFile(*text, fileName, players);
    // Each tournament runs from its heading to the next one. A history's heading names the player
    // for every summary below it, as an e-mail's greeting before the first does.
    struct Part {
        const SiteReader* reader;
        size_t start;
    };
    std::vector<Part> parts;
    // A copy, so the names found in this file serve only this file.
    SummaryPlayers named = players;
    const Lines lines(*text);
    for (auto it = lines.begin(); it != lines.end(); ++it) {
        const std::string_view line = TrimView(*it);
        if (line.empty()) continue;
        if (const SiteReader* reader = HeadOf(line)) {
            parts.push_back({reader, it.Offset()});
            continue;
        }
        if (std::string name = HistoryPlayer(line); !name.empty())
            named.pokerstars.push_back(std::move(name));
        // A greeting names the player only before the first heading.
        if (std::string_view dear = line; parts.empty() && Take(dear, "Dear ")) {
            dear = NoStop(dear);
            if (!dear.empty() && dear.back() == ',') dear.remove_suffix(1);
            if (!dear.empty()) named.pokerstars.emplace_back(dear);
        }
    }
    if (parts.empty()) {
        read.notSummary = true;
        // A file with no heading is no summary, but is marked when it looks like a hand history.
        read.handHistory = IsHandHistory(*text);
        return read;
    }
    size_t refused = 0;
    for (size_t k = 0; k < parts.size(); ++k) {
        // Each part ends where the next heading starts, the last at the end of the text.
        const size_t end = k + 1 < parts.size() ? parts[k + 1].start : text->size();
        const std::string_view part = text->substr(parts[k].start, end - parts[k].start);
        Result result = ReadOne(*parts[k].reader, part, named);
        if (auto* summary = std::get_if<TournamentSummary>(&result)) {
            read.tournaments.push_back(std::move(*summary));
            continue;
        }
        // A hostile file of headings alone is named in a few lines, not one per heading.
        if (++refused > kRefusalsNamed) continue;
        SummaryRefusal refusal = std::get<SummaryRefusal>(std::move(result));
        // A single tournament keeps its reason bare; several give e.g. "tournament 2 (#123): "
        // before it.
        if (parts.size() > 1)
            refusal.reason = "tournament " + std::to_string(k + 1) + " (#" +
                             HeadNumber(*parts[k].reader, TrimView(*Lines(part).begin())) +
                             "): " + refusal.reason;
        read.refused.push_back(std::move(refusal));
    }
    if (refused > kRefusalsNamed)
        read.refused.push_back(
            SummaryRefusal{std::to_string(refused - kRefusalsNamed) + " more tournaments that do not read"});
    return read;
}

std::variant<TournamentSummary, SummaryRefusal> ReadSummary(std::string_view bytes,
                                                            const SummaryPlayers& players) {
    SummaryRead read = ReadSummaries(bytes, players);
    if (!read.tournaments.empty()) return std::move(read.tournaments.front());
    if (!read.refused.empty()) return std::move(read.refused.front());
    // A file that read as no summary has neither tournaments nor refusals.
    return SummaryRefusal{kNotSummary};
}

// The summary is taken by value so its strings can be moved; the date is copied.
EntryInput SummaryEntryInput(TournamentSummary summary) {
    EntryInput input;
    input.type = std::move(summary.type);
    input.buyInValue = std::move(summary.buyIn);
    input.buyInRake = std::move(summary.rake);
    input.currency = std::move(summary.currency);
    input.entrants = std::move(summary.entrants);
    input.itm = std::move(summary.placesPaid);
    input.placed = std::move(summary.place);
    input.prize = std::move(summary.prize);
    input.time = std::move(summary.minutes);
    input.remarks = std::move(summary.remark);
    input.date = summary.start;
    return input;
}
