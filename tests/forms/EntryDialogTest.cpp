// The entry dialog: its controls, the input rules of its fields, the currency label and the required
// fields that show it again.
#include "FormsFixture.h"
#include "records/EntryTable.h"
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QTest>
#include <QToolTip>
#include <cstring>

namespace {
const char* const kPlaceMissing = "Please fill the place you finished the tournament.";
const char* const kPrizeMissing = "Please fill the prize money you won.";
const char* const kTimeMissing = "Please fill the approximate time you played at the tournament";
const char* const kPlaceBeyondField = "The place cannot be greater than the number of entrants.";

// Compares every field of the dialog with `f`. The date is read from the picker's value, not its
// text. Each check is an EXPECT, so one differing field does not stop the others from being
// reported.
void ExpectFields(const TFormAddGame& d, const Fields& f) {
    EXPECT_EQ(d.ComboTourneyType->Text(), f.type);
    EXPECT_EQ(d.EditBuyIn1->Text(), f.buyIn);
    EXPECT_EQ(d.EditBuyIn2->Text(), f.rake);
    EXPECT_EQ(d.ComboCoin->Text(), f.currency);
    EXPECT_EQ(d.EditEntrants->Text(), f.entrants);
    EXPECT_EQ(d.EditITM->Text(), f.itm);
    EXPECT_EQ(d.DateTimePicker1->Value().date, f.date);
    EXPECT_EQ(d.EditPlaced->Text(), f.placed);
    EXPECT_EQ(d.EditPrize->Text(), f.prize);
    EXPECT_EQ(d.EditTime->Text(), f.time);
    EXPECT_EQ(d.EditOBS->Text(), f.remark);
}

// Types `text` one key at a time; QTest's own typing takes Latin-1 only.
void TypeChars(QWidget* w, const QString& text) {
    // Each character is sent as one press and one release. The key code is Key_A every time; only
    // the event text carries the character. Because the text is not run through Latin-1,
    // characters outside it still reach the field as typed.
    for (QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &release);
    }
}

// Checks that the modal dialog being answered is the entry form before casting, so a step that
// meets some other dialog is reported.
TFormAddGame& EntryDialog(QDialog& dialog) {
    EXPECT_EQ(&dialog, static_cast<QDialog*>(FormAddGame));
    return static_cast<TFormAddGame&>(dialog);
}

class EntryDialogTest : public FormsTest {
  protected:
    // Start runs at once after the base set-up, so every test here begins with the forms already
    // built and no entries written beforehand.
    void SetUp() override {
        FormsTest::SetUp();
        Start();
    }

    // A showing that fills in `f` and closes with `result`.
    void NextShowing(const Fields& f, ModalResult result = ModalResult::OK) {
        // `f` and `result` are captured by value. The step runs later, during a trigger, when
        // NextShowing's parameters no longer exist.
        modalSteps.push_back([f, result](QDialog& dialog) {
            PutFields(EntryDialog(dialog), f);
            return result;
        });
    }

    // A showing that finds `f` still there, and the focus in `focus` when one is named, and closes
    // with `result`.
    void NextShowingKeeps(const Fields& f, ModalResult result, TEdit* TFormAddGame::*focus = nullptr) {
        // A repeat showing is recognised by ClearOnShow being false, and is checked before any
        // field is compared. A null `focus` skips the focus check.
        modalSteps.push_back([f, result, focus](QDialog& dialog) {
            TFormAddGame& d = EntryDialog(dialog);
            EXPECT_FALSE(d.ClearOnShow);
            ExpectFields(d, f);
            if (focus) {
                // The member pointer selects the edit on this dialog; for example,
                // &TFormAddGame::EditPrize gives its prize edit.
                EXPECT_EQ(dialog.focusWidget(), d.*focus);
            }
            return result;
        });
    }

    // A field shown and focused, emptied, ready for typing.
    static TEdit* Focused(TEdit* edit) {
        // The form is shown outside any modal step, so the typing tests can drive the field
        // directly. The text is emptied after focusing, leaving the field blank with the focus in
        // it.
        FormAddGame->show();
        edit->setFocus();
        edit->SetText("");
        return edit;
    }

    // Nothing stored means that the grid has no entry row and that neither data file exists.
    void ExpectNothingStored() {
        EXPECT_EQ(EntryCount(Saver->StringGrid1), 0);
        EXPECT_FALSE(FileExists("dados.kvr"));
        EXPECT_FALSE(FileExists("dados.kvb"));
    }
};

