/*
 * Checks the statistics labels computed from a view table of entry records. View turns a list of
 * Entry values into a titled TStringGrid with one master row each, and releases the records when
 * it goes. Each case runs ComputeStatistics on the table and, through ExpectStatistics, compares
 * every label's text and colour and the nine place counts. Further tests cover the hourly tooltip,
 * the empty view, floating point shares, losses that round to zero, non-finite amounts, and totals
 * over chosen rows through AddUpView and FormatStatistics.
 */
#include "analysis/Statistics.h"
#include "records/EntryTable.h"
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace {

// An entry is in the money when placed is at most itmPlaces, as A (2 of 3) and B (5 of 3) show; a
// placed value from 1 to 9 also adds one to that slot of places.
struct Entry {
    double value, rake, prize, minutes;
    int64_t itmPlaces, placed;
};

// Entries of the worked examples.
constexpr Entry A{10, 1, 30, 50, 3, 2};
constexpr Entry B{10, 1, 0, 45, 3, 5};
constexpr Entry C{20, 2, 0, 30, 3, 7};
// D has neither a buy-in nor minutes, so it covers ROI with a zero buy-in and an hourly result
// with no timed entry.
constexpr Entry D{0, 0, 5, 0, 3, 1};

// A view table holding the entries; it owns their records here, as a master table would.
class View {
  public:
    // Titles go in first; then each entry becomes one master row with empty texts, and its record
    // is moved into the table.
    explicit View(const std::vector<Entry>& entries) {
        WriteTitles(table);
        for (const Entry& e : entries) {
            auto record = std::make_unique<EntryRecord>();
            record->amounts = {e.value, e.rake, e.prize, e.minutes};
            record->counts = {0, 10, e.itmPlaces, e.placed};
            AnsiString texts[kColumnCount];
            AppendMasterRow(table, texts, std::move(record));
        }
    }
    // ReleaseEntries runs on the way out, so the records handed to the table go with the View.
    ~View() { ReleaseEntries(table); }
    TStringGrid table;
};

constexpr auto WT = LabelColour::WindowText;
constexpr auto Navy = LabelColour::Navy;
constexpr auto Maroon = LabelColour::Maroon;

// Colours are compared as int so that a mismatch prints as numbers; SCOPED_TRACE names the label
// in any failure.
void ExpectLabel(const char* name, const StatLabel& actual, const StatLabel& expected) {
    SCOPED_TRACE(name);
    EXPECT_EQ(actual.text, expected.text);
    EXPECT_EQ(int(actual.colour), int(expected.colour));
}

void ExpectStatistics(const Statistics& actual, const Statistics& expected) {
    ExpectLabel("buy-ins", actual.buyIns, expected.buyIns);
    ExpectLabel("total gains", actual.totalGains, expected.totalGains);
    ExpectLabel("net gains", actual.netGains, expected.netGains);
    ExpectLabel("ITM", actual.itm, expected.itm);
    ExpectLabel("ROI", actual.roi, expected.roi);
    ExpectLabel("games", actual.games, expected.games);
    ExpectLabel("hours", actual.hours, expected.hours);
    ExpectLabel("hourly", actual.hourly, expected.hourly);
    ExpectLabel("ITM from bubble", actual.itmFromBubble, expected.itmFromBubble);
    // The nine slots are 1st to 9th; place 0, negative places, and 10th and beyond land in none of
    // them.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(actual.places[i], expected.places[i]) << "place " << i + 1;
}

struct Case {
    const char* name;
    std::vector<Entry> entries;
    Statistics expected;
};

// Traced for A and B: buy-ins 11 + 11 = 22, gains 30, net 8, ROI 8 / 22 = 36.4%, hours 95 / 60 =
// 1.58 shown as 1.6, hourly 8 / 1.58 = 5.05. Entries with no minutes leave the hourly result: with
// A and the untimed 100 prize, only A's net 19 over 50 / 60 h gives 22.80. In the loss case, a net
// of 34 over 105 minutes gives 19.43.
const Case kCases[] = {
    {"A and B",
     {A, B},
     {{"($ 22.00)", Maroon},
      {"$ 30.00", Navy},
      {"$ 8.00", Navy},
      {"50.0% ITM", WT},
      {"36.4% ROI", Navy},
      {"2", WT},
      {"1.6 h", WT},
      {"$ 5.05", Navy},
      {"100.0%", WT},
      {"0", "1", "0", "0", "1", "0", "0", "0", "0"}}},
    {"C alone: a loss",
     {C},
     {{"($ 22.00)", Maroon},
      {"$ 0.00", Navy},
      {"($ 22.00)", Maroon},
      {"0.0% ITM", WT},
      {"- 100.0% ROI", Maroon},
      {"1", WT},
      {"0.5 h", WT},
      {"($ 44.00)", Maroon},
      {"0.0%", WT},
      {"0", "0", "0", "0", "0", "0", "1", "0", "0"}}},
    {"A and C",
     {A, C},
     {{"($ 33.00)", Maroon},
      {"$ 30.00", Navy},
      {"($ 3.00)", Maroon},
      {"50.0% ITM", WT},
      {"- 9.1% ROI", Maroon},
      {"2", WT},
      {"1.3 h", WT},
      {"($ 2.25)", Maroon},
      {"100.0%", WT},
      {"0", "1", "0", "0", "0", "0", "1", "0", "0"}}},
    {"D: no buy-in, no minutes",
     {D},
     {{"($ 0.00)", Maroon},
      {"$ 5.00", Navy},
      {"$ 5.00", Navy},
      {"100.0% ITM", WT},
      {"500.0% ROI", Navy},
      {"1", WT},
      {"0.0 h", WT},
      {"$ 0", Navy}, // no entry with a time: no hourly result
      {"100.0%", WT},
      {"1", "0", "0", "0", "0", "0", "0", "0", "0"}}},
    {"A with an entry without a time: only A's net over A's hours",
     {A, {10, 1, 100, 0, 3, 1}},
     {{"($ 22.00)", Maroon},
      {"$ 130.00", Navy},
      {"$ 108.00", Navy},
      {"100.0% ITM", WT},
      {"490.9% ROI", Navy},
      {"2", WT},
      {"0.8 h", WT},
      {"$ 22.80", Navy},
      {"100.0%", WT},
      {"1", "1", "0", "0", "0", "0", "0", "0", "0"}}},
    {"a loss without a time does not colour the hourly result",
     {B, {100, 10, 0, 0, 3, 6}, {5, 0, 50, 60, 3, 1}},
     {{"($ 126.00)", Maroon},
      {"$ 50.00", Navy},
      {"($ 76.00)", Maroon},
      {"33.3% ITM", WT},
      {"- 60.3% ROI", Maroon},
      {"3", WT},
      {"1.8 h", WT},
      {"$ 19.43", Navy},
      {"100.0%", WT},
      {"1", "0", "0", "0", "1", "1", "0", "0", "0"}}},
    {"break-even",
     {{10, 1, 11, 60, 3, 3}},
     {{"($ 11.00)", Maroon},
      {"$ 11.00", Navy},
      {"$ 0.00", Navy},
      {"100.0% ITM", WT},
      {"0.0% ROI", Navy},
      {"1", WT},
      {"1.0 h", WT},
      {"$ 0.00", Navy},
      {"100.0%", WT},
      {"0", "0", "1", "0", "0", "0", "0", "0", "0"}}},
    {"bubble share above 100%",
     {{1, 0, 0, 60, 20, 15}, {1, 0, 10, 60, 20, 1}},
     {{"($ 2.00)", Maroon},
      {"$ 10.00", Navy},
      {"$ 8.00", Navy},
      {"100.0% ITM", WT},
      {"400.0% ROI", Navy},
      {"2", WT},
      {"2.0 h", WT},
      {"$ 4.00", Navy},
      {"200.0%", WT},
      {"1", "0", "0", "0", "0", "0", "0", "0", "0"}}},
    {"place 0 is in the money but in no place; negative and 10th in none",
     {{1, 0, 1, 60, 3, 0}, {1, 0, 0, 60, 3, -1}, {1, 0, 0, 60, 3, 10}, {1, 0, 0, 60, 3, 9}},
     {{"($ 4.00)", Maroon},
      {"$ 1.00", Navy},
      {"($ 3.00)", Maroon},
      {"50.0% ITM", WT},
      {"- 75.0% ROI", Maroon},
      {"4", WT},
      {"4.0 h", WT},
      {"($ 0.75)", Maroon},
      {"0.0%", WT},
      {"0", "0", "0", "0", "0", "0", "0", "0", "1"}}},
    {"hours multiply by the float nearest one sixtieth",
     {{1, 0, 1, 111, 4, 4}},
     {{"($ 1.00)", Maroon},
      {"$ 1.00", Navy},
      {"$ 0.00", Navy},
      {"100.0% ITM", WT},
      {"0.0% ROI", Navy},
      {"1", WT},
      {"1.8 h", WT},
      {"$ 0.00", Navy},
      {"100.0%", WT},
      {"0", "0", "0", "1", "0", "0", "0", "0", "0"}}},
};

// A fresh View for each case, so no row or record carries over into the next case.
TEST(Statistics, WorkedExamples) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        View view(c.entries);
        ExpectStatistics(ComputeStatistics(view.table), c.expected);
    }
}

