// The add, modify and delete commands: the cells and numbers they write, the files they save, and what
// a refused or cancelled command leaves alone.
#include "FormsFixture.h"
#include "platform/core/Exception.h"
#include "platform/core/SafeFile.h"
#include "records/DataFiles.h"
#include "records/EntryTable.h"
#include <QAction>
#include <QLabel>
#include <QTest>
#include <cstring>
#include <limits>

namespace {
// What a showing of the entry dialog puts into its fields.
int32_t Packed(QDate date) {
    // Packs the date at midnight, which is the form the entry counts and dados.kvb hold it in.
    return DateTimeToFileDate(TDateTime{date, QTime(0, 0)});
}

// The text cells stay fixed while the packed date is passed in, so a test can tell whether a
// preset was taken from the cell or from the number.
StoredEntry Stored(const char* type, int32_t packed, const char* remark = "") {
    StoredEntry e;
    e.texts = {"7/1/2006", type, "10.00 + 1 US$", "10", "3", "2", "36.50 US$", "50 mins", remark};
    e.amounts = {10, 1, 36.5, 50};
    e.counts = {packed, 10, 3, 2};
    return e;
}

// The 64 bytes of one record as dados.kvb holds it: 32 bytes of amounts, then 32 bytes of counts.
// Comparing these strings compares NaNs by their bits, where comparing the doubles would fail.
std::string Record(const EntryAmounts& a, const EntryCounts& c) {
    std::string bytes(64, '\0');
    std::memcpy(bytes.data(), &a, 32);
    std::memcpy(bytes.data() + 32, &c, 32);
    return bytes;
}

class CommandsTest : public FormsTest {
  protected:
    // Master holds every entry. View holds only what the filters let through, plus two rows
    // without an entry, so a RowCount of 3 means one shown entry and 2 means none.
    TStringGrid& Master() { return Saver->StringGrid1; }
    TStringGrid& View() { return FormRevivEvazirirMain->ViewTable; }

    // The texts of a master row as one line of the text file, without its line end.
    std::string Line(int row) {
        std::string line;
        // Every cell is followed by "|", the last one too, which is how a line of dados.kvr looks
        // before its CR LF.
        for (int c = 0; c < kColumnCount; ++c)
            line += Master().Cells(c, row) + "|";
        return line;
    }

    // A showing of the entry dialog that puts `f` into its fields and closes with `result`.
    void NextShowing(const Fields& f, ModalResult result = ModalResult::OK) {
        // Queued steps answer the showings of the dialog in order. The cast holds only for the
        // entry dialog, which the EXPECT checks.
        modalSteps.push_back([f, result](QDialog& dialog) {
            auto& d = static_cast<TFormAddGame&>(dialog);
            EXPECT_EQ(&d, FormAddGame);
            PutFields(d, f);
            return result;
        });
    }

    // A showing that leaves every field as the command preset it.
    void NextShowingUntouched(ModalResult result, std::function<void(TFormAddGame&)> check = {}) {
        // The check sees the fields exactly as the command filled them, since nothing is typed
        // into them.
        modalSteps.push_back([result, check](QDialog& dialog) {
            if (check) check(static_cast<TFormAddGame&>(dialog));
            return result;
        });
    }

    void Add(const Fields& f) {
        NextShowing(f);
        FormRevivEvazirirMain->Addtournament1->trigger();
    }

    // A right click on a row of the grid, as the context menu records it.
    void ContextMenuOn(int viewRow) {
        TGridView* grid = FormRevivEvazirirMain->StringGrid1;
        // Grid rows count the heading as row 0 and model rows do not, hence viewRow - 1. The
        // ASSERT checks that the point maps back to viewRow.
        const QRect cell = grid->visualRect(grid->model()->index(viewRow - 1, 0));
        const QPoint pos = grid->viewport()->mapTo(grid, cell.center());
        ASSERT_EQ(grid->GridRowAt(pos), viewRow);
        bool handled = false;
        // This only records the row. Modify1 and Delete1, triggered afterwards, act on the entry
        // that was under it.
        FormRevivEvazirirMain->StringGrid1ContextPopup(pos, handled);
    }