TEST_F(EntryDialogTest, OpensWithTheTypeFocusedAndTabsThroughTheFieldsInTheirOrder) {
    TFormAddGame& d = *FormAddGame;
    EXPECT_EQ(d.windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint), Qt::WindowFlags())
        << "no title-bar buttons";
    modalSteps.push_back([](QDialog& dialog) {
        TFormAddGame& d = EntryDialog(dialog);
        // The dialog is activated and waited for, so the focus readings and the Tab presses act on
        // this window.
        dialog.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
        const std::vector<QWidget*> order = {d.ComboTourneyType, d.ButtonAddTourneyType,
                                             d.EditBuyIn1,       d.EditBuyIn2,
                                             d.ComboCoin,        d.ButtonAddCurrency,
                                             d.EditEntrants,     d.EditITM,
                                             d.DateTimePicker1,  d.EditPlaced,
                                             d.EditPrize,        d.EditTime,
                                             d.EditOBS,          d.Button2,
                                             d.Button1};
        std::vector<QWidget*> seen;
        // One focus reading is taken per widget in `order`, with a Tab after each: 15 readings in
        // all. The first reading is where the dialog opened. The Tab after Button1 is pressed but
        // not checked.
        for (size_t i = 0; i < order.size(); ++i) {
            seen.push_back(QApplication::focusWidget());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        EXPECT_EQ(seen, order);
        // Every text is shown whole.
        for (QLabel* label : dialog.findChildren<QLabel*>())
            EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
        // A button must be strictly wider than its text's advance, leaving room for its frame.
        for (QPushButton* button : dialog.findChildren<QPushButton*>())
            EXPECT_GT(button->width(), button->fontMetrics().horizontalAdvance(button->text()))
                << button->text().toStdString();
        // The focus is left on the remark field, so the second showing proves it goes back to the
        // type box.
        d.EditOBS->setFocus();
        return ModalResult::Cancel;
    });
    // The focus comes back to the type at the next showing, wherever it was left.
    modalSteps.push_back([](QDialog& dialog) {
        EXPECT_EQ(dialog.focusWidget(), EntryDialog(dialog).ComboTourneyType);
        return ModalResult::Cancel;
    });
    // Each trigger shows the dialog once and consumes one pushed step, in order. Two titles are
    // therefore expected.
    FormRevivEvazirirMain->Addtournament1->trigger();
    FormRevivEvazirirMain->Addtournament1->trigger();
    EXPECT_EQ(modalTitles, (std::vector<std::string>{"Add Tournament", "Add Tournament"}));
}

TEST_F(EntryDialogTest, LaterShowingsOpenWhereTheLastOneWasLeft) {
    // `first` is captured by reference. Both steps run inside the triggers below, while it is
    // still alive.
    QPoint first;
    modalSteps.push_back([&first](QDialog& dialog) {
        first = dialog.pos();
        // Moves the dialog 40 right and 30 down, for example from (100,100) to (140,130). The next
        // showing must open at that point.
        dialog.move(first + QPoint(40, 30));
        dialog.setAttribute(Qt::WA_Moved, false); // as when the user drags it: Qt would centre it again
        return ModalResult::Cancel;
    });
    modalSteps.push_back([&first](QDialog& dialog) {
        EXPECT_EQ(dialog.pos(), first + QPoint(40, 30));
        return ModalResult::Cancel;
    });
    FormRevivEvazirirMain->Addtournament1->trigger();
    FormRevivEvazirirMain->Addtournament1->trigger();
}

