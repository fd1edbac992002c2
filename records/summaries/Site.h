#pragma once
// One site's summary reader, and the list of them.
#include "records/summaries/Common.h"
#include <span>

namespace summaries {

struct SiteReader {
    SummarySite site;
    const char* name; // as the remark's key and the messages write it
    // Whether this trimmed line heads one of the site's summaries.
    bool (*Heads)(std::string_view line);
    // Reads one tournament: its heading line and the lines below it; `complete` is false when the
    // last line has no line end.
    Result (*Read)(std::string_view head, Lines rest, bool complete, const SummaryPlayers& players);
    // The tournament's number in its heading, to name a refused one; where not given, the digits
    // after the heading's first "#".
    std::string (*Number)(std::string_view head) = nullptr;
};

// Every site, in the order their headings are tried.
std::span<const SiteReader* const> Sites();

} // namespace summaries
