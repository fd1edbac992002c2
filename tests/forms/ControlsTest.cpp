/*
 * Drives the wrapper controls, modal dialogs, message boxes and clipboard helpers through real
 * key, paste and menu events, then checks their text, beeps and OnChange or OnClick calls. Each
 * control is built inside one shown, active window so that events reach it. The fixture records
 * each message box request and answers OK instead of showing a box. Dialogs and popups run their
 * own event loops, so WhenShown polls with a timer and acts on the widget once it appears inside
 * that loop. Tests that change the locale restore it themselves, and TearDown clears both the
 * message box handler and the modal handler.
 */
#include "platform/ui/Controls.h"
#include "platform/core/Exception.h"
#include "platform/core/Locale.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Dialogs.h"
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using Strings = std::vector<std::string>;

namespace {
// One key press that puts in `text`; QTest's own typing sends Latin-1 only.
void TypeChar(QWidget* w, const QString& text) {
    // Key_A only carries the event; the text is what gets inserted, so any character can be sent,
    // including ones outside Latin-1 and beyond the basic plane.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, text);
    QApplication::sendEvent(w, &release);
}

void Paste(QWidget* w, const QString& text) {
    // Replaces the system clipboard's text and pastes it with Ctrl+V, so the paste goes through
    // the control's own checks.
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
}

// Acts on the next modal widget (or popup menu) once its own event loop runs.
void WhenShown(std::function<QWidget*()> find, std::function<void(QWidget*)> act) {
    // Created without a parent. Once `find` returns a widget, the timer stops and schedules its
    // own deletion before `act` runs, so an `act` that opens another loop does not fire twice.
    // While nothing is shown it keeps polling every 5 ms.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, find, act] {
        if (QWidget* shown = find()) {
            poll->stop();
            poll->deleteLater();
            act(shown);
        }
    });
    poll->start(5);
}

void WhenModalShows(std::function<void(QWidget*)> act) {
    WhenShown(&QApplication::activeModalWidget, act);
}

// The controls live in a shown, active window; message boxes are answered here.
class ControlsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetBeepCount();
        // Keeps each request and answers OK, so no real box blocks a test. One test clears the
        // handler to see a real box.
        SetMessageBoxHandler([this](const MessageBoxRequest& request) {
            boxes.push_back(request);
            return ModalResult::OK;
        });
        window.setLayout(new QVBoxLayout);
        window.show();
        window.activateWindow();
        // Key clicks need an active window, so the test stops here if the window never becomes
        // one.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    void TearDown() override {
        SetMessageBoxHandler({});
        SetModalHandler({});
    }

    // The window owns each control, and the control is shown and focused so that typed keys reach
    // it.
    template <class W> W* Add() {
        auto* w = new W(&window);
        window.layout()->addWidget(w);
        w->show();
        w->setFocus();
        return w;
    }

    QWidget window;
    std::vector<MessageBoxRequest> boxes;
};

// An edit with the digits-only rule of the number fields: a refused change beeps and is undone,
// and the undo memory is forgotten after every change.
struct DigitsRule {
    Strings seen; // every text that OnChange saw
    void Attach(TEdit* edit) {
        edit->OnChange = [this](TEdit* e) {
            seen.push_back(e->Text());
            // e->Undo() sets the text back and calls OnChange again from inside this call, so the
            // nested call sees the restored text. ClearUndo after every change leaves at most one
            // step to undo.
            if (e->Text().find_first_not_of("0123456789") != AnsiString::npos) {
                Beep();
                e->Undo();
            }
            e->ClearUndo();
        };
    }
};
} // namespace

// ---------------------------------------------------------------------------------------------
// TEdit

