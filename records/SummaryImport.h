#pragma once
// An import of tournament summaries: the files gathered from files, folders and archives, each read
// by its site's reader, and each finished tournament handed to the import core as one entry input.
// A tournament is never imported twice: one whose site and number stand at the start of an entry's
// remark already ("GGPoker #206881959 ...") is skipped, and so is one that occurs twice in one
// import; the core's matching of date, type, buy-in, place and prize guards behind that.
#include "records/ImportCore.h"
#include "records/SummaryFiles.h"
#include "records/Summaries.h"
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

struct SummaryImportOptions {
    SummaryPlayers players; // the player's names per site, for files that name them only in a ranking
    AnsiString type;        // one type for every entry; empty keeps each tournament's own
};

class SummaryImport {
  public:
    // `master` is only read: for the tournaments already here and for the matching.
    SummaryImport(const TStringGrid& master, SummaryImportOptions options);

    // Reads every summary under `paths` (files, folders, archives). Raises EFileError for a path
    // that does not exist; everything else that does not read is refused with its reason.
    void Read(const std::vector<std::string>& paths, const SummaryFileLimits& limits = {});
    // Files' bytes, each with the source that names it.
    void ReadFiles(const std::vector<SummaryFile>& files);
    // A file refused before it was read.
    void Refuse(const std::string& source, const AnsiString& reason);

    const EntryImport& Entries() const { return entries_; }
    const std::vector<ImportRefusal>& Refused() const { return entries_.Refused(); }
    int ToAdd(bool includeMatching) const { return entries_.ToAdd(includeMatching); }

    // What was left out, each counted.
    int AlreadyHere() const { return alreadyHere_; }
    int Twice() const { return twice_; }
    int NotFinished() const { return notFinished_; }
    int NotMoney() const { return notMoney_; }
    // The entries to add from one site.
    int ToAdd(SummarySite site, bool includeMatching) const;

    // The summary shown before anything changes: the entries to add, per site; what is skipped
    // and why; the refused files with their reasons; the tournaments that match entries here.
    AnsiString Summary(bool includeMatching) const;
    // One line for the status bar after an import that asked nothing: "Imported 3 tournaments from
    // GGPoker", the refused files with their reasons; empty when there is nothing to say.
    AnsiString StatusText(bool includeMatching) const;

    // The entries into `master` without a save, as the core's AddTo.
    int AddTo(TStringGrid& master, bool includeMatching) { return entries_.AddTo(master, includeMatching); }
    // The end of the import, as the core's Commit: one change, one save.
    int Commit(TStringGrid& master, DataFiles& files, bool includeMatching, bool allOrNothing,
               const std::function<void()>& added = {});

  private:
    // What one file reads to: the tournament, and for a finished one its entry; or the refusal.
    struct FileRead {
        std::optional<AnsiString> refused; // the reason
        SummarySite site = SummarySite::GGPoker;
        std::string key; // "GGPoker #206881959"
        TournamentSummary::Outcome outcome = TournamentSummary::Outcome::NotFinished;
        PreparedEntry entry;
    };
    void ReadOne(std::string_view bytes, FileRead& read) const;
    // Taken in the order of the files.
    void Take(const std::string& source, FileRead& read);

    SummaryImportOptions options_;
    EntryImport entries_;
    std::vector<SummarySite> sites_; // the site of each accepted entry
    std::unordered_set<std::string> here_, seen_; // "GGPoker #206881959"
    int alreadyHere_ = 0, twice_ = 0, notFinished_ = 0, notMoney_ = 0;
};

// The site and number at the start of a remark ("GGPoker #206881959"), or an empty text.
std::string SummaryKeyOfRemark(std::string_view remark);