    std::vector<std::string> ErrorBoxes() const {
        std::vector<std::string> texts;
        for (const MessageBoxRequest& m : messages)
            if (m.title == "Kelvorn") texts.push_back(m.text);
        return texts;
    }
};

TEST_F(CommandsTest, AddWritesTheCellsAsTypedAndTheNumbersConverted) {
    Start();
    Fields f;
    f.itm = "007";
    f.prize = "36.50";
    f.remark = "final table";
    Add(f);

    // Exactly one showing of the dialog, and nothing else was modal.
    EXPECT_EQ(modalTitles, std::vector<std::string>{"Add Tournament"});
    ASSERT_EQ(EntryCount(Master()), 1);
    // The cells keep the typed text (007, 36.50), while the record holds the converted numbers (7,
    // 36.5).
    EXPECT_EQ(Line(1), "3/15/2026|Sit and Go|10 + 1 US$|9|007|2|36.50 US$|75 mins|final table|");
    const EntryRecord* record = RecordOf(Master(), 1);
    const EntryCounts counts{Packed(QDate(2026, 3, 15)), 9, 7, 2};
    // Compared as bytes, so every field must match, the packed date included.
    EXPECT_EQ(Record(record->amounts, record->counts), Record({10, 1, 36.5, 75}, counts));
    EXPECT_EQ(record->masterRow, 1);

    // The text file gets the same cells as the grid line, ended by CR LF.
    EXPECT_EQ(ReadFile("dados.kvr"), Line(1) + "\r\n");
    EXPECT_EQ(ReadFile("dados.kvb"), Record({10, 1, 36.5, 75}, counts));
    EXPECT_EQ(View().RowCount(), 3);
    // The view row points at the very record object of the master row.
    EXPECT_EQ(RecordOf(View(), 1), record);
    EXPECT_EQ(FormRevivEvazirirMain->LabelGames->Caption(), "1");
}

TEST_F(CommandsTest, EntryThatTheFiltersHideIsStoredAndSavedButNotShown) {
    Start();
    // From now on only live tournaments are shown. The added entry is of another type, so it is
    // saved but leaves the view empty and the games label at 0.
    FormRevivEvazirirMain->ComboTourneyType->SetText("Live tournament");
    FormRevivEvazirirMain->CheckTourneyTypeFilter->SetChecked(true);
    Add(Fields());

    EXPECT_EQ(EntryCount(Master()), 1);
    EXPECT_EQ(ReadFile("dados.kvr"), Line(1) + "\r\n");
    EXPECT_EQ(ReadFile("dados.kvb").size(), 64u);
    EXPECT_EQ(View().RowCount(), 2);
    EXPECT_EQ(FormRevivEvazirirMain->LabelGames->Caption(), "0");
}

TEST_F(CommandsTest, EmptyPrizeOutOfTheMoneyStandsForNothingWon) {
    Start();
    Fields f;
    f.placed = "7";
    // A prize of a single space with place 7 becomes 0 without any box.
    f.prize = " ";
    f.time = "90";
    Add(f);

    EXPECT_TRUE(messages.empty());
    ASSERT_EQ(EntryCount(Master()), 1);
    EXPECT_EQ(Master().Cells(ColPrize, 1), "0 US$");
    EXPECT_EQ(RecordOf(Master(), 1)->amounts.prize, 0.0);
}

TEST_F(CommandsTest, ModifyPresetsTheDialogFromTheEntryWithTodayForAPackedDateThatNamesNoDate) {
    // A date with a time of day. The time is ORed into the low 16 bits and must come back in the
    // dialog.
    const int32_t withTime = Packed(QDate(2006, 7, 1)) | (20 << 11 | 5 << 5 | 23); // 20:05:46
    // Day 1 with 13 in the month field, a value that names no date. Packed 0 names none either,
    // and both preset today.
    const int32_t month13 = (26 << 9 | 13 << 5 | 1) << 16;
    StoredEntry inEuro = Stored("Online tournament", 0);
    inEuro.texts[ColBuyIn] = "10.00 + 1 \x80";
    WriteEntries({Stored("Sit and Go", withTime, "first"), inEuro, Stored("Live tournament", month13)});
    Start();
    // The dialog's last currency is R$, yet each preset must show the entry's own currency.
    FormAddGame->ComboCoin->SetText("R$");
    const std::string files = ReadFile("dados.kvr") + ReadFile("dados.kvb");

    const TDateTime today{now.date(), QTime(0, 0)};
    // Only row 1 names a real date. The other two fall back to the fixture's today at midnight,
    // whatever their text cell says.
    const TDateTime expected[] = {{QDate(2006, 7, 1), QTime(20, 5, 46)}, today, today};
    const char* const currency[] = {"US$", "\x80", "US$"};
    for (int row = 1; row <= 3; ++row) {
        SCOPED_TRACE(row);
        ContextMenuOn(row);
        // `row` is copied because the check runs later, when Modify1 shows the dialog.
        NextShowingUntouched(ModalResult::Cancel, [&, row](TFormAddGame& d) {
            EXPECT_FALSE(d.ClearOnShow);
            EXPECT_EQ(d.DateTimePicker1->Value(), expected[row - 1]);
            EXPECT_EQ(d.ComboTourneyType->Text(), Master().Cells(ColType, row));
            // Amounts are taken from the record's numbers, not from the cells: the cells say 10.00
            // and 36.50 US$, the fields 10 and 36.5.
            EXPECT_EQ(d.EditBuyIn1->Text(), "10");
            EXPECT_EQ(d.EditBuyIn2->Text(), "1");
            EXPECT_EQ(d.ComboCoin->Text(), currency[row - 1]) << "the entry's own currency";
            EXPECT_EQ(d.LabelPrize->Caption(), currency[row - 1]);
            EXPECT_EQ(d.EditEntrants->Text(), "10");
            EXPECT_EQ(d.EditITM->Text(), "3");
            EXPECT_EQ(d.EditPlaced->Text(), "2");
            EXPECT_EQ(d.EditPrize->Text(), "36.5");
            EXPECT_EQ(d.EditTime->Text(), "50");
            EXPECT_EQ(d.EditOBS->Text(), Master().Cells(ColRemarks, row));
        });
        FormRevivEvazirirMain->Modify1->trigger();
    }
    EXPECT_EQ(modalTitles, std::vector<std::string>(3, "Modify Tournament Entry"));
    EXPECT_EQ(ReadFile("dados.kvr") + ReadFile("dados.kvb"), files) << "a cancelled modify writes nothing";
}

TEST_F(CommandsTest, NonFiniteAmountsAndExtremeCountsShowNumbersPresetEmptyFieldsAndSaveBackWhole) {
    const double nan = std::numeric_limits<double>::quiet_NaN(),
                 inf = std::numeric_limits<double>::infinity();
    const int64_t min = std::numeric_limits<int64_t>::min();
    StoredEntry notANumber = Stored("Sit and Go", 0), infinite = Stored("Sit and Go", 0),
                extreme = Stored("Sit and Go", 0), plain = Stored("Sit and Go", 0);
    notANumber.amounts = {nan, 1, nan, nan};
    infinite.amounts = {inf, -inf, inf, inf};
    // Every count is set to the int64_t minimum.
    extreme.counts = {min, min, min, min};
    WriteEntries({notANumber, infinite, extreme, plain});
    const std::string kvb = ReadFile("dados.kvb");
    Start();
    ASSERT_EQ(EntryCount(Master()), 4);

    // Only the finite amounts count: two full entries and the lone rake; the hourly result only the two
    // entries with a time, 51 over 100 minutes.
    TFormRevivEvazirirMain* m = FormRevivEvazirirMain;
    // Worked through: the finite buy-ins are 11 + 11 + the lone rake 1 = 23, the gains 36.5 * 2 =
    // 73, the net 73 - 23 = 50, and the ROI 50 / 23 = 217.4%.
    const std::vector<AnsiString> labels{m->LabelBuyIns->Caption(),   m->LabelTotalGains->Caption(),
                                         m->LabelNetGains->Caption(), m->LabelITM->Caption(),
                                         m->LabelROI->Caption(),      m->LabelGames->Caption(),
                                         m->LabelHours->Caption(),    m->LabelHourly->Caption()};
    EXPECT_EQ(labels, (std::vector<AnsiString>{"($ 23.00)", "$ 73.00", "$ 50.00", "100.0% ITM", "217.4% ROI",
                                               "4", "1.7 h", "$ 30.60"}));

    for (int row = 1; row <= 2; ++row) {
        SCOPED_TRACE(row);
        ContextMenuOn(row);
        NextShowingUntouched(ModalResult::Cancel, [row](TFormAddGame& d) {
            EXPECT_EQ(d.EditBuyIn1->Text(), "");
            // Row 1's rake of 1 is finite and shown. Each NaN or infinity gives an empty field
            // rather than a refused preset.
            EXPECT_EQ(d.EditBuyIn2->Text(), row == 1 ? "1" : "");
            EXPECT_EQ(d.EditPrize->Text(), "");
            EXPECT_EQ(d.EditTime->Text(), "");
        });
        m->Modify1->trigger();
    }
    EXPECT_TRUE(ErrorBoxes().empty()) << "no preset is refused";

    // Removing the plain entry saves the others back as they were read.
    ContextMenuOn(4);
    messageAnswers = {ModalResult::Yes};
    m->Delete1->trigger();
    // The first three records come back byte for byte, NaNs, infinities and extreme counts
    // included.
    EXPECT_EQ(ReadFile("dados.kvb"), kvb.substr(0, 3 * 64));
}

// The dialog's last currency must not slip into an entry of another currency.
TEST_F(CommandsTest, ModifyConfirmedUntouchedRebuildsTheCellsFromTheNumbersAndKeepsTheEntrysCurrency) {
    WriteEntries({Stored("Sit and Go", 0, "final table")});
    Start();
    // Both the dialog's last currency and the short date format change before the modify, so the
    // rebuilt line shows which of them it follows.
    FormAddGame->ComboCoin->SetText("R$");
    SetUserLocale(UserLocale{'.', QStringLiteral("d.M.yyyy")});
    ContextMenuOn(1);
    NextShowingUntouched(ModalResult::OK);
    FormRevivEvazirirMain->Modify1->trigger();

    ASSERT_EQ(EntryCount(Master()), 1);
    // The cells come from the numbers in the new format: 10 + 1 rather than 10.00 + 1, 36.5 rather
    // than 36.50, the date in d.M.yyyy, and US$ from the entry, not R$. The packed date 0 names no
    // date, so today is both preset and stored.
    EXPECT_EQ(Line(1), "17.12.2026|Sit and Go|10 + 1 US$|10|3|2|36.5 US$|50 mins|final table|");
    const EntryCounts counts{Packed(QDate(2026, 12, 17)), 10, 3, 2};
    EXPECT_EQ(ReadFile("dados.kvr"), Line(1) + "\r\n");
    EXPECT_EQ(ReadFile("dados.kvb"), Record({10, 1, 36.5, 50}, counts));
    EXPECT_EQ(View().Cells(ColPrize, 1), "36.5 US$") << "the view is rebuilt";
}

TEST_F(CommandsTest, NewAddAfterAModifyStartsWithItsValuesAndEmptyResultFields) {
    StoredEntry e = Stored("Live tournament", Packed(QDate(2006, 7, 1)), "x");
    e.texts[ColEntrants] = "180";
    e.texts[ColITM] = "18";
    e.amounts = {55, 5, 300, 200};
    WriteEntries({e});
    Start();
    // Whether the modify is cancelled or confirmed, the next Add presets the entry's type, buy-in,
    // rake, entrants, in-the-money count and date, and leaves placed, prize, time and remark
    // empty.
    for (ModalResult modifyResult : {ModalResult::Cancel, ModalResult::OK}) {
        ContextMenuOn(1);
        NextShowingUntouched(modifyResult);
        FormRevivEvazirirMain->Modify1->trigger();
        NextShowingUntouched(ModalResult::Cancel, [](TFormAddGame& d) {
            EXPECT_EQ(d.ComboTourneyType->Text(), "Live tournament");
            EXPECT_EQ(d.EditBuyIn1->Text(), "55");
            EXPECT_EQ(d.EditBuyIn2->Text(), "5");
            EXPECT_EQ(d.EditEntrants->Text(), "180");
            EXPECT_EQ(d.EditITM->Text(), "18");
            EXPECT_EQ(d.DateTimePicker1->Value().date, QDate(2006, 7, 1));
            for (TEdit* edit : {d.EditPlaced, d.EditPrize, d.EditTime, d.EditOBS})
                EXPECT_EQ(edit->Text(), "");
        });
        FormRevivEvazirirMain->Addtournament1->trigger();
    }
    // Both Adds were cancelled, so only the stored entry remains.
    EXPECT_EQ(EntryCount(Master()), 1);
}

TEST_F(CommandsTest, DeleteAsksFirstAndTheLastEntryGoneLeavesEmptyFiles) {
    WriteEntries({Stored("Sit and Go", 0)});
    Start();
    ContextMenuOn(1);
    // No is the answer to the question. The box text is built from the row's cells.
    messageAnswers = {ModalResult::No};
    FormRevivEvazirirMain->Delete1->trigger();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Are you sure you want to permanently remove this tournament entry?\n\n"
                                "Date: 7/1/2006\nType: Sit and Go\nBuy-in: 10.00 + 1 US$\nPlaced: 2\n"
                                "Prize: 36.50 US$");
    EXPECT_EQ(messages[0].title, "Confirm deletion");
    EXPECT_EQ(messages[0].buttons, MessageBoxRequest::YesNo);
    EXPECT_EQ(messages[0].icon, MessageBoxRequest::None);
    EXPECT_EQ(EntryCount(Master()), 1) << "No keeps the entry";

