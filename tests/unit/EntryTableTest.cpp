#include "records/EntryTable.h"
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {
// A master table with its titles that frees its records however the test ends.
struct MasterTable {
    TStringGrid grid;
    MasterTable() { WriteTitles(grid); }
    ~MasterTable() { ReleaseEntries(grid); }
};

// Appends an entry whose every text and number is derived from `id`, so that a row can be
// told apart from every other one after rows have moved.
int AppendEntry(TStringGrid& master, int id) {
    AnsiString texts[kColumnCount];
    for (int c = 0; c < kColumnCount; ++c)
        texts[c] = "e" + std::to_string(id) + "c" + std::to_string(c);
    auto record = std::make_unique<EntryRecord>();
    record->amounts.prize = id + 0.5;
    record->counts.entrants = id;
    return AppendMasterRow(master, texts, std::move(record));
}

// Checks that the master rows hold exactly the entries `ids`, in order, each with its own
// texts and numbers and a MasterRow equal to its row, followed by the blank last row.
void ExpectEntries(const TStringGrid& master, const std::vector<int>& ids) {
    ASSERT_EQ(master.RowCount(), int(ids.size()) + 2);
    for (int c = 0; c < kColumnCount; ++c)
        EXPECT_EQ(master.Cells(c, 0), kColumnTitles[c]);
    for (size_t i = 0; i < ids.size(); ++i) {
        const int row = int(i) + 1;
        for (int c = 0; c < kColumnCount; ++c)
            EXPECT_EQ(master.Cells(c, row), "e" + std::to_string(ids[i]) + "c" + std::to_string(c));
        const EntryRecord* record = RecordOf(master, row);
        ASSERT_NE(record, nullptr) << "row " << row;
        EXPECT_EQ(record->counts.entrants, ids[i]) << "row " << row;
        EXPECT_EQ(record->masterRow, row);
        EXPECT_EQ(FindMasterRow(master, row), row);
    }
    const int last = master.RowCount() - 1;
    for (int c = 0; c < kColumnCount; ++c)
        EXPECT_EQ(master.Cells(c, last), "") << "last row, column " << c;
}
} // namespace

TEST(EntryTable, AppendTurnsTheBlankLastRowIntoAnEntry) {
    MasterTable t;
    EXPECT_EQ(t.grid.RowCount(), 2);
    EXPECT_EQ(EntryCount(t.grid), 0);

    EXPECT_EQ(AppendEntry(t.grid, 10), 1);
    EXPECT_EQ(AppendEntry(t.grid, 11), 2);
    EXPECT_EQ(EntryCount(t.grid), 2);
    EXPECT_EQ(RecordOf(t.grid, 3), nullptr);
    ExpectEntries(t.grid, {10, 11});
}

TEST(EntryTable, EmptyRemarkMakesAnOrdinaryEntry) {
    MasterTable t;
    AnsiString texts[kColumnCount] = {"7/1/2006", "Sit and Go", "10 + 1 US$", "9", "3",
                                      "2",        "36 US$",     "75",         ""};
    int row = AppendMasterRow(t.grid, texts, std::make_unique<EntryRecord>());
    EXPECT_EQ(row, 1);
    EXPECT_EQ(t.grid.Cells(ColRemarks, 1), "");
    EXPECT_EQ(t.grid.Cells(ColTime, 1), "75");
    EXPECT_TRUE(IsEntryRow(t.grid, 1));
    EXPECT_FALSE(IsEntryRow(t.grid, 2));
}

struct DeleteCase {
    const char* name;
    int entries;
    int row;
    std::vector<int> left; // ids of the entries that stay, in order (entry ids are 1..entries)
};

class DeleteGridRowTest : public ::testing::TestWithParam<DeleteCase> {};

