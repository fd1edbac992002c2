#pragma once
// Tournament summaries as poker sites hand them out (GGPoker, PokerStars, Winamax): one file's
// bytes in, one tournament or the reason it is not one out. No file I/O here.
#include "platform/core/AnsiString.h"
#include "platform/core/DateTime.h"
#include "records/EntryInput.h"
#include <string>
#include <string_view>
#include <variant>
#include <vector>

enum class SummarySite { GGPoker, PokerStars, Winamax };
const char* SiteName(SummarySite site); // "GGPoker", "PokerStars", "Winamax"

// The player's screen names per site, for files that name the player only in their ranking.
struct SummaryPlayers {
    std::vector<std::string> ggpoker, pokerstars, winamax; // UTF-8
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
};

// Why a file is not a tournament: shown with the file's name.
struct SummaryRefusal {
    AnsiString reason; // "not a tournament summary", "cut short", ...
};

// Reads one file's bytes (UTF-8 with or without a byte-order mark, Windows-1252; LF or CR LF).
// Never throws on bad input.
std::variant<TournamentSummary, SummaryRefusal> ReadSummary(std::string_view bytes,
                                                            const SummaryPlayers& players);

// The entry a finished summary stands for, for CheckEntryInput and BuildEntry.
EntryInput SummaryEntryInput(TournamentSummary summary);
