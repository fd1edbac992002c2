/*
 * Checks the Results analyses of a view table. These cover the currencies the table holds, the
 * cumulative net series per currency and its largest downswing, and the decimation of that series
 * for drawing. They also cover breakdowns by type, buy-in, month, year and weekday with
 * per-currency totals, their sorting and copy text, the confidence figures for ROI and share in
 * the money, and the date axis ticks. View turns Entry rows into a table of EntryRecords and
 * releases them on destruction. Each test computes from view.table and formats through
 * BreakdownCell or the copy-text functions, passing the decimal separator; the fixture fixes the
 * locale to '.' and M/d/yyyy and restores it afterwards.
 */
#include "analysis/Results.h"
#include "platform/core/DateTime.h"
#include "platform/core/Locale.h"
#include "records/EntryTable.h"
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <random>

namespace {

// One entry as the tests state it: the four amounts go into the record, the type, buy-in and
// remark become cell texts, and itmPlaces and placed become counts.
struct Entry {
    QDate date; // an invalid date stores the packed value 0, which names no date
    const char* type;
    const char* buyIn;
    double value, rake, prize, minutes;
    int64_t itmPlaces, placed;
    const char* remark = "";
};

// A view table holding the entries; it owns their records here, as a master table would.
class View {
  public:
    // Each entry gets a record with its amounts and the counts {packed date, 10 players, places
    // paid, place}; only the type, buy-in and remark cells carry text.
    explicit View(const std::vector<Entry>& entries) {
        WriteTitles(table);
        for (const Entry& e : entries) {
            auto record = std::make_unique<EntryRecord>();
            record->amounts = {e.value, e.rake, e.prize, e.minutes};
            // Undated entries keep 0, which the analyses below count as undated rather than give a
            // day.
            const int64_t packed = e.date.isValid() ? DateTimeToFileDate({e.date, QTime(0, 0)}) : 0;
            record->counts = {packed, 10, e.itmPlaces, e.placed};
            AnsiString texts[kColumnCount];
            texts[ColType] = e.type;
            texts[ColBuyIn] = e.buyIn;
            texts[ColRemarks] = e.remark;
            AppendMasterRow(table, texts, std::move(record));
        }
    }
    // Releases the records that AppendMasterRow took over.
    ~View() { ReleaseEntries(table); }
    TStringGrid table;
};

// Four US$ entries (one without a date) and two R$ entries, one of them a freeroll. Row numbers follow.
const std::vector<Entry> kMixed = {
    {QDate(2024, 3, 4), "Sit and Go", "10 + 1 US$", 10, 1, 30, 60, 3, 1},              // 1: Monday
    {QDate(2024, 3, 2), "Sit and Go", "10 + 1 US$", 10, 1, 0, 30, 3, 5},               // 2: Saturday
    {QDate(2024, 4, 10), " Online tournament ", "5 + 0.5 US$", 5, 0.5, 0, 90, 10, 40}, // 3: Wednesday
    {QDate(), "Sit and Go", "10 + 1 US$", 10, 1, 11, 0, 3, 3},                         // 4: no date
    {QDate(2023, 12, 31), "Live tournament", "100 + 10 R$", 100, 10, 0, 240, 10, 20},  // 5: Sunday
    {QDate(2024, 1, 1), "Live tournament", "0 + 0 R$", 0, 0, 5, 60, 3, 1},             // 6: Monday
};

class ResultsTest : public ::testing::Test {
  protected:
    // SetUp saves the locale before replacing it; TearDown restores it even when a test fails.
    void SetUp() override {
        saved = CurrentLocale();
        SetUserLocale({'.', QStringLiteral("M/d/yyyy")});
    }
    void TearDown() override { SetUserLocale(saved); }
    UserLocale saved;
};

// Builds one row of cell texts for each breakdown row, with every column formatted using the given
// decimal separator.
std::vector<std::vector<AnsiString>> Cells(const std::vector<BreakdownRow>& rows, char sep = '.') {
    std::vector<std::vector<AnsiString>> cells;
    for (const BreakdownRow& row : rows) {
        cells.emplace_back();
        for (int c = 0; c < BreakdownColumnCount; ++c)
            cells.back().push_back(BreakdownCell(row, c, sep));
    }
    return cells;
}

// US$ has four entries, the undated one included, and R$ has two, so US$ comes first.
TEST_F(ResultsTest, CurrenciesComeMostEntriesFirstAndMixingIsTold) {
    View view(kMixed);
    const auto currencies = ViewCurrencies(view.table);
    ASSERT_EQ(currencies.size(), 2u);
    EXPECT_EQ(currencies[0].currency, "US$");
    EXPECT_EQ(currencies[0].entries, 4);
    EXPECT_EQ(currencies[1].currency, "R$");
    EXPECT_EQ(currencies[1].entries, 2);
    EXPECT_EQ(
        MixedCurrenciesText(view.table),
        "This view mixes 2 currencies: the totals above add them together. Tick Currency to see one at a time; "
        "View > Results shows each apart.");

    // One currency, or no entries at all, gives no warning text.
    View one({kMixed[0], kMixed[1]}), none({});
    EXPECT_EQ(MixedCurrenciesText(one.table), "");
    EXPECT_EQ(MixedCurrenciesText(none.table), "");
}

// Net per entry is prize minus buy-in minus rake. US$ by date: row 2 (3/2) gives -11, row 1 (3/4)
// adds 19 to reach 8, and row 3 (4/10) takes 5.5 to reach 2.5; undated row 4 is only counted. R$:
// row 5 gives -110, then row 6 adds 5 to reach -105. Row numbers are 1-based.
TEST_F(ResultsTest, SeriesRunsInDateOrderPerCurrencyAndLeavesUndatedOut) {
    View view(kMixed);
    const auto series = ComputeSeries(view.table);
    ASSERT_EQ(series.size(), 2u);
    const CumulativeSeries& us = series[0];
    EXPECT_EQ(us.currency, "US$");
    EXPECT_EQ(us.undated, 1);
    ASSERT_EQ(us.points.size(), 3u);
    const int rows[] = {2, 1, 3};
    const double cumulative[] = {-11, 8, 2.5};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(us.points[i].row, rows[i]) << i;
        EXPECT_DOUBLE_EQ(us.points[i].cumulative, cumulative[i]) << i;
    }
    // day is the Julian day number of the entry's date.
    EXPECT_EQ(us.points[0].day, QDate(2024, 3, 2).toJulianDay());
    const CumulativeSeries& real = series[1];
    EXPECT_EQ(real.undated, 0);
    ASSERT_EQ(real.points.size(), 2u);
    EXPECT_DOUBLE_EQ(real.points[0].cumulative, -110);
    EXPECT_DOUBLE_EQ(real.points[1].cumulative, -105);
}

