/*
 * Tests FolderLock, which holds a lock file in a folder while the object lives and removes the
 * file when it is destroyed. A second lock on the same folder is refused with a message naming the
 * folder, and the holder's file is left unchanged. A leftover file is taken over when the process
 * it names has died, or when it is empty or unreadable and old. An empty file changed just now
 * stays, as does one naming another host; that host's name and process appear in the message. The
 * fixture works in a temporary folder: it writes the lock file's bytes directly and backdates its
 * last change.
 */
#include "platform/core/FolderLock.h"
#include "platform/core/Exception.h"
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

namespace {
class FolderLockTest : public ::testing::Test {
  protected:
    QTemporaryDir dir;
    QString LockPath() const { return QDir(dir.path()).filePath(FolderLock::FileName()); }
    // Opening write-only truncates the file, so each call replaces what the file held.
    void WriteLockFile(const QByteArray& bytes) {
        QFile f(LockPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Makes the lock file's last change `seconds` ago.
    void Age(int seconds) {
        QFile f(LockPath());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Opened read-write so the contents stay; only the modification time moves back.
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-seconds), QFileDevice::FileModificationTime));
    }
};

// The id of a process that has ended.
qint64 DeadPid() {
    // The child exits at once and is reaped by waitpid, so the returned id names a process that
    // has ended.
    const pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}
} // namespace

TEST_F(FolderLockTest, ASecondLockOnTheFolderIsRefusedNamingItAndLeavesTheLockFile) {
    // Held in an optional so the first lock can be released mid-test with reset().
    std::optional<FolderLock> first(dir.path());
    QFile f(LockPath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray held = f.readAll();
    f.close();
    try {
        FolderLock second(dir.path());
        FAIL() << "a second lock was taken";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Kelvorn is already open on the folder " + dir.path().toStdString() + ".");
    }
    // The refused attempt must leave the holder's file byte for byte as it was.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), held);
    f.close();

    // Destroying the first lock removes its file, after which a new lock on the folder succeeds.
    first.reset();
    EXPECT_FALSE(QFile::exists(LockPath()));
    EXPECT_NO_THROW(FolderLock again(dir.path()));
}

TEST_F(FolderLockTest, ALockLeftBehindIsTakenOver) {
    const QByteArray host = QSysInfo::machineHostName().toUtf8();
    const QByteArray leftovers[] = {
        QByteArray::number(DeadPid()) + "\nkelvorn\n" + host + "\n", // its process has died
        "",                                                          // cut short before its contents
        "garbage",
    };
    for (const QByteArray& bytes : leftovers) {
        SCOPED_TRACE(bytes.toStdString());
        WriteLockFile(bytes);
        // A minute old, so an empty file is not taken for one being written right now.
        Age(60);
        EXPECT_NO_THROW(FolderLock lock(dir.path()));
        // Each lock is destroyed at the end of its statement, which removes the file it took over.
        EXPECT_FALSE(QFile::exists(LockPath()));
    }
}

// A lock file that names nothing yet may be one that a start is writing right now; one that names
// another machine may be in use there. Both stay, and the message says whose a named one is.
TEST_F(FolderLockTest, ALockBeingWrittenOrTakenOnAnotherMachineStays) {
    const std::string path = dir.path().toStdString();
    struct Case {
        QByteArray bytes;
        std::string message;
    };
    for (const Case& c :
         {Case{"", "Kelvorn is already open on the folder " + path + "."},
          Case{"999999\nKelvorn\notherhost\n", "Kelvorn is already open on the folder " + path +
                                                    " (on otherhost, process 999999). If it is not, remove " +
                                                    path + "/.kelvorn.lock."}}) {
        SCOPED_TRACE(c.bytes.toStdString());
        WriteLockFile(c.bytes);
        // A day old, yet the named file stays because it names another host. The empty one is set
        // back to now, so it is taken as being written.
        Age(3600 * 24);
        if (c.bytes.isEmpty()) Age(0);
        try {
            FolderLock lock(dir.path());
            ADD_FAILURE() << "the lock was taken";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
        QFile f(LockPath());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The refused lock leaves the file's contents untouched.
        EXPECT_EQ(f.readAll(), c.bytes);
    }
}
