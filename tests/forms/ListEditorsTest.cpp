// The entry dialog's "+" buttons: the type and currency list editors and the combo boxes they feed.
#include "FormsFixture.h"
#include "records/EntryTable.h"
#include <QPushButton>
#include <QTest>

namespace {
std::vector<AnsiString> DesignedTypes() {
    // The type list the combo boxes start with, used as the expected list when the type list is
    // left untouched.
    return {"Sit and Go", "Online tournament", "Live tournament"};
}

class ListEditorsTest : public FormsTest {
  protected:
    // Every test clicks buttons of the entry dialog, so the windows are created before each test.
    void SetUp() override {
        FormsTest::SetUp();
        Start();
    }

    // The next showing of a list editor: `edit` acts on it, then the dialog ends with `result`.
    void NextShowing(std::function<void(TListEditor&)> edit, ModalResult result) {
        // The lambdas are captured by value because the step runs later, when the click shows the
        // editor modally.
        modalSteps.push_back([edit, result](QDialog& dialog) {
            // A dialog that is not a list editor is recorded as a failure and cancelled instead of
            // being edited.
            auto* editor = dynamic_cast<TListEditor*>(&dialog);
            if (!editor) {
                ADD_FAILURE() << "not a list editor: " << dialog.windowTitle().toStdString();
                return ModalResult::Cancel;
            }
            edit(*editor);
            return result;
        });
    }

    // The showing ends through one of the editor's own buttons.
    void NextShowingClosedBy(std::function<void(TListEditor&)> edit, QPushButton* TListEditor::*button) {
        modalSteps.push_back([edit, button](QDialog& dialog) {
            // A reference cast throws std::bad_cast for any other kind of dialog, and gtest then
            // reports an error for the test.
            auto& editor = dynamic_cast<TListEditor&>(dialog);
            edit(editor);
            (editor.*button)->click();
            // The result is whatever the clicked button left on the dialog, converted from
            // QDialog's int.
            return ModalResult(editor.result());
        });
    }

