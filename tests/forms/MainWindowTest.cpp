// The main window: its filters, statistics, context menu, shortcuts, size and the About box.
#include "FormsFixture.h"
#include "platform/core/SafeFile.h"
#include "platform/ui/Clipboard.h"
#include "records/DataFiles.h"
#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {
// One entry as the tests describe it, with both the texts the grid shows and the numbers behind
// them; remark defaults to an empty text, so only kA needs to give one.
struct Entry {
    const char* date;
    const char* type;
    const char* buyIn;
    double value, rake, prize, minutes;
    QDate played;
    int itm, placed;
    const char* remark = "";
};

// Entries A, B and C of the statistics examples, and one of another type and buy-in.
const Entry kA{"7/1/2006", "Sit and Go", "10 + 1 US$", 10, 1, 30, 50, QDate(2006, 7, 1), 3, 2, "final table"};
// B is of A's type and buy-in but won nothing and placed 5th, outside the 3 places in the money.
const Entry kB{"7/2/2006", "Sit and Go", "10 + 1 US$", 10, 1, 0, 45, QDate(2006, 7, 2), 3, 5};
// C differs from A and B in type, buy-in and currency, so each filter can tell them apart; it
// placed 7th with no prize.
const Entry kC{"7/3/2006", "Live tournament", "20 + 2 R$", 20, 2, 0, 30, QDate(2006, 7, 3), 3, 7};

// Adds to the shared form fixture the helpers these tests need to write entries, read the grid and
// click in it.
class MainWindowTest : public FormsTest {
  protected:
    // Turns each Entry into a StoredEntry, then lets the fixture write the data files before Start
    // reads them.
    void WriteEntries(const std::vector<Entry>& entries) {
        // Every entry is stored with 10 entrants, two blank text fields, and its play date at
        // midnight as the file date.
        std::vector<StoredEntry> stored;
        for (const Entry& e : entries)
            stored.push_back({{e.date, e.type, e.buyIn, "10", std::to_string(e.itm), std::to_string(e.placed),
                               "", "", e.remark},
                              {e.value, e.rake, e.prize, e.minutes},
                              {DateTimeToFileDate({e.played, QTime(0, 0)}), 10, e.itm, e.placed}});
        FormsTest::WriteEntries(stored);
    }

    // Every test reaches the main form through this, after Start has created it.
    TFormRevivEvazirirMain* Main() { return FormRevivEvazirirMain; }

    // Reads the type column of the data rows, in the order the grid shows them.
    std::vector<std::string> ShownTypes() {
        std::vector<std::string> types;
        // Row 0 holds the titles and the last row is always blank, so the data rows are 1 to
        // RowCount - 2; with three entries RowCount is 5, and rows 1 to 3 are read.
        for (int r = 1; r <= Main()->ViewTable.RowCount() - 2; ++r)
            types.push_back(Main()->ViewTable.Cells(1, r));
        return types;
    }

    // A right click at a point of the grid (the grid's own coordinates), as the user's mouse gives it.
    void RightClickAt(QPoint inGrid) {
        // A right click on the titles belongs to the header's viewport and one on the cells to the
        // grid's viewport, so the event goes to whichever of them the point falls in.
        TGridView* grid = Main()->StringGrid1;
        QWidget* target = grid->horizontalHeader()->geometry().contains(inGrid)
                              ? grid->horizontalHeader()->viewport()
                              : grid->viewport();
        // The event needs the point in the coordinates of the widget that receives it.
        QPoint local = target->mapFrom(grid, inGrid);
        QContextMenuEvent event(QContextMenuEvent::Mouse, local, target->mapToGlobal(local));
        QApplication::sendEvent(target, &event);
        // Closes the popup menu the event may have shown, so each test goes on with no menu open.
        Main()->PopupMenu1->close();
    }
    // Gives a point, in the grid's coordinates as RightClickAt takes it, at the middle of column 1
    // of a grid row.
    QPoint RowPoint(int gridRow) {
        TGridView* grid = Main()->StringGrid1;
        // Grid rows count the title row as 0 but the model's rows start at the first entry, so
        // grid row 1 is model row 0.
        QRect cell = grid->visualRect(grid->model()->index(gridRow - 1, 1));
        return grid->viewport()->mapTo(grid, cell.center());
    }
};