    messageAnswers = {ModalResult::Yes};
    FormRevivEvazirirMain->Delete1->trigger();
    // The grids keep their rows without entries, and both files remain but are emptied.
    EXPECT_EQ(Master().RowCount(), 2);
    EXPECT_EQ(View().RowCount(), 2);
    EXPECT_EQ(ReadFile("dados.kvr"), "");
    EXPECT_EQ(ReadFile("dados.kvb"), "");
}

TEST_F(CommandsTest, ModifyAndDeleteActOnTheEntryTheContextMenuWasOpenedOn) {
    WriteEntries({Stored("Sit and Go", 0, "A"), Stored("Live tournament", 0, "B"),
                  Stored("Live tournament", 0, "C"), Stored("Sit and Go", 0, "D")});
    Start();
    // Rows 1 to 4 hold A to D, so row 3 is C.
    ContextMenuOn(3); // C
    FormRevivEvazirirMain->ComboTourneyType->SetText("Live tournament");
    FormRevivEvazirirMain->CheckTourneyTypeFilter->SetChecked(true); // C is now shown in row 2
    // The delete removes C even though the filter has moved it to view row 2: the context menu
    // fixed the entry, not its row.
    FormRevivEvazirirMain->Delete1->trigger();
    ASSERT_EQ(EntryCount(Master()), 3);
    EXPECT_EQ(Master().Cells(ColRemarks, 3), "D");
    // After the delete, each record's masterRow is renumbered to match its row.
    for (int row = 1; row <= 3; ++row)
        EXPECT_EQ(RecordOf(Master(), row)->masterRow, row);

    FormRevivEvazirirMain->CheckTourneyTypeFilter->SetChecked(false);
    // With the filter off and C gone, row 3 now shows D.
    ContextMenuOn(3); // D, now in master row 3
    Fields f;
    f.type = "Sit and Go";
    f.remark = "D modified";
    NextShowing(f);
    FormRevivEvazirirMain->Modify1->trigger();
    EXPECT_EQ(Master().Cells(ColRemarks, 3), "D modified");
    EXPECT_EQ(Master().Cells(ColRemarks, 2), "B");
}

