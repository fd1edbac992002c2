/*
 * Tests SortView, which reorders the entry rows of a view grid by a column and direction while
 * each record stays with its row. The fixture fills a master grid from kRows and copies it through
 * ApplyFilters into the view; Order then sorts the view and lists each row's master row. Numbers,
 * packed dates and collation give the order, and equal keys keep master order. ReadViewOrder and
 * WriteViewOrder keep the chosen order in an ini file.
 */
#include "analysis/Filters.h"
#include "analysis/ViewOrder.h"
#include "platform/core/DateTime.h"
#include "records/EntryTable.h"
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The numbers go into the record; the cell texts are built separately, so a sort by text would
// give another order.
struct Row {
    const char* type;
    double buyIn, rake, prize, minutes;
    int64_t packedDate, entrants, itm, placed;
    const char* remark;
};

// Six entries whose cell texts sort otherwise than their numbers, dates and collation do.
const Row kRows[] = {
    {"eagle", 10, 1, 100, 90, 3 << 16, 9, 3, 10, "b"},
    {"\xC9" "cole", 2, 0.5, 9, 100, 1 << 16, 100, 20, 2, "B"},
    {"Banana", 100, 5, 0, 9, 2 << 16, 10, 3, 9, "a"},
    {"fig", 10, 1, 1000, 45, 3 << 16, 9, 3, 1, ""},
    {"apple", 0, 0, 9.5, 600, 0, 1000, 1, 100, "\xE9t\xE9"},
    {"eagle", 5, 0, 100, 90, 1 << 16, 9, 2, 3, "zebra"},
};

class ViewOrderTest : public ::testing::Test {
  protected:
    // A fixed English locale fixes the collation the text columns sort by. The destructor frees
    // the records the master grid holds and sets the C locale back.
    ViewOrderTest() {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        WriteTitles(master);
        WriteTitles(view);
        for (const Row& r : kRows) {
            auto record = std::make_unique<EntryRecord>();
            // The date cell reads "<placed>/1/2000" and every buy-in cell is "x", so only the
            // record's packed date and amounts can give the expected order.
            record->amounts = {r.buyIn, r.rake, r.prize, r.minutes};
            record->counts = {r.packedDate, r.entrants, r.itm, r.placed};
            // The cells hold texts that would sort otherwise than the numbers.
            AnsiString texts[kColumnCount] = {std::to_string(r.placed) + "/1/2000", r.type, "x", std::to_string(r.entrants),
                                              std::to_string(r.itm), std::to_string(r.placed), "y", "z", r.remark};
            AppendMasterRow(master, texts, std::move(record));
        }
        // Empty filters copy every entry into the view.
        ApplyFilters(master, view, FilterValues{});
    }
    ~ViewOrderTest() override {
        ReleaseEntries(master);
        QLocale::setDefault(QLocale::c());
    }

    // Also checks that each row's type cell still matches its record's master row, that the titles
    // stay in row 0, and that the last row's first cell is empty.
    std::vector<int> Order(int column, bool descending) {
        SortView(view, ViewOrder{column, descending});
        std::vector<int> rows;
        for (int r = 1; r <= EntryCount(view); ++r) {
            EXPECT_EQ(view.Cells(ColType, r), master.Cells(ColType, RecordOf(view, r)->masterRow));
            rows.push_back(RecordOf(view, r)->masterRow);
        }
        EXPECT_EQ(view.Cells(0, 0), "Date");
        EXPECT_EQ(view.Cells(0, view.RowCount() - 1), "");
        return rows;
    }

    TStringGrid master{kColumnCount, 2}, view{kColumnCount, 2};
};

