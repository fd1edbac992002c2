/*
 * Creates the list editor for currency strings. It is parented on the main window and starts from
 * the designed currencies text.
 */
#include "forms/AdderCur.h"
#include "forms/Initialize.h"
#include "forms/PokerMain.h"
#include "records/ListFiles.h"

TFormAddCurrencyStrings* FormAddCurrencyStrings = nullptr;

TFormAddCurrencyStrings::TFormAddCurrencyStrings()
    : TListEditor(FormRevivEvazirirMain, "Add Currency Strings",
                  "Define one currency string in each line:", kDesignedCurrenciesText, 250) {
    InitializeOnce(FormRevivEvazirirMain);
}
