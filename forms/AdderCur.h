#pragma once
// The editor of the currency list.
#include "forms/ListEditor.h"

class TFormAddCurrencyStrings : public TListEditor {
    Q_OBJECT
  public:
    TFormAddCurrencyStrings();
};

extern TFormAddCurrencyStrings* FormAddCurrencyStrings;
