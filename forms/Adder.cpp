/*
 * Creates the list editor for tournament types. It is parented on the main window and starts from
 * the designed types text.
 */
#include "forms/Adder.h"
#include "forms/Initialize.h"
#include "forms/PokerMain.h"
#include "records/ListFiles.h"

TFormAdder* FormAdder = nullptr;

TFormAdder::TFormAdder()
    : TListEditor(FormRevivEvazirirMain, "Add Tournament Types",
                  "Define one tournament type in each line:", kDesignedTypesText, 251) {
    InitializeOnce(FormRevivEvazirirMain);
}