TEST(Statistics, HourlyTooltipCountsTheEntriesWithATime) {
    // D has no minutes, so only A and B count as timed.
    View view({A, D, B});
    const Statistics s = ComputeStatistics(view.table);
    EXPECT_EQ(s.timedGames, 2);
    EXPECT_EQ(HourlyTooltip(s.timedGames), "over the 2 tournaments with a time");
    // A count of one takes the singular word.
    EXPECT_EQ(HourlyTooltip(1), "over the 1 tournament with a time");
}

TEST(Statistics, EmptyViewShowsTheDesignerState) {
    const Statistics designer{{"$ 0", Maroon},  {"$ 0", Navy},
                              {"$ 0", Navy},    {"0% ITM", WT},
                              {"0% ROI", Navy}, {"0", WT},
                              {"0.0 h", WT},    {"$ 0", Navy},
                              {"0%", WT},       {"0", "0", "0", "0", "0", "0", "0", "0", "0"}};
    // An empty table must show exactly these designer labels: bare "$ 0" and "0%" texts without
    // decimals, and a Maroon buy-in.
    ExpectStatistics(DesignerStatistics(), designer);
    View empty({});
    ExpectStatistics(ComputeStatistics(empty.table), designer);
}

TEST(Statistics, SharesAreFloatingPoint) {
    // 13 of 75 in the money: integer division would show 17.0.
    std::vector<Entry> entries(75, Entry{1, 0, 0, 1, 3, 5});
    // The first 13 entries place 1st and the other 62 place 5th, which places[0] and places[4]
    // count.
    for (int i = 0; i < 13; ++i)
        entries[size_t(i)] = Entry{1, 0, 0, 1, 3, 1};
    View view(entries);
    Statistics s = ComputeStatistics(view.table);
    EXPECT_EQ(s.itm.text, "17.3% ITM");
    EXPECT_EQ(s.itmFromBubble.text, "100.0%");
    EXPECT_EQ(s.places[0], "13");
    EXPECT_EQ(s.places[4], "62");
    EXPECT_EQ(s.games.text, "75");
}

