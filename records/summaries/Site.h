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
    // Sites whose file is one document (JSON, XML) or needs its name: whether the text is one of
    // theirs, and reading it whole. Null where headings above tell the tournaments.
    bool (*Owns)(std::string_view text) = nullptr;
    SummaryRead (*ReadFile)(std::string_view text, std::string_view fileName,
                            const SummaryPlayers& players) = nullptr;
};

// The PokerStars form, which other sites write too: `prefix` heads it ("Betfair Tournament #").
Result ReadStarsForm(SummarySite site, std::string_view prefix, std::string_view head, Lines rest,
                     bool complete, const SummaryPlayers& players);

// Every site, in the order they are tried.
std::span<const SiteReader* const> Sites();

} // namespace summaries