// Ctrl+M and Del act on the grid's current and selected rows, not on the row of the context menu.
TEST_F(CommandsTest, ShortcutsDoNothingWithoutASelectedRow) {
    WriteEntries({Stored("Sit and Go", 0, "A"), Stored("Sit and Go", 0, "B")});
    Start();
    TGridView* grid = FormRevivEvazirirMain->StringGrid1;
    // The context menu records row 2, but there is no selection, so both shortcuts must do
    // nothing: no dialog, no question, no entry removed.
    grid->setFocus();
    grid->selectionModel()->clear();
    ContextMenuOn(2);
    QTest::keyClick(grid, Qt::Key_M, Qt::ControlModifier);
    QTest::keyClick(grid, Qt::Key_Delete);
    EXPECT_TRUE(modalTitles.empty());
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(EntryCount(Master()), 2);
}

// A value that does not convert is told like a missing one, naming its field, and the dialog comes back
// with everything as typed; nothing is stored until every value converts.
TEST_F(CommandsTest, ValueThatDoesNotConvertIsReportedWithItsFieldAndTheDialogShownAgain) {
    // Member pointers let one loop fill a different field and check a different edit in each case.
    struct Case {
        AnsiString Fields::*field;
        const char* text;
        const char* message; // the first value in the order of conversion that fails
        TEdit* TFormAddGame::*focus;
    };
    // An empty string counts as a value that does not convert. Spaces around the text are dropped
    // before the message quotes it (" 1.. " becomes '1..'), and 2147483648 is one past the largest
    // 32-bit int.
    const Case cases[] = {
        {&Fields::buyIn, "1.2.3", "'1.2.3' is not a valid floating point value (Buy-in).",
         &TFormAddGame::EditBuyIn1},
        {&Fields::rake, "", "'' is not a valid floating point value (Rake).", &TFormAddGame::EditBuyIn2},
        {&Fields::prize, ".", "'.' is not a valid floating point value (Prize).", &TFormAddGame::EditPrize},
        {&Fields::time, " 1.. ", "'1..' is not a valid floating point value (Time).",
         &TFormAddGame::EditTime},
        {&Fields::entrants, "", "'' is not a valid integer value (Entrants).", &TFormAddGame::EditEntrants},
        {&Fields::itm, "2147483648", "'2147483648' is not a valid integer value (In the money).",
         &TFormAddGame::EditITM},
    };
    WriteEntries({Stored("Sit and Go", 0)});
    Start();
    const std::string files = ReadFile("dados.kvr") + ReadFile("dados.kvb");
    const std::string line = Line(1);
    const EntryRecord before = *RecordOf(Master(), 1);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Fields f;
        f.*c.field = c.text;
        if (c.field != &Fields::entrants && c.field != &Fields::itm)
            f.entrants = "x"; // converted after every decimal number: it must not be the one reported
        f.placed = "5";
        f.remark = "as typed";
        const auto keeps = [&f, &c](TFormAddGame& d) {
            // Focus is on the edit that failed, and every field still holds its typed text.
            EXPECT_EQ(d.focusWidget(), d.*c.focus);
            EXPECT_EQ((d.*c.focus)->Text(), f.*c.field);
            EXPECT_EQ(d.EditPlaced->Text(), "5");
            EXPECT_EQ(d.EditOBS->Text(), "as typed");
        };

        // Each case runs through Add and then Modify. Each command shows the dialog with `f`,
        // refuses it, and then the second showing is cancelled.
        messages.clear();
        NextShowing(f);
        NextShowingUntouched(ModalResult::Cancel, keeps);
        FormRevivEvazirirMain->Addtournament1->trigger();
        ContextMenuOn(1);
        NextShowing(f);
        NextShowingUntouched(ModalResult::Cancel, keeps);
        FormRevivEvazirirMain->Modify1->trigger();

        // One Error box per command, and both name the same field.
        ASSERT_EQ(messages.size(), 2u);
        for (const MessageBoxRequest& m : messages) {
            EXPECT_EQ(m.text, c.message);
            EXPECT_EQ(m.title, "Error");
        }
        // Neither command changed the entry, the view or the files.
        ASSERT_EQ(EntryCount(Master()), 1);
        EXPECT_EQ(Line(1), line);
        EXPECT_EQ(Record(RecordOf(Master(), 1)->amounts, RecordOf(Master(), 1)->counts),
                  Record(before.amounts, before.counts));
        EXPECT_EQ(View().RowCount(), 3);
        EXPECT_EQ(ReadFile("dados.kvr") + ReadFile("dados.kvb"), files);
    }

    // Mended at the second showing: stored then.
    Fields f;
    f.prize = "1.2.3";
    NextShowing(f);
    // The second showing replaces the bad prize and confirms, so the entry is stored at that
    // point.
    NextShowingUntouched(ModalResult::OK, [](TFormAddGame& d) { d.EditPrize->SetText("12.5"); });
    FormRevivEvazirirMain->Addtournament1->trigger();
    ASSERT_EQ(EntryCount(Master()), 2);
    EXPECT_EQ(Master().Cells(ColPrize, 2), "12.5 US$");
    EXPECT_EQ(RecordOf(Master(), 2)->amounts.prize, 12.5);
}