TEST(Statistics, SmallLossesShowNoMinusSign) {
    // A loss that rounds to zero keeps its colour and brackets but never shows "-0.00".
    View view({{0.001, 0, 0, 60, 3, 5}});
    // Net -0.001 over one hour: ROI -0.001 / 0.001 gives -100%, and the hourly -0.001 rounds to
    // 0.00 but stays in brackets.
    Statistics s = ComputeStatistics(view.table);
    EXPECT_EQ(s.buyIns.text, "($ 0.00)");
    EXPECT_EQ(s.netGains.text, "($ 0.00)");
    EXPECT_EQ(int(s.netGains.colour), int(Maroon));
    EXPECT_EQ(s.roi.text, "- 100.0% ROI");
    EXPECT_EQ(s.hourly.text, "($ 0.00)");

    View damaged({{-0.001, 0, -0.001, 60, 3, 5}}); // amounts no dialog can type
    s = ComputeStatistics(damaged.table);
    EXPECT_EQ(s.buyIns.text, "($ 0.00)");
    // A negative prize that rounds to zero shows as a plain $ 0.00.
    EXPECT_EQ(s.totalGains.text, "$ 0.00");
}

struct OddCase {
    const char* name;
    std::vector<Entry> odd;
    std::vector<Entry> sameAs; // what the statistics read them as
};

