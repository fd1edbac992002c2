/*
 * These tests cover StringGridModel, which shows a TStringGrid to Qt, and TGridView, the table
 * that displays it. Grid row 0 becomes the horizontal header, and grid rows 1 onward become model
 * rows 0 onward. The model test changes the grid through cell writes, a row copy and resizes.
 * After each change it checks that the model matches the grid and that Qt's model tester logged no
 * complaint. The view tests show a three-column grid and check row heights, the mapping from
 * points to grid rows, the scroll offset, whole-row selection, read-only cells and the
 * ContextPopup signal.
 */
#include "platform/ui/GridView.h"
#include <QAbstractItemModelTester>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {
// The expected text of a data cell. For example, CellText(2, 1) is "r1c2".
std::string CellText(int col, int row) {
    return "r" + std::to_string(row) + "c" + std::to_string(col);
}

// Titles in row 0, "r<row>c<col>" in the data rows, and the blank last row.
void Fill(TStringGrid& grid, int dataRows) {
    grid.BeginUpdate();
    // The grid gets one title row, dataRows data rows and one blank last row, so Fill(grid, 3)
    // gives 5 rows.
    grid.SetRowCount(dataRows + 2);
    for (int c = 0; c < grid.ColCount(); ++c) {
        grid.SetCell(c, 0, "Title" + std::to_string(c));
        for (int r = 1; r <= dataRows; ++r)
            grid.SetCell(c, r, CellText(c, r));
    }
    grid.EndUpdate();
}

// Gathers what QAbstractItemModelTester finds wrong.
class ModelTesterLog {
  public:
    // The handler is installed for the logger's lifetime, and the previous one is restored on
    // destruction. Complaints go to one static list shared by all instances, so a test clears it
    // before use.
    ModelTesterLog() { previous_ = qInstallMessageHandler(&ModelTesterLog::Handle); }
    ~ModelTesterLog() { qInstallMessageHandler(previous_); }
    static std::vector<std::string>& Complaints() {
        static std::vector<std::string> complaints;
        return complaints;
    }

  private:
    // Only messages in the qt.modeltest category are kept. Any other message is discarded while
    // the logger is installed.
    static void Handle(QtMsgType, const QMessageLogContext& context, const QString& message) {
        if (context.category && std::string(context.category) == "qt.modeltest")
            Complaints().push_back(message.toStdString());
    }
    QtMessageHandler previous_;
};

// The model shows exactly the grid: row 0 as the header, the other rows as its rows.
void ExpectModelShowsGrid(const StringGridModel& model, const TStringGrid& grid) {
    // A grid of N rows gives a model of N-1 rows. The max turns a grid of zero rows into zero
    // model rows instead of -1.
    ASSERT_EQ(model.rowCount(), std::max(0, grid.RowCount() - 1));
    ASSERT_EQ(model.columnCount(), grid.ColCount());
    for (int c = 0; c < grid.ColCount(); ++c) {
        QString title = model.headerData(c, Qt::Horizontal).toString();
        // With no rows there is no title row, so every header is expected to be empty.
        EXPECT_EQ(title, grid.RowCount() > 0 ? ToUnicode(grid.Cell(c, 0)) : QString());
        for (int r = 1; r < grid.RowCount(); ++r)
            EXPECT_EQ(model.data(model.index(r - 1, c)).toString(), ToUnicode(grid.Cell(c, r)));
    }
}
} // namespace

