#include "records/Summaries.h"

const char* SiteName(SummarySite site) {
    switch (site) {
    case SummarySite::GGPoker: return "GGPoker";
    case SummarySite::PokerStars: return "PokerStars";
    case SummarySite::Winamax: return "Winamax";
    }
    return "";
}

const std::vector<std::string>& SummaryPlayers::Of(SummarySite site) const {
    switch (site) {
    case SummarySite::PokerStars: return pokerstars;
    case SummarySite::Winamax: return winamax;
    default: return ggpoker;
    }
}

std::variant<TournamentSummary, SummaryRefusal> ReadSummary(std::string_view, const SummaryPlayers&) {
    return SummaryRefusal{"not a tournament summary"};
}

EntryInput SummaryEntryInput(const TournamentSummary& summary) {
    EntryInput input;
    input.type = summary.type;
    input.buyInValue = summary.buyIn;
    input.buyInRake = summary.rake;
    input.currency = summary.currency;
    input.entrants = summary.entrants;
    input.itm = summary.placesPaid;
    input.placed = summary.place;
    input.prize = summary.prize;
    input.time = summary.minutes;
    input.remarks = summary.remark;
    input.date = summary.start;
    return input;
}
