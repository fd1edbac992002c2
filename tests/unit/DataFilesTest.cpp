/*
 * Tests how DataFiles loads and saves the pair of a text file of '|'-separated lines and a binary
 * file of 64-byte records, in the fixture's temporary folder. The cases are an exact round trip,
 * deletes that keep lines and records aligned, missing, lone, mismatched and unreadable files,
 * blocked targets, and saves cut short through the file fault hook. A file that is not loaded is
 * kept as a copy whose name ends in kStamp, from the fixture's fixed clock, and the returned
 * message names it.
 */
#include "records/DataFiles.h"
#include "DataPairFixture.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exception.h"
#include "platform/core/SafeFile.h"
#include <QDir>
#include <QTemporaryDir>
#include <bit>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
// Copies of files that were not loaded carry the time of the start-up that found them.
const std::string kStamp = ".not-loaded-20240506-070809";

// Lays out 32 bytes of amounts and then 32 of counts, the order Record writes, so a loaded record
// can be compared byte for byte with what the file held.
std::string RecordBytes(const EntryRecord& record) {
    std::string r(64, '\0');
    std::memcpy(r.data(), &record.amounts, 32);
    std::memcpy(r.data() + 32, &record.counts, 32);
    return r;
}

class DataFilesTest : public DataPairFixture {
  protected:
    // Unlinks any file of that name first, then puts a directory there, so opening the name as a
    // file fails for both reading and writing.
    void MakeDirectory(const std::string& name) const {
        unlink(Path(name).c_str());
        ASSERT_EQ(mkdir(Path(name).c_str(), 0755), 0);
    }
    // True only when stat succeeds and the name is a directory. Used to show that a save neither
    // removed nor replaced the obstacle.
    bool IsDirectory(const std::string& name) const {
        struct stat st {};
        return stat(Path(name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }
    // The first field of each entry row, which the plain entries make unique.
    std::vector<std::string> Dates(const TStringGrid& table) const {
        std::vector<std::string> dates;
        // Rows run from 1 to EntryCount, skipping the title row 0 and the empty row the grid keeps
        // last.
        for (int r = 1; r <= EntryCount(table); ++r)
            dates.push_back(table.Cells(ColDate, r));
        return dates;
    }
};

// The lines mix CRLF and LF endings, blanks and tabs around fields, bytes above 0x7F, an empty
// field, a remark over 2047 bytes, surplus fields and a short line. The expected cells show fields
// trimmed, extra fields dropped and missing fields left empty.
TEST_F(DataFilesTest, HandBuiltPairLoadsExactlyAndSavesBackTrimmed) {
    const std::string longRemark = std::string(2500, 'x') + "\xFF" + std::string(600, 'y');
    const std::vector<std::string> lines = {
        "7/1/2006|Sit and Go|10 + 1 \x80|9|3|2|36 \x80|75 mins||\r\n",
        "  12/31/2044\t| \x81Turbo \x80 |5 + 0.5 US$|100|15|1|150 US$|120 mins|  remark with blanks \t|\n",
        "1/1/1980||2 + 0 US$|10|2|10|0 US$|30 mins|" + longRemark + "|\r\n",
        "1/2/1980|x|y|1|1|1|z|1|r|surplus field|more|\r\n",
        "short| line \r\n",
    };
    const std::vector<std::vector<std::string>> cells = {
        {"7/1/2006", "Sit and Go", "10 + 1 \x80", "9", "3", "2", "36 \x80", "75 mins", ""},
        {"12/31/2044", "\x81Turbo \x80", "5 + 0.5 US$", "100", "15", "1", "150 US$", "120 mins",
         "remark with blanks"},
        {"1/1/1980", "", "2 + 0 US$", "10", "2", "10", "0 US$", "30 mins", longRemark},
        {"1/2/1980", "x", "y", "1", "1", "1", "z", "1", "r"},
        {"short", "line", "", "", "", "", "", "", ""},
    };
    // The records carry negative zero, the smallest subnormal, a NaN with a payload and the int64
    // limits. Equal bytes after loading show each value passes through unchanged.
    const std::vector<std::string> records = {
        Record(10, 1, 36, 75, 887160832, 9, 3, 2),
        Record(5, 0.5, 150, 120, -2145320960, 100, 15, 1), // 2044-01-01: bit 31 set
        Record(0.1, -0.0, 5e-324, std::bit_cast<double>(uint64_t(0x7FF8000000000123)), 2162688,
               std::numeric_limits<int64_t>::min(), -1, std::numeric_limits<int64_t>::max()),
        Record(1, 2, 3, 4, 0, 1, 1, 1),
        Record(-1e300, 1e-300, 0, 0, 0, 0, 0, 0),
    };
    // A sixth record with no line for it. As a whole record it still lets the pair load, with a
    // notice, unlike the partial pieces in MismatchedPairTest.
    const std::string surplus = Record(99, 99, 99, 99, 99, 99, 99, 99);
    std::string text, binary;
    for (const auto& l : lines)
        text += l;
    for (const auto& r : records)
        binary += r;
    // Ensures the long remark really puts one line past 2047 bytes.
    ASSERT_GT(lines[2].size(), 2047u);
    Write(kText, text);
    Write(kBinary, binary + surplus);

    // The surplus record is not loaded; the pair is kept before a save drops it.
    const AnsiString notice = files.LoadData(master);
    // rfind with position 0 matches only at the start, so this checks the notice's prefix.
    EXPECT_EQ(notice.rfind("dados.kvb holds the numbers of 6 entries, but dados.kvr lists only 5 entries", 0), 0u)
        << notice;
    EXPECT_EQ(Read(kBinary + kStamp), binary + surplus);

    // Two more rows than lines: the title row and the empty last row.
    ASSERT_EQ(master.RowCount(), int(lines.size()) + 2);
    for (int r = 1; r <= int(lines.size()); ++r) {
        for (int c = 0; c < kColumnCount; ++c)
            EXPECT_EQ(master.Cells(c, r), cells[size_t(r - 1)][size_t(c)]) << "row " << r << ", column " << c;
        const EntryRecord* record = RecordOf(master, r);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(RecordBytes(*record), records[size_t(r - 1)]) << "row " << r;
        EXPECT_EQ(record->masterRow, r);
    }
    // The empty last row holds no record and only blank cells.
    EXPECT_EQ(RecordOf(master, master.RowCount() - 1), nullptr);
    for (int c = 0; c < kColumnCount; ++c)
        EXPECT_EQ(master.Cells(c, master.RowCount() - 1), "");
    EXPECT_EQ(master.Cells(ColType, 0), "Type");

    files.SaveData(master);

    // The saved text is each trimmed cell followed by '|', with CRLF after every row, even where
    // the input used LF or had more fields.
    std::string expected;
    for (const auto& row : cells) {
        for (const auto& cell : row)
            expected += cell + "|";
        expected += "\r\n";
    }
    EXPECT_EQ(Read(kText), expected);
    EXPECT_EQ(Read(kBinary), binary); // the surplus record is gone
    // Both stamped copies are there after the save, and no other name is left beside the rewritten
    // pair.
    EXPECT_EQ(Listing(), (std::vector<std::string>{kBinary, kBinary + kStamp, kText, kText + kStamp}));
}

// Deleting row 1, then row 3, then row 4 removes entries 1, 4 and 6: 1..6 becomes 2..6, then
// 2,3,5,6, then 2,3,5. After each delete, every record's masterRow is checked against its new row.
TEST_F(DataFilesTest, DeletedRowsLeaveLinesAndRecordsTogether) {
    Write(kText, Lines({1, 2, 3, 4, 5, 6}));
    Write(kBinary, Records({1, 2, 3, 4, 5, 6}));
    ASSERT_EQ(files.LoadData(master), "");

    for (int row : {1, 3, 4}) { // the first, a middle one, then the last
        DeleteGridRow(master, row);
        for (int r = 1; r <= EntryCount(master); ++r)
            EXPECT_EQ(RecordOf(master, r)->masterRow, r);
    }
    files.SaveData(master);

    EXPECT_EQ(Read(kText), Lines({2, 3, 5}));
    EXPECT_EQ(Read(kBinary), Records({2, 3, 5}));
}

// With neither file present there is no message, no entry, no blocked save, and loading creates no
// file.
TEST_F(DataFilesTest, BothFilesMissingLoadsNothingQuietly) {
    EXPECT_EQ(files.LoadData(master), "");
    EXPECT_EQ(master.RowCount(), 2);
    EXPECT_EQ(files.SaveBlockedReason(), "");
    EXPECT_EQ(Listing(), std::vector<std::string>{});

    AppendPlain(1);
    files.SaveData(master); // the first save creates both
    EXPECT_EQ(Read(kText), Lines({1}));
    EXPECT_EQ(Read(kBinary), Records({1}));
}

// A save with no entries still writes both files, empty. Loading them back gives no rows and no
// message.
TEST_F(DataFilesTest, NoEntriesMeanTwoEmptyFiles) {
    files.SaveData(master);
    EXPECT_EQ(Listing(), (std::vector<std::string>{kBinary, kText}));
    EXPECT_EQ(Read(kText), "");
    EXPECT_EQ(Read(kBinary), "");

    EXPECT_EQ(files.LoadData(master), "");
    EXPECT_EQ(master.RowCount(), 2);
}

struct LoneCase {
    std::string present;
    std::string missing;
};

class LoneFileTest : public DataFilesTest, public ::testing::WithParamInterface<LoneCase> {};

// One file without its partner loads nothing. The message names the present file, the missing one
// and the copy, and the present file stays in place beside its copy.
TEST_P(LoneFileTest, IsKeptAsACopyAndNotLoaded) {
    const LoneCase& c = GetParam();
    const std::string bytes = c.present == std::string(kText) ? Lines({1, 2}) : Records({1, 2});
    Write(c.present, bytes);

    const AnsiString message = files.LoadData(master);

    EXPECT_EQ(master.RowCount(), 2);
    EXPECT_NE(message.find(c.present), std::string::npos) << message;
    EXPECT_NE(message.find(c.missing), std::string::npos) << message;
    const std::string copy = c.present + kStamp;
    EXPECT_NE(message.find(copy), std::string::npos) << message;
    EXPECT_EQ(Listing(), (std::vector<std::string>{c.present, copy}));
    EXPECT_EQ(Read(copy), bytes);
    EXPECT_EQ(Read(c.present), bytes);

    AppendPlain(7); // the next change writes a new pair; the copy stays
    files.SaveData(master);
    EXPECT_EQ(Read(kText), Lines({7}));
    EXPECT_EQ(Read(kBinary), Records({7}));
    EXPECT_EQ(Read(copy), bytes);
}

// The third argument names each instance "Text" or "Binary" by the file that is present.
INSTANTIATE_TEST_SUITE_P(Files, LoneFileTest,
                         ::testing::Values(LoneCase{kText, kBinary}, LoneCase{kBinary, kText}),
                         [](const auto& info) {
                             return std::string(info.param.present == kText ? "Text" : "Binary");
                         });

// Unlike a lone file with contents, a lone empty file makes no message and no copy.
TEST_F(DataFilesTest, LoneEmptyFileLoadsNothingQuietly) {
    Write(kBinary, "");
    EXPECT_EQ(files.LoadData(master), "");
    EXPECT_EQ(master.RowCount(), 2);
    EXPECT_EQ(Listing(), std::vector<std::string>{kBinary});
}

struct MismatchCase {
    const char* name;
    std::vector<int> lines;
    std::string binary;
};

class MismatchedPairTest : public DataFilesTest, public ::testing::WithParamInterface<MismatchCase> {};

TEST_P(MismatchedPairTest, LoadsNothingAndKeepsCopiesOfBoth) {
    const MismatchCase& c = GetParam();
    const std::string text = Lines(c.lines);
    Write(kText, text);
    Write(kBinary, c.binary);

    const AnsiString message = files.LoadData(master);

    // The pair is refused, yet SaveBlockedReason stays empty: a mismatch does not block later
    // saves.
    EXPECT_NE(message, "");
    EXPECT_EQ(master.RowCount(), 2);
    EXPECT_EQ(files.SaveBlockedReason(), "");
    EXPECT_EQ(Read(kText + kStamp), text);
    EXPECT_EQ(Read(kBinary + kStamp), c.binary);
    EXPECT_EQ(Read(kText), text);
    EXPECT_EQ(Read(kBinary), c.binary);

    // Found again, at this start or a later one: the copies kept are named again, none added.
    EXPECT_EQ(files.LoadData(master), message);
    // The clock moves a day on. The same bytes still give the same message, and the count stays at
    // four: the pair plus its two copies.
    SetClock([] { return QDateTime(QDate(2024, 5, 7), QTime(7, 8, 9)); });
    EXPECT_EQ(files.LoadData(master), message);
    EXPECT_EQ(Listing().size(), 4u);
    // A pair with other bytes gets copies of its own, beside the first.
    Write(kText, text + "more|\r\n");
    EXPECT_NE(files.LoadData(master), message);
    EXPECT_EQ(Read(std::string(kText) + ".not-loaded-20240507-070809"), text + "more|\r\n");
    // Five names: only the text changed, so only it gets a copy under the new stamp.
    EXPECT_EQ(Listing().size(), 5u);
}

// Every binary here either holds fewer whole records than lines or ends in a partial record. For
// example, 127 bytes is one record and 63 bytes, and three records plus 63 bytes is 255 bytes for
// two lines.
INSTANTIATE_TEST_SUITE_P(
    Pairs, MismatchedPairTest,
    ::testing::Values(MismatchCase{"FewerRecordsThanLines", {1, 2, 3}, Records({1, 2})},
                      MismatchCase{"NoRecordsAtAll", {1}, ""},
                      MismatchCase{"TrailingPiece", {1, 2}, Records({1, 2}) + std::string(10, '\x7F')},
                      MismatchCase{"LastRecordCutShort", {1, 2}, Records({1, 2}).substr(0, 127)},
                      MismatchCase{"SurplusThenPiece", {1, 2}, Records({1, 2, 3}) + std::string(63, '\0')}),
    [](const auto& info) { return std::string(info.param.name); });

class UnreadableFileTest : public DataFilesTest, public ::testing::WithParamInterface<std::string> {};

// The unreadable file is a directory. The message gives its full path, and every later save throws
// without touching the other file, the directory or the folder's names.
TEST_P(UnreadableFileTest, LoadsNothingAndBlocksEverySave) {
    const std::string unreadable = GetParam();
    const std::string other = unreadable == kText ? kBinary : kText;
    const std::string otherBytes = other == kText ? Lines({1}) : Records({1});
    Write(other, otherBytes);
    MakeDirectory(unreadable);

    const AnsiString message = files.LoadData(master);

    EXPECT_NE(message.find(Path(unreadable)), std::string::npos) << message;
    EXPECT_EQ(master.RowCount(), 2);
    // A non-empty reason marks saves as blocked, unlike the mismatched pair.
    EXPECT_NE(files.SaveBlockedReason(), "");

    AppendPlain(1);
    EXPECT_THROW(files.SaveData(master), Exception);
    EXPECT_EQ(Read(other), otherBytes);
    EXPECT_TRUE(IsDirectory(unreadable));
    EXPECT_EQ(Listing(), (std::vector<std::string>{kBinary, kText}));
}

INSTANTIATE_TEST_SUITE_P(Files, UnreadableFileTest, ::testing::Values(kText, kBinary), [](const auto& info) {
    return std::string(info.param == kText ? "Text" : "Binary");
});

class UnwritableFileTest : public DataFilesTest, public ::testing::WithParamInterface<std::string> {};

// The blocked name is a directory at the name plus ".saving". The thrown message gives the full
// path and the system text for EISDIR, and the other file keeps its bytes.
TEST_P(UnwritableFileTest, SaveRaisesNamingTheFileAndLeavesTheOtherAlone) {
    const std::string blocked = GetParam();
    const std::string other = blocked == kText ? kBinary : kText;
    Write(kText, Lines({1}));
    Write(kBinary, Records({1}));
    ASSERT_EQ(files.LoadData(master), "");
    const std::string otherBytes = Read(other);
    const std::string obstacle = blocked + ".saving"; // the name the new file is written under
    MakeDirectory(obstacle); // stands in for a file that cannot be written, even by root
    AppendPlain(2);

    std::string message;
    try {
        files.SaveData(master);
    } catch (const Exception& e) {
        message = e.Message();
    }

    EXPECT_NE(message.find(Path(blocked)), std::string::npos) << message;
    EXPECT_NE(message.find(SystemErrorText(EISDIR)), std::string::npos) << message;
    EXPECT_EQ(Read(other), otherBytes);
    EXPECT_TRUE(IsDirectory(obstacle));
    // Three names: the pair and the obstacle directory. No copy or partial file is left.
    EXPECT_EQ(Listing().size(), 3u);

    // Once the obstacle is gone, the next save goes through.
    ASSERT_EQ(rmdir(Path(obstacle).c_str()), 0);
    files.SaveData(master);
    EXPECT_EQ(Read(kText), Lines({1, 2}));
    EXPECT_EQ(Read(kBinary), Records({1, 2}));
}

INSTANTIATE_TEST_SUITE_P(Files, UnwritableFileTest, ::testing::Values(kText, kBinary), [](const auto& info) {
    return std::string(info.param == kText ? "Text" : "Binary");
});

// A save cut short at each of its steps, with and without a pair already on disk.
class InterruptedSaveTest : public DataFilesTest,
                            public ::testing::WithParamInterface<std::tuple<const char*, std::string, bool>> {
};

// The hook is given "step path" strings and throws EFileError at the one that matches. Over an old
// pair, entry 2 is deleted and entry 1's prize changed before entry 4 is appended. Only when the
// binary's commit fails is the new text already on disk.
TEST_P(InterruptedSaveTest, LeavesTheOldPairWhole) {
    const auto& [step, file, oldPair] = GetParam();
    if (oldPair) {
        Write(kText, Lines({1, 2, 3}));
        Write(kBinary, Records({1, 2, 3}));
        ASSERT_EQ(files.LoadData(master), "");
        // The deleted row comes back as an owning pointer, which is reset at once so its entry is
        // freed.
        DeleteGridRow(master, 2).reset();
        RecordOf(master, 1)->amounts.prize = 1000; // a change of numbers only
    }
    AppendPlain(4);
    // For example "prepare " followed by the full path of dados.kvr.
    const std::string where = std::string(step) + " " + Path(file);
    SetFileFaultHook([&](const std::string& s) {
        if (s == where) throw EFileError("simulated failure at " + s);
    });

    std::string message;
    try {
        files.SaveData(master);
    } catch (const Exception& e) {
        message = e.Message();
    }
    // Cleared before the checks, so the reloads and later saves below run without the injected
    // fault.
    SetFileFaultHook({});

    EXPECT_NE(message.find("simulated failure at " + where), std::string::npos) << message;
    if (std::string(step) == "commit" && file == kBinary) {
        // The text file was in place already: the save is done, and the next start finishes it.
        EXPECT_EQ(Read(kText), oldPair ? Lines({1, 3, 4}) : Lines({4}));
        TStringGrid reloaded;
        WriteTitles(reloaded);
        DataFiles again(folder);
        EXPECT_EQ(again.LoadData(reloaded), "");
        EXPECT_EQ(Dates(reloaded), Dates(master));
        // Read after the reload, the binary matches the memory: entry 1 with its changed prize,
        // then entries 3 and 4.
        EXPECT_EQ(Read(kBinary), oldPair ? RecordBytes(*RecordOf(master, 1)) + Records({3, 4}) : Records({4}));
        // No stamped copy and no leftover name from the cut save.
        EXPECT_EQ(Listing(), (std::vector<std::string>{kBinary, kText}));
        ReleaseEntries(reloaded);
        files.SaveData(master); // no other program's change: the next save goes through
        return;
    }
    if (oldPair) {
        EXPECT_EQ(Read(kText), Lines({1, 2, 3}));
        EXPECT_EQ(Read(kBinary), Records({1, 2, 3}));
        EXPECT_EQ(Listing(), (std::vector<std::string>{kBinary, kText}));
    } else {
        EXPECT_EQ(Listing(), std::vector<std::string>{});
    }
    {
        TStringGrid reloaded;
        WriteTitles(reloaded);
        DataFiles again(folder);
        EXPECT_EQ(again.LoadData(reloaded), "");
        const std::vector<std::string> oldDates = {"1/1/2006", "2/1/2006", "3/1/2006"};
        EXPECT_EQ(Dates(reloaded), oldPair ? oldDates : std::vector<std::string>{});
        // Each reloaded record still equals PlainRecord(r), so entry 1's changed prize never
        // reached the disk.
        for (int r = 1; r <= EntryCount(reloaded); ++r)
            EXPECT_EQ(RecordBytes(*RecordOf(reloaded, r)), PlainRecord(r));
        ReleaseEntries(reloaded);
    }

    // The failure blocks nothing: the next save writes the entries in memory.
    files.SaveData(master);
    // The failed save left the entries in memory as they were.
    EXPECT_EQ(Dates(master), (oldPair ? std::vector<std::string>{"1/1/2006", "3/1/2006", "4/1/2006"}
                                      : std::vector<std::string>{"4/1/2006"}));
    EXPECT_EQ(Read(kText), oldPair ? Lines({1, 3, 4}) : Lines({4}));
}

// Combine yields eight cases: two steps, two files, and with or without an old pair.
INSTANTIATE_TEST_SUITE_P(Steps, InterruptedSaveTest,
                         ::testing::Combine(::testing::Values("prepare", "commit"),
                                            ::testing::Values(kBinary, kText), ::testing::Bool()),
                         [](const auto& info) {
                             // Names such as "commitBinaryOverOldPair".
                             return std::string(std::get<0>(info.param)) +
                                    (std::get<1>(info.param) == kText ? "Text" : "Binary") +
                                    (std::get<2>(info.param) ? "OverOldPair" : "FirstSave");
                         });
} // namespace