// With no data files, the window shows only the title row and the blank row, the nine titles
// appear alike in the view, the grid header and the saver's grid, and the statistics show their
// designed empty values.
TEST_F(MainWindowTest, StartsEmptyWithTitlesAndTheDesignedStatistics) {
    Start();
    TStringGrid& view = Main()->ViewTable;
    EXPECT_EQ(view.RowCount(), 2);
    const char* titles[] = {"Date",   "Type",  "Buy-in", "Entrants", "ITM",
                            "Placed", "Prize", "Time",   "Remarks"};
    // The same title in all three places for each of the nine columns.
    for (int c = 0; c < 9; ++c) {
        EXPECT_EQ(view.Cells(c, 0), titles[c]);
        EXPECT_EQ(Main()->StringGrid1->model()->headerData(c, Qt::Horizontal).toString().toStdString(),
                  titles[c]);
        EXPECT_EQ(Saver->StringGrid1.Cells(c, 0), titles[c]);
    }
    EXPECT_EQ(Main()->windowTitle(), QStringLiteral("Kelvorn"));
    EXPECT_EQ(Main()->LabelBuyIns->Caption(), "$ 0");
    EXPECT_EQ(Main()->LabelBuyIns->TextColour(), kMaroon);
    EXPECT_EQ(Main()->LabelNetGains->TextColour(), kNavy);
    EXPECT_EQ(Main()->LabelITM->Caption(), "0% ITM");
    EXPECT_EQ(Main()->LabelHours->Caption(), "0.0 h");
    EXPECT_EQ(Main()->Label9th->Caption(), "0");

    // Leaving with no entries writes neither data file.
    Main()->Exit1->trigger();
    EXPECT_FALSE(Main()->isVisible());
    EXPECT_FALSE(FileExists("dados.kvr"));
    EXPECT_FALSE(FileExists("dados.kvb"));
}

// For each filter box, its fields start disabled, are enabled when the program ticks the box, and
// disabled again when the user's click unticks it.
TEST_F(MainWindowTest, FilterControlsAreEnabledExactlyWhileTheirBoxIsTicked) {
    Start();
    struct Case {
        TCheckBox* check;
        std::vector<QWidget*> fields;
    };
    const std::vector<Case> cases = {
        {Main()->CheckTourneyTypeFilter, {Main()->ComboTourneyType}},
        {Main()->CheckBuyInFilter, {Main()->EditBuyIn1, Main()->EditBuyIn2, Main()->ComboCoin}},
        {Main()->CheckFromDateFilter, {Main()->DateTimePicker1}},
        {Main()->CheckToDateFilter, {Main()->DateTimePicker2}},
    };
    for (const Case& c : cases) {
        for (QWidget* f : c.fields)
            EXPECT_FALSE(f->isEnabled());
        c.check->SetChecked(true); // a change by the program
        for (QWidget* f : c.fields)
            EXPECT_TRUE(f->isEnabled());
        QTest::mouseClick(c.check, Qt::LeftButton); // and by the user
        for (QWidget* f : c.fields)
            EXPECT_FALSE(f->isEnabled());
    }
}

