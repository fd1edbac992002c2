#pragma once
// The one way entries come in from files: every reader (CSV, tournament summaries) turns its file
// into entry inputs, each with where it came from, and hands them to an EntryImport. The import
// checks and builds each one as the entry dialog's add does (CheckEntryInput, BuildEntry), finds
// the entries already here, words the summary shown before anything changes, and at the end adds
// the entries in one change with one save. Nothing reaches the master table before Commit/AddTo.
#include "platform/core/StringGrid.h"
#include "records/EntryInput.h"
#include "records/EntryTable.h"
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class DataFiles;

// Where an entry input came from.
struct EntrySource {
    std::string file; // as the user named it; "archive.zip: inner.txt" for a member of an archive
    int64_t line = 0; // the line where the entry starts, from 1; 0 for the whole file
};

struct ImportRefusal {
    EntrySource source;
    AnsiString reason;
};

// The date part of a packed date as yyyymmdd, or 0 when it names no valid date.
int PackedDay(int64_t packed);

// "1,234,567"
std::string Grouped(int64_t n);

// Reports progress (done of total, in whatever unit the reader counts: bytes, files); returns false
// to cancel. A cancelled import is simply dropped: nothing has changed.
using ImportProgress = std::function<bool(size_t done, size_t total)>;

// How the summary words what it counts. The defaults are the CSV import's words; another reader
// sets its own (a refusal named by file, say) and adds sentences of its own.
struct ImportWording {
    // A refusal's place in the list; the default is "line N".
    std::function<AnsiString(const EntrySource&)> place;
    const char* refusedOne = "1 line refused: ";
    const char* refusedMany = " lines refused: "; // after the grouped count
    const char* matchingOne = "1 line matches an entry already here";
    const char* matchingMany = " lines match entries already here"; // after the grouped count
    // Sentences that follow the entries to add, before the refusals ("12 tournaments skipped: not
    // finished yet."), each with its full stop.
    std::vector<AnsiString> notes;
};

// An entry input checked and built as EntryImport::Add does, ahead of the adding: a reader that
// reads many files at once on several threads makes its entries there, and adds them in order.
struct PreparedEntry {
    std::optional<BuiltEntry> built; // none when refused
    AnsiString refusal;              // the reason Add gives
};
PreparedEntry PrepareEntry(const EntryInput& input);

// The entries of one import, checked and built, and the inputs that were refused.
class EntryImport {
  public:
    EntryImport();
    ~EntryImport();
    EntryImport(const EntryImport&) = delete;
    EntryImport& operator=(const EntryImport&) = delete;

    // The entries already here, for matching; only read, and only until AddTo. Entries added
    // before this call are not matched.
    void MatchWith(const TStringGrid& master);
    // Room for about this many entries, so that a large import is not copied as it grows.
    void Reserve(size_t entries);

    // Checks the input as the add command does and builds its entry; or refuses it, with the
    // reason the add command would give ("... (Prize)"). Returns whether it was accepted.
    bool Add(const EntryInput& input, const EntrySource& source);
    // An entry that PrepareEntry built, checked already.
    void Add(const BuiltEntry& built);
    // Refuses what could not become an entry input at all (a line that does not read, a file that
    // is no summary).
    void Refuse(const EntrySource& source, AnsiString reason);

    // With true, AddTo adds the entries in the order of their dates (and times), those of one
    // date in the order they came; else in the order they came.
    void SetDateOrder(bool dateOrder) { dateOrder_ = dateOrder; }

    // Drops every entry and refusal: what a cancelled reading leaves.
    void Clear();

    int EntryCount() const { return int(matching_.size()); } // accepted inputs
    int MatchingCount() const { return matchingCount_; } // accepted inputs that match an entry already here
    bool Matches(int entry) const { return matching_[size_t(entry)] != 0; }
    const std::vector<ImportRefusal>& Refused() const { return refused_; }
    // An accepted entry's cell and record, entry from 0.
    std::string_view Cell(int col, int entry) const { return entries_.Cell(col, entry + 1); }
    const EntryRecord& Record(int entry) const { return *RecordOf(entries_, entry + 1); }
    // How many entries AddTo adds.
    int ToAdd(bool includeMatching) const {
        return includeMatching ? EntryCount() : EntryCount() - MatchingCount();
    }

    // Appends the accepted entries to the master table, all of them or those that match no entry
    // already here, in the order they were added (or of their dates); the master table takes over their
    // records. Returns how many were added. Leaves the import without entries.
    int AddTo(TStringGrid& master, bool includeMatching);

    // The end of every import, as one change: nothing when an input was refused and
    // `allOrNothing` (the command line); else AddTo, then `added` (the window rebuilds its view
    // there: ApplyFilters), then one SaveData, whose failure raises as SaveData raises (the
    // entries then stay in memory). Returns how many were added; 0 means nothing changed and
    // nothing was saved.
    int Commit(TStringGrid& master, DataFiles& files, bool includeMatching, bool allOrNothing,
               const std::function<void()>& added = {});

    // The summary shown before anything changes: the entries to add, the wording's notes, the
    // refused inputs with their reasons (the first ten), and the entries that match entries
    // already here.
    AnsiString Summary(bool includeMatching) const { return Summary(includeMatching, ImportWording()); }
    AnsiString Summary(bool includeMatching, const ImportWording& wording) const;

  private:
    class MasterIndex;
    TStringGrid entries_{kColumnCount, 2}; // rows 1.. hold the accepted entries; the last row stays blank
    int rows_ = 0;                         // entry rows filled
    std::vector<uint8_t> matching_;        // one for each accepted entry
    int matchingCount_ = 0;
    std::vector<ImportRefusal> refused_;
    std::unique_ptr<MasterIndex> index_;
    BuiltEntry built_; // the entry being built; its texts keep their memory from entry to entry
    bool dateOrder_ = false;
};
