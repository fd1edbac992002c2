#include "platform/core/SafeFile.h"
#include "platform/core/Exception.h"
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
std::function<void(const std::string&)>& FaultHook() {
    static std::function<void(const std::string&)> hook;
    return hook;
}

std::string FolderOf(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

[[noreturn]] void Fail(const std::string& path, const char* what, int err) {
    throw EFileError("Cannot " + std::string(what) + " \"" + path + "\": " + SystemErrorText(err), err);
}

mode_t DefaultMode() {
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

void SetFileFaultHook(std::function<void(const std::string&)> hook) { FaultHook() = std::move(hook); }

void FileFaultPoint(const std::string& step) {
    if (FaultHook()) FaultHook()(step);
}

SafeFileWriter::SafeFileWriter(std::string path) : path_(std::move(path)) {}

SafeFileWriter::~SafeFileWriter() {
    if (fd_ >= 0) close(fd_);
    if (!temp_.empty()) unlink(temp_.c_str());
}

void SafeFileWriter::Create() {
    FileFaultPoint("prepare " + path_);
    std::string pattern = path_ + ".tmp-XXXXXX";
    fd_ = mkstemp(pattern.data());
    if (fd_ < 0) Fail(path_, "create a temporary file beside", errno);
    temp_ = pattern;
    struct stat old{};
    fchmod(fd_, stat(path_.c_str(), &old) == 0 ? (old.st_mode & 07777) : DefaultMode());
    buffer_.reserve(kBufferSize);
}

void SafeFileWriter::Write(std::string_view bytes) {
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
        ssize_t n = write(fd_, p, std::min(left, size_t(INT_MAX)));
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

void SafeFileWriter::Commit() {
    FileFaultPoint("commit " + path_);
    if (rename(temp_.c_str(), path_.c_str()) != 0) Fail(path_, "replace", errno);
    temp_.clear();
    int dir = SyncEnabled() ? open(FolderOf(path_).c_str(), O_RDONLY | O_DIRECTORY) : -1;
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
}

void ReplaceFile(const std::string& path, std::string_view content) {
    SafeFileWriter writer(path);
    writer.Prepare(content);
    writer.Commit();
}

FileReader::~FileReader() {
    if (fd_ >= 0) close(fd_);
}

bool FileReader::Open(const std::string& path) {
    path_ = path;
    fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
        if (errno == ENOENT) return false;
        Fail(path, "open", errno);
    }
    struct stat st{};
    if (fstat(fd_, &st) != 0) Fail(path, "read", errno);
    if (S_ISDIR(st.st_mode)) Fail(path, "read", EISDIR);
    size_ = st.st_size > 0 ? size_t(st.st_size) : 0;
    return true;
}

size_t FileReader::Read(char* buffer, size_t n) {
    size_t done = 0;
    while (done < n) {
        ssize_t got = read(fd_, buffer + done, std::min(n - done, size_t(INT_MAX)));
        if (got < 0) {
            if (errno == EINTR) continue;
            Fail(path_, "read", errno);
        }
        if (got == 0) break;
        done += size_t(got);
    }
    return done;
}

bool ReadWholeFile(const std::string& path, std::string& content) {
    content.clear();
    FileReader file;
    if (!file.Open(path)) return false;
    content.resize(file.Size());
    content.resize(file.Read(content.data(), content.size()));
    char more[1 << 16]; // the file may have grown since it was opened
    while (size_t n = file.Read(more, sizeof more)) content.append(more, n);
    return true;
}
