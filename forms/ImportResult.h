#pragma once
// What an import will do, before anything changes: the import's own summary, with Import and Cancel;
// the entries that match entries already here can be added too. The CSV import and the summary
// import show it alike.
#include "platform/core/AnsiString.h"
#include <QDialog>
#include <functional>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;

class TFormImportResult : public QDialog {
    Q_OBJECT
  public:
    // `summary` and `toAdd` answer for the choice of the matching entries.
    TFormImportResult(const QString& title, int matchingCount, std::function<AnsiString(bool)> summary,
                      std::function<int(bool)> toAdd, QWidget* parent);
    bool IncludeMatching() const;
    // The refused files, each a line of a list that scrolls; the list stays hidden while empty.
    void SetRefused(const QStringList& lines);
    // A box "Add the deleted ones again", shown when `deleted` is more than 0: `again` is told its
    // state, and the summary is worded anew.
    void OfferAgain(int deleted, std::function<void(bool)> again);

    QLabel* Text;
    QListWidget* ListRefused;
    QCheckBox *CheckAddMatching, *CheckAgain;
    QPushButton* ButtonImport;

  private:
    void Update();
    std::function<void(bool)> again_;
    std::function<AnsiString(bool)> summary_;
    std::function<int(bool)> toAdd_;
};
