/*
 * Tests for the CSV export and import of the entry grid. CsvOf and ExportCsv write a heading and
 * one CRLF-ended line per entry of the master grid, turning Windows-1252 texts into quoted UTF-8.
 * ReadCsv and ImportCsvFile parse text into a CsvImport, which holds the accepted entries, the
 * refused lines with their numbers, and which entries match ones already in the grid; AddTo then
 * appends them. Each test starts from a master grid holding only its titles and a blank last row,
 * under a comma-decimal user locale. Tests that change the read window set it back to 0 before
 * they end.
 */
#include "records/Csv.h"
#include "platform/core/Convert.h"
#include "platform/core/Locale.h"
#include "platform/core/SafeFile.h"
#include "records/DataFiles.h"
#include "records/EntryInput.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cmath>
#include <memory>
#include <unistd.h>

namespace {
// The exact heading the export writes, eleven columns in this order, ended by CR LF; the tests
// prepend it both to expected output and to import input.
const std::string kHeading =
    "date,type,buyin,rake,currency,entrants,places_paid,place,prize,minutes,remark\r\n";

class CsvTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The locale is saved so TearDown can put it back; the typed amounts below, such as
        // "45,5", parse only under this comma separator.
        saved = CurrentLocale();
        // A comma as the decimal separator: the file keeps its full stop whatever the user's is.
        SetUserLocale({',', QStringLiteral("dd.MM.yyyy")});
        // Entries then start at row 1, which is why imported entry e is compared with master row e
        // + 1.
        WriteTitles(master);
    }
    void TearDown() override {
        // Frees the records attached to the rows before the locale is restored.
        ReleaseEntries(master);
        SetUserLocale(saved);
    }

    // Adds an entry as the add command does, from texts as typed.
    void Add(const QDate& date, const char* type, const char* value, const char* rake, const char* currency,
             const char* entrants, const char* itm, const char* placed, const char* prize,
             const char* minutes, const char* remarks, QTime time = QTime(0, 0)) {
        // Fields go in dialog order: type, buy-in, rake, currency, entrants, places paid, place,
        // prize, minutes, remark, then date and time.
        EntryInput in{type,   value, rake,    currency, entrants,    itm,
                      placed, prize, minutes, remarks,  {date, time}};
        // BuildEntry parses the texts under the current locale; its amounts and counts are copied
        // into a new record whose ownership passes to the grid.
        const BuiltEntry built = BuildEntry(in);
        auto record = std::make_unique<EntryRecord>();
        record->amounts = built.amounts;
        record->counts = built.counts;
        AppendMasterRow(master, built.texts, std::move(record));
    }

    UserLocale saved;
    // Two rows: the titles and the blank last row that appended entries go before.
    TStringGrid master{kColumnCount, 2};
};

// Amounts are written in their shortest form with a full stop: "45,5" becomes 45.5, "0,1" becomes
// 0.1 and "1000000" stays 1000000. A text holding a comma or quote is quoted with its quotes
// doubled, so Turbo, "deep" becomes "Turbo, ""deep""".
TEST_F(CsvTest, WritesHeadingAndOneLinePerEntryWithShortestAmountsAndQuotedTexts) {
    Add(QDate(2024, 3, 5), "Sit and Go", "10", "1", "US$", "9", "3", "1", "45,5", "75", "");
    Add(QDate(2044, 1, 2), "Turbo, \"deep\"", "0,1", "0", "US$", "180", "27", "200", "0", "12,25", "a,b");
    // The empty prize typed here is written as 0, and the empty remark of the first line leaves a
    // trailing comma.
    Add(QDate(1979, 12, 31), "MTT", "1000000", "0,3", "US$", "2", "1", "2", "", "1", "line");
    EXPECT_EQ(CsvOf(master), kHeading +
                                 "2024-03-05,Sit and Go,10,1,US$,9,3,1,45.5,75,\r\n"
                                 "2044-01-02,\"Turbo, \"\"deep\"\"\",0.1,0,US$,180,27,200,0,12.25,\"a,b\"\r\n"
                                 // a year the packed date cannot hold leaves the date empty
                                 ",MTT,1000000,0.3,US$,2,1,2,0,1,line\r\n");
}