TEST_F(ControlsTest, EditUndoTakesBackTheTypedCharacterAndPutsTheCursorBack) {
    auto* edit = Add<TEdit>();
    DigitsRule rule;
    rule.Attach(edit);
    edit->SetText("12");
    edit->setCursorPosition(1);

    // Typed at the cursor between 1 and 2: OnChange sees 1a2 and undoes it, then sees 12 again
    // from the undo.
    QTest::keyClicks(edit, "a");

    EXPECT_EQ(edit->Text(), "12");
    EXPECT_EQ(edit->cursorPosition(), 1);
    // Only one beep, because the nested call sees nothing but digits.
    EXPECT_EQ(BeepCount(), 1);
    EXPECT_EQ(rule.seen, (Strings{"12", "1a2", "12"}));

    QTest::keyClicks(edit, "3");
    EXPECT_EQ(edit->Text(), "132");
}

TEST_F(ControlsTest, EditUndoAfterTheProgramsTextChangesNothing) {
    auto* edit = Add<TEdit>();
    DigitsRule rule;
    rule.Attach(edit);

    // SetText calls OnChange and the rule beeps, but text set by the program leaves nothing to
    // undo.
    edit->SetText("1x"); // the forbidden character stays: there is nothing to undo
    EXPECT_EQ(edit->Text(), "1x");
    EXPECT_EQ(BeepCount(), 1);

    // A typed digit is taken back once; the undo leaves nothing more to undo, so the rule,
    // which sees "1x" again, ends instead of undoing its own undo.
    edit->end(false);
    QTest::keyClicks(edit, "5");
    EXPECT_EQ(edit->Text(), "1x");
    EXPECT_EQ(rule.seen, (Strings{"1x", "1x5", "1x"}));
    EXPECT_EQ(BeepCount(), 3);
}

TEST_F(ControlsTest, EditPasteIsUndoneAsOneChange) {
    auto* edit = Add<TEdit>();
    DigitsRule rule;
    rule.Attach(edit);
    edit->SetText("5");
    edit->end(false);

    // All three pasted characters go in as one change and come out with one undo.
    Paste(edit, "7a8");
    EXPECT_EQ(edit->Text(), "5");
    EXPECT_EQ(BeepCount(), 1);

    Paste(edit, "78");
    EXPECT_EQ(edit->Text(), "578");
}

TEST_F(ControlsTest, EditCtrlZUndoesOnlyTheLastChangeOnce) {
    auto* edit = Add<TEdit>();
    int changes = 0;
    edit->OnChange = [&](TEdit*) { ++changes; };

    // Three typed characters make three changes and Ctrl+Z makes a fourth. After it CanUndo is
    // false, so undo goes back one step only.
    QTest::keyClicks(edit, "abc");
    QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(edit->Text(), "ab");
    EXPECT_EQ(changes, 4);
    EXPECT_EQ(edit->CanUndo(), false);

    QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
    // A second Ctrl+Z and the redo shortcut change nothing and call nothing.
    QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(edit->Text(), "ab");
    EXPECT_EQ(changes, 4);

    QTest::keyClicks(edit, "d");
    // ClearUndo forgets the typed d, so Undo changes nothing and calls no handler.
    edit->ClearUndo();
    edit->Undo();
    EXPECT_EQ(edit->Text(), "abd");
    EXPECT_EQ(changes, 5);
}

TEST_F(ControlsTest, EditContextMenuOffersTheOneStepUndoAndNoRedo) {
    auto* edit = Add<TEdit>();
    int changes = 0;
    edit->OnChange = [&](TEdit*) { ++changes; };
    QTest::keyClicks(edit, "abc");

    QStringList offered;
    WhenShown(&QApplication::activePopupWidget, [&](QWidget* popup) {
        for (QAction* action : popup->actions()) {
            if (!action->isVisible() || action->isSeparator()) continue;
            // Keeps the text before the tab and drops the shortcut shown beside it.
            offered.append(action->text().section(QLatin1Char('\t'), 0, 0));
            if (offered.back() == QLatin1String("&Undo")) action->trigger();
        }
        // Closing the popup ends its event loop, so the sendEvent below returns.
        popup->close();
    });
    // The menu runs its own loop, and inside it the timer above finds the menu as the active
    // popup.
    QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(5, 5), edit->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(edit, &request);

    EXPECT_EQ(edit->Text(), "ab");
    EXPECT_EQ(changes, 4);
    EXPECT_EQ(offered.contains(QLatin1String("&Undo")), true);
    EXPECT_EQ(offered.contains(QLatin1String("&Redo")), false);
}

