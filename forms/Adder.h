#pragma once
// The editor of the tournament-type list.
#include "forms/ListEditor.h"

class TFormAdder : public TListEditor {
    Q_OBJECT
  public:
    TFormAdder();
};

extern TFormAdder* FormAdder;
