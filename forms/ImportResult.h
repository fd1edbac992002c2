#pragma once
// What an import will do, before anything changes: the import's own summary, with Import and Cancel;
// the entries that match entries already here can be added too. The CSV import and the summary
// import show it alike.
#include "platform/core/AnsiString.h"
#include <QDialog>
#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;

class TFormImportResult : public QDialog {
    Q_OBJECT
  public:
    // `summary` and `toAdd` answer for the choice of the matching entries.
    TFormImportResult(const QString& title, int matchingCount, std::function<AnsiString(bool)> summary,
                      std::function<int(bool)> toAdd, QWidget* parent);
    bool IncludeMatching() const;

    QLabel* Text;
    QCheckBox* CheckAddMatching;
    QPushButton* ButtonImport;

  private:
    void Update();
    std::function<AnsiString(bool)> summary_;
    std::function<int(bool)> toAdd_;
};
