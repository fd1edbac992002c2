/*
 * Tests ApplyFilters, which rebuilds a view grid from the master grid, keeping the rows that pass
 * the active filters: type, buy-in, currency and a date range. The fixture fills the master
 * through AppendMasterRow. Shown runs the filters, then checks the view's shape: a title row, a
 * blank last row, and each shown row copying the master cells and sharing the master's record. It
 * returns the master rows shown. The file also tests BuyInText, which builds the buy-in text the
 * buy-in filter compares, and FirstForbiddenChar, which finds the first character that is neither
 * a digit nor the separator.
 */
#include "analysis/Filters.h"
#include "records/EntryTable.h"
#include <gtest/gtest.h>
#include <set>
#include <vector>

namespace {

// A master table of entries with just the cells and numbers the filters read, and a view.
class FilterTables : public ::testing::Test {
  protected:
    FilterTables() {
        WriteTitles(master);
        WriteTitles(view);
    }
    ~FilterTables() override { ReleaseEntries(master); }

    // Only the type, the buy-in cell and the packed date vary. The other cells are fixed, because
    // the filters never read them.
    int Add(const AnsiString& type, const AnsiString& buyIn, int64_t packedDate) {
        auto record = std::make_unique<EntryRecord>();
        record->counts.packedDate = packedDate;
        AnsiString texts[kColumnCount] = {"d", type, buyIn, "10", "3", "1", "5 US$", "30", ""};
        return AppendMasterRow(master, texts, std::move(record));
    }
    // A dated entry for the date tests, at midnight unless a time is given.
    int AddOn(QDate date, QTime time = QTime(0, 0)) {
        return Add("Sit and Go", "10 + 1 US$", DateTimeToFileDate({date, time}));
    }

    // The master rows that the view shows, checking the view's shape on the way.
    std::vector<int> Shown(const FilterValues& f) {
        ApplyFilters(master, view, f);
        EXPECT_GE(view.RowCount(), 2);
        for (int c = 0; c < kColumnCount; ++c) {
            EXPECT_EQ(view.Cell(c, 0), kColumnTitles[c]);
            EXPECT_EQ(view.Cell(c, view.RowCount() - 1), "");
        }
        EXPECT_EQ(view.Object(0, view.RowCount() - 1), nullptr);
        std::vector<int> rows;
        // The rows between the title row and the blank last row.
        for (int r = 1; r <= view.RowCount() - 2; ++r) {
            // The record's masterRow leads back to the master row it came from.
            const int m = RecordOf(view, r)->masterRow;
            rows.push_back(m);
            EXPECT_EQ(RecordOf(view, r), RecordOf(master, m)); // the very record, not a copy
            for (int c = 0; c < kColumnCount; ++c)
                EXPECT_EQ(view.Cell(c, r), master.Cell(c, m));
        }
        return rows;
    }

