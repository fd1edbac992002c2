#include "platform/core/FolderLock.h"
#include "platform/core/Exception.h"
#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <cerrno>
#include <unistd.h>

namespace {
// How old a lock file that names no process must be to count as left behind: a start writes its
// lock's contents at once.
constexpr int kUnnamedLockAge = 10000; // milliseconds

AnsiString PathText(const QString& path) {
    return FromUnicode(QDir::toNativeSeparators(path)).value_or(path.toStdString());
}
} // namespace

QString FolderLock::FileName() {
    return QStringLiteral(".kelvorn.lock");
}

bool FolderLock::Writable(const QString& folder) {
    if (access(QFile::encodeName(folder).constData(), W_OK) == 0) return true;
    // Anything else (a folder that is not there) is left to the lock, which says what is wrong.
    return errno != EROFS && errno != EACCES && errno != EPERM;
}

FolderLock::FolderLock(const QString& folder)
    : folder_(folder), lock_(std::make_unique<QLockFile>(QDir(folder).filePath(FileName()))) {
    // Age alone never makes a lock stale: a program may stay open for days. A lock whose process
    // is gone from this machine is taken over by tryLock itself, by one start at a time.
    lock_->setStaleLockTime(0);
    if (lock_->tryLock(0)) return;
    qint64 pid = 0;
    QString host, app;
    const bool named = lock_->getLockInfo(&pid, &host, &app);
    if (lock_->error() == QLockFile::LockFailedError && !named) {
        // A lock file that names no process (cut short by a power loss) would block the folder for
        // ever. Once it is older than any start takes to write one, it is stale, and tryLock takes
        // it over as it does any stale lock.
        lock_->setStaleLockTime(kUnnamedLockAge);
        const bool taken = lock_->tryLock(0);
        lock_->setStaleLockTime(0);
        if (taken) return;
    }
    const AnsiString path = PathText(folder);
    switch (lock_->error()) {
    case QLockFile::LockFailedError:
        // A lock taken on another machine (a folder shared over the network) may be one that machine
        // left behind: no process here can tell. Say whose it is and how to free the folder.
        if (named && !host.isEmpty() && host != QSysInfo::machineHostName())
            throw Exception("Kelvorn is already open on the folder " + path + " (on " +
                            FromUnicode(host).value_or(host.toStdString()) + ", process " +
                            std::to_string(pid) + "). If it is not, remove " +
                            PathText(QDir(folder).filePath(FileName())) + ".");
        throw Exception("Kelvorn is already open on the folder " + path + ".");
    case QLockFile::PermissionError:
        throw Exception("Cannot lock the data folder \"" + path + "\": no permission to create a file in it");
    default:
        throw Exception("Cannot lock the data folder \"" + path + "\"");
    }
}

FolderLock::~FolderLock() = default; // QLockFile unlocks on destruction