TEST_F(EntryDialogTest, EachMissingRequiredFieldIsReportedAndTheDialogShownAgainWithEveryValueKept) {
    struct Case {
        const char *placed, *itm, *prize, *time, *message;
        TEdit* TFormAddGame::*focus; // where the user goes on typing
    };
    // The cases trace the order of the checks: place, then prize, then time. When all three are
    // empty, only the place message appears. With nine entrants, placed 10 gives the
    // place-beyond-field message even when the prize is missing, or when itm is 12.
    const Case cases[] = {
        {"", "3", "50", "90", kPlaceMissing, &TFormAddGame::EditPlaced},
        {"2", "3", "", "90", kPrizeMissing, &TFormAddGame::EditPrize},
        {"3", "3", "", "90", kPrizeMissing, &TFormAddGame::EditPrize},
        {"1", "3", "50", "", kTimeMissing, &TFormAddGame::EditTime},
        {"", "3", "", "", kPlaceMissing, &TFormAddGame::EditPlaced}, // only the first is told
        {"2", "3", "", "", kPrizeMissing, &TFormAddGame::EditPrize},
        // Nine entrants: a tenth place cannot be, whatever else is missing.
        {"10", "3", "", "", kPlaceBeyondField, &TFormAddGame::EditPlaced},
        {"10", "12", "", "90", kPlaceBeyondField, &TFormAddGame::EditPlaced},
    };
    // The message and title lists are emptied for each case, so the counts below belong to that
    // case alone. Nothing is stored in any case, so the grid stays empty across the loop.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("placed '") + c.placed + "', itm '" + c.itm + "', prize '" + c.prize +
                     "', time '" + c.time + "'");
        messages.clear();
        modalTitles.clear();
        Fields f;
        f.placed = c.placed;
        f.itm = c.itm;
        f.prize = c.prize;
        f.time = c.time;
        f.remark = "bubble";
        // Two steps are queued per case. The first fills the fields and presses OK. The second,
        // shown after the error, must find the same values and focus, then cancels.
        NextShowing(f);
        NextShowingKeeps(f, ModalResult::Cancel, c.focus);
        FormRevivEvazirirMain->Addtournament1->trigger();

        // ASSERT ends the case when no message came, since messages[0] would otherwise be read.
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, c.message);
        EXPECT_EQ(messages[0].title, "Error");
        EXPECT_EQ(messages[0].buttons, MessageBoxRequest::Ok);
        EXPECT_EQ(messages[0].icon, MessageBoxRequest::None);
        // Two showings: the first, and the one after the error.
        EXPECT_EQ(modalTitles.size(), 2u);
        // The flag stays false after this cancel. The next test shows that an accepted entry sets
        // it.
        EXPECT_FALSE(FormAddGame->ClearOnShow);
        ExpectNothingStored();
    }
}

TEST_F(EntryDialogTest, FieldFilledAtTheSecondShowingIsAccepted) {
    Fields f;
    f.placed = "1";
    f.prize = "50";
    f.time = "";
    NextShowing(f);
    // The second showing only fills in the time. Every other value stays from the first showing
    // and goes into the stored entry.
    modalSteps.push_back([](QDialog& dialog) {
        EntryDialog(dialog).EditTime->SetText("90");
        return ModalResult::OK;
    });
    FormRevivEvazirirMain->Addtournament1->trigger();

    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, kTimeMissing);
    // After the entry is stored, ClearOnShow is true, so the next new entry starts with its result
    // fields cleared.
    EXPECT_TRUE(FormAddGame->ClearOnShow);
    ASSERT_EQ(EntryCount(Saver->StringGrid1), 1);
    // Row 1 is the first entry row. A time of 90 is stored as "90 mins".
    EXPECT_EQ(Saver->StringGrid1.Cells(ColTime, 1), "90 mins");
}

TEST_F(EntryDialogTest, PlaceOrPlacesPaidThatIsNoIntegerIsReportedWithItsFieldAndTheDialogShownAgain) {
    struct Case {
        const char *placed, *itm, *message;
        TEdit* TFormAddGame::*focus;
    };
    // 2147483648 is one past the 32-bit maximum of 2147483647, so it is refused. " 99999999999 "
    // is too large as well, and the message quotes it without its surrounding spaces. Each message
    // names its field in brackets.
    const Case cases[] = {
        {"2", "", "'' is not a valid integer value (In the money).", &TFormAddGame::EditITM},
        {"2147483648", "3", "'2147483648' is not a valid integer value (Placed).", &TFormAddGame::EditPlaced},
        {"2", " 99999999999 ", "'99999999999' is not a valid integer value (In the money).",
         &TFormAddGame::EditITM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        messages.clear();
        modalTitles.clear();
        Fields f;
        f.placed = c.placed;
        f.itm = c.itm;
        // The prize is left empty, yet the integer message is the one reported. The integer checks
        // therefore come before the prize check.
        f.prize = "";
        NextShowing(f);
        NextShowingKeeps(f, ModalResult::Cancel, c.focus);
        FormRevivEvazirirMain->Addtournament1->trigger();

        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, c.message);
        EXPECT_EQ(messages[0].title, "Error");
        EXPECT_EQ(modalTitles.size(), 2u) << "the dialog is shown again";
        ExpectNothingStored();
    }
}

