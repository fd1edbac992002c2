#pragma once
// The window shared by the two list editors: one entry per line of its memo.
#include "platform/ui/Controls.h"
#include <QDialog>

class QPushButton;

class TListEditor : public QDialog {
    Q_OBJECT
  public:
    TListEditor(QWidget* parent, const char* caption, const char* prompt, const char* designedText, int clientWidth);

    TLabel* Label1;
    TMemo* Memo1;
    QPushButton* Button1; // Ok
    QPushButton* Button2; // Cancel, which applies the lines as well
};