TEST(Statistics, NonFiniteAmountsCountAsNothingSoEveryLabelShowsANumber) {
    const double nan = std::numeric_limits<double>::quiet_NaN(),
                 inf = std::numeric_limits<double>::infinity();
    // Counts of the smallest int64_t are read as 0.
    const int64_t min = std::numeric_limits<int64_t>::min();
    // In the last case, 1e308 + 1e308 overflows a double, so the second entry's amounts are read
    // as 0, as its sameAs list shows.
    const OddCase cases[] = {
        {"NaN amounts", {A, {nan, 1, nan, nan, 3, 2}}, {A, {0, 1, 0, 0, 3, 2}}},
        {"infinite amounts", {A, {inf, -inf, inf, -inf, 3, 5}}, {A, {0, 0, 0, 0, 3, 5}}},
        {"only non-finite amounts", {{nan, inf, nan, inf, 3, 5}}, {{0, 0, 0, 0, 3, 5}}},
        {"the smallest counts", {A, {10, 1, 0, 45, min, min}}, {A, {10, 1, 0, 45, 0, 0}}},
        {"a sum past the largest double leaves the amount out",
         {{1e308, 0, 1e308, 1e308, 3, 5}, {1e308, 0, 1e308, 1e308, 3, 5}},
         {{1e308, 0, 1e308, 1e308, 3, 5}, {0, 0, 0, 0, 3, 5}}},
    };
    // Each odd list must give exactly the statistics of the list it is read as, label by label.
    for (const OddCase& c : cases) {
        SCOPED_TRACE(c.name);
        View odd(c.odd), same(c.sameAs);
        const Statistics s = ComputeStatistics(odd.table);
        ExpectStatistics(s, ComputeStatistics(same.table));
        // Only a lowercase n or i is searched for, so the uppercase words ITM and ROI in the
        // labels do not match.
        for (const StatLabel* label :
             {&s.buyIns, &s.totalGains, &s.netGains, &s.itm, &s.roi, &s.hours, &s.hourly})
            EXPECT_EQ(label->text.find_first_of("ni"), AnsiString::npos) << label->text;
    }
}

TEST(Statistics, TotalsOfChosenRowsAreThoseOfAViewOfThemAlone) {
    View all({A, B, C, D});
    // The first data row holds A and row 2 holds B, so leaving out row 2 must give the totals of a
    // view of A, C and D.
    const StatTotals chosen = AddUpView(all.table, [](int row) { return row != 2; });
    EXPECT_EQ(chosen.games, 3);
    View alone({A, C, D});
    ExpectStatistics(FormatStatistics(chosen), ComputeStatistics(alone.table));

    // Choosing no row gives the designer labels, as an empty view does.
    const StatTotals none = AddUpView(all.table, [](int) { return false; });
    ExpectStatistics(FormatStatistics(none), DesignerStatistics());
}

} // namespace
