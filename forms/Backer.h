#pragma once
// The hidden window that holds the master table: every entry, never shown.
#include "records/DataFiles.h"
#include <QWidget>

class TSaver : public QWidget {
    Q_OBJECT
  public:
    TSaver();
    ~TSaver() override;

    TStringGrid StringGrid1{kColumnCount, 2}; // the master table; it owns the entries' records
    DataFiles Data;                          // the two data files in the working folder
};

extern TSaver* Saver;