// For dates, rows 5, 2, 6, 3, 1, 4 hold 0, 1, 1, 2, 3, 3 times 1 << 16. Descending gives 1, 4, 3,
// 2, 6, 5 with ties still in file order, so it is not the ascending list reversed. Buy-in sorts by
// value plus rake: 0, 2.5, 5, 11, 11, 105.
TEST_F(ViewOrderTest, SortsNumbersAsNumbersDatesByPackedDateAndTextsByCollationWithTiesInFileOrder) {
    struct Case {
        int column;
        std::vector<int> ascending, descending;
    } cases[] = {
        {ColDate, {5, 2, 6, 3, 1, 4}, {1, 4, 3, 2, 6, 5}},
        {ColType, {5, 3, 1, 6, 2, 4}, {4, 2, 1, 6, 3, 5}}, // apple Banana eagle eagle École fig
        {ColBuyIn, {5, 2, 6, 1, 4, 3}, {3, 1, 4, 6, 2, 5}},
        {ColEntrants, {1, 4, 6, 3, 2, 5}, {5, 2, 3, 1, 4, 6}},
        {ColITM, {5, 6, 1, 3, 4, 2}, {2, 1, 3, 4, 6, 5}},
        {ColPlaced, {4, 2, 6, 3, 1, 5}, {5, 1, 3, 6, 2, 4}},
        {ColPrize, {3, 2, 5, 1, 6, 4}, {4, 1, 6, 5, 2, 3}},
        {ColTime, {3, 4, 1, 6, 2, 5}, {5, 2, 1, 6, 4, 3}},
        {ColRemarks, {4, 3, 1, 2, 5, 6}, {6, 5, 2, 1, 3, 4}}, // "" a b B été zebra
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Order(c.column, false), c.ascending) << "column " << c.column;
        EXPECT_EQ(Order(c.column, true), c.descending) << "column " << c.column << ", second click";
        // Column -1 returns to file order, and the next sorts show the result does not depend on
        // the order sorted from.
        EXPECT_EQ(Order(-1, false), (std::vector<int>{1, 2, 3, 4, 5, 6})) << "back to file order";
        EXPECT_EQ(Order(c.column, true), c.descending) << "column " << c.column << ", from file order";
        EXPECT_EQ(Order(c.column, false), c.ascending) << "column " << c.column << ", turned round";
        Order(-1, false);
    }
}

TEST_F(ViewOrderTest, SortsAFilteredViewAndKeepsItsRecords) {
    FilterValues f;
    f.typeActive = true;
    f.typeText = "eagle";
    ApplyFilters(master, view, f);
    // Only rows 1 and 6 have type eagle, with buy-ins plus rake of 11 and 5. The grid then holds
    // the titles, two entries and one empty row.
    EXPECT_EQ(Order(ColBuyIn, false), (std::vector<int>{6, 1}));
    EXPECT_EQ(RecordOf(view, 1), RecordOf(master, 6)) << "the same record, not a copy";
    EXPECT_EQ(view.RowCount(), 4);
}