TEST_P(DeleteGridRowTest, RowsBelowMoveUpAndFollowTheirMasterRow) {
    const DeleteCase& c = GetParam();
    MasterTable t;
    for (int id = 1; id <= c.entries; ++id)
        AppendEntry(t.grid, id);
    std::vector<EntryRecord*> above;
    for (int r = 1; r < c.row; ++r)
        above.push_back(RecordOf(t.grid, r));
    EntryRecord* doomed = RecordOf(t.grid, c.row);

    std::unique_ptr<EntryRecord> removed = DeleteGridRow(t.grid, c.row);

    EXPECT_EQ(removed.get(), doomed);
    EXPECT_EQ(removed->counts.entrants, c.row);
    ExpectEntries(t.grid, c.left);
    for (int r = 1; r < c.row; ++r)
        EXPECT_EQ(RecordOf(t.grid, r), above[size_t(r - 1)]) << "row " << r;
}

INSTANTIATE_TEST_SUITE_P(Rows, DeleteGridRowTest,
                         ::testing::Values(DeleteCase{"First", 3, 1, {2, 3}},
                                           DeleteCase{"Middle", 5, 3, {1, 2, 4, 5}},
                                           DeleteCase{"Last", 3, 3, {1, 2}}, DeleteCase{"Only", 1, 1, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EntryTable, MasterRowStaysTrueThroughAnySequenceOfAppendsAndDeletes) {
    MasterTable t;
    std::vector<int> model;
    std::mt19937 rng(20240506);
    int nextId = 1;
    for (int step = 0; step < 200; ++step) {
        if (model.empty() || rng() % 3 != 0) {
            AppendEntry(t.grid, nextId);
            model.push_back(nextId++);
        } else {
            const int row = 1 + int(rng() % model.size());
            DeleteGridRow(t.grid, row);
            model.erase(model.begin() + (row - 1));
        }
        ExpectEntries(t.grid, model);
        if (::testing::Test::HasFailure()) FAIL() << "after step " << step;
    }
}

TEST(EntryTable, ViewRowSharesTheMasterRecord) {
    MasterTable t;
    for (int id = 1; id <= 3; ++id)
        AppendEntry(t.grid, id);
    TStringGrid view;
    WriteTitles(view);
    view.SetRowCount(3); // shows master rows 2 and 3
    view.CopyRow(1, t.grid, 2);
    view.CopyRow(2, t.grid, 3);

    RecordOf(view, 1)->amounts.prize = 1234.25;
    RecordOf(view, 1)->counts.placeFinished = 7;
    EXPECT_EQ(RecordOf(t.grid, 2)->amounts.prize, 1234.25);
    EXPECT_EQ(RecordOf(t.grid, 2)->counts.placeFinished, 7);
    EXPECT_EQ(FindMasterRow(view, 2), 3);

    // Texts are copied, not shared: a later write to either table leaves the other alone.
    t.grid.SetCell(ColType, 2, "changed");
    view.SetCell(ColRemarks, 2, "note");
    EXPECT_EQ(view.Cells(ColType, 1), "e2c1");
    EXPECT_EQ(t.grid.Cells(ColRemarks, 3), "e3c8");

    // After the first entry goes, a view rebuilt from the master still leads to the very
    // entries it shows.
    DeleteGridRow(t.grid, 1);
    view.SetRowCount(2);
    view.SetRowCount(4);
    view.CopyRow(1, t.grid, 1);
    view.CopyRow(2, t.grid, 2);
    EXPECT_EQ(FindMasterRow(view, 1), 1);
    EXPECT_EQ(RecordOf(t.grid, FindMasterRow(view, 1))->counts.entrants, 2);
    EXPECT_EQ(RecordOf(t.grid, FindMasterRow(view, 2))->counts.entrants, 3);
    DeleteGridRow(t.grid, FindMasterRow(view, 2));
    ASSERT_EQ(t.grid.RowCount(), 3);
    EXPECT_EQ(RecordOf(t.grid, 1)->counts.entrants, 2);
    EXPECT_EQ(RecordOf(t.grid, 1)->masterRow, 1);
}

TEST(EntryTable, ReleaseEntriesKeepsTheTitles) {
    TStringGrid master;
    WriteTitles(master);
    for (int id = 1; id <= 4; ++id)
        AppendEntry(master, id);
    ReleaseEntries(master);
    ExpectEntries(master, {});
    EXPECT_EQ(RecordOf(master, 1), nullptr);
}
