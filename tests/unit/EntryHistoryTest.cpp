#include "records/EntryHistory.h"
#include "records/DataFiles.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

class EntryHistoryTest : public ::testing::Test {
  protected:
    EntryHistoryTest() {
        WriteTitles(master);
        for (const char* name : {"A", "B", "C", "D", "E", "F"})
            Add(name);
    }
    ~EntryHistoryTest() override { ReleaseEntries(master); }

    int Add(const char* name) {
        auto record = std::make_unique<EntryRecord>();
        record->amounts.prize = name[0];
        AnsiString texts[kColumnCount] = {"1/1/2026", "Sit and Go", "10 + 1 US$", "9", "3",
                                          "2",        "0 US$",      "60 mins",    name};
        return AppendMasterRow(master, texts, std::move(record));
    }

    // The remarks of the master rows, each checked against its record.
    std::string Names() {
        std::string names;
        for (int r = 1; r <= EntryCount(master); ++r) {
            EXPECT_EQ(RecordOf(master, r)->masterRow, r);
            names += master.Cells(ColRemarks, r);
        }
        EXPECT_EQ(master.Cells(0, master.RowCount() - 1), "");
        EXPECT_EQ(master.Object(0, master.RowCount() - 1), nullptr);
        return names;
    }

    std::string Bytes() {
        std::string text, binary;
        SerializeEntries(master, text, binary);
        return text + binary;
    }

    TStringGrid master{kColumnCount, 2};
    EntryHistory history;
};

TEST_F(EntryHistoryTest, ExchangeTakesRowsOutAndPutsHeldRowsInAtTheirPlaces) {
    std::unique_ptr<TStringGrid> held;
    ExchangeRows(master, {2, 4, 5}, held, {});
    EXPECT_EQ(Names(), "ACF");
    ASSERT_EQ(held->RowCount(), 3);
    EXPECT_EQ(held->Cells(ColRemarks, 1), "D");

    // Out and in at once, the rows in counted in the table that results.
    ExchangeRows(master, {1, 3}, held, {1, 2, 4});
    EXPECT_EQ(Names(), "BDCE");
    EXPECT_EQ(held->Cells(ColRemarks, 0) + held->Cells(ColRemarks, 1), "AF");
    ExchangeRows(master, {1, 2, 4}, held, {1, 3});
    EXPECT_EQ(Names(), "ACF");
    for (int r = 0; r < held->RowCount(); ++r)
        delete RecordOf(*held, r);
}

TEST_F(EntryHistoryTest, UndoAndRedoWalkBackAndForthThroughDeletesAddsAndModifies) {
    const std::string start = Bytes();
    EntryRecord* d = RecordOf(master, 4);

    std::unique_ptr<TStringGrid> removed;
    ExchangeRows(master, {2, 4, 5}, removed, {});
    history.Record("delete of " + TournamentCount(3), {2, 4, 5}, std::move(removed), {});
    const int g = Add("G");
    history.Record("add of " + TournamentCount(1), {}, nullptr, {g});
    auto before = CopyOfEntry(master, 2);
    master.SetCell(ColRemarks, 2, "C2");
    RecordOf(master, 2)->amounts.prize = 99;
    history.Record("modify of " + TournamentCount(1), {2}, std::move(before), {2});
    const std::string end = Bytes();
    EXPECT_EQ(Names(), "AC2FG");
    EXPECT_EQ(history.UndoWhat(), "modify of 1 tournament");
    EXPECT_FALSE(history.CanRedo());

    history.Undo(master);
    EXPECT_EQ(Names(), "ACFG");
    EXPECT_EQ(RecordOf(master, 2)->amounts.prize, 'C');
    EXPECT_EQ(history.RedoWhat(), "modify of 1 tournament");
    history.Undo(master);
    history.Undo(master);
    EXPECT_EQ(Bytes(), start);
    EXPECT_EQ(RecordOf(master, 4), d) << "the deleted entry itself comes back";
    EXPECT_FALSE(history.CanUndo());
    history.Undo(master); // nothing left: nothing happens
    EXPECT_EQ(Bytes(), start);

    for (int i = 0; i < 3; ++i)
        history.Redo(master);
    EXPECT_EQ(Bytes(), end);
    EXPECT_EQ(history.UndoWhat(), "modify of 1 tournament");

    // A new change after an undo: what was undone cannot be made again.
    history.Undo(master);
    std::unique_ptr<TStringGrid> first;
    ExchangeRows(master, {1}, first, {});
    history.Record("delete of " + TournamentCount(1), {1}, std::move(first), {});
    EXPECT_FALSE(history.CanRedo());
    EXPECT_EQ(Names(), "CFG");
}

