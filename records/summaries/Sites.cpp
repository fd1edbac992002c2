#include "records/summaries/Site.h"

namespace summaries {

extern const SiteReader GGPoker, PokerStars, Winamax;

std::span<const SiteReader* const> Sites() {
    static const SiteReader* const sites[] = {&GGPoker, &PokerStars, &Winamax};
    return sites;
}

} // namespace summaries