// Each filter narrows the shown entries of A, B and C, and clearing it shows them all again.
TEST_F(MainWindowTest, FiltersDecideWhichEntriesTheGridShows) {
    WriteEntries({kA, kB, kC});
    Start();
    // Unfiltered, the entries appear in the order they were written.
    EXPECT_EQ(ShownTypes(), (std::vector<std::string>{"Sit and Go", "Sit and Go", "Live tournament"}));

    // The type is set first: ticking the box applies the filter at once, with no call to
    // ApplyFilters.
    Main()->ComboTourneyType->SetText("Live tournament");
    Main()->CheckTourneyTypeFilter->SetChecked(true);
    EXPECT_EQ(ShownTypes(), std::vector<std::string>{"Live tournament"});
    Main()->CheckTourneyTypeFilter->SetChecked(false);

    // Blanks around the buy-in fields are ignored, blanks around the currency are not.
    Main()->CheckBuyInFilter->SetChecked(true);
    Main()->EditBuyIn1->SetText(" 20 ");
    Main()->EditBuyIn2->SetText("2");
    Main()->ComboCoin->SetText("R$");
    // Here the field texts change after the box is ticked, and the test applies them by calling
    // ApplyFilters.
    Main()->ApplyFilters();
    EXPECT_EQ(ShownTypes(), std::vector<std::string>{"Live tournament"});
    // The trailing blank makes the currency differ from C's, so nothing matches.
    Main()->ComboCoin->SetText("R$ ");
    Main()->ApplyFilters();
    EXPECT_EQ(ShownTypes(), std::vector<std::string>{});
    // The designed statistics come back when nothing is shown.
    EXPECT_EQ(Main()->LabelBuyIns->Caption(), "$ 0");
    EXPECT_EQ(Main()->LabelROI->Caption(), "0% ROI");
    EXPECT_EQ(Main()->LabelROI->TextColour(), kNavy);
    Main()->CheckBuyInFilter->SetChecked(false);

    // Inclusive calendar dates: 2 July to 2 July shows B only; from later than to shows nothing.
    Main()->DateTimePicker1->SetDate(QDate(2006, 7, 2));
    Main()->DateTimePicker2->SetDate(QDate(2006, 7, 2));
    Main()->CheckFromDateFilter->SetChecked(true);
    Main()->CheckToDateFilter->SetChecked(true);
    // Three rows are the title row, B and the blank row.
    EXPECT_EQ(Main()->ViewTable.RowCount(), 3);
    EXPECT_EQ(Main()->ViewTable.Cells(0, 1), "7/2/2006");
    // From 3 July to 2 July no date qualifies, leaving only the title and blank rows.
    Main()->DateTimePicker1->SetDate(QDate(2006, 7, 3));
    Main()->ApplyFilters();
    EXPECT_EQ(Main()->ViewTable.RowCount(), 2);
}

// Typed keys are checked one by one: digits and separators go in, anything else is refused with a
// beep and leaves the text unchanged.
TEST_F(MainWindowTest, BuyInFieldsTakeEitherSeparatorAndRefuseWhatIsNoNumberText) {
    WriteEntries({kA});
    Start();
    Main()->CheckBuyInFilter->SetChecked(true);
    TEdit* edit = Main()->EditBuyIn1;
    edit->SetText("");
    edit->setFocus();
    TypeText(edit, "1");
    EXPECT_EQ(BeepCount(), 0);
    // A letter is refused: one beep, and the text stays "1".
    TypeText(edit, "a");
    EXPECT_EQ(BeepCount(), 1);
    EXPECT_EQ(edit->Text(), "1");
    // The field takes a second period too, so "1.5.2" is kept as typed.
    for (const char* accepted : {".5", ".2"})
        TypeText(edit, accepted);
    EXPECT_EQ(edit->Text(), "1.5.2");
    EXPECT_EQ(BeepCount(), 1);
    // A minus sign is refused like a letter.
    TypeText(edit, "-");
    EXPECT_EQ(edit->Text(), "1.5.2");
    EXPECT_EQ(BeepCount(), 2);
    TypeText(edit, ",7"); // the other separator becomes the user's
    EXPECT_EQ(edit->Text(), "1.5.2.7");
    EXPECT_EQ(BeepCount(), 2);
}

// With A and C shown, each label's text and colour follow from their sums.
TEST_F(MainWindowTest, StatisticsShowTheShownEntriesInTheirColours) {
    WriteEntries({kA, kC});
    Start();
    struct Expect {
        TLabel* label;
        const char* text;
        QColor colour;
    };
    // Buy-ins are 11 + 22 = 33, and the panel adds C's R$ to A's US$ as they stand; gains are A's
    // 30; net is 30 - 33 = -3; ROI is -3 / 33 = -9.1%; hours are (50 + 30) / 60 = 1.3; hourly is
    // -3 / 1.333 = -2.25; A placed 2nd in the money and C 7th outside it, so ITM is 1 of 2 games.
    // Losses show in parentheses and in maroon.
    const Expect expected[] = {
        {Main()->LabelBuyIns, "($ 33.00)", kMaroon},
        {Main()->LabelTotalGains, "$ 30.00", kNavy},
        {Main()->LabelNetGains, "($ 3.00)", kMaroon},
        {Main()->LabelITM, "50.0% ITM", WindowTextColour()},
        {Main()->LabelROI, "- 9.1% ROI", kMaroon},
        {Main()->LabelGames, "2", WindowTextColour()},
        {Main()->LabelHours, "1.3 h", WindowTextColour()},
        {Main()->LabelHourly, "($ 2.25)", kMaroon},
        {Main()->LabelITMFromBubble, "100.0%", WindowTextColour()},
        {Main()->Label2nd, "1", WindowTextColour()},
        {Main()->Label7th, "1", WindowTextColour()},
        {Main()->Label1st, "0", WindowTextColour()},
    };
    for (const Expect& e : expected) {
        EXPECT_EQ(e.label->Caption(), e.text);
        EXPECT_EQ(e.label->TextColour(), e.colour) << e.text;
    }
}

