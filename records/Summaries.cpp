#include "records/Summaries.h"
#include "records/summaries/Site.h"
#include <algorithm>

using namespace summaries;

const char* SiteName(SummarySite site) {
    for (const SiteReader* reader : Sites())
        if (reader->site == site) return reader->name;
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
    default:
        return none;
    }
}

std::string SummaryKey(const TournamentSummary& summary) {
    std::string_view number = summary.number;
    while (number.size() > 1 && number[0] == '0')
        number.remove_prefix(1);
    return (summary.room.empty() ? std::string(SiteName(summary.site)) : summary.room) + " #" +
           std::string(number);
}

namespace {

const SiteReader* HeadOf(std::string_view line) {
    const std::string_view head = TrimView(line);
    for (const SiteReader* reader : Sites())
        if (reader->Heads(head)) return reader;
    return nullptr;
}

// The tournament's number as its heading writes it, for naming a refused one.
std::string HeadNumber(std::string_view head) {
    size_t at = head.find('#');
    if (at == std::string_view::npos) at = head.rfind('(');
    if (at == std::string_view::npos) return {};
    std::string_view rest = head.substr(at + 1);
    return TakeNumber(rest);
}

Result ReadOne(const SiteReader& reader, std::string_view text, const SummaryPlayers& players) {
    Lines lines(text);
    auto it = lines.begin();
    const std::string_view head = TrimView(*it);
    const bool complete = !text.empty() && (text.back() == '\n' || text.back() == '\r');
    Result result = reader.Read(head, Lines(text.substr(it.NextOffset())), complete, players);
    // A last line broken off in the middle ("You received a total of $1,2") reads as a bad amount or
    // date; when the tournament reads without it, the file was cut short.
    if (auto* r = std::get_if<SummaryRefusal>(&result); r && !complete && r->reason != kCutShort) {
        const size_t lastEnd = text.find_last_of("\r\n");
        if (lastEnd != std::string_view::npos && lastEnd >= it.NextOffset()) {
            const std::string_view shorter = text.substr(0, lastEnd + 1);
            Result again = reader.Read(head, Lines(shorter.substr(it.NextOffset())), true, players);
            auto* refusal = std::get_if<SummaryRefusal>(&again);
            if (!refusal || refusal->reason != r->reason) return SummaryRefusal{kCutShort};
        }
    }
    return result;
}

} // namespace

SummaryRead ReadSummaries(std::string_view bytes, const SummaryPlayers& players, std::string_view) {
    SummaryRead read;
    const char* refusal = nullptr;
    std::string converted;
    auto text = DecodeText(bytes, converted, refusal);
    if (!text) {
        read.refused.push_back(SummaryRefusal{refusal});
        return read;
    }
    // Each tournament runs from its heading to the next one.
    struct Part {
        const SiteReader* reader;
        size_t start;
    };
    std::vector<Part> parts;
    const Lines lines(*text);
    for (auto it = lines.begin(); it != lines.end(); ++it)
        if (const SiteReader* reader = HeadOf(*it)) parts.push_back({reader, it.Offset()});
    if (parts.empty()) {
        read.notSummary = true;
        return read;
    }
    for (size_t k = 0; k < parts.size(); ++k) {
        const size_t end = k + 1 < parts.size() ? parts[k + 1].start : text->size();
        const std::string_view part = text->substr(parts[k].start, end - parts[k].start);
        Result result = ReadOne(*parts[k].reader, part, players);
        if (auto* summary = std::get_if<TournamentSummary>(&result)) {
            read.tournaments.push_back(std::move(*summary));
            continue;
        }
        SummaryRefusal refused = std::get<SummaryRefusal>(std::move(result));
        if (parts.size() > 1)
            refused.reason = "tournament " + std::to_string(k + 1) + " (#" +
                             HeadNumber(TrimView(*Lines(part).begin())) + "): " + refused.reason;
        read.refused.push_back(std::move(refused));
    }
    return read;
}

std::variant<TournamentSummary, SummaryRefusal> ReadSummary(std::string_view bytes,
                                                            const SummaryPlayers& players) {
    SummaryRead read = ReadSummaries(bytes, players);
    if (!read.tournaments.empty()) return std::move(read.tournaments.front());
    if (!read.refused.empty()) return std::move(read.refused.front());
    return SummaryRefusal{kNotSummary};
}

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