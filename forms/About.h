#pragma once
// The About box.
#include <QDialog>

class QTextEdit;
class QPushButton;
class QFrame;

class TFormAbout : public QDialog {
    Q_OBJECT
  public:
    explicit TFormAbout(QWidget* parent);

    QFrame* Panel1;
    QTextEdit* Memo1;
    QPushButton* Button1;

    // Esc and the title bar's close box close it like "Close".
    void reject() override { accept(); }
};

extern TFormAbout* FormAbout;