TEST(StringGridModelTest, FollowsEveryChangeOfTheGrid) {
    // The list is static and outlives earlier tests, so it is cleared before the tester runs its
    // own checks on construction.
    ModelTesterLog log;
    ModelTesterLog::Complaints().clear();
    TStringGrid grid(3, 2);
    StringGridModel model(grid);
    // Warning mode reports problems as qt.modeltest messages instead of aborting, and the log
    // collects them for the final check.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy titles(&model, &QAbstractItemModel::headerDataChanged);

    Fill(grid, 3);
    ExpectModelShowsGrid(model, grid);

    // Grid cell (column 1, row 2) is model index (row 1, column 1), because model rows are grid
    // rows minus one. Exactly one dataChanged is expected, for that index only.
    grid.SetCell(1, 2, "x\x80");
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex(), model.index(1, 1));
    EXPECT_EQ(model.data(model.index(1, 1)).toString(), QString::fromUtf8("x€"));

    // A change in row 0 must arrive as headerDataChanged, not as dataChanged.
    grid.SetCell(2, 0, "Remarks");
    ASSERT_EQ(titles.size(), 1);
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Remarks"));

    TStringGrid other(3, 3);
    other.SetCell(0, 2, "copied");
    // Copying row 2 of `other` into grid row 3 changes a whole row at once. It must produce one
    // dataChanged spanning model row 2 from column 0 to column 2.
    grid.CopyRow(3, other, 2);
    ASSERT_EQ(changed.size(), 2);
    EXPECT_EQ(changed[1][0].toModelIndex(), model.index(2, 0));
    EXPECT_EQ(changed[1][1].toModelIndex(), model.index(2, 2));

    // The grid grows, is cleared, shrinks, is refilled with 1000 rows, and is cut to the title row
    // only, then to no rows. Each step must leave the model equal to the grid.
    grid.SetRowCount(7);
    ExpectModelShowsGrid(model, grid);
    grid.ClearRows(1);
    grid.SetRowCount(2);
    ExpectModelShowsGrid(model, grid);
    Fill(grid, 1000);
    ExpectModelShowsGrid(model, grid);
    grid.SetRowCount(1);
    ExpectModelShowsGrid(model, grid);
    grid.SetRowCount(0);
    ExpectModelShowsGrid(model, grid);
    grid.SetRowCount(4);
    grid.SetCell(0, 0, "Date");
    // Row 3 of a 4-row grid is its last row, yet it is still shown as model row 2.
    grid.SetCell(0, 3, "blank no more");
    ExpectModelShowsGrid(model, grid);

    // Any complaint from the tester during all the changes above fails the test here.
    EXPECT_EQ(ModelTesterLog::Complaints(), std::vector<std::string>{});
}

// A shown grid of three narrow columns: three data rows and the blank last row.
class GridViewTest : public ::testing::Test {
  protected:
    // Three data rows plus the blank row give four model rows in 60-pixel columns. The wait makes
    // sure later clicks and key presses reach an active window.
    void SetUp() override {
        Fill(grid, 3);
        view.SetColumnWidths({60, 60, 60});
        view.resize(400, 300);
        view.show();
        view.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    }

    // The centre of a model cell, in the view's own coordinates.
    QPoint CellCentre(int modelRow, int col) {
        // visualRect is in viewport coordinates, but GridRowAt takes the view's own coordinates,
        // so the point is mapped.
        return view.viewport()->mapTo(&view, view.visualRect(view.model()->index(modelRow, col)).center());
    }
    void SendContextMenu(QWidget* target, QContextMenuEvent::Reason reason, QPoint pos) {
        QContextMenuEvent event(reason, pos, target->mapToGlobal(pos));
        QApplication::sendEvent(target, &event);
    }

    TStringGrid grid{3, 2};
    TGridView view{grid};
};