TEST_F(EntryDialogTest, CancelAtAnyShowingStoresNothing) {
    Fields f;
    // Default fields, cancelled at the first showing: no message, no grid row and no data file.
    NextShowing(f, ModalResult::Cancel);
    FormRevivEvazirirMain->Addtournament1->trigger();
    EXPECT_TRUE(messages.empty());
    ExpectNothingStored();
}

TEST_F(EntryDialogTest, ForbiddenCharacterTypedIsUndoneWithOneBeep) {
    struct Case {
        TEdit* TFormAddGame::*field;
        const char* before;
        const char* typed;
        const char* after;
        int beeps;
    };
    // Each case has at most one refused character. " 1" loses its space, "36;5" becomes "365" and
    // "1e3" becomes "13". The buy-in fields take repeated full stops while typing, as the case
    // comment notes.
    const Case cases[] = {
        {&TFormAddGame::EditEntrants, "12", "a", "12", 1},
        {&TFormAddGame::EditEntrants, "12", "3", "123", 0},
        {&TFormAddGame::EditITM, "1", ".", "1", 1},
        {&TFormAddGame::EditPlaced, "", " 1", "1", 1},
        {&TFormAddGame::EditBuyIn1, "", "1.5", "1.5", 0},
        {&TFormAddGame::EditBuyIn2, "", "1.2.3", "1.2.3", 0}, // the number conversion refuses it later
        {&TFormAddGame::EditPrize, "", "36;5", "365", 1},
        {&TFormAddGame::EditTime, "", "1e3", "13", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.before) + " + " + c.typed);
        // `before` is typed first and the beep count is reset afterwards, so only the beeps caused
        // by `typed` are counted.
        TEdit* edit = Focused(FormAddGame->*c.field);
        TypeText(edit, QString::fromLatin1(c.before));
        ResetBeepCount();
        TypeText(edit, QString::fromLatin1(c.typed));
        EXPECT_EQ(edit->Text(), c.after);
        EXPECT_EQ(BeepCount(), c.beeps);
    }
}

TEST_F(EntryDialogTest, MinusSignIsRefusedInEveryNumberField) {
    // In each of the seven number fields, "-5" leaves "5" with one beep: the minus is refused, and
    // the digit after it still goes in.
    for (TEdit* TFormAddGame::*field :
         {&TFormAddGame::EditBuyIn1, &TFormAddGame::EditBuyIn2, &TFormAddGame::EditEntrants,
          &TFormAddGame::EditITM, &TFormAddGame::EditPlaced, &TFormAddGame::EditPrize,
          &TFormAddGame::EditTime}) {
        TEdit* edit = Focused(FormAddGame->*field);
        ResetBeepCount();
        TypeText(edit, QStringLiteral("-5"));
        EXPECT_EQ(edit->Text(), "5");
        EXPECT_EQ(BeepCount(), 1);
    }
}