TEST_F(ControlsTest, EditSetTextIsAChangeUnlessTheTextIsTheSame) {
    auto* edit = Add<TEdit>();
    Strings seen;
    edit->OnChange = [&](TEdit* e) { seen.push_back(e->Text()); };

    // The same text set twice calls the handler once, and byte 0x80 shows in the widget as the
    // euro sign.
    edit->SetText("10\x80");
    edit->SetText("10\x80");
    EXPECT_EQ(seen, (Strings{"10\x80"}));
    EXPECT_EQ(edit->text(), QString::fromUtf8("10€"));
}

struct TypedCase {
    const char* what;
    QString typed;
    bool forbidPipe;
    // An empty accepted string marks a refused character, since no case accepts nothing.
    std::string accepted; // empty: refused
};

// The euro sign and the no-break space are each held as one byte and accepted. The Greek letter
// and the emoji are refused, and the bar is refused only where ForbidPipe is set.
const TypedCase kTypedCases[] = {
    {"euro sign", QString::fromUtf8("€"), false, "\x80"},
    {"no-break space", QString(QChar(0xA0)), false, "\xA0"},
    {"Greek letter", QString::fromUtf8("Ω"), false, ""},
    {"character beyond the basic plane", QString::fromUtf8("😀"), false, ""},
    {"bar where allowed", "|", false, "|"},
    {"bar where forbidden", "|", true, ""},
};

TEST_F(ControlsTest, EditRefusesAPastedLineBreakWithABeep) {
    auto* edit = Add<TEdit>();
    edit->SetText("ab");
    edit->end(false);
    // A lone CR is refused as well as CR LF and LF, each with one beep, and the edit keeps ab.
    for (const char* text : {"c\nd", "c\r\nd", "\r"}) {
        ResetBeepCount();
        Paste(edit, text);
        EXPECT_EQ(edit->Text(), "ab") << text;
        EXPECT_EQ(BeepCount(), 1) << text;
    }
}

TEST_F(ControlsTest, EditRefusesTypedCharactersItCannotHoldWithABeep) {
    for (const TypedCase& c : kTypedCases) {
        SCOPED_TRACE(c.what);
        auto* edit = Add<TEdit>();
        edit->SetForbidPipe(c.forbidPipe);
        edit->SetText("ab");
        int changes = 0;
        edit->OnChange = [&](TEdit*) { ++changes; };
        ResetBeepCount();

        TypeChar(edit, c.typed);

        bool refused = c.accepted.empty();
        EXPECT_EQ(edit->Text(), "ab" + c.accepted);
        EXPECT_EQ(BeepCount(), refused ? 1 : 0);
        EXPECT_EQ(changes, refused ? 0 : 1);
        // Deleted so that the next case's control gets the focus and starts fresh.
        delete edit;
    }
}

TEST_F(ControlsTest, EditKeepsABarSetByTheProgramAndStillRefusesTypedOnes) {
    auto* edit = Add<TEdit>();
    edit->SetForbidPipe(true);
    // The bar set by the program stays. After that, a typed bar, a paste with a bar and a paste
    // with a Greek letter are each refused whole with one beep: 3 beeps, and x is the only change.
    edit->SetText("a|b");
    edit->end(false);

    QTest::keyClicks(edit, "x");
    EXPECT_EQ(edit->Text(), "a|bx");
    QTest::keyClicks(edit, "|");
    Paste(edit, "c|d");
    Paste(edit, QString::fromUtf8("cΩ"));
    EXPECT_EQ(edit->Text(), "a|bx");
    EXPECT_EQ(BeepCount(), 3);
}

// ---------------------------------------------------------------------------------------------
// TComboBox