// A right click records which grid row the menu opened on and enables Modify and Delete only when
// that row holds an entry.
TEST_F(MainWindowTest, ContextMenuRecordsTheRowAndEnablesItsItemsOnDataRowsOnly) {
    WriteEntries({kA, kB});
    Start();
    // Sizes the window and lets the layout settle, so the rows have the screen places RowPoint
    // reads.
    Main()->resize(900, 700);
    QApplication::processEvents();
    TGridView* grid = Main()->StringGrid1;
    // Before any menu, the recorded row is 0 and Modify is still enabled.
    EXPECT_EQ(Main()->PopupRow, 0);
    EXPECT_TRUE(Main()->Modify1->isEnabled());

    // Makes grid row 1 current, so the test can see that the click on row 2 leaves it so.
    grid->setCurrentIndex(grid->model()->index(0, 0));
    RightClickAt(RowPoint(2));
    EXPECT_EQ(Main()->PopupRow, 2);
    EXPECT_TRUE(Main()->Modify1->isEnabled());
    EXPECT_TRUE(Main()->Delete1->isEnabled());
    EXPECT_EQ(grid->currentIndex().row(), 0) << "a right click leaves the current cell";

    struct Case {
        const char* where;
        QPoint at;
        int row;
    };
    // With two entries, the grid's rows are the titles at 0, A and B at 1 and 2, and the blank row
    // at 3; below that there is no row, recorded as -1.
    const QRect titles = grid->horizontalHeader()->geometry();
    const Case cases[] = {
        {"title row", titles.center(), 0},
        {"blank last row", RowPoint(3), 3},
        {"below the last row", RowPoint(3) + QPoint(0, 3 * 24), -1},
    };
    for (const Case& c : cases) {
        RightClickAt(RowPoint(1)); // enable both first
        RightClickAt(c.at);
        EXPECT_EQ(Main()->PopupRow, c.row) << c.where;
        EXPECT_FALSE(Main()->Modify1->isEnabled()) << c.where;
        EXPECT_FALSE(Main()->Delete1->isEnabled()) << c.where;
    }

    // From the keyboard: the current row, not the one under the pointer.
    RightClickAt(RowPoint(2));
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_F10, Qt::ShiftModifier);
    Main()->PopupMenu1->close();
    EXPECT_EQ(Main()->PopupRow, 1);
    EXPECT_TRUE(Main()->Delete1->isEnabled());
}

// Keyboard users open the menu on the current row (Shift+F10 or the menu key).
TEST_F(MainWindowTest, KeyboardOpensTheContextMenuOnTheCurrentRow) {
    // Both keyboard ways must open the menu at the current cell and record its row, whatever row a
    // mouse click recorded before.
    WriteEntries({kA, kB, kC});
    Start();
    Main()->resize(900, 700);
    Main()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Main()));
    TGridView* grid = Main()->StringGrid1;

    // Shift+F10 as a key, and a keyboard context menu event at the grid's corner, as the menu key
    // gives it.
    const std::function<void()> ways[] = {
        [grid] { QTest::keyClick(grid, Qt::Key_F10, Qt::ShiftModifier); },
        [grid] {
            QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(0, 0),
                                      grid->mapToGlobal(QPoint(0, 0)));
            QApplication::sendEvent(grid, &menuKey);
        },
    };
    for (const auto& open : ways) {
        // Records row 1 first, so the expected row 2 can only come from the keyboard.
        RightClickAt(RowPoint(1));
        grid->setFocus();
        // Model row 1 is grid row 2, which holds B.
        grid->setCurrentIndex(grid->model()->index(1, 2)); // B
        open();
        ASSERT_TRUE(Main()->PopupMenu1->isVisible());
        const QRect cell = grid->visualRect(grid->currentIndex());
        const QRect cellOnScreen(grid->viewport()->mapToGlobal(cell.topLeft()), cell.size());
        // The event asked for the grid's corner, so a menu inside the current cell shows that the
        // window places it there itself.
        EXPECT_TRUE(cellOnScreen.contains(Main()->PopupMenu1->pos())) << "the menu opens at the current cell";
        EXPECT_EQ(Main()->PopupRow, 2);
        EXPECT_TRUE(Main()->Modify1->isEnabled());
        EXPECT_TRUE(Main()->Delete1->isEnabled());
        Main()->PopupMenu1->close();
    }

    // The last menu was opened on B: the confirmation names B's date, and B is gone from the grid
    // afterwards.
    Main()->Delete1->trigger();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].text.find("Date: 7/2/2006\n"), std::string::npos) << messages[0].text;
    EXPECT_EQ(ShownTypes(), (std::vector<std::string>{"Sit and Go", "Live tournament"}));
}

