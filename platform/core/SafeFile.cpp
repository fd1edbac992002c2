/*
 * Replaces a file atomically and reads files in pieces. SafeFileWriter writes the new content to a
 * temporary file beside the target, gives it the old file's permission bits, buffers writes up to
 * 1 MiB, and on Finish flushes, syncs and closes it. Commit then renames it over the target and
 * syncs the folder. Two process-wide test settings reach into every save: a hook called at named
 * steps, and a byte budget that acts like a full disk. FileReader refuses anything that is not a
 * regular file, and ReadFully keeps calling the read until the piece is complete or the file ends.
 */
#include "platform/core/SafeFile.h"
#include "platform/core/Exception.h"
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// A function-local static exists at first use, whatever order statics are initialised in; an empty
// hook makes every fault point do nothing.
std::function<void(const std::string&)>& FaultHook() {
    static std::function<void(const std::string&)> hook;
    return hook;
}

// Bytes that may still be written, or -1 for no limit.
int64_t& WriteBudget() {
    static int64_t budget = -1;
    return budget;
}

// Builds a message such as: Cannot write "a.txt": followed by the system's text; `err` is kept as
// the error's code.
[[noreturn]] void Fail(const std::string& path, const char* what, int err) {
    throw EFileError("Cannot " + std::string(what) + " \"" + path + "\": " + SystemErrorText(err), err);
}

// Of `wanted` bytes, how many may be written now; raises "no space left" when none may.
size_t TakeFromBudget(const std::string& path, size_t wanted) {
    // With a budget of 10, a 4-byte write passes whole and leaves 6; a following 8-byte write is
    // cut to 6 and leaves 0. Only the next write raises ENOSPC, so a disk that fills shows a short
    // write first.
    int64_t& left = WriteBudget();
    if (left < 0) return wanted;
    if (left == 0) Fail(path, "write", ENOSPC);
    const int64_t taken = std::min(int64_t(wanted), left);
    left -= taken;
    return size_t(taken);
}

mode_t DefaultMode() {
    // The umask can only be read by setting it, so it is set to 0 and restored at once; a mask of
    // 022 gives 0644.
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}
} // namespace

static bool& SyncSetting() {
    static bool sync = true;
    return sync;
}
static bool SyncEnabled() { return SyncSetting(); }

void SetFileSyncForMeasurements(bool sync) { SyncSetting() = sync; }

bool FileSyncEnabled() { return SyncEnabled(); }

std::string FolderOf(const std::string& path) {
    auto slash = path.rfind('/');
    // "a/b.txt" gives "a", "/b" gives "/", and "b" gives ".".
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

void SyncFolder(const std::string& folder) {
    int err = 0;
    try {
        // The hook runs before the real sync, so a test can fail a sync that the disk would let
        // pass; an error from it with no code counts as EIO.
        FileFaultPoint("sync folder");
    } catch (const EFileError& e) { // from a test's fault hook, as from a failing disk
        err = e.ErrorCode() ? e.ErrorCode() : EIO;
    }
    if (!err && SyncEnabled()) {
        const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir < 0) Fail(folder, "sync", errno);
        if (fsync(dir) != 0) err = errno;
        close(dir);
    }
    // EINVAL: the filesystem cannot sync a folder (some network, shared and FUSE folders). Its
    // renames last as far as it lets them; there is nothing more to ask of it.
    if (err && err != EINVAL) Fail(folder, "sync", err);
}

void SetWriteFaultAfter(std::optional<size_t> bytes) { WriteBudget() = bytes ? int64_t(*bytes) : -1; }

void SetFileFaultHook(std::function<void(const std::string&)> hook) { FaultHook() = std::move(hook); }

void FileFaultPoint(const std::string& step) {
    if (FaultHook()) FaultHook()(step);
}

SafeFileWriter::SafeFileWriter(std::string path, std::string tempPath)
    : path_(std::move(path)), temp_(std::move(tempPath)), fixedTemp_(!temp_.empty()) {}

SafeFileWriter::~SafeFileWriter() {
    if (fd_ >= 0) close(fd_);
    if (!temp_.empty() && !keepTemp_) unlink(temp_.c_str()); // the save has failed already: nothing to report
}

void SafeFileWriter::Create() {
    FileFaultPoint("prepare " + path_);
    if (fixedTemp_) {
        // O_TRUNC reuses a file left at the fixed name by an earlier attempt, and O_NOFOLLOW
        // refuses a link standing at that name. Mode 0600 holds until fchmod below.
        fd_ = open(temp_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd_ < 0) Fail(path_, "create a temporary file beside", errno);
    } else {
        // mkstemp replaces the Xs with a unique suffix. temp_ is set only once the file exists, so
        // the destructor unlinks only a file this writer made.
        std::string pattern = path_ + ".tmp-XXXXXX";
        fd_ = mkstemp(pattern.data());
        if (fd_ < 0) Fail(path_, "create a temporary file beside", errno);
        temp_ = pattern;
    }
    struct stat old{};
    // The new file takes the old one's permission bits, so the rename keeps them; when no file
    // stands at the path yet, it takes 0666 less the umask.
    if (fchmod(fd_, stat(path_.c_str(), &old) == 0 ? (old.st_mode & 07777) : DefaultMode()) != 0)
        Fail(path_, "create a temporary file beside", errno);
    buffer_.reserve(kBufferSize);
}