TEST_F(ControlsTest, ComboSetItemsKeepsTheTextAndFiresNothing) {
    auto* combo = Add<TComboBox>();
    int changes = 0;
    combo->OnChange = [&](TComboBox*) { ++changes; };

    combo->SetText("Poker");
    // The text need not be one of the items, and an empty item is allowed.
    combo->SetItems({"Sit and Go", "Online", ""});
    EXPECT_EQ(combo->Text(), "Poker");
    EXPECT_EQ(combo->Items(), (Strings{"Sit and Go", "Online", ""}));

    combo->SetText("Online");
    combo->SetItems({"A", "Online"});
    EXPECT_EQ(combo->Text(), "Online");
    // When the text matches an item, that item is selected: Online is item 1.
    EXPECT_EQ(combo->currentIndex(), 1);

    combo->SetItems({});
    EXPECT_EQ(combo->Text(), "Online");
    EXPECT_EQ(combo->count(), 0);
    EXPECT_EQ(changes, 0);
}

TEST_F(ControlsTest, ComboUserTypingAndPickingFireOnChangeAndTheEmptyItemCanBePicked) {
    auto* combo = Add<TComboBox>();
    combo->SetItems({"Sit and Go", "Online", ""});
    combo->SetText("Online");
    Strings seen;
    combo->OnChange = [&](TComboBox* c) { seen.push_back(c->Text()); };

    // Typing appends at the end and calls OnChange once with the whole text.
    QTest::keyClicks(combo, "x");
    EXPECT_EQ(seen, (Strings{"Onlinex"}));

    // The arrow keys pick the neighbouring item, each pick is a change, and the empty item can be
    // picked like any other.
    QTest::keyClick(combo, Qt::Key_Down); // from "Online" to the empty item
    EXPECT_EQ(combo->Text(), "");
    QTest::keyClick(combo, Qt::Key_Up);
    EXPECT_EQ(combo->Text(), "Online");
    EXPECT_EQ(seen, (Strings{"Onlinex", "", "Online"}));
}

TEST_F(ControlsTest, ComboKeepsATypedTextExactlyAndEnterAddsNoItem) {
    auto* combo = Add<TComboBox>();
    combo->SetItems({"Sit and Go"});
    combo->SetText("");

    QTest::keyClicks(combo, "sit and go");
    QTest::keyClick(combo, Qt::Key_Return);
    // Return adds no item, and the text that differs from the item only in case is kept, not
    // replaced.
    combo->clearFocus(); // leaving the field must not swap in the item that differs in case

    EXPECT_EQ(combo->Text(), "sit and go");
    EXPECT_EQ(combo->Items(), (Strings{"Sit and Go"}));
}

TEST_F(ControlsTest, ComboRefusesTypedCharactersItCannotHoldWithABeep) {
    for (const TypedCase& c : kTypedCases) {
        SCOPED_TRACE(c.what);
        auto* combo = Add<TComboBox>();
        combo->SetForbidPipe(c.forbidPipe);
        combo->SetText("ab");
        int changes = 0;
        combo->OnChange = [&](TComboBox*) { ++changes; };
        ResetBeepCount();

        TypeChar(combo, c.typed);

        bool refused = c.accepted.empty();
        EXPECT_EQ(combo->Text(), "ab" + c.accepted);
        EXPECT_EQ(BeepCount(), refused ? 1 : 0);
        EXPECT_EQ(changes, refused ? 0 : 1);
        delete combo;
    }
}

TEST_F(ControlsTest, ComboLetsTheUserPickAnItemWithABarAndStillRefusesTypedOnes) {
    auto* combo = Add<TComboBox>();
    combo->SetForbidPipe(true);
    combo->SetItems({"c", "a|b"});
    combo->SetText("c");

    // Down picks a|b from the list, which ForbidPipe allows. A typed bar is then refused with one
    // beep.
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(combo->Text(), "a|b");
    QTest::keyClicks(combo, "|");
    EXPECT_EQ(combo->Text(), "a|b");
    EXPECT_EQ(BeepCount(), 1);
}

// ---------------------------------------------------------------------------------------------
// TCheckBox

