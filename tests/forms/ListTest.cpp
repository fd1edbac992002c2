// The list of entries in the main window: its order, its rows and their selection, and undo.
#include "FormsFixture.h"
#include "platform/core/SafeFile.h"
#include "platform/ui/Clipboard.h"
#include "records/EntryTable.h"
#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QScrollBar>
#include <QTest>

namespace {
// An entry with the given remark (its name in the tests), prize and date.
StoredEntry Entry(const char* name, double prize, int day) {
    // Each entry is dated day `day` of March 2026.
    const QDate date(2026, 3, day);
    StoredEntry e;
    // The texts follow the column order, with the remark last. The prize text is the number
    // followed by " US$", so prize 30 gives "30 US$".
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

    // The files must exist before Start because the windows read them at creation. processEvents
    // lets the shown window lay out so that clicks land on cells.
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
        // ViewTable rows 1 through EntryCount hold the shown entries, top to bottom.
        for (int r = 1; r <= EntryCount(Main()->ViewTable); ++r) names.push_back(Main()->ViewTable.Cells(ColRemarks, r));
        return names;
    }

    void ClickTitle(int column) {
        QHeaderView* titles = Grid()->horizontalHeader();
        // The click goes to the middle of the column's title, in the header viewport's
        // coordinates.
        const QPoint at(titles->sectionViewportPosition(column) + titles->sectionSize(column) / 2, titles->height() / 2);
        QTest::mouseClick(titles->viewport(), Qt::LeftButton, {}, at);
    }

    // The title's arrow: the column and whether it points the descending way, or -1.
    std::pair<int, bool> Arrow() {
        QHeaderView* titles = Grid()->horizontalHeader();
        // With no sort the section is -1, which the file-order checks compare against.
        return {titles->sortIndicatorSection(), titles->sortIndicatorOrder() == Qt::DescendingOrder};
    }

    // Both data files are joined so one comparison covers both. A missing file reads as the marker
    // text.
    std::string Files() { return ReadFile("dados.kvr") + ReadFile("dados.kvb"); }
};

TEST_F(ListTest, ClicksOnATitleSortUpDownAndBackToFileOrderWithTheFilesUntouched) {
    StartWith({Entry("A", 30, 1), Entry("B", 0, 2), Entry("C", 100, 3), Entry("D", 0, 4)});
    const std::string files = Files();

    ClickTitle(ColPrize);
    // Sorted ascending by prize, B and D (both 0) keep their file order, followed by A (30) and C
    // (100).
    EXPECT_EQ(Shown(), (std::vector<std::string>{"B", "D", "A", "C"}));
    EXPECT_EQ(Arrow(), std::make_pair(int(ColPrize), false));
    ClickTitle(ColPrize);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"C", "A", "B", "D"})) << "equal prizes stay in file order";
    EXPECT_EQ(Arrow(), std::make_pair(int(ColPrize), true));

    // The reports list the entries as shown.
    Main()->Copyalldata1->trigger();
    // The report follows the shown order, so 100 comes before 30, which comes before 0.
    const AnsiString report = GetClipboardText();
    ASSERT_NE(report.find("won: 100 US$"), std::string::npos) << report;
    EXPECT_LT(report.find("won: 100 US$"), report.find("won: 30 US$"));
    EXPECT_LT(report.find("won: 30 US$"), report.find("won: 0 US$"));

    // A third click on the same title returns to file order and removes the arrow.
    ClickTitle(ColPrize);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"A", "B", "C", "D"}));
    EXPECT_EQ(Arrow().first, -1);

    // Another column starts ascending; a filter change keeps the order.
    ClickTitle(ColDate);
    // Two clicks on the date title sort descending: D, C, B, A.
    ClickTitle(ColDate);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"D", "C", "B", "A"}));
    // A from-date of 3/2 drops A (3/1), and the descending order stays.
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
    // Closing the main window writes options.ini. Column 6 is the prize column here, sorted
    // descending.
    const std::string ini = ReadFile("options.ini");
    EXPECT_NE(ini.find("[Sort]\r\ncolumn=6\r\ndescending=1\r\n"), std::string::npos) << ini;

    // The next start reads the order back and shows C (100), then A (30), then B (0).
    DestroyForms();
    Start();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"C", "A", "B"}));
    EXPECT_EQ(Arrow(), std::make_pair(int(ColPrize), true));
}

