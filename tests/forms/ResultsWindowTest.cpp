// The results window: opened from the keyboard, following the main window's view, its copies and its
// place in the settings; and the main window's line about mixed currencies.
#include "FormsFixture.h"
#include "forms/Results.h"
#include "forms/Settings.h"
#include "platform/ui/Clipboard.h"
#include "records/EntryTable.h"
#include <QApplication>
#include <QChartView>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLegend>
#include <QLineSeries>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolTip>

namespace {

// Builds an entry with the counts 10 and 3 stored both as cells and as numbers and with 60 minutes
// played, so the fixtures below differ only in date, type, buy-in, prize and place. The place goes
// into both the sixth cell and the last count.
StoredEntry Stored(const char* date, const char* type, const char* buyIn, double value, double rake,
                   double prize, QDate played, int placed) {
    return {{date, type, buyIn, "10", "3", std::to_string(placed), "", "", ""},
            {value, rake, prize, 60},
            {DateTimeToFileDate({played, QTime(0, 0)}), 10, 3, placed}};
}

// US$ 10 + 1 with a prize of 30: net 30 − 11 = 19, so ROI 19 / 11 = 172.7 % in the copies below.
const StoredEntry kA = Stored("7/1/2006", "Sit and Go", "10 + 1 US$", 10, 1, 30, QDate(2006, 7, 1), 2);
// Same US$ buy-in with no prize: net −11, which takes the cumulative line from 19 down to 8 on the
// next day.
const StoredEntry kB = Stored("7/2/2006", "Sit and Go", "10 + 1 US$", 10, 1, 0, QDate(2006, 7, 2), 5);
// The only R$ entry, net −22 (ROI −100 %). It is a different type, so the type filter drops it and
// leaves the view in one currency.
const StoredEntry kC = Stored("7/3/2006", "Live tournament", "20 + 2 R$", 20, 2, 0, QDate(2006, 7, 3), 7);

// Tests of the results window, each starting from entries written before Start and opening the
// window through its shortcut.
class ResultsWindowTest : public FormsTest {
  protected:
    TFormRevivEvazirirMain* Main() { return FormRevivEvazirirMain; }

    // Ctrl+R where the focus is: a filter field, as a user would have it.
    TFormResults* OpenWithKeyboard() {
        // The main window is activated first so the key press below reaches the filter field as a
        // user's key press would.
        Main()->activateWindow();
        Main()->EditBuyIn1->setFocus();
        QTest::keyClick(Main()->EditBuyIn1, Qt::Key_R, Qt::ControlModifier);
        // Whatever window the shortcut opened or raised, as the fixture finds it; the tests
        // compare this pointer to see whether a second open reuses the same window.
        return ResultsWindow();
    }

    // Clicks the middle of a column's heading. The x is taken in the header viewport's
    // coordinates, so it holds even when the header is scrolled.
    static void ClickHeading(TFormResults* w, int column) {
        QHeaderView* h = w->TableBreakdown->horizontalHeader();
        // Example: a section at viewport x 200 and 100 wide is clicked at (250, half the header's
        // height).
        const QPoint at(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->height() / 2);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, at);
    }

    // The Total rows' Currency and Games cells, as the table under the groups shows them.
    std::vector<std::string> Totals(TFormResults* w) {
        std::vector<std::string> totals;
        QTableWidget* t = w->TableTotals;
        // Only the rows whose group cell reads "Total" are kept. Each becomes "currency games",
        // such as "US$ 2".
        for (int r = 0; r < t->rowCount(); ++r)
            if (t->item(r, BcGroup)->text() == "Total")
                totals.push_back(
                    (t->item(r, BcCurrency)->text() + " " + t->item(r, BcGames)->text()).toStdString());
        return totals;
    }
};