TEST_F(ControlsTest, CheckBoxClickRunsOnEveryChangeOfTheState) {
    auto* box = Add<TCheckBox>();
    std::vector<bool> seen;
    box->OnClick = [&](TCheckBox* b) { seen.push_back(b->Checked()); };

    // The second SetChecked(true) is no change and calls nothing. The space bar unchecks the box
    // and calls the handler again.
    box->SetChecked(true);
    box->SetChecked(true);
    QTest::keyClick(box, Qt::Key_Space);
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
    EXPECT_EQ(box->Checked(), false);
}

TEST_F(ControlsTest, AnExceptionReachesTheProgramButNotTheEventLoop) {
    auto* box = Add<TCheckBox>();
    box->OnClick = [](TCheckBox*) { throw EConvertError("'x' is not a valid integer value"); };

    // When the program calls it, the handler's exception reaches the caller and no box is shown.
    EXPECT_THROW(box->SetChecked(true), EConvertError);
    EXPECT_EQ(boxes.size(), 0u);

    // From a key press, the exception is caught before it reaches the event loop and is shown with
    // a full stop added, and the box ends unchecked.
    QTest::keyClick(box, Qt::Key_Space); // the user's click: shown in the error box
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Kelvorn");
    EXPECT_EQ(boxes[0].text, "'x' is not a valid integer value.");
    EXPECT_EQ(box->Checked(), false);
}

// ---------------------------------------------------------------------------------------------
// TDateTimePicker

TEST_F(ControlsTest, PickerSetDateKeepsTheTimeOfDayAndFiresNothing) {
    UserLocale before = CurrentLocale();
    // The display format is taken from the locale when the picker is built, and it stays after the
    // locale is restored.
    SetUserLocale(UserLocale{',', QStringLiteral("d.M.yyyy")});
    auto* picker = Add<TDateTimePicker>();
    SetUserLocale(before);
    EXPECT_EQ(picker->displayFormat(), QStringLiteral("d.M.yyyy"));
    int changes = 0;
    picker->OnChange = [&](TDateTimePicker*) { ++changes; };

    picker->SetValue(TDateTime{QDate(2024, 3, 15), QTime(20, 5, 46)});
    // SetDate replaces the date and keeps the time of day, and neither setter calls OnChange.
    picker->SetDate(QDate(2025, 1, 2));
    EXPECT_EQ(picker->Value(), (TDateTime{QDate(2025, 1, 2), QTime(20, 5, 46)}));
    EXPECT_EQ(changes, 0);

    picker->setCurrentSection(QDateTimeEdit::DaySection);
    // Only the user's change calls the handler: Up on the day section moves day 2 to day 3.
    QTest::keyClick(picker, Qt::Key_Up);
    EXPECT_EQ(picker->Value(), (TDateTime{QDate(2025, 1, 3), QTime(20, 5, 46)}));
    EXPECT_EQ(changes, 1);
}

TEST_F(ControlsTest, TabLeavesThePickerForTheNextField) {
    auto* picker = Add<TDateTimePicker>();
    auto* next = Add<TEdit>();
    picker->setFocus();
    // Tab moves to the next field instead of the next section of the date.
    QTest::keyClick(picker, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), next);
}

TEST_F(ControlsTest, PickerTakesADateTypedInTheLocalesShortFormat) {
    UserLocale before = CurrentLocale();
    SetUserLocale(UserLocale{',', QStringLiteral("d.M.yyyy")});
    auto* picker = Add<TDateTimePicker>();
    SetUserLocale(before);
    int changes = 0;
    picker->OnChange = [&](TDateTimePicker*) { ++changes; };
    for (auto [typed, date] :
         {std::pair{"17.12.2015", QDate(2015, 12, 17)}, std::pair{"5.6.2016", QDate(2016, 6, 5)},
          std::pair{"1.1.2017.", QDate(2017, 1, 1)}}) {
        // Each date is typed over a reset date with the day section selected. Single-digit days
        // and months and a trailing dot are taken too, and the focus stays on the picker.
        picker->SetDate(QDate(2026, 3, 15));
        picker->setSelectedSection(QDateTimeEdit::DaySection);
        QTest::keyClicks(picker, QString::fromLatin1(typed));
        EXPECT_EQ(picker->Value().date.toString(Qt::ISODate), date.toString(Qt::ISODate)) << typed;
        EXPECT_EQ(QApplication::focusWidget(), picker) << typed;
    }
    EXPECT_GT(changes, 0);
}

