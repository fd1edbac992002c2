// The data pair as one: saves cut short anywhere, files changed behind the program's back, a full
// disk, the folder tidied at start-up, and files that are not what they claim to be.
#include "platform/core/DateTime.h"
#include "platform/core/Exception.h"
#include "platform/core/FilePair.h"
#include "platform/core/IniFile.h"
#include "records/DataFiles.h"
#include "records/ListFiles.h"
#include "DataPairFixture.h"
#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {
class PairSaveTest : public DataPairFixture {
  protected:
    void WritePair(const std::vector<int>& ids) const {
        Write(kText, Lines(ids));
        Write(kBinary, Records(ids));
    }
    // The pair as a fresh start finds it: its text and binary bytes once loaded and saved.
    std::pair<std::string, std::string> Reload() const {
        TStringGrid table;
        WriteTitles(table);
        DataFiles again(folder);
        EXPECT_EQ(again.LoadData(table), "");
        std::string text, binary;
        SerializeEntries(table, text, binary);
        ReleaseEntries(table);
        return {text, binary};
    }
    std::string SaveMessage() { return SaveMessage(files); }
    std::string SaveMessage(DataFiles& saver) {
        try {
            saver.SaveData(master);
        } catch (const Exception& e) {
            return e.Message();
        }
        return "";
    }
};

enum class Change { Add, Modify, Delete };
struct ChangeCase {
    const char* name;
    Change change;
    std::vector<int> after;
};

class CrashDuringSaveTest : public PairSaveTest, public ::testing::WithParamInterface<ChangeCase> {
  protected:
    void MakeChange() {
        switch (GetParam().change) {
        case Change::Add:
            AppendPlain(4);
            break;
        case Change::Modify: // entry 2 becomes entry 5: new texts and new numbers
            master.SetCell(ColDate, 2, "5/1/2006");
            master.SetCell(ColRemarks, 2, "remark 5");
            std::memcpy(&RecordOf(master, 2)->amounts, PlainRecord(5).data(), 32);
            std::memcpy(&RecordOf(master, 2)->counts, PlainRecord(5).data() + 32, 32);
            break;
        case Change::Delete:
            DeleteGridRow(master, 2).reset();
            break;
        }
    }
};

// A step as the fault hook names it, with the file's name in place of its path.
std::string ShortStep(const std::string& step) {
    const size_t space = step.find(' ');
    return space == std::string::npos ? step : step.substr(0, space) + " " + step.substr(step.rfind('/') + 1);
}

// The process dies at each step of a real save; a fresh start then finds the old pair or the
// new one, whole, and no file of the save left behind.
TEST_P(CrashDuringSaveTest, StartAfterACrashAtAnyStepFindsTheOldPairOrTheNewOne) {
    const std::vector<int> before = {1, 2, 3};
    const std::vector<int>& after = GetParam().after;
    std::vector<std::string> steps;
    { // the steps of this very save, each once, in the order it passes them
        WritePair(before);
        DataFiles probe(folder);
        ASSERT_EQ(probe.LoadData(master), "");
        MakeChange();
        SetFileFaultHook([&](const std::string& step) {
            if (std::find(steps.begin(), steps.end(), ShortStep(step)) == steps.end())
                steps.push_back(ShortStep(step));
        });
        probe.SaveData(master);
        SetFileFaultHook({});
        ReleaseEntries(master);
    }
    for (const char* written : {"write dados.kvr", "write dados.kvb"})
        EXPECT_NE(std::find(steps.begin(), steps.end(), written), steps.end()) << written;
    ASSERT_GE(steps.size(), 10u);

    for (const std::string& step : steps) {
        SCOPED_TRACE("crash at " + step);
        for (const std::string& name : Listing())
            unlink(Path(name).c_str());
        WritePair(before);
        DataFiles saver(folder);
        ASSERT_EQ(saver.LoadData(master), "");
        MakeChange();
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            SetFileFaultHook([&](const std::string& s) {
                if (ShortStep(s) == step) _exit(0);
            });
            try {
                saver.SaveData(master);
            } catch (...) {
                _exit(2);
            }
            _exit(3); // the step was never reached
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(WEXITSTATUS(status), 0);
        ReleaseEntries(master);

        const auto [text, binary] = Reload();
        const bool isBefore = text == Lines(before) && binary == Records(before);
        const bool isAfter = text == Lines(after) && binary == Records(after);
        EXPECT_TRUE(isBefore || isAfter) << text;
        EXPECT_EQ(Listing(), (std::vector<std::string>{kBinary, kText}));
    }
}

