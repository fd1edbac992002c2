/*
 * Checks the exact text of the statistics report and the data report built from a filtered view.
 * The fixture fills a master table with two Sit and Go entries under a fixed '.' and M/d/yyyy
 * locale. Refresh then does what the window does: it filters the master into the view, computes
 * the statistics and copies their label texts and place counts into the ReportInput.
 * StatisticsReport reads only that input, and DataReport appends the view's rows to a statistics
 * text it is given. The destructor releases the entries and restores the saved locale.
 */
#include "analysis/Reports.h"
#include "analysis/Filters.h"
#include "analysis/Statistics.h"
#include "platform/core/Locale.h"
#include "records/EntryTable.h"
#include <gtest/gtest.h>

namespace {

// Entries A and B in the master table, the view built from it and the panel's label texts.
class ReportTables : public ::testing::Test {
  protected:
    // The locale is saved before it is replaced so the destructor can put it back; every expected
    // date and decimal point below assumes this M/d/yyyy, '.' setting.
    ReportTables() : savedLocale(CurrentLocale()) {
        SetUserLocale({'.', QStringLiteral("M/d/yyyy")});
        WriteTitles(master);
        WriteTitles(view);
        // Entry A has a buy-in of 10 plus 1 rake, a prize of 30 and 50 minutes, placed 2nd of 10
        // with 3 paid, and the remark "final table".
        Add({"7/1/2006", "Sit and Go", "10 + 1 US$", "10", "3", "2", "30 US$", "50 mins", "final table"},
            {10, 1, 30, 50}, {DateTimeToFileDate({QDate(2006, 7, 1)}), 10, 3, 2});
        // Entry B has the same buy-in, placed 5th with no prize, 45 minutes and no remark.
        // Together the two give the figures in kFiguresAB.
        Add({"7/2/2006", "Sit and Go", "10 + 1 US$", "10", "3", "5", "0 US$", "45 mins", ""}, {10, 1, 0, 45},
            {DateTimeToFileDate({QDate(2006, 7, 2)}), 10, 3, 5});
        // With the type filter ticked, the report names "Sit and Go" on its own line under the
        // heading.
        input.filters.typeActive = true;
        input.filters.typeText = "Sit and Go";
    }
    ~ReportTables() override {
        // Only the master is released: the records were moved into it, and the view is rebuilt
        // from it by ApplyFilters.
        ReleaseEntries(master);
        SetUserLocale(savedLocale);
    }

    void Add(const AnsiString (&texts)[kColumnCount], EntryAmounts amounts, EntryCounts counts) {
        auto record = std::make_unique<EntryRecord>(EntryRecord{amounts, counts, 0});
        // Ownership of the record passes to the master table's row.
        AppendMasterRow(master, texts, std::move(record));
    }

    // What the window does: rebuild the view, then copy the label texts into the report input.
    void Refresh() {
        // The view must be rebuilt before the statistics are computed, since ComputeStatistics
        // reads the view, not the master.
        ApplyFilters(master, view, input.filters);
        Statistics s = ComputeStatistics(view);
        // This order of the nine labels fixes the order of the figure lines in the report, from
        // Total Buy-Ins down to ITM from Bubble.
        const StatLabel* labels[9] = {&s.buyIns, &s.totalGains, &s.netGains, &s.itm,          &s.roi,
                                      &s.games,  &s.hours,      &s.hourly,   &s.itmFromBubble};
        for (int i = 0; i < 9; ++i)
            input.labels[i] = labels[i]->text;
        // Nine place counts, printed as "1st" to "9th".
        for (int i = 0; i < 9; ++i)
            input.places[i] = s.places[i];
    }