TEST_F(ControlsTest, PickerTakesDatesOutsideThePackedRange) {
    auto* picker = Add<TDateTimePicker>();
    // Dates on both sides of the range the packed file date can hold, and far beyond it, are all
    // kept as set.
    for (QDate date : {QDate(1601, 1, 1), QDate(1979, 12, 31), QDate(2108, 1, 1), QDate(9999, 12, 31)}) {
        picker->SetDate(date);
        EXPECT_EQ(picker->Value().date, date);
    }
}

// ---------------------------------------------------------------------------------------------
// TMemo

TEST_F(ControlsTest, MemoTextAndLinesFollowTheLineBreaks) {
    struct Case {
        std::string set, text;
        Strings lines;
    };
    // A lone LF or CR becomes CR LF. Lines splits at each break, and a break at the end closes the
    // last line instead of starting an empty one, so "\r\n" alone is one empty line. Tabs and
    // bytes such as 0xA0 and 0x81 are kept as they are.
    const Case cases[] = {
        {"", "", {}},
        {"a", "a", {"a"}},
        {"a\r\nb", "a\r\nb", {"a", "b"}},
        {"a\nb\n", "a\r\nb\r\n", {"a", "b"}},
        {"a\rb\r\r", "a\r\nb\r\n\r\n", {"a", "b", ""}},
        {"\r\n", "\r\n", {""}},
        {"US$\r\nR$\r\n\x80\r\n\r\n", "US$\r\nR$\r\n\x80\r\n\r\n", {"US$", "R$", "\x80", ""}},
        {"a\r\n\nb", "a\r\n\r\nb", {"a", "", "b"}},
        {"x\xA0y\t\x81", "x\xA0y\t\x81", {"x\xA0y\t\x81"}},
    };
    auto* memo = Add<TMemo>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        memo->SetText(c.set);
        EXPECT_EQ(memo->Text(), c.text);
        EXPECT_EQ(memo->Lines(), c.lines);
    }
}

