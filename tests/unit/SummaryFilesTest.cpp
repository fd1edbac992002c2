// Gathering summary files from files, folders and archives: what is read, what each is called, and
// what is refused with its reason while the rest goes on.
#include "records/SummaryFiles.h"
#include "ManyMembersZip.h"
#include "SummaryFixtures.h"
#include "platform/core/Exception.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
using fixtures::MakeZip;

// Each test gets its own temporary folder in `dir`. `Write` and `Read` work on paths beneath it,
// and `Gather` runs `GatherSummaryFiles` from inside it so that every source comes back relative
// to the folder.
class SummaryFilesTest : public ::testing::Test {
  protected:
    // Joins the folder and the name as plain strings, so a name's bytes reach the file system
    // unchanged.
    std::string Path(const std::string& name) const { return dir.path().toStdString() + "/" + name; }
    // By the bytes of the name: Qt would turn those that are no UTF-8 into others.
    void Write(const std::string& name, const std::string& bytes) {
        // Makes the parent folders first, because `open` with `O_CREAT` creates the file but no
        // missing folder above it.
        QDir().mkpath(QFileInfo(QString::fromStdString(Path(name))).path());
        // `O_TRUNC` lets a test write a name again and replace its bytes; 0600 keeps the file to
        // its owner.
        const int fd = open(Path(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        // A short write fails the test here instead of leaving a shorter file that later checks
        // would misread.
        EXPECT_EQ(write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
        close(fd);
    }
    std::string Read(const std::string& name) const {
        QFile f(QString::fromStdString(Path(name)));
        // A missing or unreadable file reads as an empty string, so the caller sees no error.
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
    }

    // Filled by the callbacks in the order they are called; `files`, `bytes` and `named` are
    // parallel, and index i of each belongs to the same file.
    struct Gathered {
        std::vector<std::string> files;   // sources, relative to the test's folder
        std::vector<std::string> bytes;   // of each file
        std::vector<bool> named;          // of each file
        std::vector<std::string> refused; // "source: reason"
    };
    // Gathers the paths, named relative to the test's folder, from inside it.
    Gathered Gather(const std::vector<std::string>& names, const SummaryFileLimits& limits = {}) {
        Gathered g;
        // The current directory is shared by the whole process, so it is saved here and restored
        // on both the normal and the throwing path.
        const QString before = QDir::currentPath();
        QDir::setCurrent(dir.path());
        try {
            GatherSummaryFiles(
                names,
                [&](const std::vector<SummaryFile>& files) {
                    for (const SummaryFile& f : files) {
                        g.files.push_back(f.source);
                        g.bytes.emplace_back(f.bytes);
                        g.named.push_back(f.named);
                    }
                },
                [&](const std::string& source, const AnsiString& reason) {
                    g.refused.push_back(source + ": " + reason);
                },
                limits);
        } catch (...) {
            QDir::setCurrent(before);
            throw;
        }
        QDir::setCurrent(before);
        return g;
    }

    QTemporaryDir dir;
};

// Besides the names, this checks what is left out: the pdf, the hidden file, readme.md, the
// __MACOSX member and the folder member. A nested archive's files appear at the place its member
// holds in the outer archive.
TEST_F(SummaryFilesTest, NamesEachFileByThePathAsGivenAndThePathBelowIt) {
    Write("in/b.txt", "b");
    Write("in/a.TXT", "a");
    Write("in/notes.pdf", "not read");
    Write("in/.hidden.txt", "not read");
    Write("in/deeper/c.txt", "c");
    Write("in/history.eml", "e");
    Write("in/wpn.ots", "o");
    Write("in/ipoker.XML", "x");
    MakeZip(Path("deep.zip"), {{"GG9.txt", "9"}});
    // `deep.zip` is read back and packed inside `inner.zip`, which goes inside `day.zip`, so
    // `deep.zip` sits three archives deep and is the one refused.
    MakeZip(Path("inner.zip"), {{"GG3.txt", "3"}, {"deep.zip", Read("deep.zip")}});
    MakeZip(Path("in/day.zip"), {{"GG1.txt", "1"},
                                 {"sub/GG2.txt", "2"},
                                 {"readme.md", "no"},
                                 {"__MACOSX/._GG1.txt", "no"},
                                 {"inner.zip", Read("inner.zip")},
                                 {"GG4.txt", "4"}});
    // A folder member named like a summary.
    int error = 0;
    // Reopened with libzip because `MakeZip` can only add files, not a directory entry.
    zip_t* day = zip_open(Path("in/day.zip").c_str(), 0, &error);
    ASSERT_NE(day, nullptr);
    zip_dir_add(day, "folder.txt", ZIP_FL_ENC_UTF_8);
    ASSERT_EQ(zip_close(day), 0);
    Write("single.log", "named on its own: read whatever its name");

    // The trailing slash of "in/" does not show in the sources, which all begin "in: ".
    const Gathered g = Gather({"in/", "single.log"});
    EXPECT_EQ(g.files, (std::vector<std::string>{
                           "in: a.TXT", "in: b.txt", "in: day.zip: GG1.txt", "in: day.zip: sub/GG2.txt",
                           "in: day.zip: inner.zip: GG3.txt", "in: day.zip: GG4.txt", "in: deeper/c.txt",
                           "in: history.eml", "in: ipoker.XML", "in: wpn.ots", "single.log"}));
    // Index 4 is `inner.zip: GG3.txt`, the fifth source in the list above.
    EXPECT_EQ(g.bytes[4], "3");
    // Only `single.log`, named on its own, is marked `named`.
    EXPECT_EQ(g.named, (std::vector<bool>{false, false, false, false, false, false, false, false, false,
                                          false, true}));
    EXPECT_EQ(g.refused,
              std::vector<std::string>{"in: day.zip: inner.zip: deep.zip: an archive inside an archive "
                                       "inside an archive is not read"});
    // A path that does not exist throws instead of being passed to the refusal callback.
    EXPECT_THROW(Gather({"missing"}), EFileError);
}

TEST_F(SummaryFilesTest, RefusesWholeArchivesThatAreUnsafeDamagedOrTooLarge) {
    MakeZip(Path("up.zip"), {{"ok.txt", "1"}, {"../evil.txt", "2"}});
    MakeZip(Path("abs.zip"), {{"/etc/evil.txt", "2"}});
    MakeZip(Path("win.zip"), {{"C:\\evil.txt", "2"}});
    // A megabyte of one repeated byte packs into a few kilobytes, which is how the ratio check is
    // reached.
    MakeZip(Path("bomb.zip"), {{"zeros.txt", std::string(1 << 20, '0')}}); // far more than 100 times its size
    MakeZip(Path("good.zip"), {{"a.txt", fixtures::GGPoker("1", 3, "$18")}});
    const std::string good = Read("good.zip");
    // Cutting the last ten bytes removes the end of the archive, where its directory record
    // stands.
    Write("cut.zip", good.substr(0, good.size() - 10));
    Write("noise.zip", "this is no archive at all");
    // The central directory claims far more packed bytes than the whole archive holds.
    std::string claims = good;
    // `PK\x01\x02` opens a central directory entry; offset 20 in that entry holds the packed size,
    // written here as 0x7FFFFFFF in little-endian order.
    const size_t entry = claims.find("PK\x01\x02");
    ASSERT_NE(entry, std::string::npos);
    claims.replace(entry + 20, 4, "\xFF\xFF\xFF\x7F");
    Write("claims.zip", claims);
    Write("many.zip", fixtures::ManyMembersZip(200001));

    const Gathered g = Gather(
        {"up.zip", "abs.zip", "win.zip", "bomb.zip", "cut.zip", "noise.zip", "claims.zip", "many.zip"});
    // `g.files[0]` is only streamed when the expectation fails, which means the vector is not
    // empty.
    EXPECT_TRUE(g.files.empty()) << g.files[0];
    // One refusal per archive, in the order the names were given.
    ASSERT_EQ(g.refused.size(), 8u);
    EXPECT_EQ(g.refused[0],
              "up.zip: the archive holds the name \"../evil.txt\", which points outside its folder");
    EXPECT_EQ(g.refused[1],
              "abs.zip: the archive holds the name \"/etc/evil.txt\", which points outside its folder");
    EXPECT_EQ(g.refused[2],
              "win.zip: the archive holds the name \"C:\\evil.txt\", which points outside its folder");
    EXPECT_EQ(g.refused[3], "bomb.zip: the archive expands to more than 100 times its size");
    EXPECT_TRUE(g.refused[4].starts_with("cut.zip: a damaged zip archive")) << g.refused[4];
    EXPECT_TRUE(g.refused[5].starts_with("noise.zip: a damaged zip archive")) << g.refused[5];
    EXPECT_EQ(g.refused[6], "claims.zip: a damaged zip archive (a.txt: wrong size)");
    EXPECT_EQ(g.refused[7], "many.zip: more files than any download holds");

    SummaryFileLimits small;
    small.archiveBytes = 1000;
    // Each member alone is under the 1000-byte limit, but together they hold 1200, so the limit
    // applies to the archive as a whole.
    MakeZip(Path("big.zip"), {{"a.txt", std::string(600, 'a')}, {"b.txt", std::string(600, 'b')}});
    EXPECT_EQ(Gather({"big.zip"}, small).refused,
              std::vector<std::string>{"big.zip: the archive expands to more than 1000 bytes"});
}

// The members of an archive and of the archives inside it count together; an archive inside that is
// damaged is refused alone.
TEST_F(SummaryFilesTest, CountsMembersAcrossAnArchiveAndTheArchivesInsideIt) {
    Write("wide.zip", fixtures::ManyMembersZip(70000)); // past the 16-bit count
    Gathered g = Gather({"wide.zip"});
    EXPECT_TRUE(g.refused.empty()) << g.refused[0];
    ASSERT_EQ(g.files.size(), 70000u);
    // The last of the 70000 files is read and keeps its name.
    EXPECT_EQ(g.files[69999], "wide.zip: 69999.txt");

    SummaryFileLimits limits;
    limits.archiveMembers = 100;
    const std::string sixty = fixtures::ManyMembersZip(60);
    // The inner archives of `two.zip` hold 120 members together, more than the limit of 100, so
    // `two.zip` is refused whole.
    MakeZip(Path("two.zip"), {{"a.zip", sixty}, {"b.zip", sixty}});
    MakeZip(Path("one.zip"), {{"a.zip", sixty}, {"GG1.txt", "1"}, {"cut.zip", sixty.substr(0, 100)}});
    g = Gather({"two.zip", "one.zip"}, limits);
    // The 60 files of `one.zip: a.zip` plus `GG1.txt`; only the damaged `cut.zip` is refused.
    EXPECT_EQ(g.files.size(), 61u);
    ASSERT_EQ(g.refused.size(), 2u);
    EXPECT_EQ(g.refused[0], "two.zip: more files than any download holds");
    EXPECT_TRUE(g.refused[1].starts_with("one.zip: cut.zip: a damaged zip archive")) << g.refused[1];
}

TEST_F(SummaryFilesTest, RefusesAFileOrMemberLargerThanAnySummaryUnread) {
    Write("huge.txt", "");
    // One byte past 32 MiB is enough to refuse the file, and its size is known without reading it.
    ASSERT_EQ(truncate(Path("huge.txt").c_str(), (off_t(32) << 20) + 1), 0); // sparse: costs no disk
    EXPECT_EQ(Gather({"huge.txt"}).refused,
              std::vector<std::string>{"huge.txt: larger than any tournament summary"});

    SummaryFileLimits limits;
    limits.fileBytes = 10;
    // `ten.txt` is exactly at `fileBytes` and is read, while `eleven.txt` is one byte over and is
    // refused, so the limit is inclusive.
    Write("in/ten.txt", std::string(10, 'x'));
    Write("in/eleven.txt", std::string(11, 'x'));
    MakeZip(Path("in/day.zip"), {{"GG1.txt", std::string(11, '1')}, {"GG2.txt", "2"}});
    const Gathered g = Gather({"in"}, limits);
    EXPECT_EQ(g.files, (std::vector<std::string>{"in: day.zip: GG2.txt", "in: ten.txt"}));
    EXPECT_EQ(g.refused, (std::vector<std::string>{"in: day.zip: GG1.txt: larger than any tournament summary",
                                                   "in: eleven.txt: larger than any tournament summary"}));
}

// A folder too deep for the system's paths (and, when the test does not run as root, one without
// permission) is named with its reason; the files beside it are read.
TEST_F(SummaryFilesTest, NamesAFolderThatCannotBeReadAndReadsTheRest) {
    Write("in/a.txt", "a");
    Write("in/locked/b.txt", "b");
    // Folders of 200-byte names nested past the 4,096 bytes a path may have, made one inside the other.
    const std::string part(200, 'd');
    int at = open(Path("in").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(at, 0);
    std::string below;
    for (int level = 0; level < 22; ++level) {
        ASSERT_EQ(mkdirat(at, part.c_str(), 0700), 0);
        const int next = openat(at, part.c_str(), O_RDONLY | O_DIRECTORY);
        close(at);
        ASSERT_GE(next, 0);
        at = next;
        below += (below.empty() ? "" : "/") + part;
    }
    close(at);
    // Root passes permission bits, so a mode of 0 would not lock the folder and it is read like
    // any other.
    const bool root = geteuid() == 0;
    if (!root) chmod(Path("in/locked").c_str(), 0);

    const Gathered g = Gather({"in"});
    // Mode 0700 is put back right after gathering, so the temporary folder can be removed later.
    if (!root) chmod(Path("in/locked").c_str(), 0700);
    std::vector<std::string> read{"in: a.txt"};
    if (root) read.push_back("in: locked/b.txt");
    EXPECT_EQ(g.files, read);
    std::vector<std::string> refused;
    for (const std::string& r : g.refused)
        refused.push_back(r.substr(0, 4) + r.substr(r.rfind(": ")));
    std::vector<std::string> expected{"in: : File name too long"};
    if (!root) expected.push_back("in: : Permission denied");
    EXPECT_EQ(refused, expected);
    ASSERT_FALSE(g.refused.empty());
    // The refused source spells out the nested folders themselves, starting with two of the
    // 200-byte names.
    EXPECT_TRUE(g.refused[0].starts_with("in: " + part + "/" + part + "/")) << g.refused[0];

    // Taken down from the deepest, as the temporary folder's removal cannot reach so far.
    for (int levels = 22; levels > 0; --levels) {
        // Each pass walks down from `in` by `levels - 1` steps and removes the deepest folder
        // still there, so 22 passes clear the whole chain.
        int fd = open(Path("in").c_str(), O_RDONLY | O_DIRECTORY);
        for (int level = 1; level < levels; ++level) {
            const int next = openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY);
            close(fd);
            fd = next;
        }
        unlinkat(fd, part.c_str(), AT_REMOVEDIR);
        close(fd);
    }
}

TEST_F(SummaryFilesTest, ReadsNamesThatAreNoUtf8AndShowsWhatTheCodePageCannotHold) {
    // Byte 0xE9 alone is not valid UTF-8; `Write` passes it to `open` as it is, which keeps the
    // name byte for byte.
    Write("in/caf\xE9.txt", "latin-1 name");
    const Gathered g = Gather({"in"});
    ASSERT_EQ(g.files, std::vector<std::string>{"in: caf\xE9.txt"});
    EXPECT_EQ(g.bytes[0], "latin-1 name");
    unlink(Path("in/caf\xE9.txt").c_str()); // out of sight of the temporary folder's removal

    // `SourceText` turns each character the code page holds into that page's single byte and each
    // one it cannot hold into a '?'. A byte that is not valid UTF-8 also becomes a '?', and the
    // last case gets one '?' for each three-byte character.
    for (const auto& [source, shown] : std::vector<std::pair<std::string, std::string>>{
             {"in: caf\xE9.txt", "in: caf?.txt"},
             {"caf\xC3\xA9 \xE2\x82\xAC.txt", "caf\xE9 \x80.txt"},
             {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.txt", "???.txt"}})
        EXPECT_EQ(SourceText(source), shown) << source;
}
} // namespace