// The list opens at its end with the newest entry current; rows are selected whole, several with Shift
// and Ctrl, and a right click selects the row under it unless it is one of those selected already.
TEST_F(ListTest, RowsAreSelectedWholeAndTheRightButtonSelectsTheRowUnderIt) {
    std::vector<StoredEntry> entries;
    // Sixty entries, with remark i+1, prize i and days cycling through 1 to 28, so the list needs
    // scrolling.
    for (int i = 0; i < 60; ++i) entries.push_back(Entry(std::to_string(i + 1).c_str(), i, 1 + i % 28));
    StartWith(entries);
    // At the start the last entry, grid row 60, is current and the only selected row, and the view
    // is scrolled to the bottom.
    EXPECT_EQ(Grid()->CurrentGridRow(), 60);
    EXPECT_EQ(Grid()->SelectedGridRows(), std::vector<int>{60});
    EXPECT_EQ(Grid()->verticalScrollBar()->value(), Grid()->verticalScrollBar()->maximum());
    EXPECT_GT(Grid()->verticalScrollBar()->maximum(), 0);

    Grid()->scrollToTop();
    QWidget* cells = Grid()->viewport();
    // Model row row-1 in column 3 is grid row `row`.
    const auto at = [this](int row) { return Grid()->visualRect(Grid()->model()->index(row - 1, 3)).center(); };
    QTest::mouseClick(cells, Qt::LeftButton, {}, at(1));
    // Shift extends the selection from row 1 to row 3, and Ctrl then adds row 5.
    QTest::mouseClick(cells, Qt::LeftButton, Qt::ShiftModifier, at(3));
    QTest::mouseClick(cells, Qt::LeftButton, Qt::ControlModifier, at(5));
    EXPECT_EQ(Grid()->SelectedGridRows(), (std::vector<int>{1, 2, 3, 5}));
    // Each selected row contributes kColumnCount indexes, so 4 rows give 4 times kColumnCount.
    EXPECT_EQ(Grid()->selectionModel()->selectedIndexes().size(), 4 * kColumnCount) << "whole rows";

    // A right press on row 2, which is inside the selection, keeps the selection. A right press on
    // row 4 replaces it.
    QTest::mousePress(cells, Qt::RightButton, {}, at(2));
    QTest::mouseRelease(cells, Qt::RightButton, {}, at(2));
    EXPECT_EQ(Grid()->SelectedGridRows(), (std::vector<int>{1, 2, 3, 5})) << "a selected row keeps the selection";
    QTest::mousePress(cells, Qt::RightButton, {}, at(4));
    QTest::mouseRelease(cells, Qt::RightButton, {}, at(4));
    EXPECT_EQ(Grid()->SelectedGridRows(), std::vector<int>{4});
    EXPECT_EQ(Grid()->CurrentGridRow(), 4);
}

TEST_F(ListTest, EnterDoubleClickAndTheEditMenuOpenModifyOnTheCurrentRow) {
    StartWith({Entry("A", 30, 1), Entry("B", 0, 2), Entry("C", 100, 3)});
    // Each queued step records the remark field of the dialog that opens and then cancels it, so
    // no entry changes.
    const auto nextModify = [this](std::string* remark) {
        modalSteps.push_back([remark](QDialog& dialog) {
            *remark = static_cast<TFormAddGame&>(dialog).EditOBS->Text();
            return ModalResult::Cancel;
        });
    };
    std::string remark;
    nextModify(&remark);
    Grid()->setFocus();
    QTest::keyClick(Grid(), Qt::Key_Return);
    EXPECT_EQ(remark, "C") << "the last entry is current at the start";

    nextModify(&remark);
    QTest::mouseDClick(Grid()->viewport(), Qt::LeftButton, {}, Grid()->visualRect(Grid()->model()->index(0, 2)).center());
    EXPECT_EQ(remark, "A");

    // Grid row 2 holds B. Ctrl+M and the menu item both open the dialog on it.
    Grid()->SelectGridRow(2);
    nextModify(&remark);
    QTest::keyClick(Grid(), Qt::Key_M, Qt::ControlModifier);
    EXPECT_EQ(remark, "B");
    nextModify(&remark);
    Main()->Modifytournament1->trigger();
    EXPECT_EQ(remark, "B");
    EXPECT_EQ(modalTitles, std::vector<std::string>(4, "Modify Tournament Entry"));

    // The blank last row holds no entry.
    QTest::mouseDClick(Grid()->viewport(), Qt::LeftButton, {}, Grid()->visualRect(Grid()->model()->index(3, 2)).center());
    EXPECT_EQ(modalTitles.size(), 4u);
}

TEST_F(ListTest, EditMenuKeepsItsCopyCommandsFirstAndTheNewItemsBelowASeparator) {
    StartWith({});
    QStringList items;
    // Each item is listed as caption, tab, first shortcut; separators appear as "-".
    for (QAction* a : Main()->Edit1->actions())
        items << (a->isSeparator() ? QStringLiteral("-") : a->text() + QLatin1Char('\t') + a->shortcut().toString());
    EXPECT_EQ(items, (QStringList{"Copy statistics\tCtrl+C", "Copy all data\tCtrl+Alt+C",
                                  "Copy all data with remarks\t", "-", "&Undo\tCtrl+Z", "&Redo\tCtrl+Shift+Z", "-",
                                  "&Modify tournament...\tCtrl+M", "&Delete tournaments...\tDel"}));
    // Ctrl+Y is Redo's second shortcut and does not appear in the menu text.
    EXPECT_EQ(Main()->Redo1->shortcuts().size(), 2);
    EXPECT_EQ(Main()->Redo1->shortcuts().value(1).toString(), "Ctrl+Y");
}