TEST_F(CommandsTest, SaveThatFailsIsReportedAndTheEntryStaysInMemory) {
    Start();
    // step.rfind(x, 0) == 0 is a prefix test: every step whose name starts with "commit" fails as
    // a full disk would.
    SetFileFaultHook([](const std::string& step) {
        if (step.rfind("commit", 0) == 0) throw EFileError("No space left on device");
    });
    Add(Fields());
    // Cleared right after the Add, so no later file step fails.
    SetFileFaultHook({});

    const std::vector<std::string> errors = ErrorBoxes();
    ASSERT_EQ(errors.size(), 1u);
    // rfind at 0 again: the box text must begin with this sentence.
    EXPECT_EQ(errors[0].rfind("The entries could not be saved and stay in memory only.", 0), 0u) << errors[0];
    EXPECT_EQ(EntryCount(Master()), 1);
    EXPECT_EQ(View().RowCount(), 3);
    // The failed commit leaves no dados.kvr behind, while the entry stays in both grids.
    EXPECT_FALSE(FileExists("dados.kvr"));
}
} // namespace

namespace {
// Another program rewrote the data files while the program ran: the next change leaves them as
// they are, writes the entries beside them and says so in the error box.
TEST_F(CommandsTest, ChangeAfterAnotherProgramRewroteThePairLeavesItAndSaysWhereTheEntriesAre) {
    WriteEntries({Stored("Sit and Go", Packed(QDate(2006, 1, 7)))});
    Start();
    const std::string text = "1/1/2020|Written elsewhere|1 + 0 US$|2|1|1|0 US$|5 mins||\r\n";
    // Rewritten after Start has read the pair, as another program would do.
    WriteFile("dados.kvr", text);
    Add(Fields());

    // The messages use the canonical folder path, so the expectation also resolves any symbolic
    // link in the temporary path.
    const std::string full = QDir(folder.path()).canonicalPath().toStdString();
    const std::vector<std::string> errors = ErrorBoxes();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0],
              "Another program has changed dados.kvr in " + full +
                  " since Kelvorn last read or wrote the data files, so they are left as they are. "
                  "The entries in memory are written beside them as \"" +
                  full + "/dados.kvr.conflict-20261217-093000\" and \"" + full +
                  "/dados.kvb.conflict-20261217-093000\". Restarting Kelvorn loads the folder's files.");
    EXPECT_EQ(ReadFile("dados.kvr"), text);
    // The file keeps the other program's line, while memory holds the stored entry and the new
    // one.
    EXPECT_EQ(EntryCount(Master()), 2);
    std::string copy = ReadFile("dados.kvr.conflict-20261217-093000");
    // The copy holds the two entries in memory, one CR LF line each.
    EXPECT_EQ(std::count(copy.begin(), copy.end(), '\n'), 2);
    const std::string where = "The entries are being kept in \"" + full + "/dados.kvr.conflict-20261217-093000\" and \"" +
                              full + "/dados.kvb.conflict-20261217-093000\" until Kelvorn is restarted.";
    ASSERT_NE(FormRevivEvazirirMain->LabelKeptAside, nullptr);
    EXPECT_EQ(FormRevivEvazirirMain->LabelKeptAside->text().toStdString(), where);

    // Later changes of the run replace the same copies without another box.
    now = now.addSecs(61);
    Add(Fields());
    Add(Fields());
    EXPECT_EQ(ErrorBoxes().size(), 1u);
    copy = ReadFile("dados.kvr.conflict-20261217-093000");
    EXPECT_EQ(std::count(copy.begin(), copy.end(), '\n'), 4);
    // Four entries give 4 lines and 4 records of 64 bytes, with still exactly two conflict files
    // and a single box.
    EXPECT_EQ(ReadFile("dados.kvb.conflict-20261217-093000").size(), 4 * 64u);
    EXPECT_EQ(ReadFile("dados.kvr"), text);
    EXPECT_EQ(QDir(folder.path()).entryList({QStringLiteral("*.conflict-*")}).size(), 2);
    EXPECT_EQ(FormRevivEvazirirMain->LabelKeptAside->text().toStdString(), where);
}
} // namespace

namespace {
// Place 900 of 850 entrants is a line that a CSV import refuses. Loading keeps it as stored, both
// in the cell and in the counts.
TEST_F(CommandsTest, EntryWithAPlaceBehindTheFieldLoadsAsTheFileHoldsIt) {
    StoredEntry e = Stored("Live tournament", Packed(QDate(2006, 7, 1)));
    e.texts[ColEntrants] = "850";
    e.texts[ColPlaced] = "900";
    e.counts = {Packed(QDate(2006, 7, 1)), 850, 3, 900};
    WriteEntries({e});
    Start();
    ASSERT_EQ(EntryCount(Master()), 1);
    EXPECT_EQ(View().Cells(ColPlaced, 1), "900");
    EXPECT_EQ(RecordOf(View(), 1)->counts.placeFinished, 900);
}
} // namespace