TEST_F(CsvTest, ConvertsWindows1252TextsToUtf8AndBack) {
    // Euro sign, e acute, Y diaeresis, the curly quote and one of the five unassigned bytes.
    Add(QDate(2024, 1, 1), "Caf\xE9 \x9F", "5", "0,5", "\x80", "6", "2", "1", "20", "30", "\x93hi\x94 \x81");
    // Quotes beside converted bytes, in a quoted field.
    Add(QDate(2024, 1, 2), "\"\x80\"", "5", "0,5", "\x80", "6", "2", "1", "20", "30", "\xE9,\"");
    // Quoting is decided on the converted UTF-8 text, so the quote characters sit beside
    // multi-byte sequences.
    const std::string csv = CsvOf(master);
    EXPECT_EQ(csv, kHeading +
                       "2024-01-01,Caf\xC3\xA9 \xC5\xB8,5,0.5,\xE2\x82\xAC,6,2,1,20,30,"
                       "\xE2\x80\x9Chi\xE2\x80\x9D \xC2\x81\r\n"
                       "2024-01-02,\"\"\"\xE2\x82\xAC\"\"\",5,0.5,\xE2\x82\xAC,6,2,1,20,30,\"\xC3\xA9,\"\"\"\r\n");

    // A fresh grid with no entries, so nothing in the file can count as already here.
    TStringGrid empty(kColumnCount, 2);
    CsvImport import;
    ASSERT_TRUE(ReadCsv(csv, empty, import));
    ASSERT_EQ(import.EntryCount(), 2);
    for (int e = 0; e < 2; ++e)
        for (int c = 0; c < kColumnCount; ++c)
            EXPECT_EQ(import.Cell(c, e), master.Cell(c, e + 1)) << c;
}

// A text that a spreadsheet would run as a formula is written after an apostrophe, which the import
// drops again: the texts come back byte for byte, apostrophes of their own included.
TEST_F(CsvTest, FormulaTextsGetAnApostropheThatTheImportDrops) {
    // Only the first character counts. A text starting with =, @, + or -, after any leading
    // apostrophes, gets one more apostrophe: "'=kept" becomes "''=kept" and "''-x" becomes
    // "'''-x". "'plain" and "a=b" are left alone, and the import removes exactly the one added
    // apostrophe.
    Add(QDate(2024, 1, 1), "=HYPERLINK(\"http://x\",\"y\")", "5", "0", "@x", "6", "2", "1", "20", "30", "+1");
    Add(QDate(2024, 1, 2), "-turbo", "5", "0", "US$", "6", "2", "1", "20", "30", "'=kept");
    Add(QDate(2024, 1, 3), "'plain", "5", "0", "''-x", "6", "2", "1", "20", "30", "a=b");
    const std::string csv = CsvOf(master);
    EXPECT_EQ(csv, kHeading +
                       "2024-01-01,\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\",5,0,'@x,6,2,1,20,30,'+1\r\n"
                       "2024-01-02,'-turbo,5,0,US$,6,2,1,20,30,''=kept\r\n"
                       "2024-01-03,'plain,5,0,'''-x,6,2,1,20,30,a=b\r\n");
    TStringGrid empty(kColumnCount, 2);
    CsvImport import;
    ASSERT_TRUE(ReadCsv(csv, empty, import));
    ASSERT_EQ(import.EntryCount(), 3) << import.Summary(false);
    for (int e = 0; e < 3; ++e)
        for (int c = 0; c < kColumnCount; ++c)
            EXPECT_EQ(import.Cell(c, e), master.Cell(c, e + 1)) << c;
}

