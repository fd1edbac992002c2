#include "platform/core/FolderLock.h"
#include "platform/core/Exception.h"
#include <QDir>
#include <QFile>
#include <cerrno>
#include <unistd.h>

namespace {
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
    // Age alone never makes a lock stale: a program may stay open for days. Only a lock whose
    // process is gone is taken over.
    lock_->setStaleLockTime(0);
    if (lock_->tryLock(0)) return;
    // A lock file that names no process (cut short by a power loss) would block the folder for ever.
    // It is removed only when no process holds it open, so one being written right now stays.
    qint64 pid = 0;
    QString host, app;
    if (lock_->error() == QLockFile::LockFailedError && !lock_->getLockInfo(&pid, &host, &app) &&
        lock_->removeStaleLockFile() && lock_->tryLock(0))
        return;
    switch (lock_->error()) {
    case QLockFile::LockFailedError:
        throw Exception("Kelvorn is already open on the folder " + PathText(folder) + ".");
    case QLockFile::PermissionError:
        throw Exception("Cannot lock the data folder \"" + PathText(folder) +
                        "\": no permission to create a file in it");
    default:
        throw Exception("Cannot lock the data folder \"" + PathText(folder) + "\"");
    }
}

FolderLock::~FolderLock() = default; // QLockFile unlocks on destruction
