#pragma once
// One program per data folder: a lock file in the folder, held while the program (or a command of
// the command line) works on it. A lock left behind by a process that has died is taken over.
#include <QLockFile>
#include <QString>
#include <memory>

class FolderLock {
  public:
    // Takes the lock of `folder` (an absolute path) without waiting. Raises Exception with
    // "Kelvorn is already open on the folder <folder>." when another live process holds it (naming
    // the machine, the process and the lock file when it is another machine's), and with the reason
    // when the lock file cannot be made. Touches no file when the lock is taken.
    explicit FolderLock(const QString& folder);
    ~FolderLock(); // releases the lock and removes the lock file

    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    const QString& Folder() const { return folder_; }

    // The name of the lock file inside the folder.
    static QString FileName();

    // False for a folder that this process cannot write in: on a read-only filesystem (a backup, a
    // snapshot, a mounted image) or without write permission. Such a folder opens read-only, and
    // takes no lock: nothing in it changes.
    static bool Writable(const QString& folder);

  private:
    QString folder_;
    std::unique_ptr<QLockFile> lock_;
};
