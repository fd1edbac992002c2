/*
 * Builds the hidden master-table window on the working folder. The destructor releases the entry
 * records the grid owns.
 */
#include "forms/Backer.h"
#include "forms/Initialize.h"
#include "forms/PokerMain.h"

TSaver* Saver = nullptr;

TSaver::TSaver() : Data(".") {
    setWindowTitle(QStringLiteral("Backer"));
    resize(575, 377);
    InitializeOnce(FormRevivEvazirirMain);
}

TSaver::~TSaver() { ReleaseEntries(StringGrid1); }