// Del with several rows asks once, No being the default, and deletes them all in one save; Del in a
// field deletes a character.
TEST_F(ListTest, DelWithSeveralRowsAsksOnceAndDeletesThemTogether) {
    std::vector<StoredEntry> all;
    for (const char* name : {"A", "B", "C", "D", "E", "F", "G", "H", "I"}) all.push_back(Entry(name, name[0] - 'A', name[0] - 'A' + 1));
    WriteEntries({all[0], all[8]});
    const std::string kept = Files();
    StartWith(all);
    Grid()->setFocus();
    const auto at = [this](int row) { return Grid()->visualRect(Grid()->model()->index(row - 1, 3)).center(); };
    QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, {}, at(2));
    QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, Qt::ShiftModifier, at(8));
    ASSERT_EQ(Grid()->SelectedGridRows(), (std::vector<int>{2, 3, 4, 5, 6, 7, 8}));

    // The first Del is answered No, so the box appears and nothing is deleted.
    messageAnswers = {ModalResult::No};
    QTest::keyClick(Grid(), Qt::Key_Delete);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, "Confirm deletion");
    EXPECT_TRUE(messages[0].noByDefault);
    // The text lists the first five selected rows and counts the rest: 7 rows are selected, 5 are
    // listed, and "2 more" remain.
    EXPECT_EQ(messages[0].text, "Delete these 7 tournaments?\n"
                                "\n3/2/2026   Sit and Go   10 + 1 US$   2   1 US$"
                                "\n3/3/2026   Sit and Go   10 + 1 US$   2   2 US$"
                                "\n3/4/2026   Sit and Go   10 + 1 US$   2   3 US$"
                                "\n3/5/2026   Sit and Go   10 + 1 US$   2   4 US$"
                                "\n3/6/2026   Sit and Go   10 + 1 US$   2   5 US$"
                                "\n... and 2 more");
    EXPECT_EQ(EntryCount(Saver->StringGrid1), 9);

    // The second Del gets the fixture's default Yes, and all seven rows go in one save.
    QTest::keyClick(Grid(), Qt::Key_Delete);
    EXPECT_EQ(messages.size(), 2u);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"A", "I"}));
    EXPECT_EQ(Files(), kept);

    // In a field, Del is the field's.
    Main()->CheckBuyInFilter->SetChecked(true);
    Main()->EditBuyIn1->setFocus();
    Main()->EditBuyIn1->setCursorPosition(0);
    QTest::keyClick(Main()->EditBuyIn1, Qt::Key_Delete);
    // Del at position 0 removes the field's first character, leaving "0", and no message box
    // appears.
    EXPECT_EQ(Main()->EditBuyIn1->Text(), "0");
    EXPECT_EQ(messages.size(), 2u);
}

