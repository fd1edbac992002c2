#include "platform/core/SafeFile.h"
#include "platform/core/Exception.h"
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

void SetFileFaultHook(std::function<void(const std::string&)> hook) { FaultHook() = std::move(hook); }

void FileFaultPoint(const std::string& step) {
    if (FaultHook()) FaultHook()(step);
}

SafeFileWriter::SafeFileWriter(std::string path) : path_(std::move(path)) {}

SafeFileWriter::~SafeFileWriter() {
    if (!temp_.empty()) unlink(temp_.c_str());
}

void SafeFileWriter::Prepare(std::string_view content) {
    FileFaultPoint("prepare " + path_);
    std::string pattern = path_ + ".tmp-XXXXXX";
    int fd = mkstemp(pattern.data());
    if (fd < 0) Fail(path_, "create a temporary file beside", errno);
    temp_ = pattern;
    struct stat old{};
    fchmod(fd, stat(path_.c_str(), &old) == 0 ? (old.st_mode & 07777) : DefaultMode());
    const char* p = content.data();
    size_t left = content.size();
    while (left > 0) {
        ssize_t n = write(fd, p, left < size_t(INT_MAX) ? left : size_t(INT_MAX));
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            close(fd);
            Fail(path_, "write", err);
        }
        p += n;
        left -= size_t(n);
    }
    if (fsync(fd) != 0) {
        int err = errno;
        close(fd);
        Fail(path_, "write", err);
    }
    if (close(fd) != 0) Fail(path_, "write", errno);
}

void SafeFileWriter::Commit() {
    FileFaultPoint("commit " + path_);
    if (rename(temp_.c_str(), path_.c_str()) != 0) Fail(path_, "replace", errno);
    temp_.clear();
    int dir = open(FolderOf(path_).c_str(), O_RDONLY | O_DIRECTORY);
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

bool ReadWholeFile(const std::string& path, std::string& content) {
    content.clear();
    int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) {
        if (errno == ENOENT) return false;
        Fail(path, "open", errno);
    }
    struct stat st{};
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        close(fd);
        Fail(path, "read", EISDIR);
    }
    if (st.st_size > 0) content.reserve(size_t(st.st_size));
    char buf[1 << 16];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            close(fd);
            Fail(path, "read", err);
        }
        if (n == 0) break;
        content.append(buf, size_t(n));
    }
    close(fd);
    return true;
}
