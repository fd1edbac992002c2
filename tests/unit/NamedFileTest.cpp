// An export goes into what the user named: the file behind a link, a FIFO or a socket as they are;
// a folder is refused and nothing is put in its place.
#include "platform/core/NamedFile.h"
#include "platform/core/Exception.h"
#include "platform/core/SafeFile.h"
#include <QDir>
#include <QTemporaryDir>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {
class NamedFileTest : public ::testing::Test {
  protected:
    std::string Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)).toStdString(); }
    // The text goes to the sink in two pieces, the first three bytes and then the rest, so the
    // result shows that successive pieces are joined in order.
    static void Write(const std::string& path, const std::string& text) {
        WriteNamedFile(path, [&](const ByteSink& sink) {
            sink(text.substr(0, 3));
            sink(text.substr(3));
        });
    }
    static std::string Read(const std::string& path) {
        std::string content;
        // A failed read is a test failure; the content so far is still returned.
        EXPECT_TRUE(ReadWholeFile(path, content)) << path;
        return content;
    }
    static mode_t Type(const std::string& path) {
        // lstat does not follow links, so a link reports itself as a link; masking with S_IFMT
        // keeps only the file-type bits.
        struct stat st {};
        EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
        return st.st_mode & S_IFMT;
    }
    QTemporaryDir dir;
};

TEST_F(NamedFileTest, ALinkIsFollowedAndTheFileItNamesReplacedWhileTheLinkStays) {
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("sub"))));
    ReplaceFile(Path("sub/target.csv"), "old");
    // The relative target resolves from the link's own folder, the temporary folder.
    ASSERT_EQ(symlink("sub/target.csv", Path("first").c_str()), 0);
    // The second link names the first by absolute path, making a chain of two links.
    ASSERT_EQ(symlink(Path("first").c_str(), Path("second").c_str()), 0); // a link to a link
    Write(Path("second"), "new text");
    EXPECT_EQ(Read(Path("sub/target.csv")), "new text");
    // Both links are still links: the file at the end of the chain was replaced, not the links.
    EXPECT_EQ(Type(Path("second")), mode_t(S_IFLNK));
    EXPECT_EQ(Type(Path("first")), mode_t(S_IFLNK));

    // A link to nothing yet: the file it names is created, as a shell's redirect creates it.
    ASSERT_EQ(symlink("sub/later.csv", Path("dangling").c_str()), 0);
    Write(Path("dangling"), "created");
    EXPECT_EQ(Read(Path("sub/later.csv")), "created");
    EXPECT_EQ(Type(Path("dangling")), mode_t(S_IFLNK));

    // Two links naming each other never resolve to a file, so the write raises EFileError.
    ASSERT_EQ(symlink("loop-b", Path("loop-a").c_str()), 0);
    ASSERT_EQ(symlink("loop-a", Path("loop-b").c_str()), 0);
    EXPECT_THROW(Write(Path("loop-a"), "x"), EFileError);
}

TEST_F(NamedFileTest, AFolderIsRefusedAndStaysAsItWas) {
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("folder"))));
    // A link to the folder is refused the same way as the folder itself.
    ASSERT_EQ(symlink("folder", Path("to-folder").c_str()), 0);
    for (const char* name : {"folder", "to-folder"}) {
        SCOPED_TRACE(name);
        try {
            Write(Path(name), "x");
            ADD_FAILURE() << "written";
        } catch (const EFileError& e) {
            // The message must contain the path as it was given.
            EXPECT_NE(e.Message().find(Path(name)), std::string::npos) << e.Message();
        }
    }
    EXPECT_EQ(Type(Path("folder")), mode_t(S_IFDIR));
    // Nothing, not even a temporary file, was left inside the refused folder.
    EXPECT_TRUE(QDir(dir.filePath(QStringLiteral("folder"))).isEmpty());
}

TEST_F(NamedFileTest, AFifoIsWrittenStraightIntoAndStaysAFifo) {
    const std::string fifo = Path("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // A reader that is there before the export; the text fits in the pipe's buffer.
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    Write(fifo, "through the pipe");
    char buf[256];
    // One read is enough because the whole text is already in the pipe's buffer.
    const ssize_t n = read(reader, buf, sizeof buf);
    close(reader);
    // A failed read returns -1; clamping it to 0 gives an empty string instead of a huge length.
    EXPECT_EQ(std::string(buf, size_t(std::max<ssize_t>(n, 0))), "through the pipe");
    EXPECT_EQ(Type(fifo), mode_t(S_IFIFO));
    // System and Hidden widen the listing so that any leftover, hidden or special file would show;
    // only the FIFO may be there.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::System | QDir::Hidden),
              QStringList{QStringLiteral("fifo")})
        << "no temporary file is left";
}

// Waiting for a reader that never comes would freeze the window: the export says so at once.
TEST_F(NamedFileTest, AFifoThatNobodyReadsIsRefusedWithoutWaiting) {
    const std::string fifo = Path("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    bool produced = false;
    try {
        // The callback records whether it ran: the refusal must come before any bytes are
        // produced.
        WriteNamedFile(fifo, [&](const ByteSink&) { produced = true; });
        ADD_FAILURE() << "no reader, yet the write succeeded";
    } catch (const EFileError& e) {
        EXPECT_NE(e.Message().find("nobody reads " + fifo), std::string::npos) << e.Message();
    }
    EXPECT_FALSE(produced);
    EXPECT_EQ(Type(fifo), mode_t(S_IFIFO));
}

// A reader that goes away makes the write fail with its reason, not end the program.
TEST_F(NamedFileTest, AReaderThatGoesAwayFailsTheWriteWithoutEndingTheProgram) {
    const std::string fifo = Path("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The reader is opened without blocking and then closed inside the callback, so when the 64
    // KiB write starts the FIFO has no reader.
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_THROW(WriteNamedFile(fifo,
                                [&](const ByteSink& sink) {
                                    close(reader); // gone before the first byte
                                    sink(std::string(1 << 16, 'x'));
                                }),
                 EFileError);
    // After the failure, SIGPIPE must not be among the process's pending signals.
    sigset_t pending;
    sigpending(&pending);
    EXPECT_EQ(sigismember(&pending, SIGPIPE), 0);
}

TEST_F(NamedFileTest, ACharacterDeviceAndASocketAreWrittenStraightInto) {
    // /dev/null is a character device; writing into it must leave it one.
    Write("/dev/null", "nothing");
    EXPECT_EQ(Type("/dev/null"), mode_t(S_IFCHR));

    const std::string path = Path("socket");
    const int server = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path plus its terminating NUL must fit in sun_path; the memcpy copies size + 1 bytes to
    // include the NUL.
    ASSERT_LT(path.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(server, 1), 0);
    std::string received;
    // The thread accepts one connection and reads until end of file, so it only ends once the
    // export has closed its end of the socket.
    std::thread reader([&] {
        const int fd = accept(server, nullptr, nullptr);
        char buf[256];
        for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;)
            received.append(buf, size_t(n));
        close(fd);
    });
    Write(path, "over the socket");
    // Joining before the check means every byte has been read into received before it is compared.
    reader.join();
    close(server);
    EXPECT_EQ(received, "over the socket");
    EXPECT_EQ(Type(path), mode_t(S_IFSOCK));
}
} // namespace