TEST_F(GridViewTest, RowsAreTwentyFourHighAndColumnsTakeTheirWidths) {
    // Model row 0 is the first data row and model row 3 is the blank last row. Both are expected
    // to have the same height.
    EXPECT_EQ(view.rowHeight(0), 24);
    EXPECT_EQ(view.rowHeight(3), 24);
    EXPECT_EQ(view.horizontalHeader()->height(), 24);
    EXPECT_EQ(view.verticalHeader()->isVisible(), false);
    EXPECT_EQ(view.columnWidth(2), 60);
    EXPECT_EQ(view.horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
}

TEST_F(GridViewTest, GridRowAtFindsTitleDataAndBlankRowsAndNoCell) {
    // A point in the header, above column 1, maps to grid row 0.
    QPoint titleRow = view.horizontalHeader()->geometry().center();
    titleRow.setX(CellCentre(0, 1).x());
    EXPECT_EQ(view.GridRowAt(titleRow), 0);
    // Model row r-1 is grid row r. This includes the blank row, which is grid row 4.
    for (int row = 1; row <= 4; ++row)
        EXPECT_EQ(view.GridRowAt(CellCentre(row - 1, 2)), row);

    // 48 pixels below the last row's centre is two 24-pixel rows down, past the cells. Column 2's
    // centre lies at about x=150; adding 120 or 250 lands beyond the 180 pixels the columns cover.
    QPoint belowLastRow = CellCentre(3, 0) + QPoint(0, 48);
    QPoint rightOfLastColumn = CellCentre(1, 2) + QPoint(120, 0);
    QPoint titleBeyondLastColumn = titleRow + QPoint(250, 0);
    EXPECT_EQ(view.GridRowAt(belowLastRow), -1);
    EXPECT_EQ(view.GridRowAt(rightOfLastColumn), -1);
    EXPECT_EQ(view.GridRowAt(titleBeyondLastColumn), -1);
    EXPECT_EQ(view.GridRowAt(QPoint(-1, -1)), -1);
}

TEST_F(GridViewTest, GridRowAtTakesTheScrollPositionIntoAccount) {
    Fill(grid, 100);
    // The new rows must be laid out before the scroll bar can reach 50.
    QCoreApplication::processEvents(); // the view lays out its new rows
    // The expected result puts model row 50 at the top after scrolling to 50, which is grid row
    // 51.
    view.verticalScrollBar()->setValue(50);
    QPoint topOfCells = view.viewport()->mapTo(&view, QPoint(10, 5));
    EXPECT_EQ(view.GridRowAt(topOfCells), 51);
}

TEST_F(GridViewTest, ClicksSelectWholeRowsAndTheRightButtonSelectsARowNotSelectedYet) {
    QWidget* cells = view.viewport();
    QTest::mouseClick(cells, Qt::LeftButton, {}, view.visualRect(view.model()->index(0, 0)).center());
    QTest::mouseClick(cells, Qt::LeftButton, Qt::ShiftModifier,
                      view.visualRect(view.model()->index(1, 2)).center());
    ASSERT_EQ(view.SelectedGridRows(), (std::vector<int>{1, 2}));
    QModelIndex current = view.currentIndex();

    // A right click on a row that is already selected changes neither the current index nor the
    // selection.
    QTest::mouseClick(cells, Qt::RightButton, {}, view.visualRect(view.model()->index(1, 1)).center());
    EXPECT_EQ(view.currentIndex(), current);
    EXPECT_EQ(view.SelectedGridRows(), (std::vector<int>{1, 2}));

    view.scrollTo(view.model()->index(3, 0)); // in sight whatever size the view was given
    // A right click on model row 3, which is unselected, replaces the selection with grid row 4,
    // makes it current and gives the view focus.
    QTest::mouseClick(cells, Qt::RightButton, {}, view.visualRect(view.model()->index(3, 0)).center());
    EXPECT_EQ(view.SelectedGridRows(), std::vector<int>{4});
    EXPECT_EQ(view.CurrentGridRow(), 4);
    EXPECT_EQ(view.hasFocus(), true);
}

TEST_F(GridViewTest, CellsCannotBeEdited) {
    QPoint cell = view.visualRect(view.model()->index(0, 1)).center();
    // Double click and F2 must open no editor. The typing and Return that follow must then leave
    // the cell as Fill wrote it.
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, cell);
    QTest::keyClick(&view, Qt::Key_F2);
    EXPECT_EQ(QApplication::focusWidget(), &view); // no editor took the focus
    QTest::keyClicks(&view, "zz");
    QTest::keyClick(&view, Qt::Key_Return);
    EXPECT_EQ(grid.Cells(1, 1), CellText(1, 1));
}

TEST_F(GridViewTest, ContextPopupTellsWhereTheMenuWasAskedFor) {
    QSignalSpy popups(&view, &TGridView::ContextPopup);
    QPoint onRow2 = view.visualRect(view.model()->index(1, 0)).center();
    // A point in the header's viewport, 10 pixels into column 1's section.
    QPoint onTitle(view.horizontalHeader()->sectionViewportPosition(1) + 10, 10);

    SendContextMenu(view.viewport(), QContextMenuEvent::Mouse, onRow2);
    SendContextMenu(view.horizontalHeader()->viewport(), QContextMenuEvent::Mouse, onTitle);
    // A Keyboard-reason event and Shift+F10 both ask for a menu without a pointer position.
    SendContextMenu(&view, QContextMenuEvent::Keyboard, QPoint(5, 5));
    QTest::keyClick(&view, Qt::Key_F10, Qt::ShiftModifier);

    ASSERT_EQ(popups.size(), 4);
    // The first signal's point maps to grid row 2 with the flag false. The header's point maps to
    // row 0. Both keyboard requests carry (-1,-1) with the flag true.
    EXPECT_EQ(view.GridRowAt(popups[0][0].toPoint()), 2);
    EXPECT_EQ(popups[0][1].toBool(), false);
    EXPECT_EQ(view.GridRowAt(popups[1][0].toPoint()), 0);
    for (int i : {2, 3}) {
        EXPECT_EQ(popups[i][0].toPoint(), QPoint(-1, -1));
        EXPECT_EQ(popups[i][1].toBool(), true);
    }
}
