/*
 * Writes produced bytes to a path the user names, following symbolic links first. A regular or
 * missing target goes through SafeFileWriter, so it is replaced whole. A FIFO, socket or device
 * gets the bytes written straight into it as they are produced, and a folder is refused. Each
 * failure becomes an EFileError naming the path and the system's reason.
 */
#include "platform/core/NamedFile.h"
#include "platform/core/Exception.h"
#include "platform/core/SafeFile.h"
#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
[[noreturn]] void Fail(const std::string& path, const char* what, int err) {
    throw EFileError("Cannot " + std::string(what) + " \"" + path + "\": " + SystemErrorText(err), err);
}

// A Unix socket cannot be opened as a file: it is connected to, as a stream or as datagrams.
int ConnectSocket(const std::string& path) {
    sockaddr_un address{};
    // sun_path needs room for the terminating zero, which the copy below includes.
    if (path.size() >= sizeof address.sun_path) {
        errno = ENAMETOOLONG;
        return -1;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    for (int type : {SOCK_STREAM, SOCK_DGRAM}) {
        const int fd = socket(AF_UNIX, type | SOCK_CLOEXEC, 0);
        if (fd < 0) return -1;
        if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return fd;
        const int err = errno;
        close(fd);
        errno = err;
        // EPROTOTYPE means the socket is of the other type, so the datagram attempt follows; any
        // other error ends the search with that errno.
        if (err != EPROTOTYPE) return -1;
    }
    return -1;
}

// SIGPIPE stays blocked while a reader that went away could raise it: the write then fails with EPIPE
// and is reported, instead of ending the program. A SIGPIPE that the write raised is taken back.
class PipeSignalBlocked {
  public:
    PipeSignalBlocked() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
        sigset_t pending;
        sigpending(&pending);
        // A SIGPIPE already pending before the block is left in place, so the destructor removes
        // only one raised while blocked.
        pendingBefore_ = sigismember(&pending, SIGPIPE) == 1;
    }
    ~PipeSignalBlocked() {
        if (!pendingBefore_) {
            sigset_t pending;
            sigpending(&pending);
            const timespec none{};
            // A zero timeout takes the pending signal without waiting.
            if (sigismember(&pending, SIGPIPE) == 1) sigtimedwait(&pipe_, nullptr, &none);
        }
        pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }
    PipeSignalBlocked(const PipeSignalBlocked&) = delete;
    PipeSignalBlocked& operator=(const PipeSignalBlocked&) = delete;

  private:
    sigset_t pipe_{}, old_{};
    bool pendingBefore_ = false;
};

void WriteStraightInto(const std::string& target, bool socket,
                       const std::function<void(const ByteSink&)>& produce) {
    // Without O_NONBLOCK a FIFO that nobody reads holds the open, and the window with it, forever.
    int fd = open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    // Opening a socket fails with ENXIO, and a socket is then connected to instead.
    if (fd < 0 && errno == ENXIO && socket) fd = ConnectSocket(target);
    // For a FIFO opened without blocking, ENXIO means no process has it open for reading.
    if (fd < 0 && errno == ENXIO)
        throw EFileError("Cannot write to \"" + target + "\": nobody reads " + target, ENXIO);
    if (fd < 0) Fail(target, "write to", errno);
    // A reader is there: the writes wait for it as a shell's redirect would.
    if (const int flags = fcntl(fd, F_GETFL); flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
        const int err = errno;
        close(fd);
        Fail(target, "write to", err);
    }
    const PipeSignalBlocked blocked;
    try {
        produce([&](std::string_view bytes) {
            while (!bytes.empty()) {
                // Each write is capped at INT_MAX bytes, and a short write loops on the rest.
                const ssize_t n = write(fd, bytes.data(), std::min(bytes.size(), size_t(INT_MAX)));
                if (n < 0 && errno == EINTR) continue;
                if (n < 0) Fail(target, "write to", errno);
                bytes.remove_prefix(size_t(n));
            }
        });
    } catch (...) {
        close(fd);
        throw;
    }
    // An error that close reports, other than EINTR, still fails the write.
    if (close(fd) != 0 && errno != EINTR) Fail(target, "write to", errno);
}
} // namespace

std::string FollowLinks(const std::string& path) {
    std::string at = path;
    for (int hops = 0;; ++hops) {
        struct stat st {};
        // Stops at the first path that is not a link, including one that does not exist yet, which
        // then becomes a new file.
        if (lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
        // After 40 links in a row the chain is reported as a loop.
        if (hops == 40) Fail(path, "write", ELOOP);
        std::string target(PATH_MAX, '\0');
        const ssize_t n = readlink(at.c_str(), target.data(), target.size());
        if (n < 0) Fail(path, "write", errno);
        target.resize(size_t(n));
        // A relative target is resolved against the link's folder, not the working directory: a
        // link /d/a pointing to b gives /d/b.
        at = !target.empty() && target[0] == '/' ? target : FolderOf(at) + "/" + target;
    }
}

void WriteNamedFile(const std::string& path, const std::function<void(const ByteSink&)>& produce) {
    const std::string target = FollowLinks(path);
    struct stat st {};
    // Only an existing file that is not regular is written in place; when stat fails, the target
    // is replaced as a new file.
    if (stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        if (S_ISDIR(st.st_mode)) Fail(path, "write", EISDIR);
        WriteStraightInto(target, S_ISSOCK(st.st_mode), produce);
        return;
    }
    // The link's final target is replaced, not the link, so the link itself stays.
    SafeFileWriter writer(target);
    writer.Create();
    produce([&](std::string_view bytes) { writer.Write(bytes); });
    writer.Finish();
    writer.Commit();
}
