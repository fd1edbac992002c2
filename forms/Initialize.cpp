/*
 * Runs the start-up loading once: the first InitializeOnce call that finds the saver, the entry
 * dialog and both list editors in place reads the settings, writes the column titles, loads the
 * entries and applies the filters; every earlier call returns without effect.
 */
#include "forms/Initialize.h"
#include "forms/AddTourney.h"
#include "forms/Adder.h"
#include "forms/AdderCur.h"
#include "forms/Backer.h"
#include "forms/PokerMain.h"
#include "forms/Settings.h"
#include "platform/ui/Dialogs.h"

namespace {
bool initialized = false;
}

void ResetInitializeOnce() { initialized = false; }
bool IsInitialized() { return initialized; }

void InitializeOnce(TFormRevivEvazirirMain* mainForm) {
    if (initialized || !Saver || !FormAddGame || !FormAdder || !FormAddCurrencyStrings) return;

    ReadSettings();

    WriteTitles(mainForm->ViewTable);
    WriteTitles(Saver->StringGrid1);
    if (mainForm->ReadOnly) Saver->Data.SetReadOnly();
    const AnsiString notice = Saver->Data.LoadData(Saver->StringGrid1);
    mainForm->ApplyFilters();
    mainForm->ShowListEnd();
    // Set before the notice is shown, so a call made while the message box is open does nothing.
    initialized = true;

    if (!notice.empty()) {
        MessageBoxRequest request{notice, "Kelvorn", MessageBoxRequest::Ok, MessageBoxRequest::Warning};
        MessageBox(request);
    }
}
