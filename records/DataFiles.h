#pragma once
// The two data files: "dados.kvr", one line of nine texts per entry, and "dados.kvb",
// one 64-byte record of numbers per entry, in master-table order.
#include "platform/core/SafeFile.h"
#include "records/EntryTable.h"
#include <string>

class DataFiles {
  public:
    explicit DataFiles(std::string folder = ".");

    std::string TextPath() const { return folder_ + "/dados.kvr"; }
    std::string BinaryPath() const { return folder_ + "/dados.kvb"; }

    // Fills a master table that holds no entries. When the two files do not belong together,
    // nothing is loaded and copies of the files are kept beside them before any save can
    // replace them; a file that cannot be read blocks every later save. Returns what the
    // user should be told, in plain words, or an empty text when all is well.
    AnsiString LoadData(TStringGrid& master);

    // Rewrites both files from the master table. Both new files are written and synced
    // before either replaces its old one. Raises Exception naming the file and the reason;
    // the old files then stay as they were.
    void SaveData(const TStringGrid& master);

    // With false, files that do not belong together are only reported: no copies are kept, nothing
    // is written, and saving is refused (for the command line, which must change nothing then).
    void SetKeepCopies(bool keep) { keepCopies_ = keep; }

    // Why saving is refused, or empty.
    const AnsiString& SaveBlockedReason() const { return blocked_; }

  private:
    AnsiString RefuseUnreadable(const std::string& reason);
    size_t ParseEntries(FileReader& textFile, FileReader& binaryFile, size_t records, TStringGrid& master);
    std::string KeepCopy(const std::string& path, std::string_view content, const std::string& stamp);

    std::string folder_;
    AnsiString blocked_;
    bool keepCopies_ = true;
};

// The bytes of both files for a master table (exposed for tests and benchmarks).
void SerializeEntries(const TStringGrid& master, std::string& text, std::string& binary);