    TStringGrid master, view;
};

using Rows = std::vector<int>;

TEST_F(FilterTables, EmptyMasterGivesTitlesAndOneBlankRow) {
    EXPECT_EQ(Shown({}), Rows{});
    EXPECT_EQ(view.RowCount(), 2);
}

TEST_F(FilterTables, NoFilterShowsEveryRowInMasterOrderEachOnce) {
    Add("Sit and Go", "10 + 1 US$", 0);
    Add("Live", "100 + 10 R$", 0);
    Add("Online", "5 + 0.5 US$", 0);
    FilterValues f;
    // Even values that would exclude every row, such as from 2100 and to 1990, have no effect
    // while their filters are off.
    f.typeText = "nothing matches"; // fields of unticked filters are ignored
    f.buyInValue = "99";
    f.from = {QDate(2100, 1, 1)};
    f.to = {QDate(1990, 1, 1)};
    EXPECT_EQ(Shown(f), (Rows{1, 2, 3}));
    // Three distinct records show that no master record is shown twice.
    std::set<EntryRecord*> records;
    for (int r = 1; r <= 3; ++r)
        records.insert(RecordOf(view, r));
    EXPECT_EQ(records.size(), 3u);
}

TEST_F(FilterTables, EachRebuildStartsFromWhatTheMasterHolds) {
    Add("Sit and Go", "10 + 1 US$", 0);
    Add("Live", "10 + 1 US$", 0);
    Add("Sit and Go", "10 + 1 US$", 0);
    FilterValues live;
    live.typeActive = true;
    live.typeText = "Live";
    FilterValues none = live;
    none.typeText = "none";
    // Each call rebuilds from the master: narrowing to none and widening again both work, and the
    // row added at 534 shows up.
    EXPECT_EQ(Shown(live), Rows{2});
    EXPECT_EQ(Shown({}), (Rows{1, 2, 3}));
    EXPECT_EQ(Shown(live), Rows{2});
    EXPECT_EQ(Shown(none), Rows{});
    // With nothing shown, the view shrinks back to the title row and the blank row.
    EXPECT_EQ(view.RowCount(), 2);
    Add("Live", "", 0);
    EXPECT_EQ(Shown(live), (Rows{2, 4}));
    ReleaseEntries(master);
    // After the master's entries are released, the view holds no entries either.
    EXPECT_EQ(Shown({}), Rows{});
}

// The type must match the whole text, with case and spaces. "Sit" matches nothing, and neither
// does an empty text, since every type here is non-empty.
TEST_F(FilterTables, TypeComparesTheWholeTextExactly) {
    Add("Sit and Go", "", 0);
    Add("sit and go", "", 0);
    Add("Sit and Go ", "", 0);
    Add("Sit and Go", "", 0);
    struct Case {
        const char* text;
        Rows rows;
    } cases[] = {{"Sit and Go", {1, 4}}, {"sit and go", {2}}, {"Sit and Go ", {3}}, {"Sit", {}}, {"", {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        FilterValues f;
        f.typeActive = true;
        f.typeText = c.text;
        EXPECT_EQ(Shown(f), c.rows);
    }
}

// Value and rake are trimmed before comparing, but the currency is not. With " US$", "10" and "1"
// build "10 + 1  US$", which matches only row 4. The texts are compared as text, so "10.0" matches
// only row 2.
TEST_F(FilterTables, BuyInTrimsTheEditsButNotTheCurrency) {
    Add("", "10 + 1 US$", 0);
    Add("", "10.0 + 1 US$", 0);
    Add("", "10 + 1 R$", 0);
    Add("", "10 + 1  US$", 0);
    Add("", "10 + 1 US$ ", 0);
    struct Case {
        const char *value, *rake, *currency;
        Rows rows;
    } cases[] = {
        {"10", "1", "US$", {1}}, {" 10 ", "\t1 ", "US$", {1}}, {"10.0", "1", "US$", {2}},
        {"10", "1", "R$", {3}},  {"10", "1", " US$", {4}},     {"10", "1", "US$ ", {5}},
        {"10", "", "US$", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << '[' << c.value << "][" << c.rake << "][" << c.currency << ']');
        FilterValues f;
        f.buyInActive = true;
        f.buyInValue = c.value;
        f.buyInRake = c.rake;
        f.currency = c.currency;
        EXPECT_EQ(Shown(f), c.rows);
    }
}

TEST(BuyInText, JoinsTrimmedValueAndRakeWithCurrencyAsGiven) {
    // Value and rake lose their spaces, tabs and line breaks. They are joined by " + ", then a
    // space and the currency exactly as given.
    EXPECT_EQ(BuyInText(" 10\r\n", "  1", " US$ "), "10 + 1  US$ ");
    EXPECT_EQ(BuyInText("", "", ""), " +  ");
}

// The bounds count whole calendar days. On the from-picker, the time 20:05:47 must not drop an
// entry at midnight of that same day.
TEST_F(FilterTables, DateBoundsAreInclusiveByCalendarDay) {
    // Entries carry midnight; the from-picker keeps its designer time 20:05:47, the to-picker midnight.
    AddOn(QDate(2006, 3, 14));
    AddOn(QDate(2006, 3, 15));
    AddOn(QDate(2006, 3, 16));
    AddOn(QDate(2006, 2, 28));
    AddOn(QDate(2006, 4, 1));
    const TDateTime from{QDate(2006, 3, 15), QTime(20, 5, 47)};
    const TDateTime to{QDate(2006, 3, 15), QTime(0, 0)};
    ASSERT_EQ(DateTimeToFileDate(from) & 0xFFFF, 41143);

    FilterValues f;
    f.fromActive = true;
    f.from = from;
    // From 3/15 keeps 3/15, 3/16 and 4/1. To 3/15 keeps 3/14, 3/15 and 2/28.
    EXPECT_EQ(Shown(f), (Rows{2, 3, 5}));
    f.fromActive = false;
    f.toActive = true;
    f.to = to;
    EXPECT_EQ(Shown(f), (Rows{1, 2, 4}));
    f.fromActive = true;
    EXPECT_EQ(Shown(f), Rows{2});
    // When from lies after to, no date can pass both bounds.
    f.from = {QDate(2006, 3, 16), QTime(20, 5, 47)}; // from later than to
    EXPECT_EQ(Shown(f), Rows{});
    f.from = {QDate(2006, 3, 1), QTime(20, 5, 47)};
    f.to = {QDate(2006, 3, 31)};
    EXPECT_EQ(Shown(f), (Rows{1, 2, 3}));
}

// Each bound lets packed values through up to 50,000 beyond it. From keeps p - 50000 and above; to
// keeps p + 50000 and below.
TEST_F(FilterTables, DateToleranceIsFiftyThousandInThePackedValue) {
    const TDateTime bound{QDate(2006, 3, 15), QTime(12, 0, 0)};
    const int64_t p = DateTimeToFileDate(bound);
    Add("", "", p - 50001);
    Add("", "", p - 50000);
    Add("", "", p);
    Add("", "", p + 50000);
    Add("", "", p + 50001);
    FilterValues f;
    f.fromActive = true;
    f.from = bound;
    EXPECT_EQ(Shown(f), (Rows{2, 3, 4, 5}));
    f.fromActive = false;
    f.toActive = true;
    f.to = bound;
    EXPECT_EQ(Shown(f), (Rows{1, 2, 3, 4}));
}

// Packed dates from a hostile file reach the 64-bit limits: the bounds hold without overflow.
TEST_F(FilterTables, ExtremeStoredDatesAreComparedWithoutOverflow) {
    // The from-bound drops both values near INT64_MIN and keeps both near INT64_MAX. The to-bound
    // does the reverse, and with both bounds only p remains.
    const TDateTime bound{QDate(2006, 3, 15), QTime(12, 0, 0)};
    const int64_t p = DateTimeToFileDate(bound);
    Add("", "", INT64_MIN);
    Add("", "", INT64_MIN + 1);
    Add("", "", p);
    Add("", "", INT64_MAX - 1);
    Add("", "", INT64_MAX);
    FilterValues f;
    f.fromActive = true;
    f.from = bound;
    EXPECT_EQ(Shown(f), (Rows{3, 4, 5}));
    f.toActive = true;
    f.to = bound;
    EXPECT_EQ(Shown(f), (Rows{3}));
    f.fromActive = false;
    EXPECT_EQ(Shown(f), (Rows{1, 2, 3}));
}

TEST_F(FilterTables, PickersOutsideThePackedRangeAndFrom2044) {
    AddOn(QDate(1980, 1, 1));
    AddOn(QDate(2043, 12, 31));
    AddOn(QDate(2044, 1, 1));
    // Packed value 0, which the cases below also get from pickers outside the years the format
    // holds.
    Add("", "", 0); // an entry without a date the format can hold
    ASSERT_EQ(RecordOf(master, 3)->counts.packedDate, -2145320960);

    struct Case {
        const char* name;
        bool from;
        QDate date;
        Rows rows;
    } cases[] = {
        {"to 1979 packs to 0", false, QDate(1979, 12, 31), {4}},
        {"from 1979 packs to 0", true, QDate(1979, 12, 31), {1, 2, 3, 4}},
        {"from 2108 packs to 0", true, QDate(2108, 1, 1), {1, 2, 3, 4}},
        // From 2044 on the packed date has its top bit set: compared unsigned, as the list sorts.
        {"to 2044", false, QDate(2044, 1, 1), {1, 2, 3, 4}},
        {"from 2044", true, QDate(2044, 1, 1), {3}},
        {"to 2043", false, QDate(2043, 12, 31), {1, 2, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FilterValues f;
        (c.from ? f.fromActive : f.toActive) = true;
        (c.from ? f.from : f.to) = {c.date};
        EXPECT_EQ(Shown(f), c.rows);
    }
}

TEST_F(FilterTables, AllFourFiltersTogether) {
    AddOn(QDate(2006, 7, 1));
    Add("Sit and Go", "10 + 1 R$", DateTimeToFileDate({QDate(2006, 7, 1)}));
    Add("Live", "10 + 1 US$", DateTimeToFileDate({QDate(2006, 7, 1)}));
    AddOn(QDate(2006, 8, 1));
    AddOn(QDate(2006, 7, 2));
    // Positional fields: four active flags, type, buy-in value, rake, buy-in currency, from, to,
    // currency flag (off) and currency text.
    FilterValues f{true,
                   true,
                   true,
                   true,
                   "Sit and Go",
                   "10",
                   "1",
                   "US$",
                   {QDate(2006, 7, 1), QTime(20, 5, 47)},
                   {QDate(2006, 7, 31)},
                   false,
                   ""};
    // Row 2 fails on its R$ currency, row 3 on its type, and row 4 on its August date; rows 1 and
    // 5 pass all four filters.
    EXPECT_EQ(Shown(f), (Rows{1, 5}));
}

// The currency is what follows the value and rake in the buy-in cell, compared whole and with
// case. Rows 5 and 6 have none, so only an empty currency text matches them.
TEST_F(FilterTables, CurrencyFilterComparesTheWholeCurrencyWhateverTheBuyIn) {
    Add("Sit and Go", "10 + 1 US$", 0);
    Add("Sit and Go", "5 + 0.5 R$", 0);
    Add("Live", "100 + 10 US$", 0);
    Add("Live", "100 + 10 US $", 0); // a currency of two words
    Add("Live", "100 + 10 ", 0);     // none
    Add("Live", "100 +", 0);         // a damaged cell: no currency at all
    FilterValues f;
    f.currencyActive = true;
    f.currencyText = "US$";
    EXPECT_EQ(Shown(f), (Rows{1, 3}));
    f.currencyText = "US $";
    EXPECT_EQ(Shown(f), (Rows{4}));
    f.currencyText = "us$";
    EXPECT_EQ(Shown(f), Rows{});
    f.currencyText = "";
    EXPECT_EQ(Shown(f), (Rows{5, 6}));
    // With the buy-in filter both must pass: its own currency and this one.
    f.currencyText = "US$";
    f.buyInActive = true;
    f.buyInValue = "100";
    f.buyInRake = "10";
    f.currency = "US$";
    EXPECT_EQ(Shown(f), (Rows{3}));
    // The buy-in filter wants R$ while the currency filter wants US$, so no row can pass both.
    f.currency = "R$";
    EXPECT_EQ(Shown(f), Rows{});
    f.currencyActive = false;
    f.buyInValue = "5";
    f.buyInRake = "0.5";
    EXPECT_EQ(Shown(f), (Rows{2}));
}

// Returns the index of the first character that is neither a digit nor an allowed separator, or
// -1. The number of separators is not checked, so "1.2.3" passes. Signs, spaces and bytes above
// 127 are forbidden.
TEST(FirstForbiddenChar, DigitsAndTheSeparatorOnly) {
    struct Case {
        const char* text;
        bool allowSeparator;
        char separator;
        int expected;
    } cases[] = {
        {"", true, '.', -1},
        {"12", true, '.', -1},
        {"1.5", true, '.', -1},
        {"1.2.3", true, '.', -1},
        {".", true, '.', -1},
        {"1a", true, '.', 1},
        {"-1", true, '.', 0},
        {"1 5", true, '.', 1},
        {"1,5", true, ',', -1},
        {"1.5", true, ',', 1},
        {"1.5", false, '.', 1},
        {"", false, '.', -1},
        {"0123456789", false, '.', -1},
        {"12\xB2", true, '.', 2},
        {"1+", true, '.', 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FirstForbiddenChar(c.text, c.allowSeparator, c.separator), c.expected);
    }
}

} // namespace
