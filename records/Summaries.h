#pragma once
// Tournament summaries as poker sites hand them out: one file's bytes in, its tournaments and the
// reasons some do not read out. No file I/O here; each site's reader is in records/summaries/.
#include "platform/core/AnsiString.h"
#include "platform/core/DateTime.h"
#include "records/EntryInput.h"
#include <string>
#include <string_view>
#include <variant>
#include <vector>

enum class SummarySite {
    GGPoker,
    PokerStars,
    Winamax,
    WinningPokerNetwork,
    Poker888,
    IPoker,
    Unibet,
    Betfair
};
const char* SiteName(SummarySite site); // "GGPoker", "PokerStars", "Winamax"

// The player's screen names per site, for files that name the player only in their ranking.
struct SummaryPlayers {
    std::vector<std::string> ggpoker, pokerstars, winamax, wpn, unibet, betfair; // UTF-8
    const std::vector<std::string>& Of(SummarySite site) const;
};

// One tournament read from one summary file.
struct TournamentSummary {
    SummarySite site = SummarySite::GGPoker;
    std::string number; // the site's tournament number, digits, e.g. "206881959"
    enum class Outcome { Finished, NotFinished, NotMoney } outcome = Outcome::Finished;
    // Only meaningful when Finished; the rest are the entry's fields as EntryInput texts:
    TDateTime start; // the start as written (the first stamp where there are two)
    AnsiString type; // the tournament's name without its number and buy-in, else the game
    // Totals over every entry, rebuy and add-on, as FloatToStr writes them: the user's decimal
    // separator, as the entry dialog would hold them ("10.5", or "10,5").
    AnsiString buyIn;
    AnsiString rake;
    AnsiString currency; // as the player's currency list writes it: "US$", "€", "R$", ...
    AnsiString entrants, placesPaid, place, prize, minutes; // integer / decimal texts
    // "GGPoker #206881959" first, then "; " and each extra: "GGPoker #206881959; 2 entries; bounties 875.00".
    AnsiString remark;
    std::string room; // the name in the remark's key "<room> #<number>"; empty for SiteName(site)
};

// Why a file is not a tournament: shown with the file's name.
struct SummaryRefusal {
    AnsiString reason; // "not a tournament summary", "cut short", ...
};

// What one file holds.
struct SummaryRead {
    // Every tournament of the file that reads, in file order (finished, not finished, not money:
    // outcome says).
    std::vector<TournamentSummary> tournaments;
    // Tournaments of the file that do not read, or the whole file; in a file of several, the reason
    // starts with its place: "tournament 3 (#1789790449): ...".
    std::vector<SummaryRefusal> refused;
    // No summary this program reads (a hand history or any other file): passed over inside folders
    // and archives, refused "not a tournament summary" when named one by one.
    bool notSummary = false;
    bool handHistory = false; // ... and it is a hand history
};

// Reads one file's bytes (UTF-8 with or without a byte-order mark, Windows-1252; LF, CR LF or CR).
// `fileName` is the file's name without its folders. Never throws on bad input.
SummaryRead ReadSummaries(std::string_view bytes, const SummaryPlayers& players,
                          std::string_view fileName = {});

// The file's first tournament, or why it has none.
std::variant<TournamentSummary, SummaryRefusal> ReadSummary(std::string_view bytes,
                                                            const SummaryPlayers& players);

// The remark's key: "<room or site> #<number without leading zeros>".
std::string SummaryKey(const TournamentSummary& summary);

// The entry a finished summary stands for, for CheckEntryInput and BuildEntry.
EntryInput SummaryEntryInput(TournamentSummary summary);
