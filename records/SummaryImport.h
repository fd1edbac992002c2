#pragma once
// An import of tournament summaries: the files gathered from files, folders and archives, each read
// by its site's reader, and each finished tournament handed to the import core as one entry input.
// Each file and each tournament stands alone: one that does not read is refused with its reason and
// the others go on. A tournament is never imported twice: one whose key ("GGPoker #206881959")
// begins an entry's remark is already here, one that the data folder's list of imported tournaments
// holds but no entry does was deleted here and stays away unless asked for again, and one found
// twice in one import is taken once; the core's matching of date, type, buy-in, place and prize
// guards behind that. A fuller summary of a tournament whose entry nobody changed updates it.
#include "records/ImportCore.h"
#include "records/ImportedTournaments.h"
#include "records/Summaries.h"
#include "records/SummaryFiles.h"
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct SummaryImportOptions {
    SummaryPlayers players; // the player's names per site, for files that name them only in a ranking
    AnsiString type;        // one type for every entry; empty keeps each tournament's own
    bool again = false;     // adds the tournaments deleted here before
    // Files named one by one count as found in a folder: what is no summary is passed over, as a
    // watched folder's files are.
    bool inFolder = false;
};

class SummaryImport {
  public:
    // `master` is only read until Commit: for the tournaments already here and for the matching.
    // `dataFolder` holds the list of imported tournaments; with none, every tournament counts as
    // never imported and no list is written.
    SummaryImport(const TStringGrid& master, SummaryImportOptions options, std::string dataFolder = {});
    ~SummaryImport();

    // Reads every summary under `paths` (files, folders, archives). Raises EFileError for a path
    // that does not exist; everything else that does not read is refused with its reason.
    void Read(const std::vector<std::string>& paths, const SummaryFileLimits& limits = {});
    // Files' bytes, each with the source that names it.
    void ReadFiles(const std::vector<SummaryFile>& files);
    // A file refused before it was read.
    void Refuse(const std::string& source, const AnsiString& reason);
    // Whether the tournaments deleted here before are added again.
    void SetAgain(bool again);

    const EntryImport& Entries() const;
    const std::vector<ImportRefusal>& Refused() const { return Entries().Refused(); }
    int ToAdd(bool includeMatching) const { return Entries().ToAdd(includeMatching); }

    // What was left out, each counted.
    int AlreadyHere() const { return Settled().alreadyHere; }
    int Deleted() const { return Settled().deleted; } // deleted here before, and not asked for again
    int Twice() const { return Settled().twice; }
    int NotFinished() const { return Settled().notFinished; }
    int NotMoney() const { return Settled().notMoney; }
    int PassedOver() const { return passedOver_; } // files in folders and archives that are no summary
    // Entries here that a fuller summary updates.
    int Updates() const { return int(Settled().updates.size()); }
    // The entries to add from one site or room.
    int ToAdd(const std::string& site, bool includeMatching) const;

    // The summary shown before anything changes, a line for each site and each reason: the entries
    // to add per site, the updates, what is skipped and why, the refused files' count, the
    // tournaments that match entries here. The refused files themselves are Refused().
    AnsiString Summary(bool includeMatching) const;
    // One line for the status bar after an import: "Imported 3 tournaments from GGPoker", the
    // updates, the refused files with their reasons; empty when there is nothing to say.
    AnsiString StatusText(bool includeMatching) const;
    // A refused file as the summary lists it: "gg.zip: GG1.txt: not a tournament summary".
    static AnsiString RefusalLine(const ImportRefusal& refusal);

    // The end of the import, as one change: nothing when a file was refused and `allOrNothing`;
    // else the updates in place and the new entries at the end in date order, then `changed` (the
    // window rebuilds its view and keeps the change for undo there), one SaveData, then the list
    // of imported tournaments. Returns the entries added and updated; 0 means no entry changed.
    // Everything counted is cleared with the entries.
    int Commit(TStringGrid& master, DataFiles& files, bool includeMatching, bool allOrNothing,
               const std::function<void()>& changed = {});
    // After Commit: the rows whose entries were updated, and those entries as they were (rows
    // 0..), for undo.
    const std::vector<int>& UpdatedRows() const { return updatedRows_; }
    std::unique_ptr<TStringGrid> TakeReplaced() { return std::move(replaced_); }

  private:
    // One tournament as read, in the order of the files.
    struct Tournament {
        std::string source; // the file
        std::string key;    // "GGPoker #206881959"
        std::string site;   // the room or site, for the lines per site
        TournamentSummary::Outcome outcome = TournamentSummary::Outcome::NotFinished;
        int rank = 0;        // which of two reads of one tournament is kept: the higher
        PreparedEntry entry; // built for a finished one
        AnsiString where;    // "" or "tournament #123: ", before a refusal's reason
    };
    // What the tournaments come to against the entries here; worked out again when they change.
    struct Outcome {
        int alreadyHere = 0, deleted = 0, twice = 0, notFinished = 0, notMoney = 0;
        std::vector<AnsiString> alreadyHereEntries;  // the entries that hold the keys, the first few
        std::vector<AnsiString> differing;           // "kept GG2.txt, left GG2 (1).txt"
        std::vector<std::string> sites;              // the site of each accepted entry
        std::vector<size_t> accepted;                // tournaments_ index of each accepted entry
        std::vector<std::pair<int, size_t>> updates; // master row, tournaments_ index
    };
    const Outcome& Settled() const;
    void Settle() const;
    void Take(const std::string& source, std::string_view fileName, TournamentSummary summary, size_t count);

    const TStringGrid& master_;
    SummaryImportOptions options_;
    std::string dataFolder_;
    ImportedTournaments imported_;
    std::unordered_map<std::string, int> here_; // key to the master row that holds it
    std::vector<Tournament> tournaments_;
    std::vector<ImportRefusal> refused_; // files and tournaments that do not read
    int passedOver_ = 0, handHistories_ = 0;
    // Worked out from the above on demand.
    mutable bool settled_ = false;
    mutable Outcome outcome_;
    mutable EntryImport entries_;
    std::vector<int> updatedRows_;
    std::unique_ptr<TStringGrid> replaced_;
};
