#include "platform/core/FolderLock.h"
#include "platform/core/Exception.h"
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
    void WriteLockFile(const QByteArray& bytes) {
        QFile f(LockPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

// The id of a process that has ended.
qint64 DeadPid() {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}
} // namespace

TEST_F(FolderLockTest, ASecondLockOnTheFolderIsRefusedNamingItAndLeavesTheLockFile) {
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
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), held);
    f.close();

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
        EXPECT_NO_THROW(FolderLock lock(dir.path()));
        EXPECT_FALSE(QFile::exists(LockPath()));
    }
}