// Rows that do not fit the table are refused before one of them moves: the table stays whole.
TEST_F(EntryHistoryTest, ExchangeRefusesRowsOutOfOrderOrRangeAndLeavesTheTableWhole) {
    const std::string start = Bytes();
    const struct {
        std::vector<int> out, in;
        int held;
    } cases[] = {
        {{4, 2}, {}, 0}, // out not ascending
        {{2, 2}, {}, 0}, // a row twice
        {{0}, {}, 0},    // the titles
        {{7}, {}, 0},    // past the last entry
        {{}, {3, 1}, 2}, // in not ascending
        {{1}, {7}, 1},   // past the table that results
        {{}, {1}, 2},    // fewer rows in than held
    };
    for (const auto& c : cases) {
        std::unique_ptr<TStringGrid> held;
        if (c.held > 0) {
            held = std::make_unique<TStringGrid>(kColumnCount, c.held);
            for (int r = 0; r < c.held; ++r)
                held->SetObject(0, r, new EntryRecord);
        }
        EXPECT_THROW(ExchangeRows(master, c.out, held, c.in), std::logic_error);
        EXPECT_EQ(Names(), "ABCDEF");
        EXPECT_EQ(Bytes(), start);
        ASSERT_EQ(held ? held->RowCount() : 0, c.held) << "the held rows stay held";
        for (int r = 0; r < c.held; ++r)
            delete RecordOf(*held, r);
    }
}

// The history keeps the newest steps within its bounds, says how many of the oldest it let go, and
// what it keeps still undoes right.
TEST_F(EntryHistoryTest, TheOldestStepsGoPastTheBoundsAndTheRestStillUndo) {
    EntryHistory bounded(3, size_t(1) << 30);
    for (const char* name : {"G", "H", "I", "J", "K"})
        bounded.Record("add", {}, nullptr, {Add(name)});
    EXPECT_EQ(bounded.TakeDropped(), 2U);
    EXPECT_EQ(bounded.TakeDropped(), 0U) << "said once";
    for (int i = 0; i < 3; ++i)
        bounded.Undo(master);
    EXPECT_FALSE(bounded.CanUndo());
    EXPECT_EQ(Names(), "ABCDEFGH");
    EXPECT_EQ(bounded.DroppedText(2),
              "Undo keeps the last 3 changes, up to 1024 MB: the oldest 2 can no longer be undone");
    EXPECT_EQ(bounded.DroppedText(1),
              "Undo keeps the last 3 changes, up to 1024 MB: the oldest can no longer be undone");

    // By memory: each delete holds its entry; the newest is kept even when it alone is over.
    EntryHistory small(100, 1);
    for (int i = 0; i < 3; ++i) {
        std::unique_ptr<TStringGrid> removed;
        ExchangeRows(master, {1}, removed, {});
        small.Record("delete", {1}, std::move(removed), {});
    }
    EXPECT_EQ(small.TakeDropped(), 2U);
    EXPECT_GT(small.Bytes(), 0U);
    small.Undo(master);
    EXPECT_EQ(Names(), "CDEFGH");
    EXPECT_FALSE(small.CanUndo());
    small.Redo(master);
    EXPECT_EQ(Names(), "DEFGH");
}

TEST(TournamentCount, CountsWithThousandsSeparators) {
    EXPECT_EQ(TournamentCount(1), "1 tournament");
    EXPECT_EQ(TournamentCount(3), "3 tournaments");
    EXPECT_EQ(TournamentCount(2000), "2,000 tournaments");
    EXPECT_EQ(TournamentCount(1234567), "1,234,567 tournaments");
}
} // namespace