// A full stop typed under a comma locale would otherwise be refused unheard and 30.5 stored as 305.
TEST_F(EntryDialogTest, EitherSeparatorTypedInADecimalFieldBecomesTheUsersOne) {
    struct Case {
        char separator;
        TEdit* TFormAddGame::*field;
        const char *typed, *after;
    };
    // Either separator typed becomes the locale's own, with no beep. For example, "30.5" under ','
    // becomes "30,5", and "1,2,3" under '.' becomes "1.2.3".
    const Case cases[] = {
        {',', &TFormAddGame::EditPrize, "30.5", "30,5"}, {',', &TFormAddGame::EditPrize, "30,5", "30,5"},
        {'.', &TFormAddGame::EditPrize, "30,5", "30.5"}, {',', &TFormAddGame::EditBuyIn1, "2.5", "2,5"},
        {',', &TFormAddGame::EditBuyIn2, ".5", ",5"},    {'.', &TFormAddGame::EditTime, "1,2,3", "1.2.3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.separator) + " " + c.typed);
        SetUserLocale(UserLocale{c.separator, QStringLiteral("d.M.yyyy")});
        TEdit* edit = Focused(FormAddGame->*c.field);
        ResetBeepCount();
        TypeText(edit, QString::fromLatin1(c.typed));
        EXPECT_EQ(edit->Text(), c.after);
        EXPECT_EQ(BeepCount(), 0);
        // The cursor must end after the converted text. For "30,5" that is position 4.
        EXPECT_EQ(edit->cursorPosition(), int(std::strlen(c.after)));
    }

    // In a whole-number field, both ',' and '.' are refused: "1,." leaves "1" and two beeps. The
    // count was last reset in the loop, whose final case had no beep, so both beeps come from this
    // typing.
    SetUserLocale(UserLocale{',', QStringLiteral("d.M.yyyy")});
    TEdit* entrants = Focused(FormAddGame->EditEntrants);
    TypeText(entrants, QStringLiteral("1,."));
    EXPECT_EQ(entrants->Text(), "1") << "a whole number takes no separator";
    EXPECT_EQ(BeepCount(), 2);
}

// The beep is silent on many desktops: a refusal also says why, at the field.
TEST_F(EntryDialogTest, RefusedCharacterIsExplainedAtTheField) {
    // `field` is a QWidget, so edits and combo boxes share one table. Decimal fields name their
    // separator in the tip, whole-number fields name none, and text fields quote the refused
    // character.
    struct Case {
        QWidget* field;
        char separator;
        QString typed, tip;
    };
    const TFormAddGame& d = *FormAddGame;
    const Case cases[] = {
        {d.EditPrize, ',', "a", "Only digits and ',' can be typed here"},
        {d.EditTime, '.', "-", "Only digits and '.' can be typed here"},
        {d.EditEntrants, ',', ",", "Only digits can be typed here"},
        {d.EditOBS, '.', QString::fromUtf8("\u0141"),
         QString::fromUtf8("'\u0141' cannot be stored in Kelvorn's files")},
        {d.EditOBS, '.', "|", "'|' cannot be stored in Kelvorn's files"},
        {d.ComboTourneyType, '.', "|", "'|' cannot be stored in Kelvorn's files"},
        {d.ComboCoin, '.', QString::fromUtf8("\u2660"),
         QString::fromUtf8("'\u2660' cannot be stored in Kelvorn's files")},
    };
    FormAddGame->show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tip.toStdString());
        SetUserLocale(UserLocale{c.separator, QStringLiteral("d.M.yyyy")});
        QWidget* field = c.field;
        field->setFocus();
        // Any tip left by the previous case is hidden first, so isVisible proves that this refusal
        // showed its own tip.
        QToolTip::hideText();
        ResetBeepCount();
        // TypeChars is used because some of these characters lie outside Latin-1.
        TypeChars(field, c.typed);
        EXPECT_EQ(BeepCount(), 1);
        EXPECT_TRUE(QToolTip::isVisible());
        EXPECT_EQ(QToolTip::text(), c.tip);
    }
    QToolTip::hideText();
}