// Thousands of entries with amounts of every sign and size, damaged ones, -0 and long runs of equal
// keys: each column in each direction, from file order and from every other column's order, must
// give what a plain comparison gives, equal keys in file order.
TEST(ViewOrderMany, SortsAsAPlainComparisonWouldFromAnyOrder) {
    TStringGrid master{kColumnCount, 2}, view{kColumnCount, 2};
    WriteTitles(master);
    const double amounts[] = {0.0, -0.0, 1e-300, -2.5, 7, 1e300, -1e300, std::nan(""), 0.25, 3e9};
    const char* types[] = {"b", "A", "", "a", "c d"};
    uint64_t seed = 12345;
    // A fixed-seed linear congruential step makes the 3000 entries the same on every run; only the
    // top 31 bits are used.
    auto next = [&] { return seed = seed * 6364136223846793005u + 1442695040888963407u, seed >> 33; };
    for (int i = 0; i < 3000; ++i) {
        auto record = std::make_unique<EntryRecord>();
        // Two draws in three give a whole prize below 5000, which makes long runs of equal keys;
        // the rest take one of the listed amounts.
        const double prize = next() % 3 ? double(next() % 5000) : amounts[next() % 10];
        record->amounts = {amounts[next() % 10], amounts[next() % 10], prize, double(next() % 7)};
        record->counts = {int64_t(int32_t(next())), int64_t(next() % 3) - 1, int64_t(next()) << 20,
                          int64_t(next() % 4000)};
        AnsiString texts[kColumnCount] = {"d", types[next() % 5], "b", "e", "i", "p", "z", "t",
                                          next() % 2 ? AnsiString() : "note " + std::to_string(next() % 300)};
        AppendMasterRow(master, texts, std::move(record));
    }
    FilterValues some;
    some.typeActive = true;
    some.typeText = "b";
    for (const FilterValues& filters : {FilterValues{}, some}) {
        ApplyFilters(master, view, filters);
        auto key = [&](int masterRow, int column) -> double {
            const EntryRecord& e = *RecordOf(master, masterRow);
            switch (column) {
            // The packed date is compared as unsigned 32-bit, so negative values sort after
            // positive ones.
            case ColDate: return double(uint32_t(e.counts.packedDate));
            case ColBuyIn: return e.amounts.buyInValue + e.amounts.buyInRake;
            case ColEntrants: return double(e.counts.entrants);
            case ColITM: return double(e.counts.itmPlaces);
            case ColPlaced: return double(e.counts.placeFinished);
            case ColPrize: return e.amounts.prize;
            case ColTime: return e.amounts.minutes;
            default: return 0;
            }
        };
        for (int column : {ColDate, ColBuyIn, ColEntrants, ColITM, ColPlaced, ColPrize, ColTime, ColRemarks})
            for (bool descending : {false, true})
                for (int previous : {-1, int(ColPrize), int(ColRemarks), column}) {
                    SortView(view, ViewOrder{previous, previous == column ? !descending : false});
                    SortView(view, ViewOrder{column, descending});
                    std::vector<int> got, want;
                    for (int r = 1; r <= EntryCount(view); ++r) got.push_back(RecordOf(view, r)->masterRow);
                    want = got;
                    std::sort(want.begin(), want.end());
                    // NaN counts as lowest, so it comes first ascending and last descending, while
                    // -0.0 and 0.0 are equal. Since want starts sorted by master row, stable_sort
                    // leaves every tie in file order.
                    auto low = [](double d) { return std::isnan(d) ? -HUGE_VAL : d; };
                    std::stable_sort(want.begin(), want.end(), [&](int a, int b) {
                        if (column == ColRemarks) {
                            const std::string_view x = master.Cell(ColRemarks, a);
                            const std::string_view y = master.Cell(ColRemarks, b);
                            return descending ? x > y : x < y; // plain texts: collation orders them alike
                        }
                        const double x = low(key(a, column)), y = low(key(b, column));
                        return descending ? x > y : x < y;
                    });
                    ASSERT_EQ(got, want) << "column " << column << (descending ? " descending" : "")
                                         << " after " << previous;
                }
    }
    ReleaseEntries(master);
}

// Nothing stored gives the default order. A stored column and direction come back after UpdateFile
// writes them, and a column too large, negative or not a number falls back to the default.
TEST(ViewOrderSettings, RoundTripAndOutOfRangeValues) {
    QTemporaryDir folder;
    const std::string path = (folder.path() + "/options.ini").toStdString();
    {
        TIniFile ini(path);
        EXPECT_EQ(ReadViewOrder(ini), ViewOrder{});
        WriteViewOrder(ini, ViewOrder{ColPrize, true});
        ini.UpdateFile();
    }
    EXPECT_EQ(ReadViewOrder(TIniFile(path)), (ViewOrder{ColPrize, true}));
    for (const char* column : {"9", "-2", "x"}) {
        TIniFile ini(path);
        ini.WriteString("Sort", "column", column);
        EXPECT_EQ(ReadViewOrder(ini), ViewOrder{}) << column;
    }
}
} // namespace

TEST_F(ViewOrderTest, DatesFrom2044OnSortAfterEarlierOnes) {
    // The packed date keeps the year in its top bits, the sign bit of a 32-bit number from 2044 on.
    const int32_t dates[] = {
        DateTimeToFileDate({QDate(2045, 1, 1)}), DateTimeToFileDate({QDate(2043, 12, 31)}),
        DateTimeToFileDate({QDate(2107, 12, 31)}), DateTimeToFileDate({QDate(1980, 1, 1)}),
        DateTimeToFileDate({QDate(2044, 1, 1)}), DateTimeToFileDate({QDate(2000, 6, 15)}),
    };
    ASSERT_LT(dates[0], 0);
    // Overwrites the records' packed dates in place. As unsigned numbers the years run 1980, 2000,
    // 2043, 2044, 2045, 2107, which are rows 4, 6, 2, 5, 1, 3.
    for (int r = 1; r <= 6; ++r) RecordOf(master, r)->counts.packedDate = dates[r - 1];
    EXPECT_EQ(Order(ColDate, false), (std::vector<int>{4, 6, 2, 5, 1, 3}));
}
