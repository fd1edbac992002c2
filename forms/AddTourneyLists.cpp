// The entry dialog's "+" buttons: the list editors, whose lines feed the type and currency boxes of
// this dialog and of the main window.
#include "forms/AddTourney.h"
#include "forms/Adder.h"
#include "forms/AdderCur.h"
#include "forms/PokerMain.h"
#include "platform/ui/Dialogs.h"

namespace {
// Both of the editor's buttons close it with OK, so whatever was typed is applied, Cancel included.
// Replacing the items keeps each combo box's text and raises no change event.
void EditList(TListEditor& editor) {
    const ModalResult result = ShowModal(editor);
    // Centred over the main window the first time only; later showings keep the place it was left at.
    editor.setAttribute(Qt::WA_Moved, true);
    if (result == ModalResult::None) return;
    // The boxes offer the edited list, then the entries' own texts.
    FormRevivEvazirirMain->OfferEntryTexts();
}
} // namespace

void TFormAddGame::ButtonAddTourneyTypeClick() {
    EditList(*FormAdder);
}

void TFormAddGame::ButtonAddCurrencyClick() {
    EditList(*FormAddCurrencyStrings);
}
