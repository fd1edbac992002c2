// The list of entries in the main window: its order, its rows and their selection, and undo.
#include "FormsFixture.h"
#include "platform/ui/Clipboard.h"
#include "records/EntryTable.h"
#include <QApplication>
#include <QHeaderView>
#include <QTest>

namespace {
// An entry with the given remark (its name in the tests), prize and date.
StoredEntry Entry(const char* name, double prize, int day) {
    const QDate date(2026, 3, day);
    StoredEntry e;
    e.texts = {date.toString(QStringLiteral("M/d/yyyy")).toStdString(), "Sit and Go", "10 + 1 US$", "9", "3", "2",
               AnsiString(QString::number(prize).toStdString()) + " US$", "60 mins", name};
    e.amounts = {10, 1, prize, 60};
    e.counts = {DateTimeToFileDate({date, QTime(0, 0)}), 9, 3, 2};
    return e;
}

class ListTest : public FormsTest {
  protected:
    TFormRevivEvazirirMain* Main() { return FormRevivEvazirirMain; }
    TGridView* Grid() { return Main()->StringGrid1; }

    void StartWith(const std::vector<StoredEntry>& entries) {
        WriteEntries(entries);
        Start();
        Main()->resize(900, 700);
        Main()->show();
        QApplication::processEvents();
    }

    // The remarks of the shown entries, top to bottom.
    std::vector<std::string> Shown() {
        std::vector<std::string> names;
        for (int r = 1; r <= EntryCount(Main()->ViewTable); ++r) names.push_back(Main()->ViewTable.Cells(ColRemarks, r));
        return names;
    }

    void ClickTitle(int column) {
        QHeaderView* titles = Grid()->horizontalHeader();
        const QPoint at(titles->sectionViewportPosition(column) + titles->sectionSize(column) / 2, titles->height() / 2);
        QTest::mouseClick(titles->viewport(), Qt::LeftButton, {}, at);
    }

    // The title's arrow: the column and whether it points the descending way, or -1.
    std::pair<int, bool> Arrow() {
        QHeaderView* titles = Grid()->horizontalHeader();
        return {titles->sortIndicatorSection(), titles->sortIndicatorOrder() == Qt::DescendingOrder};
    }

    std::string Files() { return ReadFile("dados.kvr") + ReadFile("dados.kvb"); }
};

TEST_F(ListTest, ClicksOnATitleSortUpDownAndBackToFileOrderWithTheFilesUntouched) {
    StartWith({Entry("A", 30, 1), Entry("B", 0, 2), Entry("C", 100, 3), Entry("D", 0, 4)});
    const std::string files = Files();

    ClickTitle(ColPrize);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"B", "D", "A", "C"}));
    EXPECT_EQ(Arrow(), std::make_pair(int(ColPrize), false));
    ClickTitle(ColPrize);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"C", "A", "B", "D"})) << "equal prizes stay in file order";
    EXPECT_EQ(Arrow(), std::make_pair(int(ColPrize), true));

    // The reports list the entries as shown.
    Main()->Copyalldata1->trigger();
    const AnsiString report = GetClipboardText();
    ASSERT_NE(report.find("won: 100 US$"), std::string::npos) << report;
    EXPECT_LT(report.find("won: 100 US$"), report.find("won: 30 US$"));
    EXPECT_LT(report.find("won: 30 US$"), report.find("won: 0 US$"));

    ClickTitle(ColPrize);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"A", "B", "C", "D"}));
    EXPECT_EQ(Arrow().first, -1);

    // Another column starts ascending; a filter change keeps the order.
    ClickTitle(ColDate);
    ClickTitle(ColDate);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"D", "C", "B", "A"}));
    Main()->DateTimePicker1->SetDate(QDate(2026, 3, 2));
    Main()->CheckFromDateFilter->SetChecked(true);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"D", "C", "B"}));
    EXPECT_EQ(Files(), files) << "the data files keep file order";
}

TEST_F(ListTest, TheOrderIsKeptInASectionOfItsOwnAndComesBackAtTheNextStart) {
    StartWith({Entry("A", 30, 1), Entry("B", 0, 2), Entry("C", 100, 3)});
    ClickTitle(ColPrize);
    ClickTitle(ColPrize);
    Main()->close();
    const std::string ini = ReadFile("options.ini");
    EXPECT_NE(ini.find("[Sort]\r\ncolumn=6\r\ndescending=1\r\n"), std::string::npos) << ini;

    DestroyForms();
    Start();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"C", "A", "B"}));
    EXPECT_EQ(Arrow(), std::make_pair(int(ColPrize), true));
}
} // namespace