INSTANTIATE_TEST_SUITE_P(Changes, CrashDuringSaveTest,
                         ::testing::Values(ChangeCase{"Add", Change::Add, {1, 2, 3, 4}},
                                           ChangeCase{"Modify", Change::Modify, {1, 5, 3}},
                                           ChangeCase{"Delete", Change::Delete, {1, 3}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A sync of the folder that fails at any point after the mark: the save is done, the next load
// finds the new pair (never a refusal, nothing of the save left), and the next save goes through.
TEST_F(PairSaveTest, AFolderSyncThatFailsAfterTheMarkNeverCostsTheNextLoadItsEntries) {
    int failing = 1;
    for (;; ++failing) {
        SCOPED_TRACE("folder sync " + std::to_string(failing) + " after the mark fails");
        for (const std::string& name : Listing())
            unlink(Path(name).c_str());
        WritePair({1, 2});
        DataFiles saver(folder);
        ASSERT_EQ(saver.LoadData(master), "");
        AppendPlain(3);
        bool marked = false, failed = false;
        int syncs = 0;
        SetFileFaultHook([&](const std::string& step) {
            marked = marked || step == "mark";
            if (marked && step == "sync folder" && ++syncs == failing) {
                failed = true;
                throw EFileError("disk failed", EIO);
            }
        });
        std::string message;
        bool later = false;
        try {
            saver.SaveData(master);
        } catch (const ESaveFinishedLater& e) {
            later = true;
            message = e.Message();
        } catch (const Exception& e) {
            message = e.Message();
        }
        SetFileFaultHook({});
        if (!failed) { // every folder sync after the mark has had its turn
            ReleaseEntries(master);
            break;
        }
        if (!message.empty()) { // the last one, after the mark is gone, fails nothing
            EXPECT_TRUE(later) << message;
            EXPECT_NE(message.find("They are written in full, and the next save or start of Kelvorn puts them "
                                   "in place"),
                      std::string::npos)
                << message;
        }
        const auto [text, binary] = Reload();
        EXPECT_EQ(text, Lines({1, 2, 3}));
        EXPECT_EQ(binary, Records({1, 2, 3}));
        EXPECT_EQ(Listing(), (std::vector<std::string>{kBinary, kText}));

        AppendPlain(4);
        EXPECT_EQ(SaveMessage(saver), "");
        EXPECT_EQ(Read(kText), Lines({1, 2, 3, 4}));
        EXPECT_EQ(Read(kBinary), Records({1, 2, 3, 4}));
        ReleaseEntries(master);
    }
    EXPECT_EQ(failing, 4); // after the mark, after both renames, after the unmark
}

// A filesystem that cannot sync folders (EINVAL) saves as any other.
TEST_F(PairSaveTest, AFolderThatCannotBeSyncedSavesAsAnyOther) {
    WritePair({1});
    ASSERT_EQ(files.LoadData(master), "");
    AppendPlain(2);
    int syncs = 0;
    SetFileFaultHook([&](const std::string& step) {
        if (step != "sync folder") return;
        ++syncs;
        throw EFileError("not for folders", EINVAL);
    });
    EXPECT_EQ(SaveMessage(), "");
    SetFileFaultHook({});
    EXPECT_GE(syncs, 3);
    EXPECT_EQ(Read(kText), Lines({1, 2}));
    EXPECT_EQ(Read(kBinary), Records({1, 2}));
    EXPECT_EQ(Listing(), (std::vector<std::string>{kBinary, kText}));
}

// A mark that no rename followed: taken back when the first rename fails (the folder sync after
// it failing too), or left by a save that lost its new files. The next load finds the old pair.
TEST_F(PairSaveTest, AMarkThatNoRenameFollowedIsRolledBack) {
    WritePair({1, 2});
    ASSERT_EQ(files.LoadData(master), "");
    AppendPlain(3);
    bool takenBack = false;
    SetFileFaultHook([&](const std::string& step) {
        if (step == "commit " + Path(kText)) {
            takenBack = true;
            throw EFileError("disk failed", EIO);
        }
        if (takenBack && step == "sync folder") throw EFileError("disk failed", EIO);
    });
    const std::string message = SaveMessage();
    SetFileFaultHook({});
    EXPECT_EQ(message.rfind("The entries could not be saved and stay in memory only.", 0), 0u) << message;
    EXPECT_EQ(Listing(), (std::vector<std::string>{kBinary, kText}));

    // What a save cut short that way leaves when the mark comes back without its new files.
    Write(kText + ".commit",
          "dados.kvr " + std::to_string(Lines({1, 2, 3}).size()) + "\ndados.kvb 192\nend\n");
    const auto [text, binary] = Reload();
    EXPECT_EQ(text, Lines({1, 2}));
    EXPECT_EQ(binary, Records({1, 2}));
    EXPECT_EQ(Listing(), (std::vector<std::string>{kBinary, kText}));
}

// A disk that fills up part way through either file: the old pair stays byte for byte, and the
// message names the file that could not be written.
TEST_F(PairSaveTest, WriteThatFailsPartWayLeavesTheOldPairAndNamesTheFile) {
    WritePair({1, 2, 3});
    ASSERT_EQ(files.LoadData(master), "");
    for (int id = 4; id < 40; ++id)
        AppendPlain(id);
    std::vector<int> all;
    for (int id = 1; id < 40; ++id)
        all.push_back(id);
    const size_t textBytes = Lines(all).size();
    struct Case {
        size_t limit;
        std::string file;
    };
    // The text file goes out first, then the binary file.
    for (const Case& c :
         {Case{0, kText}, Case{100, kText}, Case{textBytes, kBinary}, Case{textBytes + 1000, kBinary}}) {
        SCOPED_TRACE(c.limit);
        SetWriteFaultAfter(c.limit);
        const std::string message = SaveMessage();
        SetWriteFaultAfter({});
        EXPECT_NE(message.find("\"" + Path(c.file) + "\""), std::string::npos) << message;
        EXPECT_NE(message.find(SystemErrorText(ENOSPC)), std::string::npos) << message;
        EXPECT_EQ(Read(kText), Lines({1, 2, 3}));
        EXPECT_EQ(Read(kBinary), Records({1, 2, 3}));
        EXPECT_EQ(Listing(), (std::vector<std::string>{kBinary, kText}));
    }
    EXPECT_EQ(SaveMessage(), "");
    EXPECT_EQ(EntryCount(master), 39);
}

// A table whose files take many writes: a write that fails once in either file, or a disk that
// fills up at the start, half way or on the very last byte, fails the save and leaves the old pair.
TEST_F(PairSaveTest, ALargeTableWhoseWriteFailsInEitherFileLeavesTheOldPair) {
    WritePair({1, 2, 3});
    ASSERT_EQ(files.LoadData(master), "");
    std::vector<int> all = {1, 2, 3};
    for (int id = 4; id <= 25000; ++id) {
        AppendPlain(id);
        all.push_back(id);
    }
    const std::string text = Lines(all), binary = Records(all);
    const auto oldPairStays = [&] {
        EXPECT_EQ(Read(kText), Lines({1, 2, 3}));
        EXPECT_EQ(Read(kBinary), Records({1, 2, 3}));
        EXPECT_EQ(Listing(), (std::vector<std::string>{kBinary, kText}));
    };
    for (const std::string& file : {kText, kBinary}) {
        SCOPED_TRACE(file);
        bool failed = false;
        SetFileFaultHook([&](const std::string& step) {
            if (step == "write " + Path(file) && !failed) {
                failed = true;
                throw EFileError("disk failed", EIO);
            }
        });
        const std::string message = SaveMessage();
        SetFileFaultHook({});
        EXPECT_TRUE(failed);
        EXPECT_NE(message.find("disk failed"), std::string::npos) << message;
        oldPairStays();
    }
    const size_t total = text.size() + binary.size();
    for (size_t limit : {size_t(0), total / 2, total - 1}) {
        SCOPED_TRACE(limit);
        SetWriteFaultAfter(limit);
        const std::string message = SaveMessage();
        SetWriteFaultAfter({});
        EXPECT_TRUE(message.find("\"" + Path(kText) + "\"") != std::string::npos ||
                    message.find("\"" + Path(kBinary) + "\"") != std::string::npos)
            << message;
        EXPECT_NE(message.find(SystemErrorText(ENOSPC)), std::string::npos) << message;
        oldPairStays();
    }
    EXPECT_EQ(SaveMessage(), "");
    EXPECT_TRUE(Read(kText) == text);
    EXPECT_TRUE(Read(kBinary) == binary);
}

struct OutsideChange {
    const char* name;
    void (*change)(const std::string& folder);
    const char* files;
};

class ChangedBehindTest : public PairSaveTest, public ::testing::WithParamInterface<OutsideChange> {};

// Another program changed the pair after it was loaded: the save leaves it alone, writes the
// entries in memory beside it, and says which files changed, where the copies are and what to do.
TEST_P(ChangedBehindTest, SaveLeavesThePairAndWritesTheEntriesBesideIt) {
    WritePair({1, 2});
    ASSERT_EQ(files.LoadData(master), "");
    AppendPlain(3);
    ASSERT_EQ(SaveMessage(), ""); // what this program wrote itself is no change
    GetParam().change(folder);
    const std::string text = Read(kText), binary = Read(kBinary);
    const size_t present = Listing().size();
    AppendPlain(4);

    const std::string message = SaveMessage();

    const std::string copies = "\"" + Path(kText + ".conflict-20240506-070809") + "\" and \"" +
                               Path(kBinary + ".conflict-20240506-070809") + "\"";
    EXPECT_EQ(message,
              "Another program has changed " + std::string(GetParam().files) + " in " + folder +
                  " since Kelvorn last read or wrote the data files, so they are left as they are. The "
                  "entries in memory are written beside them as " +
                  copies + ". Restarting Kelvorn loads the folder's files");
    EXPECT_EQ(Read(kText), text);
    EXPECT_EQ(Read(kBinary), binary);
    EXPECT_EQ(Read(kText + ".conflict-20240506-070809"), Lines({1, 2, 3, 4}));
    EXPECT_EQ(Read(kBinary + ".conflict-20240506-070809"), Records({1, 2, 3, 4}));
    // The copies are the user's: a start-up keeps them.
    DataFiles again(folder);
    again.RecoverFolder();
    EXPECT_EQ(Listing().size(), present + 2);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ChangedBehindTest,
    ::testing::Values(
        OutsideChange{"TextRewritten",
                      [](const std::string& f) { std::ofstream(f + "/dados.kvr", std::ios::app) << "x"; },
                      "dados.kvr"},
        OutsideChange{"BinaryTouched",
                      [](const std::string& f) {
                          const timespec times[2] = {{0, UTIME_NOW}, {12345, 0}};
                          utimensat(AT_FDCWD, (f + "/dados.kvb").c_str(), times, 0);
                      },
                      "dados.kvb"},
        OutsideChange{"BothReplacedBySameBytes",
                      [](const std::string& f) {
                          for (const char* name : {"/dados.kvr", "/dados.kvb"}) {
                              const std::string path = f + name;
                              ASSERT_EQ(link(path.c_str(), (path + ".old").c_str()), 0);
                              std::ifstream in(path, std::ios::binary);
                              std::ofstream(path + ".new", std::ios::binary) << in.rdbuf();
                              ASSERT_EQ(rename((path + ".new").c_str(), path.c_str()), 0);
                              struct stat st {};
                              stat((path + ".old").c_str(), &st);
                              const timespec times[2] = {st.st_atim, st.st_mtim};
                              utimensat(AT_FDCWD, path.c_str(), times, 0); // only the inode differs
                              unlink((path + ".old").c_str());
                          }
                      },
                      "dados.kvr and dados.kvb"},
        OutsideChange{"TextRemoved", [](const std::string& f) { unlink((f + "/dados.kvr").c_str()); },
                      "dados.kvr"}),
    [](const auto& info) { return std::string(info.param.name); });

// At start-up the program's own temporary files go, old and new names alike; everything else stays.
TEST_F(PairSaveTest, StartUpRemovesOnlyTheProgramsOwnTemporaryFiles) {
    WritePair({1});
    const std::vector<std::string> temporary = {"dados.kvr.tmp-Ab12Cd",   "dados.kvb.tmp-XXXXXX",
                                                "options.ini.tmp-a1b2c3", "types1.txt.tmp-000000",
                                                "types2.txt.tmp-zzzzzz",  "dados.kvr.commit.tmp-q9Q9q9",
                                                "dados.kvr.saving",       "dados.kvb.saving"};
    const std::vector<std::string> kept = {"dados.kvb.conflict-20240101-000000",
                                           "dados.kvb.previous",
                                           "dados.kvr.not-loaded-20240101-000000",
                                           "dados.kvr.tmp-abc",
                                           "mydados.kvr.tmp-abcdef",
                                           "notes.tmp-abcdef",
                                           "options.ini.bak"};
    for (const std::string& name : temporary)
        Write(name, "left over");
    for (const std::string& name : kept)
        Write(name, "the user's");

    ASSERT_EQ(files.LoadData(master), "");

    std::vector<std::string> expected = kept;
    expected.push_back(kBinary);
    expected.push_back(kText);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Listing(), expected);
    EXPECT_EQ(EntryCount(master), 1);
}

// A mark whose files are whole finishes the save; one cut short is no mark at all.
TEST_F(PairSaveTest, RecoveryFinishesAMarkedSaveAndDropsAnUnmarkedOne) {
    WritePair({1});
    Write(kText + ".saving", Lines({1, 2}));
    Write(kBinary + ".saving", Records({1, 2}));
    Write(kText + ".commit", "dados.kvr " + std::to_string(Lines({1, 2}).size()) + "\ndados.kvb 128\nen");
    EXPECT_FALSE(RecoverFilePair(Path(kText), Path(kBinary)));
    EXPECT_EQ(Listing(), (std::vector<std::string>{kBinary, kText}));
    EXPECT_EQ(Read(kText), Lines({1}));

    Write(kBinary + ".saving", Records({1, 2}));
    Write(kText, Lines({1, 2})); // the first rename had happened
    Write(kText + ".commit", "dados.kvr " + std::to_string(Lines({1, 2}).size()) + "\ndados.kvb 128\nend\n");
    EXPECT_TRUE(RecoverFilePair(Path(kText), Path(kBinary)));
    EXPECT_EQ(Listing(), (std::vector<std::string>{kBinary, kText}));
    EXPECT_EQ(Read(kBinary), Records({1, 2}));

    // New files that are not whole are never put in place: the start refuses to save over them.
    Write(kBinary + ".saving", Records({1, 2, 3}).substr(0, 100));
    Write(kText + ".commit", "dados.kvr " + std::to_string(Lines({1, 2}).size()) + "\ndados.kvb 192\nend\n");
    const AnsiString notice = files.LoadData(master);
    EXPECT_NE(notice.find("cannot be finished"), std::string::npos) << notice;
    EXPECT_NE(files.SaveBlockedReason(), "");
    EXPECT_EQ(Read(kBinary), Records({1, 2}));
}

// Records beyond the lines: loaded as before, but the pair is kept before a save drops them,
// once however often it is found.
TEST_F(PairSaveTest, RecordsBeyondTheLinesAreKeptOnceBeforeASaveDropsThem) {
    struct Case {
        const char* name;
        std::string text;
        int entries;
    };
    const std::string crOnly =
        "1/1/2006|a|b|c|d|e|f|g|h|\r2/1/2006|a|b|c|d|e|f|g|h|\r3/1/2006|a|b|c|d|e|f|g|h|\r";
    for (const Case& c : {Case{"surplus", Lines({1, 2}), 2}, Case{"CR only", crOnly, 1}}) {
        SCOPED_TRACE(c.name);
        for (const std::string& name : Listing())
            unlink(Path(name).c_str());
        Write(kText, c.text);
        Write(kBinary, Records({1, 2, 3}));
        for (int start = 0; start < 3; ++start) {
            DataFiles again(folder);
            const AnsiString notice = again.LoadData(master);
            EXPECT_NE(notice.find("dados.kvb holds the numbers of 3 entries, but dados.kvr lists only " +
                                  std::to_string(c.entries)),
                      std::string::npos)
                << notice;
            EXPECT_NE(notice.find(Path(kBinary + ".not-loaded-20240506-070809")), std::string::npos)
                << notice;
            EXPECT_EQ(EntryCount(master), c.entries);
            ReleaseEntries(master);
        }
        EXPECT_EQ(Read(kText + ".not-loaded-20240506-070809"), c.text);
        EXPECT_EQ(Read(kBinary + ".not-loaded-20240506-070809"), Records({1, 2, 3}));
        EXPECT_EQ(Listing().size(), 4u);
    }
}

// A binary file whose length claims billions of entries sizes nothing: the lines make the entries.
TEST_F(PairSaveTest, SparseHugeBinaryFileLoadsTheEntriesOfTheLines) {
    Write(kText, Lines({1, 2}));
    Write(kBinary, Records({1, 2}));
    ASSERT_EQ(truncate(Path(kBinary).c_str(), off_t(32) << 30), 0);
    const AnsiString notice = files.LoadData(master);
    EXPECT_EQ(EntryCount(master), 2);
    EXPECT_NE(notice.find("were not loaded"), std::string::npos) << notice;
    EXPECT_EQ(master.RowCount(), 4);
}

// A kept copy of a sparse file is compared with the file by its data: found again at the next
// start it stands for the file, also after zeros were written into one of the file's holes; a
// byte changed in its data makes a new copy.
TEST_F(PairSaveTest, AKeptCopyOfASparseFileIsComparedByItsData) {
    Write(kText, Lines({1}));
    Write(kBinary, Records({1, 2}));
    const off_t gib = off_t(1) << 30;
    auto put = [&](const std::string& bytes, off_t at) {
        const int fd = open(Path(kBinary).c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(pwrite(fd, bytes.data(), bytes.size(), at), ssize_t(bytes.size()));
        close(fd);
    };
    put(std::string(64, 'x'), 4 * gib);
    ASSERT_EQ(truncate(Path(kBinary).c_str(), 8 * gib), 0);
    auto start = [&] {
        DataFiles again(folder);
        const AnsiString notice = again.LoadData(master);
        EXPECT_NE(notice.find("were not loaded"), std::string::npos) << notice;
        ReleaseEntries(master);
    };
    start();
    ASSERT_EQ(Listing().size(), 4u);
    put(std::string(4096, '\0'), 2 * gib); // data of zeros where the copy has a hole
    start();
    EXPECT_EQ(Listing().size(), 4u);
    put("y", 4 * gib + 10);
    start();
    EXPECT_EQ(Listing().size(), 5u);
    EXPECT_EQ(Listing().back(), kText + ".not-loaded-20240506-070809"); // the text file is the same
    struct stat st {};
    EXPECT_EQ(stat(Path(kBinary + ".not-loaded-20240506-070809-2").c_str(), &st), 0);
}

// Only regular files are read: a device or a FIFO in a file's place is refused at once and left.
TEST_F(PairSaveTest, DevicesAndFifosAreRefusedAndNeverWrittenOver) {
    struct Case {
        std::string name;
        bool fifo;
    };
    for (const Case& c : {Case{kText, false}, Case{kText, true}, Case{kBinary, true}, Case{kBinary, false}}) {
        SCOPED_TRACE(c.name + (c.fifo ? " FIFO" : " /dev/zero"));
        for (const std::string& name : Listing())
            unlink(Path(name).c_str());
        WritePair({1});
        unlink(Path(c.name).c_str());
        if (c.fifo) {
            ASSERT_EQ(mkfifo(Path(c.name).c_str(), 0600), 0);
        } else {
            ASSERT_EQ(symlink("/dev/zero", Path(c.name).c_str()), 0);
        }
        DataFiles again(folder);
        const AnsiString notice = again.LoadData(master);
        EXPECT_NE(notice.find("Cannot read \"" + Path(c.name) + "\": Not a regular file"), std::string::npos)
            << notice;
        EXPECT_EQ(EntryCount(master), 0);
        AppendPlain(2);
        EXPECT_THROW(again.SaveData(master), Exception);
        ReleaseEntries(master);
        struct stat st {};
        ASSERT_EQ(lstat(Path(c.name).c_str(), &st), 0);
        EXPECT_EQ(c.fifo ? S_ISFIFO(st.st_mode) : S_ISLNK(st.st_mode), true);
    }
    // The settings and list files the same way.
    ASSERT_EQ(mkfifo(Path("options.ini").c_str(), 0600), 0);
    ASSERT_EQ(symlink("/dev/zero", Path("types1.txt").c_str()), 0);
    ASSERT_EQ(mkfifo(Path("types2.txt").c_str(), 0600), 0);
    try {
        TIniFile ini(Path("options.ini"));
        ADD_FAILURE() << "read a FIFO";
    } catch (const EFileError& e) {
        EXPECT_EQ(e.Message(), "Cannot read \"" + Path("options.ini") + "\": Not a regular file");
    }
    for (const char* list : {"types1.txt", "types2.txt"}) {
        AnsiString text;
        try {
            ReadListFile(Path(list), text);
            ADD_FAILURE() << "read " << list;
        } catch (const EFileError& e) {
            EXPECT_EQ(e.Message(), "Cannot open file \"" + Path(list) + "\". Not a regular file");
        }
    }
}

// Odd numbers stay whole: NaN, infinities and the extreme counts load and save back byte for byte.
TEST_F(PairSaveTest, NonFiniteAmountsAndExtremeCountsSaveBackByteForByte) {
    std::string binary;
    auto put = [&](uint64_t v) {
        for (int i = 0; i < 8; ++i)
            binary.push_back(char(uint8_t(v >> (8 * i))));
    };
    const double nan = std::numeric_limits<double>::quiet_NaN(),
                 inf = std::numeric_limits<double>::infinity();
    for (double d : {nan, -inf, inf, -0.0})
        put(std::bit_cast<uint64_t>(d));
    for (int64_t n : {INT64_MIN, INT64_MIN, INT64_MAX, int64_t(-1)})
        put(uint64_t(n));
    put(0x7ff4000000000001); // a signalling NaN with a payload
    for (double d : {1.0, 2.0, 3.0})
        put(std::bit_cast<uint64_t>(d));
    for (int64_t n : {INT64_MAX, INT64_MIN, int64_t(0), INT64_MIN})
        put(uint64_t(n));
    Write(kText, Lines({1, 2}));
    Write(kBinary, binary);
    ASSERT_EQ(files.LoadData(master), "");
    ASSERT_EQ(SaveMessage(), "");
    EXPECT_EQ(Read(kText), Lines({1, 2}));
    EXPECT_EQ(Read(kBinary), binary);
}
} // namespace