TEST_F(EntryDialogTest, PastedTextWithOneLetterIsUndoneAsAWhole) {
    // Pasting "12a45" with Ctrl+V is undone as a whole, not just its letter. The field is left
    // empty and one beep sounds for the paste.
    TEdit* prize = Focused(FormAddGame->EditPrize);
    QApplication::clipboard()->setText(QStringLiteral("12a45"));
    ResetBeepCount();
    QTest::keyClick(prize, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(prize->Text(), "");
    EXPECT_EQ(BeepCount(), 1);
}

TEST_F(EntryDialogTest, ForbiddenCharactersSetByTheProgramStayWithOneBeepEach) {
    ResetBeepCount();
    // Text set by the program is kept as it is. Its two refused characters, 'a' and '-', each give
    // one beep.
    FormAddGame->EditEntrants->SetText("1a-2");
    EXPECT_EQ(FormAddGame->EditEntrants->Text(), "1a-2");
    EXPECT_EQ(BeepCount(), 2);
}

TEST_F(EntryDialogTest, BarAndCharactersOutsideTheCodePageAreRefusedWhereTypesCurrencyAndRemarkAreTyped) {
    FormAddGame->show();
    for (QWidget* field : std::initializer_list<QWidget*>{FormAddGame->ComboTourneyType,
                                                          FormAddGame->ComboCoin, FormAddGame->EditOBS}) {
        field->setFocus();
        // Combo boxes and edits are emptied through their own SetText.
        if (auto* combo = qobject_cast<TComboBox*>(field))
            combo->SetText("");
        else
            static_cast<TEdit*>(field)->SetText("");
        ResetBeepCount();
        // Of the five characters typed, the bar and one character the code page lacks are refused,
        // giving two beeps. The last character is stored as the single byte the expected text
        // shows.
        TypeChars(field, QString::fromUtf8("a|b\u4e2d\u20ac"));
        const AnsiString text = qobject_cast<TComboBox*>(field) ? static_cast<TComboBox*>(field)->Text()
                                                                : static_cast<TEdit*>(field)->Text();
        EXPECT_EQ(text, "ab\x80") << field->metaObject()->className();
        EXPECT_EQ(BeepCount(), 2);
    }
}

TEST_F(EntryDialogTest, ResultFieldsAreClearedForANewEntryOnly) {
    Fields f;
    f.remark = "deep run";
    NextShowing(f, ModalResult::Cancel);
    FormRevivEvazirirMain->Addtournament1->trigger();

    // Executing with ClearOnShow false shows every value exactly as it was left.
    FormAddGame->ClearOnShow = false;
    modalSteps.push_back([f](QDialog& dialog) {
        ExpectFields(EntryDialog(dialog), f);
        return ModalResult::Cancel;
    });
    FormAddGame->Execute();

    modalSteps.push_back([f](QDialog& dialog) {
        Fields cleared = f;
        // Only the four result fields are emptied for a new entry. Type, buy-in, rake, currency,
        // entrants, itm and date stay.
        cleared.placed = cleared.prize = cleared.time = cleared.remark = "";
        ExpectFields(EntryDialog(dialog), cleared);
        return ModalResult::Cancel;
    });
    FormRevivEvazirirMain->Addtournament1->trigger();
}

TEST_F(EntryDialogTest, PrizeLabelShowsTheChosenCurrencyFromTheFirstShowingAndFollowsTheUser) {
    TComboBox* coin = FormAddGame->ComboCoin;
    coin->SetText("\x80"); // as the settings or a modify set it
    // The items are set after the text, and the label must still follow the text.
    coin->SetItems({"EUR", "R$"});
    modalSteps.push_back([coin](QDialog& dialog) {
        TFormAddGame& d = EntryDialog(dialog);
        EXPECT_EQ(d.LabelPrize->Caption(), "\x80");
        EXPECT_EQ(d.Label4->Caption(), "Placed:");
        coin->setFocus();
        coin->SetText("");
        // Typing in the currency box changes the label at once, while the dialog is still open.
        TypeText(coin, QStringLiteral("GBP"));
        EXPECT_EQ(d.LabelPrize->Caption(), "GBP");
        return ModalResult::Cancel;
    });
    FormRevivEvazirirMain->Addtournament1->trigger();
    // One showing only: a cancel stores nothing and does not show the dialog again.
    EXPECT_EQ(modalTitles.size(), 1u);
}

TEST_F(EntryDialogTest, TypeOrCurrencyPickedFromAListItemWithABarIsRefusedAtOk) {
    struct Case {
        TComboBox* TFormAddGame::*combo;
        const char* message;
    };
    const Case cases[] = {
        {&TFormAddGame::ComboTourneyType,
         "The tournament type cannot contain the character \"|\": it separates the fields of the data file."},
        {&TFormAddGame::ComboCoin,
         "The currency cannot contain the character \"|\": it separates the fields of the data file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        messages.clear();
        TComboBox* combo = FormAddGame->*c.combo;
        const AnsiString before = combo->Text();
        // Picking an item by index does not go through the typing check. The bar can therefore
        // reach OK, where it must be refused.
        combo->SetItems({"A|B", "C"});
        modalSteps.push_back([combo](QDialog& dialog) {
            PutFields(EntryDialog(dialog), Fields());
            combo->setCurrentIndex(0);
            EXPECT_EQ(combo->Text(), "A|B");
            return ModalResult::OK;
        });
        modalSteps.push_back([combo](QDialog&) {
            EXPECT_EQ(combo->Text(), "A|B") << "kept for the user to mend";
            return ModalResult::Cancel;
        });
        FormRevivEvazirirMain->Addtournament1->trigger();

        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, c.message);
        EXPECT_EQ(messages[0].title, "Error");
        ExpectNothingStored();
        // The text saved before the case is restored, so the next case starts from the box's own
        // text.
        combo->SetText(before);
    }
}
// Enter in an editable combo box presses OK at the first press, as it does in the edit fields, and
// leaves the text as it was.
TEST_F(EntryDialogTest, EnterInTheTypeOrCurrencyBoxPressesOk) {
    for (TComboBox* TFormAddGame::*combo : {&TFormAddGame::ComboTourneyType, &TFormAddGame::ComboCoin}) {
        Fields f;
        f.type = "Live tournament";
        f.currency = "R$";
        modalSteps.push_back([f, combo](QDialog& dialog) {
            TFormAddGame& d = EntryDialog(dialog);
            PutFields(d, f);
            dialog.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
            // The result is set to Rejected first. Accepted afterwards can then only come from the
            // Return press.
            dialog.setResult(QDialog::Rejected);
            (d.*combo)->setFocus(Qt::TabFocusReason); // its text selected, as Tab leaves it
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            return dialog.result() == QDialog::Accepted ? ModalResult::OK : ModalResult::Cancel;
        });
        FormRevivEvazirirMain->Addtournament1->trigger();
    }
    // Two entries are stored, one per box. Each keeps the type and currency from `f` whole, as the
    // "R$" in the buy-in cell shows.
    ASSERT_EQ(EntryCount(Saver->StringGrid1), 2);
    for (int row = 1; row <= 2; ++row) {
        EXPECT_EQ(Saver->StringGrid1.Cells(ColType, row), "Live tournament");
        EXPECT_EQ(Saver->StringGrid1.Cells(ColBuyIn, row), "10 + 1 R$");
    }
}

// A date typed in the short date format: each separator moves on to the next part of the date and never
// out of the picker, which Tab and Shift+Tab still leave.
TEST_F(EntryDialogTest, DatePickerTakesAWholeTypedDate) {
    struct Case {
        const char* how;
        bool selectAll;
        QString typed;
        QDate date;
    };
    // The parts are month, day and year. In "1/2/2016" each one-digit part could take a second
    // digit, so the separator must move on to the next part. A separator after the year must stay
    // inside the picker.
    const Case cases[] = {
        {"one-digit parts", false, "6/5/2015", QDate(2015, 6, 5)},
        {"two-digit parts", false, "12/17/2015", QDate(2015, 12, 17)},
        {"parts that could take a second digit", false, "1/2/2016", QDate(2016, 1, 2)},
        {"a separator after the last part", false, "3/4/2017/", QDate(2017, 3, 4)},
        {"over the whole text selected", true, "6/5/2015", QDate(2015, 6, 5)},
    };
    // `cases` is captured by reference. The step runs during the trigger at the end of the test,
    // while the array is alive.
    modalSteps.push_back([&cases](QDialog& dialog) {
        TFormAddGame& d = EntryDialog(dialog);
        dialog.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
        for (const Case& c : cases) {
            SCOPED_TRACE(c.how);
            // The date is reset to 2026-12-17 so that a part left untyped shows in the result.
            // EditPlaced is emptied so that digits arriving there after a separator had left the
            // picker would show.
            d.DateTimePicker1->SetDate(QDate(2026, 12, 17));
            d.EditPlaced->SetText("");
            d.EditITM->setFocus();
            QTest::keyClick(d.EditITM, Qt::Key_Tab); // in as a user comes, the first part selected
            EXPECT_EQ(QApplication::focusWidget(), d.DateTimePicker1);
            if (c.selectAll) QTest::keyClick(d.DateTimePicker1, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(d.DateTimePicker1, c.typed);
            // Comparing ISO strings prints readable dates when a case fails.
            EXPECT_EQ(d.DateTimePicker1->Value().date.toString(Qt::ISODate), c.date.toString(Qt::ISODate));
            EXPECT_EQ(QApplication::focusWidget(), d.DateTimePicker1);
            EXPECT_EQ(d.EditPlaced->Text(), "");
        }
        // Tab and Shift+Tab still leave the picker in both directions: forward to EditPlaced, and
        // back to EditITM.
        QTest::keyClick(d.DateTimePicker1, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), d.EditPlaced);
        QTest::keyClick(d.EditPlaced, Qt::Key_Tab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), d.DateTimePicker1);
        QTest::keyClick(d.DateTimePicker1, Qt::Key_Tab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), d.EditITM);
        return ModalResult::Cancel;
    });
    FormRevivEvazirirMain->Addtournament1->trigger();
}
} // namespace
