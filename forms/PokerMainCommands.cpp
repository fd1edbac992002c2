// Stub until the commands are built.
#include "forms/PokerMain.h"

void TFormRevivEvazirirMain::Addtournament1Click() {}
void TFormRevivEvazirirMain::Modify1Click() {}
void TFormRevivEvazirirMain::Delete1Click() {}
