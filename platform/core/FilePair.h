#pragma once
// Two files replaced together: as seen at the next start-up, a save of the pair has happened
// whole or not at all, wherever the process died. The steps and what each crash leaves are
// described in FilePair.cpp.
#include "platform/core/SafeFile.h"
#include <string>
#include <vector>

// What tells a file apart from one that another program put in its place or changed.
struct FileStamp {
    bool exists = false;
    unsigned long long device = 0, inode = 0;
    long long size = 0, modifiedSeconds = 0, modifiedNanoseconds = 0;
    bool operator==(const FileStamp&) const = default;
};
// Raises EFileError when the file's state cannot be read.
FileStamp StampOf(const std::string& path);

class FilePairWriter {
  public:
    FilePairWriter(std::string first, std::string second);
    ~FilePairWriter(); // a save that was not committed leaves the old pair and no temporary file
    FilePairWriter(const FilePairWriter&) = delete;
    FilePairWriter& operator=(const FilePairWriter&) = delete;

    // Creates both temporary files; the writers then take the new bytes.
    void Create();
    SafeFileWriter& First() { return first_; }
    SafeFileWriter& Second() { return second_; }
    // Syncs both, marks the save as done, puts both in place and removes the mark.
    // Raises EFileError naming the file; before the mark the old pair stays as it was, after it
    // the next RecoverFilePair finishes the save.
    void Commit();
    // Once marked, the save is done, even if Commit then failed: the next RecoverFilePair puts
    // the new files in place, with these stamps (a rename keeps them).
    bool Marked() const { return marked_; }
    const FileStamp& NewFirstStamp() const { return newFirst_; }
    const FileStamp& NewSecondStamp() const { return newSecond_; }

  private:
    SafeFileWriter first_, second_;
    bool marked_ = false;
    FileStamp newFirst_, newSecond_;
};

// The fixed names a pair save works with.
std::string SavingPath(const std::string& path);  // "<path>.saving": a new file not yet in place
std::string MarkerPath(const std::string& first); // "<first>.commit": the pair is whole, put it in place

// Finishes a pair save that a crash cut short after its mark (both files then take their new
// bytes), or throws away one cut short before it (both keep their old bytes).
// Returns true when it finished one. Raises EFileError when a rename or removal fails.
bool RecoverFilePair(const std::string& first, const std::string& second);

// Removes, in `folder`, the temporary files that an interrupted replacement of one of the named
// files left: "<name>.tmp-XXXXXX" and the same after any copy suffix ("<name>.<copy>.tmp-XXXXXX").
// Nothing else is touched. Returns the names that could not be removed.
std::vector<std::string> RemoveTemporaryFiles(const std::string& folder,
                                              const std::vector<std::string>& names);
