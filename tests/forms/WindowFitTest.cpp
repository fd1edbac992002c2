// The main window's grid columns and the windows' size on the screen: columns as wide as what they
// show, the room left to Type and Remarks, widths the user gave kept; windows that fit the screen and
// come back maximised.
#include "FormsFixture.h"
#include "forms/Results.h"
#include "records/EntryTable.h"
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QTest>
#include <numeric>

namespace {
// Each entry gets the same nine texts, four amounts and four counts except its date, type and
// remark, so only those three can change a column's width; the first count is the packed form of
// 26 Dec 2024, 00:00.
StoredEntry Entry(const char* date, const char* type, const char* remark = "") {
    StoredEntry e;
    e.texts = {date, type, "10 + 1 US$", "9", "3", "2", "36.5 US$", "60 mins", remark};
    e.amounts = {10, 1, 36.5, 60};
    e.counts = {DateTimeToFileDate({QDate(2024, 12, 26), QTime(0, 0)}), 9, 3, 2};
    return e;
}

class WindowFitTest : public FormsTest {
  protected:
    TFormRevivEvazirirMain* Main() { return FormRevivEvazirirMain; }
    TGridView* Grid() { return Main()->StringGrid1; }
    // Measured with the grid's own font, so it is in the same pixels as the column widths it is
    // compared with.
    int TextWidth(const char* text) { return Grid()->fontMetrics().horizontalAdvance(QString::fromLatin1(text)); }
    int Width(int column) { return Grid()->columnWidth(column); }
    int TotalWidth() {
        int total = 0;
        for (int c = 0; c < kColumnCount; ++c) total += Width(c);
        return total;
    }
    // Clearing started lets Start build the forms again, so they read the options.ini that the
    // previous close wrote.
    void Restart() {
        DestroyForms();
        started = false;
        Start();
    }
    // The available geometry leaves out what the window system keeps for itself, so it is the room
    // a window may take.
    QRect Screen() { return QGuiApplication::primaryScreen()->availableGeometry(); }
};

TEST_F(WindowFitTest, ColumnsFitTheirTitlesAndFirstThousandCellsUpToALimit) {
    const std::string longType(300, 'T');
    // 999 short rows and then the long type as row 1,000 show that the measuring stops exactly
    // after the 1,000th row.
    std::vector<StoredEntry> entries(999, Entry("26 Dec 2024", "Sit & Go 9-max"));
    entries.push_back(Entry("26 Dec 2024", longType.c_str())); // the 1,000th row counts
    entries.push_back(Entry("26 December 2024, a Thursday", "STT"));  // the 1,001st does not
    WriteEntries(entries);
    Start();
    // At 640 pixels the measured columns already overflow the grid, so no spare room is shared out
    // and each width is the measured one.
    Main()->resize(640, 480);
    for (int c = 0; c < kColumnCount; ++c)
        EXPECT_GE(Width(c), Grid()->horizontalHeader()->sectionSizeHint(c)) << "column " << c << " shows its title";
    EXPECT_GT(Width(ColDate), TextWidth("26 Dec 2024"));
    EXPECT_LT(Width(ColDate), TextWidth("26 December 2024, a Thursday"));
    EXPECT_GT(Width(ColPrize), TextWidth("36.5 US$"));
    // Too long a type is cut at the limit, which leaves the other columns in sight.
    EXPECT_EQ(Width(ColType), Main()->Columns->ContentWidth(ColType));
    EXPECT_LT(Width(ColType), TextWidth(longType.c_str()));
    EXPECT_GT(TotalWidth(), Grid()->viewport()->width()) << "no room left to share out";
}

TEST_F(WindowFitTest, TypeAndRemarksTakeTheRoomLeftAndColumnsGrowForNewEntries) {
    WriteEntries({Entry("7/1/2006", "STT")});
    Start();
    Main()->resize(1000, 600);
    // Kept to measure how much the viewport grows at the next resize.
    const int viewport = Grid()->viewport()->width();
    EXPECT_EQ(TotalWidth(), viewport) << "the columns fill the grid";
    std::vector<int> before(kColumnCount);
    for (int c = 0; c < kColumnCount; ++c) before[size_t(c)] = Width(c);

    Main()->resize(1300, 600);
    const int grown = Grid()->viewport()->width() - viewport;
    ASSERT_GT(grown, 0);
    for (int c = 0; c < kColumnCount; ++c) {
        if (c != ColType && c != ColRemarks) {
            EXPECT_EQ(Width(c), before[size_t(c)]) << c;
        }
    }
    EXPECT_GT(Width(ColType), before[ColType]);
    EXPECT_GT(Width(ColRemarks), before[ColRemarks]);
    // All the new room goes to Type and Remarks together: if the viewport grows by 300 pixels,
    // their two widths add up to 300 more than before.
    EXPECT_EQ(Width(ColType) + Width(ColRemarks), before[ColType] + before[ColRemarks] + grown);

    // An entry with a longer type than any before widens its column; nothing narrows.
    modalSteps.push_back([](QDialog& dialog) {
        Fields f;
        f.type = "Sit & Go 9-max turbo deep stack";
        PutFields(static_cast<TFormAddGame&>(dialog), f);
        return ModalResult::OK;
    });
    // Taken before the add, so the comparison after it shows that the new entry widened the
    // column.
    const int typeContent = Main()->Columns->ContentWidth(ColType);
    // The action opens the add dialog, and the queued step answers it with the long type and OK.
    Main()->Addtournament1->trigger();
    EXPECT_GT(Main()->Columns->ContentWidth(ColType), typeContent);
    EXPECT_GE(Main()->Columns->ContentWidth(ColType), TextWidth("Sit & Go 9-max turbo deep stack"));
}

TEST_F(WindowFitTest, WidthsTheUserGaveAreKeptInTheSettings) {
    WriteEntries({Entry("7/1/2006", "STT", "a remark")});
    Start();
    Main()->resize(1000, 600);
    // resizeSection stands in for a drag, so these widths count as the user's.
    Grid()->horizontalHeader()->resizeSection(ColDate, 150); // as a drag of the title's edge does
    Grid()->horizontalHeader()->resizeSection(ColRemarks, 90);
    EXPECT_EQ(Width(ColDate), 150);
    EXPECT_EQ(Width(ColRemarks), 90);
    EXPECT_EQ(TotalWidth(), Grid()->viewport()->width()) << "Type takes what is left";
    Main()->close();
    const std::string ini = ReadFile("options.ini");
    // The close writes only the widths the user gave, date before remarks, with CR LF line ends.
    EXPECT_NE(ini.find("[Columns]\r\ndate=150\r\nremarks=90\r\n"), std::string::npos) << ini;

    Restart();
    Main()->resize(1000, 600);
    EXPECT_EQ(Width(ColDate), 150);
    EXPECT_EQ(Width(ColRemarks), 90);
    // A zero here means Type has no width of the user's and keeps taking what is left.
    EXPECT_EQ(Main()->Columns->UserWidths()[ColType], 0);
}

TEST_F(WindowFitTest, MaximisedWindowComesBackMaximisedOverItsNormalFrame) {
    // The saved normal frame is 700 by 500 at left 60, top 40, and the window was maximised.
    WriteFile("options.ini", "[Windows]\r\ntop=40\r\nleft=60\r\nwidth=700\r\nheight=500\r\nmaximized=1\r\n");
    Start();
    Main()->show();
    EXPECT_TRUE(Main()->isMaximized());
    Main()->close();
    std::string ini = ReadFile("options.ini");
    // Closing while maximised writes the normal frame, not the maximised one, so the same lines
    // come back unchanged.
    EXPECT_NE(ini.find("[Windows]\r\ntop=40\r\nleft=60\r\nwidth=700\r\nheight=500\r\nmaximized=1\r\n"),
              std::string::npos)
        << ini;

    Restart();
    Main()->show();
    ASSERT_TRUE(Main()->isMaximized());
    Main()->showNormal();
    // QRect takes left first, so this is the saved left=60 and top=40.
    EXPECT_EQ(Main()->frameGeometry(), QRect(60, 40, 700, 500));
    Main()->close();
    ini = ReadFile("options.ini");
    // After showNormal the window is no longer maximised, and the close records that.
    EXPECT_NE(ini.find("maximized=0\r\n"), std::string::npos) << ini;
}

TEST_F(WindowFitTest, ResultsWindowComesUpNoLargerThanTheScreen) {
    // The saved frame is larger than any screen and starts left of it, so it must be moved and
    // shrunk.
    WriteFile("options.ini", "[Results]\r\nleft=-500\r\ntop=300\r\nwidth=3000\r\nheight=2000\r\n");
    WriteEntries({Entry("7/1/2006", "STT")});
    Start();
    Main()->Results1->trigger();
    auto* results = Main()->findChild<TFormResults*>();
    ASSERT_NE(results, nullptr);
    EXPECT_TRUE(Screen().contains(results->frameGeometry())) << results->frameGeometry().width() << "x"
                                                             << results->frameGeometry().height();
    // An oversized frame shrinks to exactly the available size, not to something smaller.
    EXPECT_EQ(results->frameGeometry().size(), Screen().size());
    results->close();
}
} // namespace