TEST_F(ResultsTest, EntriesOfOneDateKeepTheirOrder) {
    View view({{QDate(2024, 5, 2), "A", "1 + 0 $", 1, 0, 0, 0, 1, 2},
               {QDate(2024, 5, 1), "B", "1 + 0 $", 1, 0, 0, 0, 1, 2},
               {QDate(2024, 5, 1), "C", "1 + 0 $", 1, 0, 0, 0, 1, 2},
               {QDate(2024, 5, 2), "D", "1 + 0 $", 1, 0, 0, 0, 1, 2}});
    const auto series = ComputeSeries(view.table);
    ASSERT_EQ(series.size(), 1u);
    std::vector<int> rows;
    for (const SeriesPoint& p : series[0].points)
        rows.push_back(p.row);
    // Sorted by date, entries that share a date keep their table order: rows 2 and 3 of 5/1 come
    // first, then rows 1 and 4 of 5/2.
    EXPECT_EQ(rows, (std::vector<int>{2, 3, 1, 4}));
}

// A peak of -1 means the fall starts before the first point, from zero. The amount is negative, or
// 0 when nothing falls, and then both indices are -1.
TEST_F(ResultsTest, LargestDownswing) {
    auto points = [](std::vector<double> values) {
        std::vector<SeriesPoint> p;
        // Only the cumulative value matters here; row and day are 0.
        for (double v : values)
            p.push_back({0, 0, v});
        return p;
    };
    struct Case {
        const char* name;
        std::vector<double> cumulative;
        double amount;
        int peak, trough;
    };
    // In "the deeper of two", 5 to 1 loses 4, but 10 at index 2 to -2 at index 5 loses 12. In the
    // first case the drop from zero to -11 is deeper than the later fall from 8 to 2.5.
    const Case cases[] = {
        {"a first loss falls from the start", {-11, 8, 2.5}, -11, -1, 0},
        {"the deeper of two falls", {5, 1, 10, 3, 4, -2, 12}, -12, 2, 5},
        {"a line that only rises", {1, 2, 3}, 0, -1, -1},
        {"a single entry", {-4}, -4, -1, 0},
        {"no entries", {}, 0, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Downswing d = LargestDownswing(points(c.cumulative));
        EXPECT_DOUBLE_EQ(d.amount, c.amount);
        EXPECT_EQ(d.peak, c.peak);
        EXPECT_EQ(d.trough, c.trough);
    }
}

TEST_F(ResultsTest, DownswingTextNamesAmountCurrencyCountAndDates) {
    View view(kMixed);
    const auto series = ComputeSeries(view.table);
    // The worst US$ fall is the first entry, from zero: trough 0 minus peak -1 gives 1 tournament,
    // and both dates are that entry's day.
    EXPECT_EQ(DownswingText(series[0], LargestDownswing(series[0].points), '.'),
              "Largest downswing: -11.00 US$ over 1 tournament, 3/2/2024 to 3/2/2024");
    CumulativeSeries s{"US$",
                       {{1, int32_t(QDate(2024, 3, 2).toJulianDay()), 100},
                        {2, int32_t(QDate(2024, 4, 1).toJulianDay()), 40},
                        {3, int32_t(QDate(2024, 5, 9).toJulianDay()), -245}}};
    // 100 to -245 is -345 over trough 2 minus peak 0 = 2 tournaments, dated from the peak's day to
    // the trough's; the ',' separator shows in the amount.
    EXPECT_EQ(DownswingText(s, LargestDownswing(s.points), ','),
              "Largest downswing: -345,00 US$ over 2 tournaments, 3/2/2024 to 5/9/2024");
    // A default Downswing stands for no fall at all.
    EXPECT_EQ(DownswingText(s, Downswing{}, '.'), "Largest downswing: none");
}

TEST_F(ResultsTest, DecimationKeepsFirstLowHighLastOfEachColumn) {
    std::vector<SeriesPoint> points;
    const double values[] = {0, 5, -3, 1, 2, 2, 9, 4};
    for (double v : values)
        points.push_back({0, 0, v});
    // Two columns of four points each. Column one (0, 5, -3, 1) keeps first 0, high 1, low 2 and
    // last 3. Column two (2, 2, 9, 4) keeps 4 as both first and low, then high 6 and last 7, so
    // seven indices remain.
    EXPECT_EQ(DecimatedPoints(points, false, 2), (std::vector<int32_t>{0, 1, 2, 3, 4, 6, 7}));
    // With more columns than points, every point is kept.
    EXPECT_EQ(DecimatedPoints(points, false, 100).size(), points.size());
    EXPECT_TRUE(DecimatedPoints({}, false, 10).empty());

    // On a long random walk, by date with several entries a day: every left-out point lies between the
    // lowest and highest point kept in its column, and the ends are kept.
    std::mt19937 random(7);
    std::vector<SeriesPoint> walk;
    double sum = 0;
    for (int i = 0; i < 20000; ++i)
        walk.push_back({i, 2460000 + i / 3, sum += int(random() % 21) - 10});
    for (bool byDate : {false, true}) {
        SCOPED_TRACE(byDate);
        const int columns = 300;
        const auto kept = DecimatedPoints(walk, byDate, columns);
        ASSERT_FALSE(kept.empty());
        // At most four indices per column: first, low, high and last.
        EXPECT_LE(kept.size(), size_t(4 * columns));
        EXPECT_EQ(kept.front(), 0);
        EXPECT_EQ(kept.back(), int32_t(walk.size() - 1));
        EXPECT_TRUE(std::is_sorted(kept.begin(), kept.end()));
        // The test's own column mapping: x is the 1-based index, or the day when byDate. It is
        // scaled over the span into the columns, and the last point is clamped into the final
        // column.
        const double x0 = byDate ? walk.front().day : 1,
                     span = byDate ? walk.back().day - x0 : walk.size() - 1;
        auto column = [&](int i) {
            const double x = byDate ? walk[i].day : i + 1;
            return std::min(columns - 1, int((x - x0) / span * columns));
        };
        // Sentinels, so that a column's first kept point sets both its low and its high.
        std::vector<double> low(columns, 1e300), high(columns, -1e300);
        for (int32_t i : kept) {
            low[column(i)] = std::min(low[column(i)], walk[i].cumulative);
            high[column(i)] = std::max(high[column(i)], walk[i].cumulative);
        }
        // Every point, kept or not, must lie within the range its column's kept points span.
        for (int i = 0; i < int(walk.size()); ++i) {
            ASSERT_GE(walk[i].cumulative, low[column(i)]) << i;
            ASSERT_LE(walk[i].cumulative, high[column(i)]) << i;
        }
    }
}

// The columns are group, currency, games, buy-ins, average buy-in, gains, net, ROI %, ITM %,
// hours, hourly and wins. Sit and Go US$ worked: rows 1, 2 and 4 give 3 games, buy-ins 33, gains
// 41, net 8, ROI 8 / 33 = 24.2, two of three placed within the 3 paid = 66.7, 90 minutes = 1.5 h,
// hourly 5.33 and one win. The padded " Online tournament " is grouped trimmed.
TEST_F(ResultsTest, BreakdownGroupsPerCurrencyWithTotalsLast) {
    View view(kMixed);
    using Row = std::vector<AnsiString>;
    // R$ net is 5 - 110 = -105 over 110 of buy-ins, so ROI is -95.5; the freeroll's zero buy-in
    // leaves its own ROI cell empty.
    const Row liveReal = {"Live tournament", "R$", "2", "110.00", "55.00", "5.00", "-105.00", "-95.5", "50.0", "5.0", "-21.00", "1"};
    const Row totalReal = {"Total", "R$", "2", "110.00", "55.00", "5.00", "-105.00", "-95.5", "50.0", "5.0", "-21.00", "1"};
    // The totals take in the undated US$ entry, giving 4 games and 38.50, while the month and year
    // groups show only the three dated ones. In every case the Total rows follow the groups, R$
    // before US$.
    const Row totalUs = {"Total", "US$", "4", "38.50", "9.62", "41.00", "2.50", "6.5", "50.0", "3.0", "0.83", "1"};
    struct Case {
        Grouping grouping;
        std::vector<Row> rows;
        int64_t undated;
    };
    const Case cases[] = {
        {Grouping::Type,
         {liveReal,
          {"Online tournament", "US$", "1", "5.50", "5.50", "0.00", "-5.50", "-100.0", "0.0", "1.5", "-3.67", "0"},
          {"Sit and Go", "US$", "3", "33.00", "11.00", "41.00", "8.00", "24.2", "66.7", "1.5", "5.33", "1"},
          totalReal,
          totalUs},
         0},
        {Grouping::BuyIn,
         {{"0 + 0 R$", "R$", "1", "0.00", "0.00", "5.00", "5.00", "", "100.0", "1.0", "5.00", "1"},
          {"5 + 0.5 US$", "US$", "1", "5.50", "5.50", "0.00", "-5.50", "-100.0", "0.0", "1.5", "-3.67", "0"},
          {"10 + 1 US$", "US$", "3", "33.00", "11.00", "41.00", "8.00", "24.2", "66.7", "1.5", "5.33", "1"},
          {"100 + 10 R$", "R$", "1", "110.00", "110.00", "0.00", "-110.00", "-100.0", "0.0", "4.0", "-27.50", "0"},
          totalReal,
          totalUs},
         0},
        {Grouping::Month,
         {{"2023-12", "R$", "1", "110.00", "110.00", "0.00", "-110.00", "-100.0", "0.0", "4.0", "-27.50", "0"},
          {"2024-01", "R$", "1", "0.00", "0.00", "5.00", "5.00", "", "100.0", "1.0", "5.00", "1"},
          {"2024-03", "US$", "2", "22.00", "11.00", "30.00", "8.00", "36.4", "50.0", "1.5", "5.33", "1"},
          {"2024-04", "US$", "1", "5.50", "5.50", "0.00", "-5.50", "-100.0", "0.0", "1.5", "-3.67", "0"},
          totalReal,
          totalUs},
         1},
        {Grouping::Year,
         {{"2023", "R$", "1", "110.00", "110.00", "0.00", "-110.00", "-100.0", "0.0", "4.0", "-27.50", "0"},
          {"2024", "R$", "1", "0.00", "0.00", "5.00", "5.00", "", "100.0", "1.0", "5.00", "1"},
          {"2024", "US$", "3", "27.50", "9.17", "30.00", "2.50", "9.1", "33.3", "3.0", "0.83", "1"},
          totalReal,
          totalUs},
         1},
        {Grouping::Weekday,
         {{"Monday", "R$", "1", "0.00", "0.00", "5.00", "5.00", "", "100.0", "1.0", "5.00", "1"},
          {"Monday", "US$", "1", "11.00", "11.00", "30.00", "19.00", "172.7", "100.0", "1.0", "19.00", "1"},
          {"Wednesday", "US$", "1", "5.50", "5.50", "0.00", "-5.50", "-100.0", "0.0", "1.5", "-3.67", "0"},
          {"Saturday", "US$", "1", "11.00", "11.00", "0.00", "-11.00", "-100.0", "0.0", "0.5", "-22.00", "0"},
          {"Sunday", "R$", "1", "110.00", "110.00", "0.00", "-110.00", "-100.0", "0.0", "4.0", "-27.50", "0"},
          totalReal,
          totalUs},
         1},
    };
    for (const Case& c : cases) {
        // Names the failing grouping in the failure trace.
        SCOPED_TRACE(GroupingNames[int(c.grouping)]);
        const Breakdown b = ComputeBreakdown(view.table, c.grouping);
        EXPECT_EQ(Cells(b.rows), c.rows);
        // The undated count is 1 (row 4) only for the date groupings; the type and buy-in
        // groupings place that entry normally.
        EXPECT_EQ(b.undated, c.undated);
    }
}

TEST_F(ResultsTest, BuyInGroupsTakeOneEntrysPriceAndSortByAmount) {
    const QDate day(2024, 5, 6);
    // In these cases, a remark with a segment reading just "N entries" divides the buy-in by N.
    // 100 + 8 over 2 joins the 50 + 4 group, and 0.95 + 0.05 over 3 becomes 0.316666666666667 +
    // 0.0166666666666667. "12 entries played" and "noted: 3 entries" leave the price as written.
    View view({
        {day, "Turbo", "100 + 8 US$", 100, 8, 0, 0, 3, 9, "GGPoker #1; 2 entries; bounties 3"},
        {day, "Turbo", "50 + 4 US$", 50, 4, 120, 0, 3, 1, "GGPoker #2"},
        {day, "Turbo", "1.9 + 0.1 US$", 1.9, 0.1, 0, 0, 3, 9,
         "GGPoker #3; 12 entries played"},                                               // not the import's
        {day, "Turbo", "11.04 + 0.96 US$", 11.04, 0.96, 0, 0, 3, 9, "noted: 3 entries"}, // nor this
        {day, "Turbo", "0.95 + 0.05 US$", 0.95, 0.05, 0, 0, 3, 9, "3 entries"},
    });
    std::vector<AnsiString> groups;
    for (const BreakdownRow& r : ComputeBreakdown(view.table, Grouping::BuyIn).rows)
        groups.push_back(r.group + " " + BreakdownCell(r, BcGames, '.') + " " +
                         BreakdownCell(r, BcAvgBuyIn, '.'));
    // Groups come in order of amount, not text. The average buy-in still uses each record's full
    // cost: 108 and 54 average 81, and the total is 177 / 5 = 35.40.
    EXPECT_EQ(groups, (std::vector<AnsiString>{"0.316666666666667 + 0.0166666666666667 US$ 1 1.00",
                                               "1.9 + 0.1 US$ 1 2.00", "11.04 + 0.96 US$ 1 12.00",
                                               "50 + 4 US$ 2 81.00", "Total 5 35.40"}));
}

// The GroupKey fields in order are filterable, type, the buy-in as two texts, from day and to day.
TEST_F(ResultsTest, GroupsCarryTheFiltersThatShowThem) {
    View view({
        {QDate(2024, 2, 29), " Harbour Turbo ", "10 + 1 US$", 10, 1, 0, 30, 3, 5},
        {QDate(2024, 2, 3), "Harbour Turbo", "20 + 2 US$", 40, 4, 0, 30, 3, 5, "GGPoker #4; 2 entries"},
        {QDate(), "Harbour Turbo", "no buy-in here", 1, 0, 0, 30, 3, 5},
    });
    // Type is trimmed, so " Harbour Turbo " and "Harbour Turbo" share row 0. Buy-in row 1 is 10 +
    // 1 with its two parts. Row 2 is the 40 + 4 entry, split by its "2 entries" remark into 20 +
    // 2, and it is not filterable. Months and years run from their first day to their last, 29
    // February in 2024. Weekday groups carry an empty key.
    struct Case {
        Grouping grouping;
        size_t row;
        GroupKey key;
    } cases[] = {
        {Grouping::Type, 0, {true, "Harbour Turbo", std::nullopt, 0, 0}},
        {Grouping::BuyIn, 1, {true, std::nullopt, std::array<AnsiString, 2>{"10", "1"}, 0, 0}},
        {Grouping::BuyIn, 2, {false, std::nullopt, std::array<AnsiString, 2>{"20", "2"}, 0, 0}}, // re-entered
        {Grouping::Month,
         0,
         {true, std::nullopt, std::nullopt, int32_t(QDate(2024, 2, 1).toJulianDay()),
          int32_t(QDate(2024, 2, 29).toJulianDay())}},
        {Grouping::Year,
         0,
         {true, std::nullopt, std::nullopt, int32_t(QDate(2024, 1, 1).toJulianDay()),
          int32_t(QDate(2024, 12, 31).toJulianDay())}},
        {Grouping::Weekday, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(GroupingNames[int(c.grouping)] + std::to_string(c.row));
        const Breakdown b = ComputeBreakdown(view.table, c.grouping);
        // ASSERT stops the case before it indexes a row that isn't there.
        ASSERT_LT(c.row, b.rows.size());
        const GroupKey& key = b.rows[c.row].key;
        EXPECT_EQ(key.filterable, c.key.filterable);
        EXPECT_EQ(key.type, c.key.type);
        EXPECT_EQ(key.buyIn, c.key.buyIn);
        EXPECT_EQ(key.fromDay, c.key.fromDay);
        EXPECT_EQ(key.toDay, c.key.toDay);
    }
    // A cell that names no buy-in: its group cannot be set as a filter.
    const Breakdown byBuyIn = ComputeBreakdown(view.table, Grouping::BuyIn);
    // The buy-in text that names no amount sorts first and is kept whole as the group name.
    EXPECT_EQ(byBuyIn.rows[0].group, "no buy-in here");
    EXPECT_FALSE(byBuyIn.rows[0].key.filterable);
}

TEST_F(ResultsTest, ZeroCostAndZeroTimeLeaveRoiAndHourlyEmpty) {
    // Zero cost leaves ROI empty and zero minutes leaves hourly empty, both in the group and in
    // the total.
    View view({{QDate(2024, 1, 1), "Freeroll", "0 + 0 US$", 0, 0, 5, 0, 3, 1}});
    const Breakdown b = ComputeBreakdown(view.table, Grouping::Type);
    EXPECT_EQ(Cells(b.rows),
              (std::vector<std::vector<AnsiString>>{
                  {"Freeroll", "US$", "1", "0.00", "0.00", "5.00", "5.00", "", "100.0", "0.0", "", "1"},
                  {"Total", "US$", "1", "0.00", "0.00", "5.00", "5.00", "", "100.0", "0.0", "", "1"}}));
    const auto blocks = ComputeConfidence(view.table);
    ASSERT_EQ(blocks.size(), 1u);
    // With no buy-ins there is no ROI, so neither a standard error nor a needed count is derived.
    EXPECT_FALSE(blocks[0].roi);
    EXPECT_FALSE(blocks[0].se);
    EXPECT_FALSE(blocks[0].needed);
    EXPECT_EQ(ConfidenceSentence(blocks[0], '.'),
              "With 1 tournament and no buy-ins there is no ROI to judge.");
}

TEST_F(ResultsTest, SortingIsNumericForNumbersAndKeepsTotalsLast) {
    View view(kMixed);
    auto groups = [](const std::vector<BreakdownRow>& rows) {
        std::vector<AnsiString> g;
        for (const BreakdownRow& r : rows)
            g.push_back(r.group + "/" + r.currency);
        return g;
    };
    std::vector<BreakdownRow> rows = ComputeBreakdown(view.table, Grouping::BuyIn).rows;
    // Net: -110, -5.5, 5, 8 (a text sort would put "-5.50" before "-110.00").
    SortBreakdown(rows, BcNet, true);
    // With true, the net column comes out lowest first, and the Total rows stay last.
    EXPECT_EQ(groups(rows), (std::vector<AnsiString>{"100 + 10 R$/R$", "5 + 0.5 US$/US$", "0 + 0 R$/R$",
                                                     "10 + 1 US$/US$", "Total/R$", "Total/US$"}));
    // ROI: the freeroll's empty value sorts below every number; equal values keep the group order. The
    // Total rows sort among themselves.
    SortBreakdown(rows, BcRoi, false);
    // With false, the ROI column comes out highest first: 24.2, then the two at -100.0 in group
    // order (5 + 0.5 before 100 + 10, although the net sort had them the other way), then the
    // empty ROI. Total US$ at 6.5 comes before Total R$ at -95.5.
    EXPECT_EQ(groups(rows), (std::vector<AnsiString>{"10 + 1 US$/US$", "5 + 0.5 US$/US$", "100 + 10 R$/R$",
                                                     "0 + 0 R$/R$", "Total/US$", "Total/R$"}));
    SortBreakdown(rows, BcGroup, false);
    // Group texts compare as text, highest first: "100 + 10" ranks above "10 + 1" because '0' is
    // above ' '. Both totals are "Total", so they keep R$ before US$.
    EXPECT_EQ(groups(rows), (std::vector<AnsiString>{"5 + 0.5 US$/US$", "100 + 10 R$/R$", "10 + 1 US$/US$",
                                                     "0 + 0 R$/R$", "Total/R$", "Total/US$"}));
}

TEST_F(ResultsTest, BreakdownCopyIsTabSeparatedWithTheUsersSeparator) {
    View view({kMixed[0], kMixed[2]});
    // Every number uses ',' as the separator. The Total row works out to 2 games, 16.50 of buy-ins
    // averaging 8.25, net 30 - 16.5 = 13.50, ROI 81.8, 150 minutes = 2.5 h and hourly 5.40.
    EXPECT_EQ(BreakdownCopyText(ComputeBreakdown(view.table, Grouping::Type).rows, ','),
              "Group\tCurrency\tGames\tBuy-ins\tAvg buy-in\tGains\tNet\tROI %\tITM %\tHours\tHourly\tWins\r\n"
              "Online tournament\tUS$\t1\t5,50\t5,50\t0,00\t-5,50\t-100,0\t0,0\t1,5\t-3,67\t0\r\n"
              "Sit and Go\tUS$\t1\t11,00\t11,00\t30,00\t19,00\t172,7\t100,0\t1,0\t19,00\t1\r\n"
              "Total\tUS$\t2\t16,50\t8,25\t30,00\t13,50\t81,8\t50,0\t2,5\t5,40\t1\r\n");
    View freeroll({{QDate(2024, 1, 1), "Freeroll", "0 + 0 US$", 0, 0, 5, 0, 3, 1}});
    // The empty ROI and hourly cells leave two tabs side by side, which keeps the columns aligned.
    EXPECT_EQ(BreakdownCopyText(ComputeBreakdown(freeroll.table, Grouping::Year).rows, '.'),
              "Group\tCurrency\tGames\tBuy-ins\tAvg buy-in\tGains\tNet\tROI %\tITM %\tHours\tHourly\tWins\r\n"
              "2024\tUS$\t1\t0.00\t0.00\t5.00\t5.00\t\t100.0\t0.0\t\t1\r\n"
              "Total\tUS$\t1\t0.00\t0.00\t5.00\t5.00\t\t100.0\t0.0\t\t1\r\n");
}

// The entries repeated `times` times, in turn.
std::vector<Entry> Repeated(const std::vector<Entry>& entries, int times) {
    std::vector<Entry> all;
    // Appends the whole list on each pass, so the copies come in turn as A B C D A B C D rather
    // than grouped.
    for (int i = 0; i < times; ++i)
        all.insert(all.end(), entries.begin(), entries.end());
    return all;
}

TEST_F(ResultsTest, ConfidenceByTheRatioEstimator) {
    // The four US$ entries ten times over, and the two R$ entries once.
    std::vector<Entry> entries = Repeated({kMixed[0], kMixed[1], kMixed[2], kMixed[3]}, 10);
    entries.push_back(kMixed[4]);
    entries.push_back(kMixed[5]);
    View view(entries);
    // One block per currency, US$ first.
    const auto blocks = ComputeConfidence(view.table);
    ASSERT_EQ(blocks.size(), 2u);

    // US$: costs 11, 11, 5.5, 11 and prizes 30, 0, 0, 11, ten times (the undated entries count here).
    const Confidence& us = blocks[0];
    EXPECT_EQ(us.currency, "US$");
    EXPECT_EQ(us.n, 40);
    EXPECT_EQ(us.cashes, 20);
    // 410 / 385 = 1.0649, so the ROI is 6.5 %.
    EXPECT_NEAR(*us.roi, 410 / 385.0 - 1, 1e-12);
    EXPECT_NEAR(*us.se, 0.18719201170736752, 1e-12);
    // The interval is ROI ± 1.96 × SE: 0.0649 ± 0.3669 gives -0.302 to 0.432.
    EXPECT_NEAR(*us.roiLow, -0.30196127801137546, 1e-12);
    EXPECT_NEAR(*us.roiHigh, 0.43183140788150515, 1e-12);
    // 40 × (0.3669 / 0.10)² = 538.45, rounded up to 539.
    EXPECT_EQ(*us.needed, 539);
    EXPECT_NEAR(us.itmShare, 0.5, 1e-12);

    // R$: two tournaments are too few for an interval, but the ROI and the share in the money stand.
    const Confidence& real = blocks[1];
    EXPECT_NEAR(*real.roi, 5.0 / 110 - 1, 1e-12);
    // Two tournaments are below the 30 that the sentences require before an interval is given.
    EXPECT_FALSE(real.se);
    EXPECT_FALSE(real.needed);

    // Each line is a label, a colon and a value; a missing value leaves nothing after the colon.
    // The share in the money keeps its own interval even for R$, where the ROI has none: 20 of 40
    // gives 35.2 % to 64.8 %. The literal is split after \xB1 so that the digits after it are not
    // read into the hex escape.
    EXPECT_EQ(ConfidenceCopyText(blocks, ','),
              "Currency: US$\r\n"
              "Tournaments: 40\r\n"
              "ROI: 6,5 %\r\n"
              "Standard error: 18,7 %\r\n"
              "ROI 95 % interval: -30,2 % to 43,2 %\r\n"
              "In the money: 50,0 %\r\n"
              "In the money 95 % interval: 35,2 % to 64,8 %\r\n"
              "Tournaments for \xB1"
              "10 points: 539\r\n"
              "Summary: With 40 tournaments your ROI is 6,5 % \xB1 36,7 % (95 %): not "
              "yet distinguishable from breaking even. About 539 tournaments would "
              "narrow it to \xB1"
              "10 points.\r\n"
              "\r\n"
              "Currency: R$\r\n"
              "Tournaments: 2\r\n"
              "ROI: -95,5 %\r\n"
              "Standard error:\r\n"
              "ROI 95 % interval:\r\n"
              "In the money: 50,0 %\r\n"
              "In the money 95 % interval: 9,5 % to 90,5 %\r\n"
              "Tournaments for \xB1"
              "10 points:\r\n"
              "Summary: With 2 tournaments (1 in the money) there is too little to say how sure this "
              "ROI is: it takes at least 30 tournaments and 3 cashes.\r\n");
}

TEST_F(ResultsTest, SmallOrLosingHistoriesClaimNoCertainty) {
    const Entry lost = {QDate(2024, 5, 1), "MTT", "10 + 1 US$", 10, 1, 0, 60, 3, 7};
    const Entry cashed = {QDate(2024, 5, 2), "MTT", "10 + 1 US$", 10, 1, 40, 60, 3, 1};
    struct Case {
        const char* name;
        std::vector<Entry> entries;
        const char* sentence;
    };
    // Each case falls short of at least 30 tournaments with at least 3 cashes, so no SE, interval
    // or needed count is given, though the ROI is.
    const Case cases[] = {
        {"one tournament", {cashed},
         "With 1 tournament (1 in the money) there is too little to say how sure this ROI is: it takes at "
         "least 30 tournaments and 3 cashes."},
        {"five tournaments", {cashed, lost, lost, lost, lost},
         "With 5 tournaments (1 in the money) there is too little to say how sure this ROI is: it takes at "
         "least 30 tournaments and 3 cashes."},
        {"two, all lost", Repeated({lost}, 2),
         "With 2 tournaments (0 in the money) there is too little to say how sure this ROI is: it takes at "
         "least 30 tournaments and 3 cashes."},
        // Every residual is zero here: the estimate alone would claim certainty.
        {"forty, all lost", Repeated({lost}, 40),
         "With 40 tournaments (0 in the money) there is too little to say how sure this ROI is: it takes at "
         "least 30 tournaments and 3 cashes."},
        {"thirty with two cashes", [&] {
             std::vector<Entry> e = Repeated({lost}, 28);
             e.push_back(cashed);
             e.push_back(cashed);
             return e;
         }(),
         "With 30 tournaments (2 in the money) there is too little to say how sure this ROI is: it takes at "
         "least 30 tournaments and 3 cashes."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        View view(c.entries);
        const auto blocks = ComputeConfidence(view.table);
        ASSERT_EQ(blocks.size(), 1u);
        EXPECT_TRUE(blocks[0].roi); // the ROI itself is still shown
        EXPECT_FALSE(blocks[0].se);
        EXPECT_FALSE(blocks[0].roiLow);
        EXPECT_FALSE(blocks[0].needed);
        EXPECT_EQ(ConfidenceSentence(blocks[0], '.'), c.sentence);
        // The line indices follow the copy text: 2 is the ROI, 3 the standard error, 4 the ROI
        // interval and 7 the tournaments needed.
        const auto lines = ConfidenceLines(blocks[0], '.');
        EXPECT_NE(lines[2].second, "");
        EXPECT_EQ(lines[3], (std::pair<AnsiString, AnsiString>{"Standard error", ""}));
        EXPECT_EQ(lines[4].second, "");
        EXPECT_EQ(lines[7].second, "");
    }
}

TEST_F(ResultsTest, IntervalNeverGoesBelowALossOfEverything) {
    // 30 tournaments of 1 US$, three of them paying 1 US$ back: ROI -90 %, ± 10.9 points.
    std::vector<Entry> entries = Repeated({{QDate(2024, 5, 1), "Turbo", "1 + 0 US$", 1, 0, 0, 10, 3, 9}}, 27);
    const auto cashes = Repeated({{QDate(2024, 5, 2), "Turbo", "1 + 0 US$", 1, 0, 1, 10, 3, 1}}, 3);
    entries.insert(entries.end(), cashes.begin(), cashes.end());
    View view(entries);
    const auto blocks = ComputeConfidence(view.table);
    ASSERT_EQ(blocks.size(), 1u);
    // -0.9 - 0.109 would fall below -1, so the low end is held at -1, a loss of everything.
    EXPECT_EQ(*blocks[0].roiLow, -1.0);
    EXPECT_NEAR(*blocks[0].roiHigh, -0.7908111411518935, 1e-12);
    // Here the sentence gives the interval itself rather than a ± half-width, and its high end
    // below zero makes the verdict "below". 36 is 30 × (0.1092 / 0.10)² rounded up.
    EXPECT_EQ(ConfidenceSentence(blocks[0], '.'),
              "With 30 tournaments your ROI is -90.0 % (95 % interval: -100.0 % to -79.1 %): below breaking "
              "even with 95 % confidence. About 36 tournaments would narrow it to \xB1"
              "10 points.");
    EXPECT_EQ(ConfidenceLines(blocks[0], '.')[4].second, "-100.0 % to -79.1 %");
}

TEST_F(ResultsTest, HugeErrorSaysMoreThanAMillionWithoutOverflow) {
    // A tiny total cost against real prizes: the standard error is astronomical.
    std::vector<Entry> entries = Repeated({{QDate(2024, 5, 1), "Free", "0 + 0 US$", 1e-300, 0, 0, 10, 3, 9}}, 27);
    const auto cashes = Repeated({{QDate(2024, 5, 2), "Free", "0 + 0 US$", 1e-300, 0, 100, 10, 3, 1}}, 3);
    entries.insert(entries.end(), cashes.begin(), cashes.end());
    View view(entries);
    const auto blocks = ComputeConfidence(view.table);
    // needed is still set, not left empty, even though its value cannot be shown as a count.
    ASSERT_TRUE(blocks[0].needed);
    const AnsiString sentence = ConfidenceSentence(blocks[0], '.');
    EXPECT_NE(sentence.find("More than 1000000 tournaments would narrow it"), AnsiString::npos) << sentence;
    EXPECT_EQ(ConfidenceLines(blocks[0], '.')[7].second, "more than 1000000");
    // 100 × (1.96e300 / 0.10)² overflows to infinity; with an SE of 1e10 the count is about
    // 3.8e24.
    EXPECT_TRUE(std::isinf(TournamentsNeeded(100, 1e300)));
    EXPECT_GT(TournamentsNeeded(100, 1e10), 1e24);
}

TEST_F(ResultsTest, SentencesForEachVerdict) {
    // The helper sets SE = halfWidth / 1.96, so the interval is exactly roi ± halfWidth and needed
    // is whatever TournamentsNeeded gives.
    auto block = [](int64_t n, double roi, double halfWidth) {
        Confidence c;
        c.n = n;
        c.cost = 1;
        c.roi = roi;
        c.se = halfWidth / 1.96;
        c.roiLow = roi - halfWidth;
        c.roiHigh = roi + halfWidth;
        c.needed = TournamentsNeeded(n, *c.se);
        return c;
    };
    // 0.142 ± 0.215 reaches below zero, so the ROI is not distinguishable from breaking even. 412
    // × 2.15² rounds up to 1905, more than were played, so the count sentence is added.
    EXPECT_EQ(
        ConfidenceSentence(block(412, 0.142, 0.215), '.'),
        "With 412 tournaments your ROI is 14.2 % \xB1 21.5 % (95 %): not yet distinguishable from breaking "
        "even. About 1905 tournaments would narrow it to \xB1"
        "10 points.");
    // 0.31 - 0.082 stays above zero. Needed is 500 × 0.82² = 336.2, rounded up to 337, fewer than
    // played, and no count sentence appears.
    EXPECT_EQ(
        ConfidenceSentence(block(500, 0.31, 0.082), '.'),
        "With 500 tournaments your ROI is 31.0 % \xB1 8.2 %: above breaking even with 95 % confidence.");
    // 0.05 ± 0.08 straddles zero. Needed is 2412 × 0.64 = 1543.7, rounded up to 1544, fewer than
    // played, so again no count sentence appears.
    EXPECT_EQ(
        ConfidenceSentence(block(2412, 0.05, 0.08), ','),
        "With 2412 tournaments your ROI is 5,0 % \xB1 8,0 % (95 %): not yet distinguishable from breaking "
        "even.");
}

TEST_F(ResultsTest, TournamentsNeededAndWilsonInterval) {
    struct NeededCase {
        int64_t n;
        double se, halfWidth;
        int64_t needed;
    };
    // The half-width 1.96 * SE against 0.10: the count grows with its square.
    const NeededCase needed[] = {{100, 0.1 / 1.96, 0.1, 100},
                                 {25, 0.2 / 1.96, 0.2, 100},
                                 {412, 0.215 / 1.96, 0.215, 1905},
                                 {400, 0.05 / 1.96, 0.05, 100}};
    // In each case the half-width is 1.96 × SE, and the count is n × (half-width / 0.10)² rounded
    // up: for example 25 × 2² = 100 and 400 × 0.5² = 100.
    for (const NeededCase& c : needed)
        EXPECT_EQ(TournamentsNeeded(c.n, c.se), c.needed) << c.n << " " << c.halfWidth;

    struct WilsonCase {
        int64_t k, n;
        double low, high;
    };
    // Wilson bounds: 0 of 10 still has an upper end of 0.2775, 10 of 10 has a lower end of 0.7225,
    // and 1 of 1 runs from 0.2065 to 1.
    const WilsonCase wilson[] = {
        {0, 10, 0, 0.2775}, {10, 10, 0.7225, 1}, {2, 4, 0.1500, 0.8500}, {1, 1, 0.2065, 1}};
    for (const WilsonCase& c : wilson) {
        const Interval i = WilsonInterval(c.k, c.n);
        EXPECT_NEAR(i.low, c.low, 1e-4) << c.k << "/" << c.n;
        EXPECT_NEAR(i.high, c.high, 1e-4) << c.k << "/" << c.n;
    }
}

TEST_F(ResultsTest, DateTicksFallOnCalendarBoundaries) {
    auto day = [](int y, int m, int d) { return int32_t(QDate(y, m, d).toJulianDay()); };
    auto labels = [](const std::vector<DateTick>& ticks) {
        std::vector<AnsiString> l;
        for (const DateTick& t : ticks)
            l.push_back(t.label);
        return l;
    };
    struct Case {
        const char* name;
        int32_t first, last;
        int most;
        std::vector<AnsiString> labels;
    };
    // In these cases the step grows from days to Mondays, months, quarters, years and multiples of
    // years until no more than `most` ticks fit. A 31-day span with room for 6 gets Mondays, and
    // 1950 to 2000 fits six decade ticks with both ends included. Room for one gives the first
    // Monday in the span, and room for none gives no tick.
    const Case cases[] = {
        {"days", day(2024, 3, 30), day(2024, 4, 2), 8, {"3/30/2024", "3/31/2024", "4/1/2024", "4/2/2024"}},
        {"Mondays", day(2024, 3, 1), day(2024, 3, 31), 6, {"3/4/2024", "3/11/2024", "3/18/2024", "3/25/2024"}},
        // The span the old axis labelled at 12/31/2022 and 7/2/2023.
        {"months", day(2022, 12, 31), day(2023, 7, 2), 8,
         {"Jan 2023", "Feb 2023", "Mar 2023", "Apr 2023", "May 2023", "Jun 2023", "Jul 2023"}},
        {"quarters", day(2022, 12, 31), day(2023, 7, 2), 4, {"Jan 2023", "Apr 2023", "Jul 2023"}},
        {"years", day(2016, 9, 6), day(2020, 5, 1), 6, {"2017", "2018", "2019", "2020"}},
        {"every 2 years", day(2016, 9, 6), day(2024, 5, 1), 6, {"2018", "2020", "2022", "2024"}},
        {"every 10 years", day(1950, 1, 1), day(2000, 1, 1), 6, {"1950", "1960", "1970", "1980", "1990", "2000"}},
        {"a short span with room for one", day(2024, 3, 2), day(2024, 3, 20), 1, {"3/4/2024"}},
        {"no room", day(2024, 3, 2), day(2024, 3, 20), 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<DateTick> ticks = DateTicks(c.first, c.last, c.most);
        EXPECT_EQ(labels(ticks), c.labels);
        // Every tick must lie inside the requested span.
        for (const DateTick& t : ticks) {
            EXPECT_GE(t.day, c.first);
            EXPECT_LE(t.day, c.last);
        }
    }
}

TEST_F(ResultsTest, AllTabsAtOnceMatchEachTab) {
    View view(kMixed);
    // ComputeResults gives every tab in one call; each part must match the function that computes
    // that tab alone.
    const Results all = ComputeResults(view.table, Grouping::Month);
    EXPECT_EQ(all.currencies.size(), 2u);
    EXPECT_EQ(Cells(all.breakdown.rows), Cells(ComputeBreakdown(view.table, Grouping::Month).rows));
    EXPECT_EQ(all.series[0].points.size(), 3u);
    EXPECT_EQ(ConfidenceCopyText(all.confidence, '.'),
              ConfidenceCopyText(ComputeConfidence(view.table), '.'));
}

// An amount that is no number counts as 0 in every figure, as in the statistics panel; the entry still
// counts. So each tab reads as for the same entries with those amounts at 0, and shows no "nan".
TEST_F(ResultsTest, AmountsThatAreNoNumberCountAsZeroAndTheEntriesStillCount) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The damaged and zeroed copies differ only in the non-finite amounts set below, so every
    // output must match.
    std::vector<Entry> damaged = kMixed, zeroed = kMixed;
    damaged[0].prize = nan;
    zeroed[0].prize = 0;
    damaged[1].value = inf;
    damaged[1].minutes = -inf;
    zeroed[1].value = 0;
    zeroed[1].minutes = 0;
    damaged[4].rake = -inf;
    zeroed[4].rake = 0;
    // An extra US$ entry with every amount NaN, which brings US$ to five entries.
    damaged.push_back({QDate(2024, 5, 1), "Sit and Go", "10 + 1 US$", nan, nan, nan, nan, 3, 2});
    zeroed.push_back({QDate(2024, 5, 1), "Sit and Go", "10 + 1 US$", 0, 0, 0, 0, 3, 2});
    View withDamage(damaged), withZeros(zeroed);

    for (Grouping grouping : {Grouping::Type, Grouping::Month}) {
        const Results got = ComputeResults(withDamage.table, grouping),
                      want = ComputeResults(withZeros.table, grouping);
        const AnsiString breakdown = BreakdownCopyText(got.breakdown.rows, '.');
        EXPECT_EQ(breakdown, BreakdownCopyText(want.breakdown.rows, '.'));
        const AnsiString confidence = ConfidenceCopyText(got.confidence, '.');
        EXPECT_EQ(confidence, ConfidenceCopyText(want.confidence, '.'));
        ASSERT_EQ(got.series.size(), want.series.size());
        for (size_t c = 0; c < got.series.size(); ++c) {
            const Downswing d = LargestDownswing(got.series[c].points);
            EXPECT_EQ(DownswingText(got.series[c], d, '.'),
                      DownswingText(want.series[c], LargestDownswing(want.series[c].points), '.'));
            // Every cumulative point must stay finite.
            for (const SeriesPoint& p : got.series[c].points)
                EXPECT_TRUE(std::isfinite(p.cumulative));
        }
        for (const AnsiString& text : {breakdown, confidence}) {
            // Neither text may show a non-finite value, nor the "already narrower" wording.
            EXPECT_EQ(text.find("nan"), AnsiString::npos) << text;
            EXPECT_EQ(text.find("inf"), AnsiString::npos) << text;
            EXPECT_EQ(text.find("already narrower"), AnsiString::npos) << text;
        }
        const BreakdownRow& usd = got.breakdown.rows.back(); // the totals come in currency order
        EXPECT_EQ(usd.currency, "US$");
        EXPECT_EQ(usd.games, 5) << "every US$ entry counts, the damaged ones too";
    }
}

// Amounts too large to add up leave the sums where they were rather than make them infinite.
TEST_F(ResultsTest, AmountsThatWouldOverflowASumAreLeftOut) {
    // Each amount alone is finite, but two of them added overflow a double.
    const double huge = std::numeric_limits<double>::max();
    View view({{QDate(2024, 3, 4), "Sit and Go", "10 + 1 US$", huge, 0, huge, 60, 3, 1},
               {QDate(2024, 3, 5), "Sit and Go", "10 + 1 US$", huge, 0, huge, 60, 3, 1}});
    const Results all = ComputeResults(view.table, Grouping::Type);
    for (const BreakdownRow& row : all.breakdown.rows) {
        // The sums stay finite, and the games still count both entries.
        EXPECT_TRUE(std::isfinite(row.buyIns));
        EXPECT_TRUE(std::isfinite(row.gains));
        EXPECT_EQ(row.games, 2);
    }
    const AnsiString confidence = ConfidenceCopyText(all.confidence, '.');
    EXPECT_EQ(confidence.find("inf"), AnsiString::npos) << confidence;
    EXPECT_EQ(confidence.find("nan"), AnsiString::npos) << confidence;
}

} // namespace