// Tab from a ticked date box reaches its picker, which takes the whole typed date month first and
// keeps the focus after the last digit.
TEST_F(MainWindowTest, FilterDatePickersTakeAWholeTypedDate) {
    Start();
    Main()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Main()));
    for (auto [check, picker] : {std::pair{Main()->CheckFromDateFilter, Main()->DateTimePicker1},
                                 std::pair{Main()->CheckToDateFilter, Main()->DateTimePicker2}}) {
        check->SetChecked(true);
        check->setFocus();
        QTest::keyClick(check, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), picker);
        QTest::keyClicks(picker, QStringLiteral("6/5/2015"));
        // "6/5/2015" is read as 5 June 2015.
        EXPECT_EQ(picker->Value().date.toString(Qt::ISODate), QStringLiteral("2015-06-05"));
        EXPECT_EQ(QApplication::focusWidget(), picker);
    }
}

// The commands act on the entry the menu was opened on, wherever the rebuilt view now shows it,
// and on nothing once it is no longer shown: never on another entry that came to that row.
TEST_F(MainWindowTest, DeleteActsOnTheEntryTheMenuWasOpenedOnAfterTheViewChanged) {
    // Opening the menu, changing the filter, then choosing Delete must follow the entry, not the
    // row number.
    WriteEntries({kA, kB, kC});
    Start();
    Main()->resize(900, 700);
    QApplication::processEvents();

    // The menu is opened on A in row 1.
    RightClickAt(RowPoint(1)); // A
    Main()->ComboTourneyType->SetText("Live tournament");
    Main()->CheckTourneyTypeFilter->SetChecked(true); // row 1 now shows C; A is hidden
    // A is not shown, so Delete asks nothing and the data still holds all 3 entries.
    Main()->Delete1->trigger();
    EXPECT_TRUE(messages.empty()) << "nothing to confirm: the entry is not shown";
    EXPECT_EQ(EntryCount(Saver->StringGrid1), 3);

    Main()->CheckTourneyTypeFilter->SetChecked(false);
    // C is in row 3 while nothing is filtered.
    RightClickAt(RowPoint(3));                        // C
    Main()->CheckTourneyTypeFilter->SetChecked(true); // C moves to row 1
    // Row 1 now shows C, the entry the menu was opened on, so Delete asks to confirm it.
    Main()->Delete1->trigger();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, "Confirm deletion");
    Main()->CheckTourneyTypeFilter->SetChecked(false);
    // With the filter cleared, only A and B remain.
    EXPECT_EQ(ShownTypes(), (std::vector<std::string>{"Sit and Go", "Sit and Go"}));

    // The deleted entry is forgotten: Delete again does nothing.
    Main()->Delete1->trigger();
    EXPECT_EQ(messages.size(), 1u);
    // The data now holds 2 entries, and the repeated Delete removed nothing.
    EXPECT_EQ(EntryCount(Saver->StringGrid1), 2);
}