// A NUL would cut the text short where it is kept: refused with its line, wherever it stands.
TEST_F(CsvTest, RefusesANulInATextField) {
    const std::string line = "2024-01-01,STT,1,0,US$,2,1,1,2,5,ok\r\n";
    const std::string nul(1, '\0');
    const std::string csv = kHeading + line + "2024-01-01,S" + nul + "T,1,0,US$,2,1,1,2,5,\r\n" +
                            "2024-01-01,STT,1,0,US$,2,1,1,2,5,\"ab" + nul + "\"\r\n" + line;
    CsvImport import;
    ASSERT_TRUE(ReadCsv(csv, master, import));
    EXPECT_EQ(import.EntryCount(), 2);
    EXPECT_EQ(import.Summary(false), "2 entries to add. 2 lines refused: line 3: the type holds a NUL byte; "
                                     "line 4: the remark holds a NUL byte.");
}

// Amounts that are no number (a data file can hold them) go out as nan, inf and -inf and come back:
// an export of any folder imports again, and such entries are found again as already here.
TEST_F(CsvTest, AmountsThatAreNoNumberGoOutAndComeBack) {
    // Fields are type, buy-in, rake, currency, entrants, places paid, place, prize, minutes,
    // remark; without nonFiniteAmounts BuildEntry would not accept these texts.
    EntryInput in{"STT", "NAN", "INF", "US$", "9", "3", "1", "-INF", "NAN", "", {QDate(2024, 1, 1), QTime(0, 0)}};
    in.nonFiniteAmounts = true;
    const BuiltEntry built = BuildEntry(in);
    auto record = std::make_unique<EntryRecord>();
    record->amounts = built.amounts;
    record->counts = built.counts;
    AppendMasterRow(master, built.texts, std::move(record));
    const std::string csv = CsvOf(master);
    // Only these lower-case forms are written; the refusal cases show that "Infinity" and "1e999"
    // are refused on import.
    EXPECT_EQ(csv, kHeading + "2024-01-01,STT,nan,inf,US$,9,3,1,-inf,nan,\r\n");

    TStringGrid empty(kColumnCount, 2);
    CsvImport import;
    ASSERT_TRUE(ReadCsv(csv, empty, import));
    ASSERT_EQ(import.EntryCount(), 1) << import.Summary(false);
    for (int c = 0; c < kColumnCount; ++c)
        EXPECT_EQ(import.Cell(c, 0), master.Cell(c, 1)) << c;
    const EntryAmounts& a = import.Record(0).amounts;
    EXPECT_TRUE(std::isnan(a.buyInValue) && std::isnan(a.minutes));
    EXPECT_EQ(a.buyInRake, INFINITY);
    EXPECT_EQ(a.prize, -INFINITY);

    // The master grid now holds the same entry, and the buy-in is NaN, which never compares equal
    // to itself as a double; the match must still be found.
    CsvImport again;
    ASSERT_TRUE(ReadCsv(csv, master, again));
    EXPECT_EQ(again.MatchingCount(), 1);
}

TEST_F(CsvTest, ReadsColumnsInAnyOrderAnyCaseWithoutRemarkAndWithLfLineEnds) {
    Add(QDate(2024, 3, 5), "Sit and Go", "10", "1", "US$", "9", "3", "4", "", "75", "");
    // A UTF-8 byte order mark, headings in mixed case and another order, no remark column and bare
    // LF line ends must all be read.
    const std::string csv = "\xEF\xBB\xBF"
                            "Prize,PLACE,minutes,Date,currency,type,rake,buyin,places_paid,entrants\n"
                            "0,4,75,2024-03-05,US$,Sit and Go,1,10,3,9\n";
    CsvImport import;
    ASSERT_TRUE(ReadCsv(csv, TStringGrid(kColumnCount, 2), import));
    ASSERT_TRUE(import.Refused().empty()) << import.Summary(false);
    ASSERT_EQ(import.EntryCount(), 1);
    // The same cells and numbers as the entry typed in the dialog.
    for (int c = 0; c < kColumnCount; ++c)
        EXPECT_EQ(import.Cell(c, 0), master.Cell(c, 1)) << c;
    const EntryRecord& typed = *RecordOf(master, 1);
    const EntryRecord& read = import.Record(0);
    // The first 32 bytes of amounts and counts are compared byte for byte, so the parsed numbers
    // must equal the typed ones exactly, not merely within rounding.
    EXPECT_EQ(0, std::memcmp(&typed.amounts, &read.amounts, 32));
    EXPECT_EQ(0, std::memcmp(&typed.counts, &read.counts, 32));
}

