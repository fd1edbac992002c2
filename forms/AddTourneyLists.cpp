// Stub until the list editors are bound.
#include "forms/AddTourney.h"

void TFormAddGame::ButtonAddTourneyTypeClick() {}
void TFormAddGame::ButtonAddCurrencyClick() {}
