/*
 * Shows one table row per currency choice: the currency text and entry count, both read-only, and
 * an editable code. Choices returns copies of the rows with each code read back from the table,
 * trimmed and upper-cased. done checks those codes when OK is pressed and keeps the dialog open
 * while any non-empty code fails IsCurrencyCode.
 */
#include "forms/Currencies.h"
#include "platform/ui/Dialogs.h"
#include "records/CurrencyCodes.h"
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

TFormCurrencies::TFormCurrencies(QWidget* parent, const std::vector<CurrencyChoice>& rows)
    : QDialog(parent), rows_(rows) {
    setWindowTitle(QStringLiteral("Currencies"));
    UseDialogFrame(*this, true);
    auto* column = new QVBoxLayout(this);
    Hint = new QLabel(
        QStringLiteral("The ISO 4217 code of each currency of your entries (USD, EUR, BRL...), for "
                       "View > Show amounts in. Leave it empty for a currency that is no money."),
        this);
    Hint->setWordWrap(true);
    column->addWidget(Hint);
    // Three columns: text, code and entries. Row r always matches rows_[r], which Choices relies
    // on.
    Table = new QTableWidget(int(rows.size()), 3, this);
    Table->setHorizontalHeaderLabels(
        {QStringLiteral("Currency"), QStringLiteral("Code"), QStringLiteral("Entries")});
    Table->verticalHeader()->hide();
    for (int r = 0; r < int(rows.size()); ++r) {
        const CurrencyChoice& c = rows[size_t(r)];
        auto* text =
            new QTableWidgetItem(c.text.empty() ? QStringLiteral("(no currency)") : ToUnicode(c.text));
        text->setFlags(Qt::ItemIsEnabled);
        auto* code = new QTableWidgetItem(QString::fromStdString(c.code));
        // A text without one cannot be named in options.ini: it stays without a code.
        if (c.text.empty()) code->setFlags(Qt::ItemIsEnabled);
        auto* entries = new QTableWidgetItem(QString::number(c.entries));
        entries->setFlags(Qt::ItemIsEnabled);
        entries->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        Table->setItem(r, 0, text);
        Table->setItem(r, 1, code);
        Table->setItem(r, 2, entries);
    }
    Table->resizeColumnsToContents();
    column->addWidget(Table);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
    resize(420, 320);
}

std::vector<CurrencyChoice> TFormCurrencies::Choices() const {
    std::vector<CurrencyChoice> choices = rows_;
    for (int r = 0; r < int(choices.size()); ++r)
        choices[size_t(r)].code = Table->item(r, 1)->text().trimmed().toUpper().toStdString();
    return choices;
}

void TFormCurrencies::done(int result) {
    if (result == QDialog::Accepted) {
        for (const CurrencyChoice& c : Choices()) {
            // Example: "EU" is refused and "" is accepted. Returning without calling QDialog::done
            // keeps the dialog open for a correction. Cancel skips the check entirely.
            if (!c.code.empty() && !IsCurrencyCode(c.code)) {
                ShowErrorBox("The code of '" + c.text +
                             "' is no currency code: three letters such as EUR, or "
                             "nothing for no money");
                return;
            }
        }
    }
    QDialog::done(result);
}
