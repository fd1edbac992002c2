#pragma once
// Entries as CSV, for spreadsheets and other trackers: UTF-8 without a byte-order mark, fields
// quoted where needed with quotes doubled inside, lines ending in CR LF, one heading line.
#include "platform/core/StringGrid.h"
#include "records/EntryTable.h"
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

extern const char* const CsvHeading; // without its line end

// The CSV of the entry rows of either table, in table order, heading first.
std::string CsvOf(const TStringGrid& table);
// Calls `sink` with the CSV in pieces of about a megabyte, so that a large table needs no second
// copy of itself in memory.
void WriteCsv(const TStringGrid& table, const std::function<void(std::string_view)>& sink);
// Writes the CSV of `table` into what `path` names (platform/core/NamedFile): a file is replaced
// safely. Raises Exception naming the file and the reason.
void ExportCsv(const TStringGrid& table, const std::string& path);

struct CsvRefusal {
    int64_t line; // the line where the refused record starts, 1 for the heading
    AnsiString reason;
};

// A checked CSV file: the entries it holds, built as the add command builds them, and the lines
// that were refused. Nothing reaches the master table until AddTo.
class CsvImport {
  public:
    CsvImport();
    ~CsvImport();
    CsvImport(const CsvImport&) = delete;
    CsvImport& operator=(const CsvImport&) = delete;

    int EntryCount() const { return entryCount_; } // accepted lines
    int MatchingCount() const { return matchingCount_; } // accepted lines that match an entry already here
    bool Matches(int entry) const { return matching_[size_t(entry)] != 0; }
    const std::vector<CsvRefusal>& Refused() const { return refused_; }
    // An accepted entry's cell and record, entry from 0.
    std::string_view Cell(int col, int entry) const;
    const EntryRecord& Record(int entry) const;
    // How many entries AddTo adds.
    int ToAdd(bool includeMatching) const {
        return includeMatching ? EntryCount() : EntryCount() - MatchingCount();
    }

    // Appends the accepted entries to the master table, all of them or those that match no entry
    // already here; the master table takes over their records. Returns how many were added.
    int AddTo(TStringGrid& master, bool includeMatching);

    // The summary shown before anything changes: entries to add, the refused lines with their
    // reasons, and the lines that match entries already here.
    AnsiString Summary(bool includeMatching) const;

  private:
    friend class CsvPartReader;
    friend class CsvReading;
    struct Part; // the entries read from one stretch of the file
    void Take(std::unique_ptr<Part> part);
    std::pair<const TStringGrid*, int> RowOf(int entry) const;

    std::vector<std::unique_ptr<Part>> parts_; // in file order
    std::vector<int> firstOf_;                 // the first entry of each part
    std::vector<uint8_t> matching_;
    std::vector<CsvRefusal> refused_;
    int entryCount_ = 0;
    int matchingCount_ = 0;
};

// Reports progress (bytes done of all); returns false to cancel.
using CsvProgress = std::function<bool(size_t done, size_t total)>;

// Checks every line of `content` and builds the accepted entries; `master` is only read, for the
// entries already here. Returns false when `progress` cancelled.
bool ReadCsv(std::string_view content, const TStringGrid& master, CsvImport& result,
             const CsvProgress& progress = {});
// The same for a file. Raises EFileError when it cannot be read.
bool ImportCsvFile(const std::string& path, const TStringGrid& master, CsvImport& result,
                   const CsvProgress& progress = {});

// For tests: the reading cut into `parts` (0: a few for each thread the machine runs at once, for a
// large file), read by at least two threads, `window` bytes read at a time (0: the usual size).
void SetCsvReadLayout(int parts, size_t window);