// Each command goes back and forth one save at a time, the files byte for byte as they were, and the
// menu names the step.
TEST_F(ListTest, UndoAndRedoTakeBackAndRedoAddsModifiesAndDeletesOneSaveEach) {
    StartWith({Entry("A", 30, 1), Entry("B", 0, 2), Entry("C", 100, 3)});
    // states[k] holds the files after k changes: 0 is the start, then add, modify and delete.
    std::vector<std::string> states{Files()};
    EXPECT_FALSE(Main()->Undo1->isEnabled());
    EXPECT_EQ(Main()->Undo1->text(), "&Undo");

    Fields f;
    f.remark = "D";
    // The entry dialog is filled with the default Fields and remark D, then confirmed.
    modalSteps.push_back([f](QDialog& d) { PutFields(static_cast<TFormAddGame&>(d), f); return ModalResult::OK; });
    Main()->Addtournament1->trigger();
    states.push_back(Files());
    EXPECT_EQ(Main()->Undo1->text(), "&Undo add of 1 tournament");

    Grid()->setFocus();
    // Grid row 2 holds B, and the modify below sets its remark to B2.
    Grid()->SelectGridRow(2);
    modalSteps.push_back([](QDialog& d) { static_cast<TFormAddGame&>(d).EditOBS->SetText("B2"); return ModalResult::OK; });
    QTest::keyClick(Grid(), Qt::Key_M, Qt::ControlModifier);
    states.push_back(Files());
    EXPECT_EQ(Main()->Undo1->text(), "&Undo modify of 1 tournament");

    // selectAll takes all four entries, and Del is answered by the fixture's default Yes.
    Grid()->selectAll();
    QTest::keyClick(Grid(), Qt::Key_Delete);
    states.push_back(Files());
    EXPECT_EQ(Shown(), std::vector<std::string>{});
    EXPECT_EQ(Main()->Undo1->text(), "&Undo delete of 4 tournaments");

    // Ctrl+Z in a field is the field's own.
    Main()->CheckBuyInFilter->SetChecked(true);
    Main()->EditBuyIn1->setFocus();
    // Ctrl+Z in the field must not undo the delete, so the files still equal states[3].
    QTest::keyClick(Main()->EditBuyIn1, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Files(), states[3]);
    Main()->CheckBuyInFilter->SetChecked(false);

    Grid()->setFocus();
    // Two undos take back the delete and then the modify, giving states[2] and then states[1].
    for (int step = 3; step >= 2; --step) {
        QTest::keyClick(Grid(), Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(Files(), states[size_t(step - 1)]) << "undo to state " << step - 1;
    }
    // With the modify undone, the remark is B again, and Redo names the modify.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"A", "B", "C", "D"}));
    EXPECT_EQ(Main()->Redo1->text(), "&Redo modify of 1 tournament");
    Main()->Undo1->trigger();
    EXPECT_EQ(Files(), states[0]);
    EXPECT_FALSE(Main()->Undo1->isEnabled());

    // Ctrl+Shift+Z and Ctrl+Y both redo one step.
    QTest::keyClick(Grid(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Files(), states[1]);
    QTest::keyClick(Grid(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Files(), states[2]);
    Main()->Redo1->trigger();
    EXPECT_EQ(Files(), states[3]);
    EXPECT_FALSE(Main()->Redo1->isEnabled());
    EXPECT_EQ(Main()->Undo1->text(), "&Undo delete of 4 tournaments");

    // A new change after an undo: the undone one cannot come back.
    Main()->Undo1->trigger();
    Grid()->SelectGridRow(1);
    QTest::keyClick(Grid(), Qt::Key_Delete);
    EXPECT_FALSE(Main()->Redo1->isEnabled());
    EXPECT_EQ(Shown(), (std::vector<std::string>{"B2", "C", "D"}));
}

TEST_F(ListTest, UndoTakesBackAWholeCsvImport) {
    StartWith({Entry("A", 30, 1)});
    const std::string before = Files();
    WriteFile("in.csv", "date,type,buyin,rake,currency,entrants,places_paid,place,prize,minutes,remark\r\n"
                        "2024-03-07,STT,10,1,US$,9,3,2,20,60,new\r\n"
                        "2024-03-08,STT,10,1,US$,9,3,1,50,60,newer\r\n");
    // The first showing is the file dialog, given in.csv by absolute path. The second showing is
    // simply confirmed with OK.
    modalSteps.push_back([](QDialog& dialog) {
        static_cast<QFileDialog&>(dialog).selectFile(QDir::current().absoluteFilePath(QStringLiteral("in.csv")));
        return ModalResult::OK;
    });
    modalSteps.push_back([](QDialog&) { return ModalResult::OK; });
    Main()->Importfromcsv1->trigger();
    ASSERT_EQ(Shown(), (std::vector<std::string>{"A", "new", "newer"}));
    const std::string imported = Files();
    // Both imported rows form a single undo step.
    EXPECT_EQ(Main()->Undo1->text(), "&Undo import of 2 tournaments");

    Main()->Undo1->trigger();
    EXPECT_EQ(Files(), before);
    Main()->Redo1->trigger();
    EXPECT_EQ(Files(), imported);
}

// A save that fails is told as any failed save; the step is taken all the same, and can be made again.
TEST_F(ListTest, UndoWhoseSaveFailsSaysSo) {
    StartWith({Entry("A", 30, 1), Entry("B", 0, 2)});
    Grid()->SelectGridRow(1);
    Main()->Deletetournaments1->trigger();
    const std::string deleted = Files();
    // The hook throws at any step whose name starts with "commit", which makes the save fail.
    SetFileFaultHook([](const std::string& step) {
        if (step.rfind("commit", 0) == 0) throw EFileError("No space left on device");
    });
    messages.clear();
    Main()->Undo1->trigger();
    SetFileFaultHook({});
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, "Kelvorn");
    // rfind at position 0 checks that the message text begins with that sentence.
    EXPECT_EQ(messages[0].text.rfind("The entries could not be saved and stay in memory only.", 0), 0u);
    // The files keep the deleted state, while the list in memory shows A and B again and redo
    // stays available.
    EXPECT_EQ(Files(), deleted);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"A", "B"}));
    EXPECT_TRUE(Main()->Redo1->isEnabled());
}
} // namespace
