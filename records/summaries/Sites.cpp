/*
 * Gathers the eight site readers, each defined with external linkage in its own site file, into
 * one static array that Sites returns as a span.
 */
#include "records/summaries/Site.h"

namespace summaries {

extern const SiteReader GGPoker, PokerStars, Winamax, WinningPoker, Poker888, IPoker, Unibet, Betfair;

std::span<const SiteReader* const> Sites() {
    static const SiteReader* const sites[] = {&GGPoker,  &PokerStars, &Winamax, &WinningPoker,
                                              &Poker888, &IPoker,     &Unibet,  &Betfair};
    return sites;
}

} // namespace summaries