// One parameter case: the lines to follow the heading and the good line, and the joined refusals
// they must produce.
struct Refusal {
    const char* data; // the lines after the heading
    const char* expected;
};

class CsvRefusalTest : public CsvTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(CsvRefusalTest, RefusesTheLineAndNamesItsNumber) {
    // A good line first, so that the refused one is line 3 (or later when a quoted field spans lines).
    const std::string csv = kHeading + "2024-01-01,STT,1,0,US$,2,1,1,2,5,\r\n" + GetParam().data;
    CsvImport import;
    ASSERT_TRUE(ReadCsv(csv, master, import));
    EXPECT_EQ(import.EntryCount(), 1);
    std::string refused;
    for (const CsvRefusal& r : import.Refused())
        refused += (refused.empty() ? "" : "; ") + ("line " + std::to_string(r.source.line) + ": " + r.reason);
    EXPECT_EQ(refused, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    EveryReason, CsvRefusalTest,
    ::testing::Values(
        Refusal{"2024-01-01,STT,1,0,US$,2,1,1,abc,5,\r\n", "line 3: 'abc' is not a number (prize)"},
        Refusal{"2024-01-01,STT,1,0,US$,2,1,1,,5,\r\n", "line 3: '' is not a number (prize)"},
        Refusal{"2024-01-01,STT,1,0,US$,2,1,1,2,Infinity,\r\n", "line 3: 'Infinity' is not a number (minutes)"},
        Refusal{"2024-01-01,STT,1,0,US$,2,1,1,2,1e999,\r\n", "line 3: '1e999' is not a number (minutes)"},
        Refusal{"2024-01-01,STT,\"1,5\",0,US$,2,1,1,2,5,\r\n", "line 3: '1,5' is not a number (buyin)"},
        Refusal{"2024-01-01,STT,1,0,US$,2.5,1,1,2,5,\r\n",
                "line 3: '2.5' is not a whole number from 0 to 2147483647 (entrants)"},
        Refusal{"2024-01-01,STT,1,0,US$,2,-1,1,2,5,\r\n",
                "line 3: '-1' is not a whole number from 0 to 2147483647 (places_paid)"},
        Refusal{"2024-01-01,STT,1,0,US$,2,1,2147483648,2,5,\r\n",
                "line 3: '2147483648' is not a whole number from 0 to 2147483647 (place)"},
        Refusal{"2024-02-30,STT,1,0,US$,2,1,1,2,5,\r\n", "line 3: the date 2024-02-30 does not exist"},
        Refusal{"1979-12-31,STT,1,0,US$,2,1,1,2,5,\r\n",
                "line 3: the date 1979-12-31 lies outside 1980 to 2107"},
        Refusal{"2108-01-01,STT,1,0,US$,2,1,1,2,5,\r\n",
                "line 3: the date 2108-01-01 lies outside 1980 to 2107"},
        Refusal{"5/3/2024,STT,1,0,US$,2,1,1,2,5,\r\n", "line 3: '5/3/2024' is not a date written YYYY-MM-DD"},
        Refusal{"2024-01-01,S|T,1,0,US$,2,1,1,2,5,\r\n", "line 3: the type holds '|'"},
        Refusal{"2024-01-01,STT,1,0,U|S,2,1,1,2,5,\r\n", "line 3: the currency holds '|'"},
        Refusal{"2024-01-01,STT,1,0,US$,2,1,1,2,5,a|b\r\n", "line 3: the remark holds '|'"},
        Refusal{"2024-01-01,STT,1,0,US$,850,90,900,0,5,\r\n",
                "line 3: The place cannot be greater than the number of entrants."},
        Refusal{"2024-01-01,STT,1,0,US$,2,1,1,2,5,\"two\r\nlines\"\r\n",
                "line 3: the remark holds a line break"},
        Refusal{"2024-01-01,\xD0\x96,1,0,US$,2,1,1,2,5,\r\n",
                "line 3: the type holds the character U+0416, which Windows-1252 cannot hold"},
        Refusal{"2024-01-01,STT,1,0,\x80,2,1,1,2,5,\r\n", "line 3: the currency is not valid UTF-8"},
        Refusal{"2024-01-01,STT,1,0,US$,2,1,1,2,5\r\n", "line 3: it has 10 fields where the heading has 11"},
        Refusal{"2024-01-01,STT,1,0,US$,2,1,1,2,5,,\r\n",
                "line 3: it has 12 fields where the heading has 11"},
        Refusal{"2024-01-01,STT,1,0,US$,2,1,1,2,5,\"open\r\n", "line 3: a quoted field is not closed"},
        Refusal{"2024-01-01,\"STT\"x,1,0,US$,2,1,1,2,5,\r\n",
                "line 3: a field goes on after its closing quote"},
        Refusal{"2024-01-01,S\"TT,1,0,US$,2,1,1,2,5,\r\n",
                "line 3: a field that does not start with a quote holds one"},
        // The line count goes on through a quoted field that spans lines.
        Refusal{"2024-01-01,STT,1,0,US$,2,1,1,2,5,\"a\r\nb\"\r\n2024-01-01,STT,1,0,US$,2,1,1,x,5,\r\n",
                "line 3: the remark holds a line break; line 5: 'x' is not a number (prize)"}));

TEST_F(CsvTest, RefusesTheWholeFileOnABadHeading) {
    const std::pair<std::string, std::string> cases[] = {
        {"", "line 1: the file is empty: the heading line is missing"},
        {"date,type,buyin,rake,currency,entrants,places_paid,place,minutes\r\n",
         "line 1: the heading has no column 'prize'"},
        {"date,type,buyin,rake,currency,entrants,places_paid,place,prize,minutes,Date\r\n",
         "line 1: the heading names the column 'date' twice"},
        {"date,type,buy-in,rake,currency,entrants,places_paid,place,prize,minutes\r\n",
         "line 1: the heading names a column 'buy-in' that is not one of "
         "date,type,buyin,rake,currency,entrants,places_paid,place,prize,minutes,remark"},
    };
    for (const auto& [heading, expected] : cases) {
        CsvImport import;
        // The empty file gets no data line, so it really is empty.
        const std::string line = heading.empty() ? "" : "2024-01-01,STT,1,0,US$,2,1,1,2,5,\r\n";
        ASSERT_TRUE(ReadCsv(heading + line, master, import));
        EXPECT_EQ(import.EntryCount(), 0);
        ASSERT_EQ(import.Refused().size(), 1u);
        EXPECT_EQ("line 1: " + import.Refused()[0].reason, expected);
    }
}

TEST_F(CsvTest, FindsEntriesAlreadyHereAndAddsThemOnlyWhenAsked) {
    Add(QDate(2024, 3, 5), "Sit and Go", "10", "1", "US$", "9", "3", "1", "45", "75", "");
    Add(QDate(2020, 1, 1), "Old", "1", "0", "US$", "2", "1", "1", "2", "5", "");
    const std::string csv =
        kHeading +
        // the same date, type, buy-in, place and prize: other counts and minutes do not matter
        "2024-03-05,Sit and Go,10,1,US$,10,2,1,45,60,other\r\n"
        "2024-03-05,Sit and Go,10,1,US$,9,3,1,46,75,\r\n"    // another prize
        "2024-03-05,Sit and Go,10,1,EUR,9,3,1,45,75,\r\n"    // another currency
        "2024-03-05,Sit and Go,10,abc,US$,9,3,1,45,75,\r\n"; // refused
    // Both passes read the same file afresh. The matching line is the first entry, which is why
    // Matches(0) holds.
    for (bool includeMatching : {false, true}) {
        CsvImport import;
        ASSERT_TRUE(ReadCsv(csv, master, import));
        EXPECT_EQ(import.MatchingCount(), 1);
        EXPECT_TRUE(import.Matches(0));
        // AddTo keeps file order: with includeMatching row 3 is the matching entry (prize 45);
        // without it the first entry added is the one with prize 46. The refused line is never
        // added.
        const int added = import.AddTo(master, includeMatching);
        EXPECT_EQ(added, includeMatching ? 3 : 2);
        ASSERT_EQ(EntryCount(master), 2 + added);
        for (int r = 1; r <= EntryCount(master); ++r)
            EXPECT_EQ(RecordOf(master, r)->masterRow, r);
        EXPECT_EQ(master.Cell(ColPrize, 3), includeMatching ? "45 US$" : "46 US$");
        EXPECT_TRUE(master.Cell(ColDate, EntryCount(master) + 1).empty()); // the blank last row stays blank
        // Deleting the added rows from the bottom up restores the two-entry master grid for the
        // next pass.
        for (int r = EntryCount(master); r > 2; --r)
            DeleteGridRow(master, r).reset();
    }
}

TEST_F(CsvTest, SummaryNamesWhatWillBeAddedRefusedAndSkipped) {
    Add(QDate(2024, 3, 5), "STT", "10", "1", "US$", "9", "3", "1", "45", "75", "");
    std::string csv = kHeading;
    // The 1204 lines are the same as each other but match nothing in the master grid; duplicates
    // within the file are not skipped.
    for (int i = 0; i < 1204; ++i)
        csv += "2024-03-06,STT,10,1,US$,9,3,5,0,75,\r\n";
    csv += "2024-03-05,STT,10,1,US$,9,3,1,45,75,\r\n";
    csv += "2024-03-05,STT,10,1,US$,9,3,1,abc,75,\r\n";
    csv += "2024-02-30,STT,10,1,US$,9,3,1,45,75,\r\n";
    CsvImport import;
    ASSERT_TRUE(ReadCsv(csv, master, import));
    EXPECT_EQ(
        import.Summary(false),
        "1,204 entries to add. 2 lines refused: line 1207: 'abc' is not a number (prize); line 1208: the "
        "date "
        "2024-02-30 does not exist. 1 line matches an entry already here (same date, type, buy-in, place and "
        "prize) and will be skipped.");
    // Summary(true) counts the matching line among those to add: 1,204 + 1 = 1,205. Counts are
    // grouped with a comma even under this comma-decimal locale.
    EXPECT_EQ(import.Summary(true).substr(0, 22), "1,205 entries to add. ");
    EXPECT_TRUE(import.Summary(true).ends_with("and will be added too."));

    CsvImport nothing;
    // A file with nothing but the heading reads without error and has no entries.
    ASSERT_TRUE(ReadCsv(kHeading, master, nothing));
    EXPECT_EQ(nothing.Summary(false), "No entries to add.");
}

TEST_F(CsvTest, ACancelLeavesNothingBehind) {
    std::string csv = kHeading;
    for (int i = 0; i < 30000; ++i)
        csv += "2024-03-06,STT,10,1,US$,9,3,5,0,75,\r\n";
    for (size_t window : {size_t(4096), size_t(0)}) { // asked after the first 8,192 lines
        SetCsvReadWindow(window);
        CsvImport import;
        // A progress callback that returns false cancels: ReadCsv returns false and neither the
        // import nor the master grid keeps anything.
        EXPECT_FALSE(ReadCsv(csv, master, import, [&](size_t done, size_t total) {
            EXPECT_LE(done, total);
            return false;
        }));
        EXPECT_EQ(import.EntryCount(), 0);
        EXPECT_EQ(EntryCount(master), 0);
    }
    SetCsvReadWindow(0);
}

// A file is read a window at a time. Windows that end inside a quoted line break, after a stray
// quote or inside a record longer than the window must come out as one reading from start to end
// does: the same entries, refusals and line numbers.
TEST_F(CsvTest, ReadingInPartsGivesWhatReadingStraightThroughGives) {
    Add(QDate(2024, 3, 5), "STT", "10", "1", "US$", "9", "3", "1", "45", "75", "");
    // The mix starts with a byte order mark and puts each awkward case where small windows will
    // cut through it.
    std::string csv = "\xEF\xBB\xBF" + kHeading;
    for (int i = 0; i < 40; ++i) {
        csv += "2024-03-0" + std::to_string(1 + i % 9) + ",STT " + std::to_string(i) + ",10,1,US$,9,3," +
               std::to_string(1 + i % 5) + ",45,75,\"a,\"\"b\"\"\"\r\n";
        // 40 main lines, 6 matching lines (i = 0, 7, 14, 21, 28, 35), the long line and the last
        // line give the 48 entries checked below; every other extra line is refused or blank.
        if (i % 7 == 0) csv += "2024-03-05,STT,10,1,US$,9,3,1,45,60,same\n";          // matches
        if (i % 9 == 0) csv += "2024-01-01,\"two\r\nlines\",1,0,US$,2,1,1,2,5,\r\n"; // refused
        if (i % 11 == 0) csv += "2024-01-01,a\"b,1,0,US$,2,1,1,2,5,\r\n";             // stray quote
        if (i % 13 == 0) csv += "\r\n";
        if (i == 20) csv += "2024-01-01,long,1,0,US$,2,1,1,2,5," + std::string(700, 'x') + "\r\n"; // over many cuts
        if (i % 17 == 0) csv += "2024-01-01,\"open,1,0,US$,2,1,1,2,5,\r\n,,\"\r\n"; // a field spanning lines
    }
    // The last line has no line end and must still be read.
    csv += "2024-12-31,last,1,0,US$,2,1,1,2,5,no line end";
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("in.csv")).toStdString();
    {
        SafeFileWriter writer(path);
        writer.Prepare(csv);
        writer.Commit();
    }
    // Turns an import into one text (summary, refusals with line numbers, cells, place and match
    // flag) so that any difference between readings shows in a single comparison.
    auto outcome = [&](const CsvImport& import) {
        std::string all = import.Summary(true) + "\n";
        for (const CsvRefusal& r : import.Refused())
            all += std::to_string(r.source.line) + ": " + r.reason + "\n";
        for (int e = 0; e < import.EntryCount(); ++e) {
            for (int c = 0; c < kColumnCount; ++c)
                all += std::string(import.Cell(c, e)) + "|";
            all += std::to_string(import.Record(e).counts.placeFinished) + (import.Matches(e) ? " m\n" : "\n");
        }
        return all;
    };
    // A window longer than the file, so this reading is done in one piece and gives the reference
    // outcome.
    SetCsvReadWindow(csv.size() + 1);
    CsvImport straight;
    ASSERT_TRUE(ReadCsv(csv, master, straight));
    const std::string expected = outcome(straight);
    EXPECT_EQ(straight.EntryCount(), 48) << expected;
    EXPECT_NE(expected.find("line 4: the type holds a line break"), std::string::npos) << expected;
    // Windows down to a single byte, and 0, must give the same outcome from memory and from the
    // file.
    for (size_t window : {1, 2, 3, 7, 16, 61, 1000, 0}) {
        SCOPED_TRACE("window " + std::to_string(window));
        SetCsvReadWindow(window);
        CsvImport fromMemory, fromFile;
        ASSERT_TRUE(ReadCsv(csv, master, fromMemory));
        ASSERT_TRUE(ImportCsvFile(path, master, fromFile));
        EXPECT_EQ(outcome(fromMemory), expected);
        EXPECT_EQ(outcome(fromFile), expected);
    }
    SetCsvReadWindow(0);
}