    UserLocale savedLocale;
    TStringGrid master, view;
    ReportInput input;
};

// Worked from A and B: buy-ins are 2 × 11 = 22, gains 30, net 8, and ROI 8 / 22 = 36.4%. Hours are
// 95 / 60 = 1.58, shown as 1.6, and hourly is 8 / 1.583 = 5.05. One entry of two is in the money,
// and the places are 2nd and 5th.
const AnsiString kFiguresAB =
    "\r\n"
    "Total Buy-Ins: ($ 22.00)\r\n"
    "Total Gains: $ 30.00\r\n"
    "Net Gains: $ 8.00\r\n"
    "In The Money: 50.0% ITM\r\n"
    "Return On Investment: 36.4% ROI\r\n"
    "Games played: 2\r\n"
    "Hours played: 1.6 h\r\n"
    "Hourly: $ 5.05\r\n"
    "ITM from Bubble: 100.0%\r\n"
    "\r\n"
    "1st: 0\r\n2nd: 1\r\n3rd: 0\r\n4th: 0\r\n5th: 1\r\n6th: 0\r\n7th: 0\r\n8th: 0\r\n9th: 0\r\n"
    "\r\n";

// With no entries the money and percentage figures show as a bare 0 with no decimals, while hours
// keep one decimal.
const AnsiString kFiguresEmpty =
    "\r\n"
    "Total Buy-Ins: $ 0\r\nTotal Gains: $ 0\r\nNet Gains: $ 0\r\nIn The Money: 0% ITM\r\n"
    "Return On Investment: 0% ROI\r\nGames played: 0\r\nHours played: 0.0 h\r\nHourly: $ 0\r\n"
    "ITM from Bubble: 0%\r\n\r\n"
    "1st: 0\r\n2nd: 0\r\n3rd: 0\r\n4th: 0\r\n5th: 0\r\n6th: 0\r\n7th: 0\r\n8th: 0\r\n9th: 0\r\n\r\n";

const AnsiString kHyphens(70, '-');

// The separator and heading that DataReport puts between the statistics and the entry lines.
const AnsiString kEntriesHead = "\r\n" + kHyphens + "\r\n\r\nAll tournaments:\r\n";
const AnsiString kLineA =
    "7/1/2006\tSit and Go\t10 + 1 US$\t10 players (3 ITM):\tPlaced: 2\twon: 30 US$\ttime: 50 mins\r\n";
const AnsiString kLineB =
    "7/2/2006\tSit and Go\t10 + 1 US$\t10 players (3 ITM):\tPlaced: 5\twon: 0 US$\ttime: 45 mins\r\n";

// Counts CRLF pairs; stepping past both bytes makes "\r\n\r\n" count as two lines.
int Lines(const AnsiString& text) {
    int n = 0;
    for (size_t i = text.find("\r\n"); i != AnsiString::npos; i = text.find("\r\n", i + 2))
        ++n;
    return n;
}

TEST_F(ReportTables, StatisticsReportWithTheTypeFilter) {
    Refresh();
    const AnsiString report = StatisticsReport(input);
    EXPECT_EQ(report, "\r\nStatistics\r\n\r\nSit and Go\r\n" + kFiguresAB);
    // 25 lines: four from the heading and the type line, then 21 from kFiguresAB, its blank lines
    // included.
    EXPECT_EQ(report.size(), 310u);
    EXPECT_EQ(Lines(report), 25);
}

TEST_F(ReportTables, DataReportWithAndWithoutRemarks) {
    Refresh();
    const AnsiString stats = StatisticsReport(input);
    const AnsiString plain = DataReport(stats, view, false);
    EXPECT_EQ(plain, stats + kEntriesHead + kLineA + kLineB + "\r\n");
    // 32 = the 25 lines of the statistics, four from kEntriesHead, one per entry and the closing
    // CRLF.
    EXPECT_EQ(Lines(plain), 32);
    // With remarks on, A's remark follows it on a tab-indented line; B's empty remark adds no
    // line.
    EXPECT_EQ(DataReport(stats, view, true),
              stats + kEntriesHead + kLineA + "\tfinal table\r\n" + kLineB + "\r\n");
}

TEST_F(ReportTables, NoFilterLineWhenNoneIsTicked) {
    // Unticking the type filter drops its line even though typeText still holds "Sit and Go".
    input.filters.typeActive = false;
    input.filters.buyInValue = "10"; // texts of unticked filters are not copied
    Refresh();
    const AnsiString report = StatisticsReport(input);
    EXPECT_EQ(report, "\r\nStatistics\r\n\r\n" + kFiguresAB);
    EXPECT_EQ(Lines(report), 24);
}

TEST_F(ReportTables, OneFilterLineForEachTickedFilterTheCurrencyLast) {
    // The padded buy-in " 10 " shows trimmed in "10 + 1 US$", the time of day on the from date is
    // dropped, and the currency line comes after the dates.
    input.filters = {true,
                     true,
                     true,
                     true,
                     "Sit and Go",
                     " 10 ",
                     "1",
                     "US$",
                     {QDate(2006, 7, 1), QTime(20, 5, 47)},
                     {QDate(2006, 12, 31)},
                     true,
                     "US$"};
    Refresh();
    EXPECT_EQ(StatisticsReport(input),
              "\r\nStatistics\r\n\r\nSit and Go\r\n10 + 1 US$\r\nFrom 7/1/2006\r\nTo 12/31/2006\r\n"
              "Currency: US$\r\n" +
                  kFiguresAB);
}

TEST_F(ReportTables, DatesFollowTheUserLocale) {
    // The locale is changed after the fixture's setup, so only this test sees comma decimals and
    // dd.MM.yyyy dates.
    SetUserLocale({',', QStringLiteral("dd.MM.yyyy")});
    input.filters = {false, false, true, true, "", "", "", "", {QDate(2006, 7, 1)}, {QDate(2006, 12, 31)}, false, ""};
    Refresh();
    const AnsiString head = "\r\nStatistics\r\n\r\nFrom 01.07.2006\r\nTo 31.12.2006\r\n\r\n";
    // Only the heading and the two date lines are compared; the figures are checked in the other
    // tests.
    EXPECT_EQ(StatisticsReport(input).substr(0, head.size()), head);
}

TEST_F(ReportTables, EntryCellsAndRemarksAreTrimmed) {
    ReleaseEntries(master);
    // Padding, a leading tab and a blank remark exercise trimming; the amounts are left zero
    // because the data report prints only the cell texts.
    Add({" 7/1/2006 ", "\tSit and Go ", "10 + 1 US$", "10", "3", "2", "30 US$", "50 mins", "   "}, {}, {});
    Add({"7/2/2006", "Live", "5 + 0 R$", "8", "2", "1", "9 R$", "5 mins", "  bad beat \t"}, {}, {});
    input.filters.typeActive = false;
    Refresh();
    // An empty statistics text makes the output start at kEntriesHead. The blank remark gives no
    // remark line, and "  bad beat \t" is trimmed to "bad beat".
    EXPECT_EQ(
        DataReport("", view, true),
        kEntriesHead +
            "7/1/2006\tSit and Go\t10 + 1 US$\t10 players (3 ITM):\tPlaced: 2\twon: 30 US$\ttime: 50 mins\r\n"
            "7/2/2006\tLive\t5 + 0 R$\t8 players (2 ITM):\tPlaced: 1\twon: 9 R$\ttime: 5 mins\r\n"
            "\tbad beat\r\n"
            "\r\n");
}

TEST_F(ReportTables, EmptyViewGivesHeadingThenFinalLine) {
    // No entry has the type "Live", so the filtered view holds no entries.
    input.filters.typeText = "Live";
    Refresh();
    // The view still has two rows with no entry in it.
    EXPECT_EQ(view.RowCount(), 2);
    const AnsiString stats = StatisticsReport(input);
    EXPECT_EQ(stats, "\r\nStatistics\r\n\r\nLive\r\n" + kFiguresEmpty);
    // With no entry lines, the heading is followed directly by the closing CRLF.
    EXPECT_EQ(DataReport(stats, view, true), stats + kEntriesHead + "\r\n");
}

TEST_F(ReportTables, LongTypeTextIsCopiedWholeByBothReports) {
    // The statistics part is taken as built, never read back through a fixed buffer.
    const AnsiString type(1000, 'T');
    ReleaseEntries(master);
    // The packed date is 0 here; only the type text matters to this test.
    Add({"7/1/2006", type, "10 + 1 US$", "10", "3", "2", "30 US$", "50 mins", ""}, {10, 1, 30, 50},
        {0, 10, 3, 2});
    input.filters.typeText = type;
    Refresh();
    const AnsiString stats = StatisticsReport(input);
    // 1018 bytes are the 16 of "\r\nStatistics\r\n\r\n", the 1000-byte type and its CRLF.
    EXPECT_EQ(stats.substr(0, 1018), "\r\nStatistics\r\n\r\n" + type + "\r\n");
    EXPECT_EQ(stats.substr(stats.size() - 10), "9th: 0\r\n\r\n");
    // The whole statistics text runs past 1023 bytes and must still end with the 9th-place line.
    EXPECT_GT(stats.size(), 1023u);
    const AnsiString line =
        "7/1/2006\t" + type + "\t10 + 1 US$\t10 players (3 ITM):\tPlaced: 2\twon: 30 US$\ttime: 50 mins\r\n";
    EXPECT_EQ(DataReport(stats, view, false), stats + kEntriesHead + line + "\r\n");
}

} // namespace
