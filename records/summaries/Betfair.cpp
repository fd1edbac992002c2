// Betfair: its summaries are written in PokerStars's form, headed "Betfair Tournament #N, GAME".
#include "records/summaries/Site.h"

namespace summaries {
namespace {

constexpr std::string_view kHead = "Betfair Tournament #";

bool Heads(std::string_view line) {
    return StartsWith(line, kHead) && line.size() > kHead.size() && IsDigit(line[kHead.size()]);
}

Result Read(std::string_view head, Lines rest, bool complete, const SummaryPlayers& players) {
    return ReadStarsForm(SummarySite::Betfair, kHead, head, rest, complete, players);
}

} // namespace

extern const SiteReader Betfair{SummarySite::Betfair, "Betfair", Heads, Read};

} // namespace summaries