TEST_F(ControlsTest, MemoTakesLineBreaksAndRefusesWhatItCannotHold) {
    auto* memo = Add<TMemo>();
    memo->SetText("ab");
    memo->moveCursor(QTextCursor::End);

    // The typed Ω is refused with the first beep and the pasted line break is taken. The paste
    // that holds Ω is refused whole with the second beep, and Shift+Return and Return each add CR
    // LF.
    TypeChar(memo, QString::fromUtf8("Ω"));
    Paste(memo, "c\r\nd");
    Paste(memo, QString::fromUtf8("eΩ"));
    QTest::keyClick(memo, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(memo, "f");
    QTest::keyClick(memo, Qt::Key_Return);

    EXPECT_EQ(memo->Text(), "abc\r\nd\r\nf\r\n");
    EXPECT_EQ(BeepCount(), 2);
}

// ---------------------------------------------------------------------------------------------
// TLabel

TEST_F(ControlsTest, LabelShowsItsCaptionAsPlainTextInItsColour) {
    auto* label = Add<TLabel>();
    // Caption gives back exactly what was set, and the label renders it as plain text, so the
    // markup is not interpreted.
    label->SetCaption("<b>R&D</b> \x80");
    EXPECT_EQ(label->Caption(), "<b>R&D</b> \x80");
    EXPECT_EQ(label->textFormat(), Qt::PlainText);

    // Until a colour is set, the label uses the window text colour; kMaroon is (128, 0, 0).
    EXPECT_EQ(label->TextColour(), WindowTextColour());
    label->SetTextColour(kMaroon);
    EXPECT_EQ(label->TextColour(), QColor(128, 0, 0));
}

// ---------------------------------------------------------------------------------------------
// Modal windows, message boxes, the error box

TEST_F(ControlsTest, ShowModalHandsTheShownDialogToTheTestsHandler) {
    QDialog dialog;
    bool wasVisible = false;
    // The handler takes the place of the real modal loop. The dialog is visible while the handler
    // runs and hidden once ShowModal returns.
    SetModalHandler([&](QDialog& shown) {
        EXPECT_EQ(&shown, &dialog);
        wasVisible = shown.isVisible();
        return ModalResult::Yes;
    });
    EXPECT_EQ(ShowModal(dialog), ModalResult::Yes);
    EXPECT_EQ(wasVisible, true);
    EXPECT_EQ(dialog.isVisible(), false);
}

TEST_F(ControlsTest, ShowModalReportsHowTheDialogClosed) {
    struct Case {
        const char* how;
        std::function<void(QDialog&)> close;
        ModalResult result;
    };
    // Esc and closing from the title bar both report Cancel, like the Cancel button.
    const Case cases[] = {
        {"OK button", [](QDialog& d) { d.done(int(ModalResult::OK)); }, ModalResult::OK},
        {"Cancel button", [](QDialog& d) { d.done(int(ModalResult::Cancel)); }, ModalResult::Cancel},
        {"Esc", [](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }, ModalResult::Cancel},
        {"title bar", [](QDialog& d) { d.close(); }, ModalResult::Cancel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        QDialog dialog;
        WhenModalShows([&](QWidget* modal) {
            EXPECT_EQ(modal, &dialog);
            c.close(dialog);
        });
        EXPECT_EQ(ShowModal(dialog), c.result);
    }
}

TEST_F(ControlsTest, MessageBoxShowsExactlyTheTitleTextButtonsAndIcon) {
    // With no handler, a real QMessageBox is shown; the timer reads its contents and clicks No.
    SetMessageBoxHandler({});
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::Warning;
    WhenModalShows([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        box->button(QMessageBox::No)->click();
    });
    // The angle brackets and the ampersand are shown as given, and no icon is set.
    EXPECT_EQ(
        MessageBox({"Delete <this> & that?", "Confirm", MessageBoxRequest::YesNo, MessageBoxRequest::None}),
        ModalResult::No);
    EXPECT_EQ(title, QStringLiteral("Confirm"));
    EXPECT_EQ(text, QStringLiteral("Delete <this> & that?"));
    EXPECT_EQ(icon, QMessageBox::NoIcon);

    WhenModalShows([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        box->button(QMessageBox::Ok)->click();
    });
    // The error box adds the full stop and uses the program's title and the Critical icon.
    ShowErrorBox("Unable to write to ./options.ini");
    EXPECT_EQ(title, QStringLiteral("Kelvorn"));
    EXPECT_EQ(text, QStringLiteral("Unable to write to ./options.ini."));
    EXPECT_EQ(icon, QMessageBox::Critical);
}

TEST_F(ControlsTest, GuardedShowsTheExceptionInTheErrorBoxAndGoesOn) {
    bool after = false;
    // Guarded catches the exception, so the line after the throw never runs and the call returns
    // normally.
    Guarded([&] {
        throw EFileError("Cannot open file \"/tmp/x\". No such file or directory");
        after = true;
    });
    EXPECT_EQ(after, false);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Cannot open file \"/tmp/x\". No such file or directory.");
    EXPECT_EQ(boxes[0].title, "Kelvorn");
    EXPECT_EQ(boxes[0].buttons, MessageBoxRequest::Ok);
    EXPECT_EQ(boxes[0].icon, MessageBoxRequest::Error);
}

// ---------------------------------------------------------------------------------------------
// Clipboard

TEST_F(ControlsTest, ClipboardCarriesPlainTextInWindows1252) {
    // The text is handed over as Windows-1252 bytes, so 0x80 becomes the euro sign on the system
    // clipboard and is read back as 0x80.
    PutClipboardText("Net:\t$ 5\r\n\x80 1\r\n");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("Net:\t$ 5\r\n€ 1\r\n"));
    EXPECT_EQ(GetClipboardText(), "Net:\t$ 5\r\n\x80 1\r\n");

    // A character the code page lacks comes back as "?".
    QGuiApplication::clipboard()->setText(QString::fromUtf8("aΩb"));
    EXPECT_EQ(GetClipboardText(), "a?b");
}