    static void TypeAtEnd(TListEditor& editor, const QString& text) {
        editor.Memo1->setFocus();
        // The cursor moves to the end so that the typed text goes after the existing lines.
        editor.Memo1->moveCursor(QTextCursor::End);
        TypeText(editor.Memo1, text);
    }
};

TEST_F(ListEditorsTest, CancelInTheTypeEditorStillAppliesTheTypedLines) {
    // Button2 ends the showing, and the typed line must still reach both lists.
    NextShowingClosedBy([](TListEditor& e) { TypeAtEnd(e, QStringLiteral("Freeroll")); },
                        &TListEditor::Button2);
    FormAddGame->ButtonAddTourneyType->click();
    EXPECT_EQ(modalTitles, std::vector<std::string>{"Add Tournament Types"});

    std::vector<AnsiString> types = DesignedTypes();
    types.push_back("Freeroll");
    // Both combo boxes receive the edited list, and each keeps the text it showed.
    for (TComboBox* combo : {FormAddGame->ComboTourneyType, FormRevivEvazirirMain->ComboTourneyType}) {
        EXPECT_EQ(combo->Items(), types);
        EXPECT_EQ(combo->Text(), "Sit and Go");
    }
    EXPECT_EQ(FormRevivEvazirirMain->ComboCoin->Items().size(), 4u) << "the other list is untouched";

    // The next showing starts from the edited list.
    NextShowing([](TListEditor& e) { EXPECT_EQ(e.Memo1->Lines().back(), "Freeroll"); }, ModalResult::OK);
    FormAddGame->ButtonAddTourneyType->click();

    // Closing the main window writes the list to its file, with lines joined by CR LF and no line
    // end after the last one.
    FormRevivEvazirirMain->close();
    EXPECT_EQ(ReadFile("types1.txt"), "Sit and Go\r\nOnline tournament\r\nLive tournament\r\nFreeroll");
}

struct ResultCase {
    ModalResult result;
    bool applied;
    const char* name;
};

class ListEditorResult : public ListEditorsTest, public ::testing::WithParamInterface<ResultCase> {};

TEST_P(ListEditorResult, LinesAreAppliedUnlessTheShowingEndsWithNoResult) {
    // The memo's trailing line end yields no empty item, so the applied list is just A and B.
    NextShowing([](TListEditor& e) { e.Memo1->SetText("A\r\nB\r\n"); }, GetParam().result);
    FormAddGame->ButtonAddCurrency->click();
    EXPECT_EQ(modalTitles, std::vector<std::string>{"Add Currency Strings"});
    // Only a showing that ends with None leaves the currency list as the windows started with it.
    const std::vector<AnsiString> expected = GetParam().applied
                                                 ? std::vector<AnsiString>{"A", "B"}
                                                 : std::vector<AnsiString>{"US$", "R$", "\x80", ""};
    EXPECT_EQ(FormAddGame->ComboCoin->Items(), expected);
    EXPECT_EQ(FormRevivEvazirirMain->ComboCoin->Items(), expected);
    EXPECT_EQ(FormRevivEvazirirMain->ComboTourneyType->Items(), DesignedTypes());
}

// Cancel stands for the title bar's close box; both buttons of the editor end with OK.
INSTANTIATE_TEST_SUITE_P(Values, ListEditorResult,
                         ::testing::Values(ResultCase{ModalResult::OK, true, "Ok"},
                                           ResultCase{ModalResult::Cancel, true, "TitleBarClose"},
                                           ResultCase{ModalResult::None, false, "NoResult"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ListEditorsTest, EmptiedCurrencyListLeavesBothComboBoxesWithoutItemsButWithTheirTexts) {
    // The two combos are given different texts to show that each keeps its own text when its items
    // are cleared.
    FormRevivEvazirirMain->ComboCoin->SetText("R$");
    const AnsiString prize = FormAddGame->LabelPrize->Caption();
    NextShowingClosedBy(
        [](TListEditor& e) {
            e.Memo1->setFocus();
            // Ctrl+A followed by Delete empties the memo the way a user would.
            QTest::keyClick(e.Memo1, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(e.Memo1, Qt::Key_Delete);
            EXPECT_EQ(e.Memo1->Text(), "");
        },
        &TListEditor::Button1);
    FormAddGame->ButtonAddCurrency->click();

    EXPECT_EQ(FormAddGame->ComboCoin->Items(), std::vector<AnsiString>{});
    EXPECT_EQ(FormRevivEvazirirMain->ComboCoin->Items(), std::vector<AnsiString>{});
    EXPECT_EQ(FormAddGame->ComboCoin->Text(), "US$");
    EXPECT_EQ(FormRevivEvazirirMain->ComboCoin->Text(), "R$");
    // An unchanged prize caption shows that emptying the list ran no handler that rewrites it.
    EXPECT_EQ(FormAddGame->LabelPrize->Caption(), prize) << "no change event";

    FormRevivEvazirirMain->close();
    // An emptied list is saved as an empty file.
    EXPECT_EQ(ReadFile("types2.txt"), "");
}

TEST_F(ListEditorsTest, EditingTheTypeListWithTheTypeFilterTickedDoesNotRebuildTheView) {
    TFormRevivEvazirirMain* m = FormRevivEvazirirMain;
    // With the type filter ticked, only entries of the chosen type pass.
    m->CheckTourneyTypeFilter->SetChecked(true);
    ASSERT_EQ(EntryCount(m->ViewTable), 0);
    // An entry that the filter lets through, put into the master table behind the view's back: only a
    // rebuild of the view would show it.
    const AnsiString texts[kColumnCount] = {"12/1/2026", "Sit and Go", "10 + 1 US$", "9", "3",
                                            "1",         "50 US$",     "60 mins",    ""};
    auto record = std::make_unique<EntryRecord>();
    record->counts.entrants = 9;
    // The row goes straight into Saver's master grid, so ViewTable is not rebuilt and still counts
    // 0.
    AppendMasterRow(Saver->StringGrid1, texts, std::move(record));

    NextShowing([](TListEditor& e) { TypeAtEnd(e, QStringLiteral("Freeroll")); }, ModalResult::OK);
    FormAddGame->ButtonAddTourneyType->click();
    EXPECT_EQ(m->ComboTourneyType->Items().back(), "Freeroll");
    EXPECT_EQ(m->ComboTourneyType->Text(), "Sit and Go");
    // Editing the type list must leave ViewTable as it was. The entry appears only when
    // ApplyFilters runs.
    EXPECT_EQ(EntryCount(m->ViewTable), 0);

    m->ApplyFilters();
    EXPECT_EQ(EntryCount(m->ViewTable), 1) << "the entry passes the filter once the view is rebuilt";
}
} // namespace