// Each command has its caption, with & before its access key, and its shortcut in portable text,
// empty when it has none.
TEST_F(MainWindowTest, MenusCarryTheirCaptionsAndShortcuts) {
    Start();
    struct Item {
        QAction* action;
        const char* caption;
        const char* shortcut;
    };
    const Item items[] = {
        {Main()->Addtournament1, "&Add tournament...", "Ctrl+A"},
        {Main()->Exit1, "&Exit", ""},
        {Main()->Copystatistics1, "Copy statistics", "Ctrl+C"},
        {Main()->Copyalldata1, "Copy all data", "Ctrl+Alt+C"},
        {Main()->Copyalldataandremarks1, "Copy all data with remarks", ""},
        {Main()->About1, "&About...", "F1"},
        {Main()->Results1, "&Results...", "Ctrl+R"},
        {Main()->Modify1, "&Modify...", "Ctrl+M"},
        {Main()->Delete1, "&Delete", "Del"},
    };
    for (const Item& i : items) {
        EXPECT_EQ(i.action->text().toStdString(), i.caption);
        EXPECT_EQ(i.action->shortcut().toString(QKeySequence::PortableText).toStdString(), i.shortcut);
    }
    // The top-level menus in their order on the menu bar.
    QStringList menus;
    for (QAction* a : Main()->MainMenu1->actions())
        menus << a->text();
    EXPECT_EQ(menus, (QStringList{"&File", "&Edit", "&View", "&Help"}));
}

// Menu shortcuts win over a focused edit field: Ctrl+C copies the statistics, not the field's
// selected text.
TEST_F(MainWindowTest, MenuShortcutsComeBeforeTheFocusedField) {
    WriteEntries({kA, kB});
    Start();
    Main()->activateWindow();
    Main()->CheckBuyInFilter->SetChecked(true);
    TEdit* edit = Main()->EditBuyIn1;
    edit->setFocus();
    edit->selectAll();
    // Known clipboard text, so any change by the key shows.
    PutClipboardText("before");
    QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
    const AnsiString report = GetClipboardText();
    // The report starts with the "Statistics" line, so the field's selection was not what got
    // copied.
    EXPECT_EQ(report.rfind("\r\nStatistics\r\n", 0), 0u) << report;

    PutClipboardText("before");
    // No command has Ctrl+Shift+C, and the clipboard keeps its text.
    QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(GetClipboardText(), "before");

    // Ctrl+Alt+C copies all the data instead.
    QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_NE(GetClipboardText().find("All tournaments:"), std::string::npos);

    // F1 opens the About box from wherever the focus is.
    modalSteps.push_back([](QDialog&) { return ModalResult::OK; });
    // F1 reaches the About command while the edit field has the focus.
    QTest::keyClick(edit, Qt::Key_F1);
    EXPECT_EQ(modalTitles, std::vector<std::string>{"About"});
}

// Resizing below the minimum leaves the frame at 640 by 480, and a wider request keeps its width
// but not its height.
TEST_F(MainWindowTest, WindowIsNeverSmallerThan640By480) {
    Start();
    Main()->resize(500, 300);
    EXPECT_EQ(Main()->frameGeometry().width(), 640);
    EXPECT_EQ(Main()->frameGeometry().height(), 480);
    // The frame's extra size over the client area, so the next request gives a frame exactly 800
    // wide and 300 high.
    const QSize frame = Main()->frameGeometry().size() - Main()->size();
    Main()->resize(QSize(800, 300) - frame);
    EXPECT_EQ(Main()->frameGeometry().size(), QSize(800, 480));
}

// The About text has exactly 20 lines, its button is the default one, and Escape closes the box.
TEST_F(MainWindowTest, AboutBoxHasItsTwentyLinesAndCloses) {
    Start();
    // Splitting on newlines counts lines; a trailing newline would add an empty 21st.
    const QStringList lines = FormAbout->Memo1->toPlainText().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 20);
    EXPECT_EQ(lines[0], QStringLiteral("Kelvorn v1.0"));
    EXPECT_EQ(lines[8], QStringLiteral("If you like it, you are encouraged to donate "));
    EXPECT_EQ(lines[9], QStringLiteral("whatever you feel is proper."));
    EXPECT_EQ(lines[19], QStringLiteral("for other donation methods."));
    EXPECT_EQ(FormAbout->windowTitle(), QStringLiteral("About"));
    EXPECT_TRUE(FormAbout->Button1->isDefault());
    // The step presses Escape in the shown box and hands back the result the box then has.
    modalSteps.push_back([](QDialog& d) {
        QTest::keyClick(&d, Qt::Key_Escape);
        return ModalResult(d.result());
    });
    Main()->About1->trigger();
    // The box is hidden once its modal run returns.
    EXPECT_FALSE(FormAbout->isVisible());
}
} // namespace