// Checks the window's first opening, that it follows the main window's filters and adds, and that
// a second open raises it.
TEST_F(ResultsWindowTest, CtrlROpensTheWindowWhichFollowsFilterChangesAndAdds) {
    WriteEntries({kA, kB, kC});
    Start();
    TFormResults* w = OpenWithKeyboard();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->isModal());
    EXPECT_EQ(w->windowTitle(), "Results");
    EXPECT_EQ(w->Tabs->tabText(0), "&Graph");
    EXPECT_EQ(w->Tabs->tabText(1), "&Breakdown");
    EXPECT_EQ(w->Tabs->tabText(2), "&Confidence");
    // Two totals, one per currency: kC alone in R$, kA and kB in US$.
    EXPECT_EQ(Totals(w), (std::vector<std::string>{"R$ 1", "US$ 2"}));
    // The chooser lists the currency with most entries first, and all of them last.
    ASSERT_EQ(w->ComboCurrency->count(), 3);
    // US$ comes first because it has two entries to R$'s one. The last item, index 2, covers all
    // currencies.
    EXPECT_EQ(w->ComboCurrency->itemText(0), "US$");
    EXPECT_EQ(w->ComboCurrency->itemText(2), "All currencies");
    // With US$ chosen, the first series holds one point per US$ entry: kA and kB.
    EXPECT_EQ(w->Figures().series[0].points.size(), 2u);

    // A filter change: only the Sit and Go entries.
    Main()->CheckTourneyTypeFilter->SetChecked(true);
    EXPECT_EQ(Totals(w), (std::vector<std::string>{"US$ 2"}));
    EXPECT_EQ(w->ComboCurrency->count(), 2);

    // An add through the entry dialog.
    modalSteps.push_back([](QDialog& dialog) {
        PutFields(static_cast<TFormAddGame&>(dialog), Fields());
        return ModalResult::OK;
    });
    // Ctrl+A pressed in the same filter field opens the add dialog queued above.
    QTest::keyClick(Main()->EditBuyIn1, Qt::Key_A, Qt::ControlModifier);
    // The added entry is counted under US$ at once, and the graph gains a third point, so the open
    // window recomputes on an add.
    EXPECT_EQ(Totals(w), (std::vector<std::string>{"US$ 3"}));
    EXPECT_EQ(w->Figures().series[0].points.size(), 3u);

    // Opening it again raises the same window.
    EXPECT_EQ(OpenWithKeyboard(), w);
}

