#pragma once
// Replacing a file without ever leaving it half written: the new content goes to a temporary
// file in the same folder, is flushed and synced, and only then renamed over the old file.
// Errors raise EFileError with a message that names the file and the system's reason.
#include "platform/core/AnsiString.h"
#include <functional>
#include <memory>
#include <optional>
#include <string>

class SafeFileWriter {
  public:
    // The temporary file gets a fresh unique name beside the file, or `tempPath` when given.
    explicit SafeFileWriter(std::string path, std::string tempPath = {});
    ~SafeFileWriter(); // removes the temporary file unless it was committed
    // It owns the descriptor and the temporary file: a copy would close and remove them twice.
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    const std::string& Path() const { return path_; }
    // Creates the temporary file; Write then appends to it and Finish flushes, syncs and closes it.
    void Create();
    void Write(std::string_view bytes);
    void Finish();
    // All three at once.
    void Prepare(std::string_view content);
    // Renames the prepared file over the target, then syncs the folder.
    void Commit();
    // Only the rename of Commit: the caller syncs the folder.
    void PutInPlace();
    // After Finish: the temporary file stays where it is when the writer goes.
    void KeepTemporaryFile() { keepTemp_ = true; }
    const std::string& TemporaryPath() const { return temp_; }

  private:
    static constexpr size_t kBufferSize = size_t(1) << 20;
    void Flush();
    void WriteOut(std::string_view bytes);

    std::string path_;
    std::string temp_;
    bool fixedTemp_ = false;
    bool keepTemp_ = false;
    int fd_ = -1;
    std::string buffer_;
};

// Syncs a folder, so that the renames and removals in it last. Raises EFileError; a filesystem
// that cannot sync folders at all (EINVAL) counts as synced.
void SyncFolder(const std::string& folder);
// The folder part of a path ("." for a bare name).
std::string FolderOf(const std::string& path);

// Writes `content` to `path` through a SafeFileWriter.
void ReplaceFile(const std::string& path, std::string_view content);

// A file read from its start in pieces, so that a large file needs no copy of itself in memory.
class FileReader {
  public:
    FileReader() = default;
    ~FileReader();
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    // False when the file does not exist; raises EFileError when it exists but cannot be read,
    // and when it is no regular file (a device or a FIFO would hang the read or never end).
    bool Open(const std::string& path);
    size_t Size() const { return size_; } // when opened
    // Reads up to n bytes; fewer only at the end of the file. Raises EFileError on a failure.
    size_t Read(char* buffer, size_t n);
    // Reads up to n bytes from `offset` without moving the position of Read; several threads may
    // call it at once. Fewer bytes only at the end of the file. Raises EFileError on a failure.
    size_t ReadAt(char* buffer, size_t n, size_t offset) const;

  private:
    std::string path_;
    int fd_ = -1;
    size_t size_ = 0;
};

// Reads a whole file. Raises EFileError when it exists but cannot be read;
// returns false when it does not exist.
bool ReadWholeFile(const std::string& path, std::string& content);

// For benchmarks only: leaves out the syncs to disk, whose time is the disk's and not the program's.
void SetFileSyncForMeasurements(bool sync);
bool FileSyncEnabled();

// For tests: called at each named step of a save ("prepare <path>", "write <path>" before each
// write to the file, "commit <path>", "sync folder" before each sync of a folder (an EFileError
// thrown there is that sync's error), and the steps of a pair save); whatever it throws stops the
// save there, as a failing disk would, and a hook that ends the process there is a crash at that step.
void SetFileFaultHook(std::function<void(const std::string& step)> hook);
void FileFaultPoint(const std::string& step);
// For tests: every write fails with "no space left" once this many more bytes have been
// written, as on a full disk; an empty value writes without limit.
void SetWriteFaultAfter(std::optional<size_t> bytes);
