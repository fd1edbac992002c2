// The import core that every import goes through: entry inputs with their source in; checks,
// built entries, matching, the summary's words, and the one change with one save out.
#include "records/ImportCore.h"
#include "platform/core/Locale.h"
#include "platform/core/SafeFile.h"
#include "records/DataFiles.h"
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>

namespace {

class ImportCoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        saved = CurrentLocale();
        SetUserLocale({'.', QStringLiteral("M/d/yyyy")});
        WriteTitles(master);
    }
    void TearDown() override {
        ReleaseEntries(master);
        SetUserLocale(saved);
    }

    static EntryInput Input(const char* type, const char* placed, const char* prize) {
        EntryInput in;
        in.type = type;
        in.buyInValue = "10";
        in.buyInRake = "1";
        in.currency = "US$";
        in.entrants = "9";
        in.itm = "3";
        in.placed = placed;
        in.prize = prize;
        in.time = "75";
        in.date = TDateTime{QDate(2025, 5, 15), QTime(11, 3, 33)};
        return in;
    }

    UserLocale saved;
    TStringGrid master{kColumnCount, 2};
};

TEST_F(ImportCoreTest, BuildsWhatTheAddCommandBuildsAndRefusesWithItsReasons) {
    EntryImport import;
    import.MatchWith(master);
    EXPECT_TRUE(import.Add(Input("MTT", "2", "36.5"), {"GG1.txt", 0}));
    EXPECT_FALSE(import.Add(Input("MTT", "", "0"), {"GG2.txt", 0}));         // no place
    EXPECT_FALSE(import.Add(Input("M|T", "5", "0"), {"a.zip: GG3.txt", 0})); // a bar in the type
    EXPECT_FALSE(import.Add(Input("MTT", "2", "3,5"), {"GG4.txt", 0}));      // not a number here
    import.Refuse({"notes.txt", 0}, "not a tournament summary");

    ASSERT_EQ(import.EntryCount(), 1);
    const BuiltEntry typed = BuildEntry(Input("MTT", "2", "36.5"));
    for (int c = 0; c < kColumnCount; ++c)
        EXPECT_EQ(import.Cell(c, 0), typed.texts[c]) << c;
    EXPECT_EQ(0, std::memcmp(&import.Record(0).amounts, &typed.amounts, sizeof typed.amounts));
    EXPECT_EQ(0, std::memcmp(&import.Record(0).counts, &typed.counts, sizeof typed.counts));

    std::string refused;
    for (const ImportRefusal& r : import.Refused())
        refused += r.source.file + ": " + r.reason + "\n";
    EXPECT_EQ(refused, "GG2.txt: " + CheckEntryInput(Input("MTT", "", "0"))->message +
                           "\n"
                           "a.zip: GG3.txt: " +
                           CheckEntryInput(Input("M|T", "5", "0"))->message +
                           "\n"
                           "GG4.txt: '3,5' is not a valid floating point value (Prize)\n"
                           "notes.txt: not a tournament summary\n");
}

// The CSV words are the defaults; another import names its refusals by file and adds its own counts.
TEST_F(ImportCoreTest, SummaryTakesTheWordsOfTheImport) {
    EntryImport import;
    import.Add(Input("MTT", "2", "36.5"), {"GG1.txt", 0});
    import.Refuse({"notes.txt", 0}, "not a tournament summary");
    EXPECT_EQ(import.Summary(false), "1 entry to add. 1 line refused: line 0: not a tournament summary.");
    ImportWording words;
    words.place = [](const EntrySource& s) { return s.file; };
    words.refusedOne = "1 file refused: ";
    words.notes = {"2 tournaments skipped: not finished yet."};
    EXPECT_EQ(import.Summary(false, words),
              "1 entry to add. 2 tournaments skipped: not finished yet. 1 file refused: notes.txt: not a "
              "tournament summary.");
}

// One change: nothing at all when all-or-nothing meets a refusal; else the entries, the callback
// (the window's filters) and one save, whose failure still leaves the entries in memory.
TEST_F(ImportCoreTest, CommitAddsCallsBackAndSavesOnceOrChangesNothing) {
    QTemporaryDir dir;
    SetFileSyncForMeasurements(false);
    DataFiles files(dir.path().toStdString());
    {
        EntryImport import;
        import.Add(Input("MTT", "2", "36.5"), {"a.csv", 2});
        import.Refuse({"a.csv", 3}, "bad");
        int calls = 0;
        EXPECT_EQ(import.Commit(master, files, true, /*allOrNothing=*/true, [&] { ++calls; }), 0);
        EXPECT_EQ(calls, 0);
        EXPECT_EQ(EntryCount(master), 0);
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("dados.kvr"))));

        EXPECT_EQ(import.Commit(master, files, true, /*allOrNothing=*/false,
                                [&] {
                                    ++calls;
                                    EXPECT_EQ(EntryCount(master),
                                              1); // the entries are in before the callback
                                }),
                  1);
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("dados.kvr"))));
    }
    {
        EntryImport import;
        import.MatchWith(master);
        import.Add(Input("MTT", "2", "36.5"), {"b.csv", 2}); // matches the entry just added
        EXPECT_EQ(import.MatchingCount(), 1);
        EXPECT_EQ(import.Commit(master, files, false, true), 0); // only a matching one: nothing to do
        EXPECT_EQ(EntryCount(master), 1);
    }
    {
        EntryImport import;
        import.Add(Input("MTT", "3", "20"), {"c.csv", 2});
        DataFiles nowhere(dir.filePath(QStringLiteral("missing/folder")).toStdString());
        EXPECT_THROW(import.Commit(master, nowhere, true, true), Exception);
        EXPECT_EQ(EntryCount(master), 2);
        EXPECT_EQ(RecordOf(master, 2)->masterRow, 2);
    }
    SetFileSyncForMeasurements(true);
}
} // namespace