void SafeFileWriter::Write(std::string_view bytes) {
    // With 0.9 MiB buffered, a 0.2 MiB piece first flushes the buffer and is then buffered. A
    // piece of 2 MiB flushes the buffer and is written straight out, without a copy.
    if (buffer_.size() + bytes.size() > kBufferSize) {
        Flush();
        if (bytes.size() >= kBufferSize) { // a large piece goes straight through
            WriteOut(bytes);
            return;
        }
    }
    buffer_.append(bytes);
}

void SafeFileWriter::Flush() {
    WriteOut(buffer_);
    buffer_.clear();
}

void SafeFileWriter::WriteOut(std::string_view bytes) {
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        FileFaultPoint("write " + path_);
        // Each system call asks for at most INT_MAX bytes. A short write just goes round the loop
        // again, and an interrupted one is retried.
        const size_t chunk = TakeFromBudget(path_, std::min(left, size_t(INT_MAX)));
        ssize_t n = write(fd_, p, chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail(path_, "write", errno);
        }
        p += n;
        left -= size_t(n);
    }
}

void SafeFileWriter::Finish() {
    Flush();
    // The sync comes before close, so the data is on disk before the rename makes it visible. fd_
    // is set to -1 before close, so the destructor never closes it a second time, even when close
    // fails.
    if (SyncEnabled() && fsync(fd_) != 0) Fail(path_, "write", errno);
    int fd = fd_;
    fd_ = -1;
    if (close(fd) != 0) Fail(path_, "write", errno);
}

void SafeFileWriter::Prepare(std::string_view content) {
    Create();
    Write(content);
    Finish();
}

void SafeFileWriter::PutInPlace() {
    FileFaultPoint("commit " + path_);
    // temp_ is cleared only after a successful rename, so the destructor does not unlink the file
    // now standing at path_. After a failure, the destructor removes the temporary file.
    if (rename(temp_.c_str(), path_.c_str()) != 0) Fail(path_, "replace", errno);
    temp_.clear();
}

void SafeFileWriter::Commit() {
    PutInPlace();
    SyncFolder(FolderOf(path_));
}

void ReplaceFile(const std::string& path, std::string_view content) {
    // If Prepare or Commit raises, the writer's destructor removes the temporary file and the old
    // file stays untouched.
    SafeFileWriter writer(path);
    writer.Prepare(content);
    writer.Commit();
}

FileReader::~FileReader() {
    if (fd_ >= 0) close(fd_);
}

bool FileReader::Open(const std::string& path) {
    path_ = path;
    // Not blocking, so that opening a FIFO returns at once and is refused below.
    fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) {
        if (errno == ENOENT) return false;
        Fail(path, "open", errno);
    }
    struct stat st{};
    if (fstat(fd_, &st) != 0) Fail(path, "read", errno);
    if (S_ISDIR(st.st_mode)) Fail(path, "read", EISDIR);
    // A FIFO, a device or a socket is refused here, before any read could hang on it.
    if (!S_ISREG(st.st_mode)) Fail(path, "read", kNotRegularFileError);
    const int flags = fcntl(fd_, F_GETFL);
    // Clears the flag set for the open, so the reads that follow wait for data as usual.
    if (flags < 0 || fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) != 0) Fail(path, "read", errno);
    size_ = st.st_size > 0 ? size_t(st.st_size) : 0;
    return true;
}

namespace {
// Calls `read(at, count)` until n bytes are in or the file ends; `read` returns what the system
// call does.
template <class Read> size_t ReadFully(const std::string& path, char* buffer, size_t n, Read&& read) {
    size_t done = 0;
    while (done < n) {
        // The third argument, the count done so far, lets ReadAt advance its offset; Read ignores
        // it.
        ssize_t got = read(buffer + done, std::min(n - done, size_t(INT_MAX)), done);
        if (got < 0) {
            if (errno == EINTR) continue;
            Fail(path, "read", errno);
        }
        // Zero means end of file, so the count returned is short only there.
        if (got == 0) break;
        done += size_t(got);
    }
    return done;
}
} // namespace

size_t FileReader::Read(char* buffer, size_t n) {
    // Plain read moves the descriptor's position, so successive calls continue where the last one
    // stopped.
    return ReadFully(path_, buffer, n, [&](char* at, size_t count, size_t) { return read(fd_, at, count); });
}

size_t FileReader::ReadAt(char* buffer, size_t n, size_t offset) const {
    return ReadFully(path_, buffer, n, [&](char* at, size_t count, size_t done) {
        return pread(fd_, at, count, off_t(offset + done));
    });
}

bool ReadWholeFile(const std::string& path, std::string& content) {
    content.clear();
    FileReader file;
    if (!file.Open(path)) return false;
    // Starts from the size seen at open. Resizing to the count read covers a file that shrank, and
    // the loop below covers one that grew.
    content.resize(file.Size());
    content.resize(file.Read(content.data(), content.size()));
    char more[1 << 16]; // the file may have grown since it was opened
    while (size_t n = file.Read(more, sizeof more)) content.append(more, n);
    return true;
}
