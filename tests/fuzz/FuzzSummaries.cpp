// Any bytes given to the tournament summary readers, as a file of one or several tournaments, a
// saved e-mail or a history: they refuse or read, never crash, and every finished tournament they
// read is an entry that checks and builds, its remark led by its key.
#include "FuzzCommon.h"
#include "records/Summaries.h"
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A comma as the decimal separator: the amounts must follow the user's separator.
    SetUserLocale(UserLocale{',', QStringLiteral("dd.MM.yyyy")});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    SummaryPlayers players;
    players.pokerstars = players.wpn = players.unibet =
        players.betfair = {"RiverQuill", "Hero", "Copper Finch"};
    // A name that gives a day (888poker) and a buy-in (an Open Tournament Summary without one).
    const SummaryRead read = ReadSummaries(bytes, players, "20250101 Night Owl $3.00 + $0.30.ots");
    if (read.notSummary && (!read.tournaments.empty() || !read.refused.empty())) std::abort();
    if (read.handHistory && !read.notSummary) std::abort();
    for (const SummaryRefusal& refusal : read.refused)
        if (refusal.reason.empty()) std::abort();
    for (const TournamentSummary& s : read.tournaments) {
        if (s.number.empty() || s.number.size() > 20 ||
            s.number.find_first_not_of("0123456789") != std::string::npos)
            std::abort();
        if (s.outcome != TournamentSummary::Outcome::Finished) continue;
        const std::string lead = SummaryKey(s);
        if (s.remark.compare(0, lead.size(), lead) != 0) std::abort();
        if (s.remark.size() > lead.size() && s.remark.compare(lead.size(), 2, "; ") != 0) std::abort();
        for (const AnsiString* text : {&s.type, &s.remark})
            for (char c : *text)
                if (static_cast<unsigned char>(c) < 32) std::abort(); // would break the data file's line
        const EntryInput input = SummaryEntryInput(s);
        // The check every entry passes refuses what no reader checks alone (a date outside 1980 to
        // 2107, a text too long): the import refuses such a tournament with its reason.
        if (CheckEntryInput(input)) continue;
        try {
            BuildEntry(input);
        } catch (...) {
            std::abort();
        }
    }
    return 0;
}