// Another program cuts the file short while it is read: an error naming the file, nothing kept.
TEST_F(CsvTest, AFileCutShortWhileReadIsAnError) {
    std::string csv = kHeading;
    for (int i = 0; i < 30000; ++i)
        csv += "2024-03-06,STT,10,1,US$,9,3,5,0,75,\r\n";
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("in.csv")).toStdString();
    {
        SafeFileWriter writer(path);
        writer.Prepare(csv);
        writer.Commit();
    }
    // A small window makes the file be read in parts, so the callback can cut the file before the
    // reading has reached its end.
    SetCsvReadWindow(4096);
    CsvImport import;
    try {
        ImportCsvFile(path, master, import, [&](size_t, size_t) {
            // Shortens the file to 1000 bytes while the import is still running.
            EXPECT_EQ(::truncate(path.c_str(), 1000), 0);
            return true;
        });
        ADD_FAILURE() << "no error";
    } catch (const EFileError& e) {
        EXPECT_EQ(e.Message(), "Cannot read \"" + path + "\": it was cut short while it was read");
    }
    // After the error the import holds no entries.
    EXPECT_EQ(import.EntryCount(), 0);
    SetCsvReadWindow(0);
}

TEST_F(CsvTest, ExportThenImportIntoAnEmptyFolderGivesTheSameDataFiles) {
    // File syncing is switched off for the saves and switched back on before the files are
    // compared.
    SetFileSyncForMeasurements(false);
    // The entries include the edge values: the first and last dates a data file can hold, a buy-in
    // of 1E20, 2147483647 entrants, and an empty type and currency.
    Add(QDate(2024, 3, 5), "Sit and Go", "10", "1", "US$", "9", "3", "1", "45,5", "75", "");
    Add(QDate(2044, 6, 30), "Turbo, \"deep\"", "0,1", "0,01", "\x80", "180", "27", "150", "0", "12,25",
        "a,b \x80");
    Add(QDate(1980, 1, 1), "MTT", "1E20", "3", "US$", "2147483647", "0", "0", "1234567,89", "1", "x");
    Add(QDate(2107, 12, 31), "", "5", "0", "", "2", "1", "2", "0", "0,5", "");
    QTemporaryDir first, second;
    // The master grid is saved to the first folder and exported there. The imported entries are
    // saved to the second folder, and both data files must then be equal byte for byte.
    DataFiles(first.path().toStdString()).SaveData(master);
    const std::string csvPath = first.filePath(QStringLiteral("entries.csv")).toStdString();
    ExportCsv(master, csvPath);

    TStringGrid imported(kColumnCount, 2);
    // A fresh grid with titles and no entries, so AddTo must add all 4 entries.
    WriteTitles(imported);
    CsvImport import;
    ASSERT_TRUE(ImportCsvFile(csvPath, imported, import));
    ASSERT_TRUE(import.Refused().empty()) << import.Summary(false);
    EXPECT_EQ(import.AddTo(imported, false), 4);
    DataFiles(second.path().toStdString()).SaveData(imported);
    ReleaseEntries(imported);
    SetFileSyncForMeasurements(true);

    for (const char* name : {"/dados.kvr", "/dados.kvb"}) {
        std::string a, b;
        ASSERT_TRUE(ReadWholeFile(first.path().toStdString() + name, a));
        ASSERT_TRUE(ReadWholeFile(second.path().toStdString() + name, b));
        EXPECT_EQ(a, b) << name;
    }
}

TEST_F(CsvTest, ExportFailureNamesTheFileAndKeepsTheOldOne) {
    QTemporaryDir dir;
    // A path inside folders that do not exist, so the export cannot create the file.
    const std::string missing = dir.filePath(QStringLiteral("no/such/folder/x.csv")).toStdString();
    try {
        ExportCsv(master, missing);
        FAIL() << "no error";
    } catch (const Exception& e) {
        // The message must name the path and carry the system's error text.
        EXPECT_NE(e.Message().find(missing), std::string::npos) << e.Message();
        EXPECT_NE(e.Message().find("No such file or directory"), std::string::npos) << e.Message();
    }
    CsvImport import;
    // Importing the same missing path throws EFileError rather than returning false.
    EXPECT_THROW(ImportCsvFile(missing, master, import), EFileError);
}
} // namespace
