// Stub until the entry dialog is built.
#include "forms/AddTourney.h"
#include "forms/Initialize.h"
#include "forms/PokerMain.h"

TFormAddGame* FormAddGame = nullptr;

TFormAddGame::TFormAddGame() : QDialog(FormRevivEvazirirMain) { InitializeOnce(FormRevivEvazirirMain); }
bool TFormAddGame::ValidateEntryDialog() { return false; }
void TFormAddGame::FormShow() {}
void TFormAddGame::ComboCoinChange() {}
void TFormAddGame::CheckInt(TEdit*) {}
void TFormAddGame::CheckFloat(TEdit*) {}
void TFormAddGame::showEvent(QShowEvent* e) { QDialog::showEvent(e); }
