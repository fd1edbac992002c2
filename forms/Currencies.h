#pragma once
// View > Currencies...: each currency text of the entries with its code and its count of entries; the
// player gives a text its code, or none.
#include "platform/core/AnsiString.h"
#include <QDialog>
#include <cstdint>
#include <vector>

class QTableWidget;
class QLabel;

struct CurrencyChoice {
    AnsiString text;
    AnsiString code; // "" for none
    int64_t entries = 0;
};

class TFormCurrencies : public QDialog {
    Q_OBJECT
  public:
    TFormCurrencies(QWidget* parent, const std::vector<CurrencyChoice>& rows);
    // The codes as the table holds them now.
    std::vector<CurrencyChoice> Choices() const;

    QTableWidget* Table;
    QLabel* Hint;

  protected:
    void done(int result) override;

  private:
    std::vector<CurrencyChoice> rows_;
};