// A window closed with Esc is left out of updates: after a filter change its figures and breakdown
// stay empty until it is opened again.
TEST_F(ResultsWindowTest, ClosedWithEscItComputesNothing) {
    WriteEntries({kA, kB, kC});
    Start();
    TFormResults* w = OpenWithKeyboard();
    w->activateWindow();
    QTest::keyClick(w->TableBreakdown, Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
    Main()->CheckTourneyTypeFilter->SetChecked(true);
    // No currencies were computed after the filter change, because the window was hidden at the
    // time.
    EXPECT_TRUE(w->Figures().currencies.empty());
    EXPECT_EQ(w->TableBreakdown->rowCount(), 0);
    EXPECT_EQ(OpenWithKeyboard(), w);
    // Reopening computes from the current view, which holds only the two Sit and Go entries.
    EXPECT_EQ(Totals(w), (std::vector<std::string>{"US$ 2"}));
}

// Ctrl+C copies what the current tab shows: the breakdown as tab-separated lines ending in CRLF,
// the confidence figures as text, and the graph as an image.
TEST_F(ResultsWindowTest, CtrlCCopiesTheShownTab) {
    WriteEntries({kA, kC});
    Start();
    TFormResults* w = OpenWithKeyboard();
    w->Tabs->setCurrentIndex(1);
    w->TableBreakdown->setFocus();
    w->TableBreakdown->setCurrentCell(0, 0);
    QTest::keyClick(w->TableBreakdown, Qt::Key_C, Qt::ControlModifier);
    // Worked row for Sit and Go: buy-ins 11.00, gains 30.00, net 19.00, ROI 172.7, ITM 100.0
    // (place 2 of 3 paid), 1.0 hour and so 19.00 an hour. The Total rows follow the groups, one
    // per currency.
    EXPECT_EQ(GetClipboardText(),
              "Group\tCurrency\tGames\tBuy-ins\tAvg buy-in\tGains\tNet\tROI %\tITM %\tHours\tHourly\tWins\r\n"
              "Live tournament\tR$\t1\t22.00\t22.00\t0.00\t-22.00\t-100.0\t0.0\t1.0\t-22.00\t0\r\n"
              "Sit and Go\tUS$\t1\t11.00\t11.00\t30.00\t19.00\t172.7\t100.0\t1.0\t19.00\t0\r\n"
              "Total\tR$\t1\t22.00\t22.00\t0.00\t-22.00\t-100.0\t0.0\t1.0\t-22.00\t0\r\n"
              "Total\tUS$\t1\t11.00\t11.00\t30.00\t19.00\t172.7\t100.0\t1.0\t19.00\t0\r\n");

    // A heading click sorts numerically, a second one the other way, and the copy follows what is shown.
    ClickHeading(w, BcNet);
    // The first click sorts ascending by the number: −22 comes before 19.
    EXPECT_EQ(w->TableBreakdown->item(0, BcGroup)->text(), "Live tournament");
    // A second click on the same heading reverses the order.
    ClickHeading(w, BcNet);
    EXPECT_EQ(w->TableBreakdown->item(0, BcGroup)->text(), "Sit and Go");
    QTest::keyClick(w->TableBreakdown, Qt::Key_C, Qt::ControlModifier);
    const AnsiString sorted = GetClipboardText();
    // Skips the heading line. The first data line must begin with the 11 characters "Sit and Go"
    // and a tab, which shows the copy follows the sorted order.
    EXPECT_EQ(sorted.substr(sorted.find("\r\n") + 2, 11), "Sit and Go\t");

    // rfind(…, 0) == 0 is a starts-with test: the confidence copy must begin with the R$ figures.
    w->Tabs->setCurrentIndex(2);
    QTest::keyClick(w->Tabs, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(GetClipboardText().rfind("Currency: R$\r\nTournaments: 1\r\nROI: -100.0 %\r\n", 0), 0u);

    w->Tabs->setCurrentIndex(0);
    // The clipboard is emptied first so that an image already there cannot satisfy the check
    // below.
    QApplication::clipboard()->clear();
    QTest::keyClick(w->Tabs, Qt::Key_C, Qt::ControlModifier);
    EXPECT_FALSE(QApplication::clipboard()->image().isNull());
}

// The results window's size, tab and grouping are written under their own section, and sections
// the program does not know are kept.
TEST_F(ResultsWindowTest, PlaceTabAndGroupingAreKeptInTheirOwnSection) {
    WriteFile("options.ini", "[Filters]\r\ntype_filter=0\r\n[Mine]\r\nkept=1\r\n");
    Start();
    TFormResults* w = OpenWithKeyboard();
    w->Tabs->setCurrentIndex(2);
    w->ComboGroupBy->setCurrentIndex(2);
    w->resize(700, 500);
    w->close();
    WriteSettings();
    const std::string ini = ReadFile("options.ini");
    EXPECT_NE(ini.find("[Mine]\r\nkept=1\r\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("[Results]\r\n"), std::string::npos) << ini;
    // Combo index 2 is stored by its text, Month, and the three values are written in this order,
    // after the size.
    EXPECT_NE(ini.find("width=700\r\nheight=500\r\ntab=2\r\ngroup_by=Month\r\n"), std::string::npos) << ini;

    // The next start opens it as it was left.
    DestroyForms();
    started = false;
    Start();
    w = OpenWithKeyboard();
    EXPECT_EQ(w->Tabs->currentIndex(), 2);
    EXPECT_EQ(w->ComboGroupBy->currentText(), "Month");
    EXPECT_EQ(w->size(), QSize(700, 500));
}

// Without an opening, the settings file gets no Results section at all, not even an empty one.
TEST_F(ResultsWindowTest, NeverOpenedItLeavesTheSettingsFileWithoutItsSection) {
    WriteFile("options.ini", "[Filters]\r\ntype_filter=0\r\n");
    Start();
    WriteSettings();
    EXPECT_EQ(ReadFile("options.ini").find("[Results]"), std::string::npos);
}

// The status line counts the view's currencies: kA and kC give 2. The type filter leaves kA alone,
// and the line hides.
TEST_F(ResultsWindowTest, StatusLineShowsOnlyWhileTheViewMixesCurrencies) {
    WriteEntries({kA, kC});
    Start();
    Main()->show();
    EXPECT_TRUE(Main()->LabelMixedCurrencies->isVisible());
    EXPECT_EQ(
        Main()->LabelMixedCurrencies->Caption(),
        "This view mixes 2 currencies: the totals above add them together. Tick Currency to see one at a time; "
        "View > Results shows each apart.");
    Main()->CheckTourneyTypeFilter->SetChecked(true);
    EXPECT_FALSE(Main()->LabelMixedCurrencies->isVisible());
}

} // namespace

namespace {
// SaveImage writes the chart with a title band above it, and it reports a failed write as an
// Exception.
TEST_F(ResultsWindowTest, SaveImageWritesAPngOrSaysWhyNot) {
    WriteEntries({kA, kB});
    Start();
    TFormResults* w = OpenWithKeyboard();
    const QString saved = folder.filePath("graph.png");
    w->SaveImage(saved);
    QImage image(saved, "PNG");
    EXPECT_FALSE(image.isNull());
    // The chart under its title, filters and figures: as wide, taller, and not the bare chart.
    const QImage bare = w->ChartImage();
    EXPECT_EQ(image.width(), bare.width());
    EXPECT_GT(image.height(), bare.height());
    // The height of the title band: the rows above the copy of the bare chart.
    const int top = image.height() - bare.height();
    // Both sides are converted to one pixel format so that only the pixels are compared, not how
    // each image stores them.
    EXPECT_EQ(image.copy(0, top, bare.width(), bare.height()).convertToFormat(QImage::Format_RGB32),
              bare.convertToFormat(QImage::Format_RGB32));
    // The title is drawn above: its band is not blank.
    const QImage band = image.copy(0, 0, image.width(), top).convertToFormat(QImage::Format_RGB32);
    bool drawn = false;
    // The scan stops at the first pixel that is not pure white.
    for (int y = 0; y < band.height() && !drawn; ++y)
        for (int x = 0; x < band.width() && !drawn; ++x)
            drawn = band.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_TRUE(drawn);
    try {
        // The subfolder does not exist, so the write fails. Reaching the next line means the
        // failure went unreported.
        w->SaveImage(folder.filePath("missing/graph.png"));
        ADD_FAILURE() << "a failed save was not reported";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message().rfind("Unable to write to ", 0), 0u) << e.Message();
    }
}
} // namespace

namespace {
// Hovering a point of the line shows that tournament's details and the cumulative net up to it.
TEST_F(ResultsWindowTest, HoveringTheLineNamesTheTournamentThere) {
    WriteEntries({kB, kA}); // stored out of date order: the line runs by date
    Start();
    TFormResults* w = OpenWithKeyboard();
    auto* line = qobject_cast<QLineSeries*>(w->ChartView->chart()->series().value(0));
    ASSERT_NE(line, nullptr);
    // x 1.2 lands on the first point, kA by date even though it was stored second. Its cumulative
    // net is 30 − 11 = 19.
    emit line->hovered(QPointF(1.2, 19), true);
    EXPECT_EQ(QToolTip::text(),
              "Tournament 1\nDate: 7/1/2006\nType: Sit and Go\nBuy-in: 10 + 1 US$\nPlace: 2\n"
              "Prize: 30.00\nCumulative net: 19.00 US$");
    // The second point is kB: 19 − 11 = 8.
    emit line->hovered(QPointF(2, 8), true);
    EXPECT_NE(QToolTip::text().indexOf("Tournament 2\nDate: 7/2/2006"), -1) << QToolTip::text().toStdString();
}
} // namespace

namespace {
// With all currencies chosen, the chart draws one line per currency and a scatter series marking
// the largest downswing, with one vertical axis and a visible legend.
TEST_F(ResultsWindowTest, AllCurrenciesDrawsALineEachWithALegend) {
    WriteEntries({kA, kB, kC});
    Start();
    TFormResults* w = OpenWithKeyboard();
    w->ComboCurrency->setCurrentIndex(w->AllCurrenciesIndex());
    std::vector<std::pair<QString, qsizetype>> lines;
    QString marks;
    for (QAbstractSeries* s : w->ChartView->chart()->series()) {
        // A series counts as a line only when it is visible and its type is exactly a line. Any
        // scatter series gives its name to the marks.
        if (auto* line = qobject_cast<QLineSeries*>(s); line && line->isVisible() && line->type() == QAbstractSeries::SeriesTypeLine)
            lines.emplace_back(line->name(), line->count());
        else if (s->type() == QAbstractSeries::SeriesTypeScatter)
            marks = s->name();
    }
    // Each line starts at 0 before its first tournament: one point more than tournaments.
    EXPECT_EQ(lines, (std::vector<std::pair<QString, qsizetype>>{{"US$", 3}, {"R$", 2}}));
    EXPECT_EQ(marks, "Largest downswing: its peak and its trough");
    EXPECT_TRUE(w->ChartView->chart()->legend()->isVisible());
    const auto axes = w->ChartView->chart()->axes(Qt::Vertical);
    ASSERT_EQ(axes.size(), 1);
    EXPECT_EQ(axes[0]->titleText(), "Net (each line in its own currency)");
    // The graph image adds a caption band to the bare chart, so it is taller.
    EXPECT_TRUE(w->GraphImage().height() > w->ChartImage().height());
}

// Each of the three pages shows its content first, at index 0, and shows its empty label once the
// view holds no entries.
TEST_F(ResultsWindowTest, AnEmptyViewSaysSoOnEveryTab) {
    WriteEntries({kA});
    Start();
    TFormResults* w = OpenWithKeyboard();
    for (QStackedWidget* page : w->Pages)
        EXPECT_EQ(page->currentIndex(), 0);
    Main()->CheckTourneyTypeFilter->SetChecked(true);
    // No entry has this type, so the filtered view is empty. ApplyFilters is called so the new
    // text takes effect.
    Main()->ComboTourneyType->SetText("Nothing of this type");
    Main()->ApplyFilters();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(w->Pages[i]->currentWidget(), w->LabelsEmpty[i]);
        EXPECT_EQ(w->LabelsEmpty[i]->text(), "No tournaments in the view.");
    }
}

// The Total rows sit in their own table, aligned with the groups. A double-click on a group sets
// the main window's filters to that group where it can, and Back undoes those settings in turn.
TEST_F(ResultsWindowTest, TotalsStayUnderTheGroupsAndADoubleClickFiltersTheMainWindow) {
    WriteEntries({kA, kB, kC});
    Start();
    TFormResults* w = OpenWithKeyboard();
    w->Tabs->setCurrentIndex(1);
    // The groups scroll; the Total rows stand apart, in the same columns.
    EXPECT_EQ(w->TableBreakdown->rowCount(), 2);
    EXPECT_EQ(w->TableTotals->rowCount(), 2);
    // Equal widths keep each total under its column, although the two tables scroll apart.
    for (int c = 0; c < BreakdownColumnCount; ++c)
        EXPECT_EQ(w->TableTotals->columnWidth(c), w->TableBreakdown->columnWidth(c)) << c;

    struct Case {
        const char* grouping;
        int row;
        bool filters;
        int64_t shown;
    };
    // Type "Sit and Go"; buy-in "10 + 1 US$"; the US$ of month 2006-07; a weekday cannot be set.
    const Case cases[] = {{"Type", 1, true, 2}, {"Buy-in", 0, true, 2}, {"Month", 0, true, 2}, {"Weekday", 0, false, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.grouping);
        // Every filter is cleared before each case, so each double-click starts from the full view
        // of 3.
        for (TCheckBox* check : {Main()->CheckTourneyTypeFilter, Main()->CheckBuyInFilter, Main()->CheckFromDateFilter,
                                 Main()->CheckToDateFilter, Main()->CheckCurrencyFilter})
            check->SetChecked(false);
        w->ComboGroupBy->setCurrentText(QString::fromLatin1(c.grouping));
        // The row of the group's US$ line, where the case names a currency's row by its place.
        int row = c.row;
        // Month groups split by currency, so the case's row is replaced by the row whose currency
        // is US$.
        if (std::string(c.grouping) == "Month")
            for (int r = 0; r < w->TableBreakdown->rowCount(); ++r)
                if (w->TableBreakdown->item(r, BcCurrency)->text() == "US$") row = r;
        // FilterToRow returns whether the group could be turned into filters. A weekday group
        // returns false and leaves all 3 entries shown.
        EXPECT_EQ(w->FilterToRow(row), c.filters);
        EXPECT_EQ(Main()->ViewTable.RowCount() - 2, c.shown);
    }
    // The grouping is still Weekday here. Its group's tooltip explains why no filter can be set.
    EXPECT_TRUE(w->TableBreakdown->item(0, BcGroup)->toolTip().contains("weekday"));
    w->ComboGroupBy->setCurrentText("Type");
    // Back undoes the double-clicks above, the oldest last.
    while (w->GoBack()) {
    }
    EXPECT_FALSE(w->ButtonBack->isEnabled());
    EXPECT_EQ(Main()->ViewTable.RowCount() - 2, 3);
    // From a view filtered to dates that every entry passes: Back puts that view back.
    for (TCheckBox* check : {Main()->CheckTourneyTypeFilter, Main()->CheckBuyInFilter,
                             Main()->CheckToDateFilter, Main()->CheckCurrencyFilter})
        check->SetChecked(false);
    // A from-date before every entry: the view is filtered, yet still shows all 3. Back must
    // restore this state, not the unfiltered one.
    Main()->DateTimePicker1->SetDate(QDate(2006, 1, 1));
    Main()->CheckFromDateFilter->SetChecked(true);
    const FilterValues before = Main()->CurrentFilters();
    // Row 1 under Type is Sit and Go. Both the type and its single currency are set, and the
    // status line lists what was set.
    EXPECT_TRUE(w->FilterToRow(1));
    EXPECT_TRUE(Main()->CheckTourneyTypeFilter->Checked());
    EXPECT_EQ(Main()->ComboTourneyType->Text(), "Sit and Go");
    EXPECT_TRUE(Main()->CheckCurrencyFilter->Checked());
    EXPECT_EQ(Main()->ComboCurrency->Text(), "US$");
    EXPECT_EQ(Main()->StatusText(), "Filters set from Results: Type Sit and Go, Currency US$");
    EXPECT_EQ(Main()->ViewTable.RowCount() - 2, 2);

    // In the view filtered to Sit and Go, the only month group is the US$ month.
    w->ComboGroupBy->setCurrentText("Month");
    ASSERT_EQ(w->TableBreakdown->rowCount(), 1);
    EXPECT_TRUE(w->FilterToRow(0));
    // A month group sets both dates to the month's first and last days, and it names the currency
    // as well.
    EXPECT_EQ(Main()->StatusText(), "Filters set from Results: From 7/1/2006, To 7/31/2006, Currency US$");

    // Alt+Left undoes one double-click at a time, whatever control of the window has the focus.
    w->activateWindow();
    w->TableBreakdown->setFocus();
    // The first Back restores the view before the Month double-click: the type filter stays, and
    // the from-date returns to the one set at the start.
    QTest::keyClick(w->TableBreakdown, Qt::Key_Left, Qt::AltModifier);
    EXPECT_TRUE(Main()->CheckTourneyTypeFilter->Checked());
    EXPECT_EQ(Main()->DateTimePicker1->Value().date, QDate(2006, 1, 1));
    // The second Back restores the view before the Type double-click. Only the from-date filter
    // stays, with its first value, and the type combo is disabled again.
    QTest::keyClick(w->TableBreakdown, Qt::Key_Left, Qt::AltModifier);
    const FilterValues after = Main()->CurrentFilters();
    EXPECT_FALSE(after.typeActive);
    EXPECT_FALSE(after.currencyActive);
    EXPECT_FALSE(after.toActive);
    EXPECT_TRUE(after.fromActive);
    EXPECT_EQ(after.from.date, before.from.date);
    EXPECT_FALSE(Main()->ComboTourneyType->isEnabled());
    EXPECT_EQ(Main()->ViewTable.RowCount() - 2, 3);
    EXPECT_FALSE(w->ButtonBack->isEnabled());
    EXPECT_FALSE(w->GoBack());
}

// An entry as the summary import writes one: its cells, minutes and remark.
StoredEntry Imported(const char* type, const char* buyIn, double value, double rake, double prize,
                     double minutes, const char* remark, int placed = 5) {
    // Every imported entry shares one date. The remark carries the summary's notes, and minutes
    // may be 0, meaning no time.
    return {{"7/4/2006", type, buyIn, "10", "3", std::to_string(placed), "", "", remark},
            {value, rake, prize, minutes},
            {DateTimeToFileDate({QDate(2006, 7, 4), QTime(0, 0)}), 10, 3, placed}};
}

// The buy-in grouping uses one entry's price. An entry whose remark says 2 entries at 100 + 8
// falls into the 50 + 4 group with that group's own entry, so the average is (108 + 54) / 2 =
// 81.00. The groups are ordered by amount: 9, 10, 50.
TEST_F(ResultsWindowTest, BuyInGroupsAreOneEntrysPriceSortedByAmount) {
    WriteEntries({kA, Imported("Turbo", "100 + 8 US$", 100, 8, 0, 0, "GGPoker #7; 2 entries; bounties 3"),
                  Imported("Turbo", "50 + 4 US$", 50, 4, 0, 0, "GGPoker #8"),
                  Imported("Turbo", "9 + 1 US$", 9, 1, 0, 0, "GGPoker #9; 1 rebuy")});
    Start();
    TFormResults* w = OpenWithKeyboard();
    w->Tabs->setCurrentIndex(1);
    w->ComboGroupBy->setCurrentText("Buy-in");
    std::vector<std::string> groups;
    for (int r = 0; r < w->TableBreakdown->rowCount(); ++r)
        groups.push_back((w->TableBreakdown->item(r, BcGroup)->text() + " " +
                          w->TableBreakdown->item(r, BcGames)->text() + " " +
                          w->TableBreakdown->item(r, BcAvgBuyIn)->text())
                             .toStdString());
    // The average stays what a tournament cost, its re-entries included.
    EXPECT_EQ(groups,
              (std::vector<std::string>{"9 + 1 US$ 1 10.00", "10 + 1 US$ 1 11.00", "50 + 4 US$ 2 81.00"}));
    // The buy-in filter compares the cells, which hold the re-entries' price: that group cannot be set.
    EXPECT_FALSE(w->FilterToRow(2));
    EXPECT_TRUE(w->TableBreakdown->item(2, BcGroup)->toolTip().contains("re-entered"));
    // The 9 + 1 group holds one entry. Its filter sets the buy-in and the currency and shows
    // exactly that entry.
    EXPECT_TRUE(w->FilterToRow(0));
    EXPECT_EQ(Main()->ViewTable.RowCount() - 2, 1);
    EXPECT_EQ(Main()->StatusText(), "Filters set from Results: Buy-in 9 + 1 US$, Currency US$");
}

TEST_F(ResultsWindowTest, HourlyResultsCountOnlyTheEntriesWithATime) {
    // kA: 60 minutes, net 19; a summary without a time, net 89.
    WriteEntries({kA, Imported("Sit and Go", "10 + 1 US$", 10, 1, 100, 0, "GGPoker #5", 1)});
    Start();
    EXPECT_EQ(Main()->LabelHourly->Caption(), "$ 19.00");
    EXPECT_EQ(Main()->LabelHourly->toolTip(),
              "Net gains per hour played, over the 1 tournament with a time.");
    EXPECT_EQ(Main()->LabelHours->Caption(), "1.0 h");
    TFormResults* w = OpenWithKeyboard();
    w->Tabs->setCurrentIndex(1);
    ASSERT_EQ(w->TableBreakdown->rowCount(), 1);
    for (QTableWidget* table : {w->TableBreakdown, w->TableTotals}) {
        EXPECT_EQ(table->item(0, BcNet)->text(), "108.00");
        EXPECT_EQ(table->item(0, BcHours)->text(), "1.0");
        EXPECT_EQ(table->item(0, BcHourly)->text(), "19.00");
    }
}

// A click on a point selects its entry in the main grid, found by date, not by stored order.
TEST_F(ResultsWindowTest, ClickingAPointMakesItsTournamentTheCurrentRow) {
    WriteEntries({kB, kA, kC});
    Start();
    TFormResults* w = OpenWithKeyboard();
    auto* line = qobject_cast<QLineSeries*>(w->ChartView->chart()->series().value(0));
    ASSERT_NE(line, nullptr);
    emit line->clicked(QPointF(1, 19)); // the first US$ tournament by date: kA, the view's second row
    EXPECT_EQ(Main()->StringGrid1->CurrentGridRow(), 2);
}
} // namespace
