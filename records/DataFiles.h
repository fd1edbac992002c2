#pragma once
// The two data files: "dados.kvr", one line of nine texts per entry, and "dados.kvb",
// one 64-byte record of numbers per entry, in master-table order.
#include "platform/core/Exception.h"
#include "platform/core/FilePair.h"
#include "platform/core/SafeFile.h"
#include "records/EntryTable.h"
#include <string>

// A save that is done but not yet in place: both new files are written whole and marked, and the
// next save or start puts them in place. The message says so; the entries are not lost.
class ESaveFinishedLater : public Exception {
  public:
    using Exception::Exception;
};

class DataFiles {
  public:
    explicit DataFiles(std::string folder = ".");

    const std::string& Folder() const { return folder_; }
    std::string TextPath() const { return folder_ + "/dados.kvr"; }
    std::string BinaryPath() const { return folder_ + "/dados.kvb"; }

    // Tidies the folder after a crash, holding the folder to itself: finishes or throws away a
    // save of the pair that was cut short, and removes the temporary files that the program's
    // own saves leave. Copies kept for the user stay. LoadData starts with it.
    void RecoverFolder();

    // Fills a master table that holds no entries. When the two files do not belong together,
    // nothing is loaded and copies of the files are kept beside them before any save can
    // replace them (one copy of a given pair, however often it is found); records beyond the
    // lines are kept the same way before a save drops them; a file that cannot be read blocks
    // every later save. Returns what the user should be told, in plain words, or an empty text
    // when all is well.
    AnsiString LoadData(TStringGrid& master);

    // Rewrites both files from the master table as one pair (platform/core/FilePair): at the
    // next start either both are new or both old. Raises Exception naming the file and the
    // reason; the old files then stay as they were. When another program has changed the pair
    // since it was loaded or saved, it is left alone: the entries are written beside it as
    // copies and the Exception says where. ESaveFinishedLater when the new files are written but
    // not yet in place.
    void SaveData(const TStringGrid& master);

    // With false, files that do not belong together are only reported: no copies are kept, nothing
    // is written, and saving is refused (for the command line, which must change nothing then). The
    // entries of a pair with records beyond its lines are loaded all the same.
    void SetKeepCopies(bool keep) { keepCopies_ = keep; }

    // A folder that cannot be written: LoadData tidies nothing and keeps no copies, and SaveData is
    // refused with a message that says the folder is read-only.
    void SetReadOnly();
    bool ReadOnly() const { return readOnly_; }

    // Where the entries are kept, once another program has changed the data files: the copies
    // beside them, as "<copy>" and "<copy>"; empty before. Every later save of the run replaces
    // those same copies.
    const AnsiString& KeptAside() const { return keptAside_; }
    // Whether the last LoadData found records beyond the lines (and loaded the entries).
    bool SurplusRecords() const { return surplus_; }

    // Why saving is refused, or empty.
    const AnsiString& SaveBlockedReason() const { return blocked_; }

  private:
    AnsiString RefuseUnreadable(const std::string& reason);
    size_t ParseEntries(FileReader& textFile, FileReader& binaryFile, size_t records, size_t textSize,
                        TStringGrid& master);
    std::string KeepCopy(const std::string& path, const std::string& stamp);
    std::string KeepBoth(bool hasText, bool hasBinary);
    void WriteConflictCopies(const TStringGrid& master, bool textChanged, bool binaryChanged);

    std::string folder_;
    AnsiString blocked_;
    bool keepCopies_ = true;
    bool readOnly_ = false;
    std::string conflictText_, conflictBinary_; // this run's copies beside a changed pair
    AnsiString keptAside_;
    bool surplus_ = false;
    // The pair as this program last loaded or saved it.
    FileStamp textStamp_, binaryStamp_;
    bool stamped_ = false; // false until the pair was loaded or saved: nothing to compare with
};

// The bytes of both files for a master table (exposed for tests and benchmarks).
void SerializeEntries(const TStringGrid& master, std::string& text, std::string& binary);
