// The main window's exchange rates: reading, updating and importing them, the currency the amounts
// are shown in, and the codes of the currency texts.
#include "analysis/Conversion.h"
#include "analysis/Results.h"
#include "forms/Backer.h"
#include "forms/Currencies.h"
#include "forms/PokerMain.h"
#include "platform/core/SafeFile.h"
#include "platform/ui/Dialogs.h"
#include "records/RatesDownload.h"
#include <QActionGroup>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QMenu>
#include <QProgressDialog>
#include <algorithm>

namespace {
// Shows a message box with one Ok button under the program's title, with the given icon.
void Tell(const AnsiString& text, MessageBoxRequest::Icon icon) {
    MessageBox({text, "Kelvorn", MessageBoxRequest::Ok, icon});
}
} // namespace

// Loads the rates from the working folder on the first call only. ratesRead_ is set before the
// load, so a load that throws warns once, and every later call returns null without trying again
// until SetRates supplies rates.
const ExchangeRates* TFormRevivEvazirirMain::Rates() {
    if (!ratesRead_) {
        ratesRead_ = true;
        try {
            rates_ = LoadRates(QDir::currentPath().toStdString());
        } catch (const Exception& e) {
            Tell(e.Message() + " The amounts are shown as entered until new rates come in.",
                 MessageBoxRequest::Warning);
        }
    }
    return rates_ ? &*rates_ : nullptr;
}

// Marking the rates as read keeps Rates() from loading the file over them. The currency menu is
// rebuilt and the filters run again so the shown amounts use the new rates.
void TFormRevivEvazirirMain::SetRates(ExchangeRates rates) {
    rates_ = std::move(rates);
    ratesRead_ = true;
    FillShowamountsin1();
    ApplyFilters();
}

// Returns null, which means amounts are shown as entered, when no currency is chosen, when there
// are no rates, or when the rates lack the chosen code. The row currencies are created once and
// refreshed from the master table on every call, and the converter gets a pointer to them.
std::unique_ptr<Converter> TFormRevivEvazirirMain::MakeConverter() {
    if (AmountsIn.empty()) return nullptr;
    const ExchangeRates* rates = Rates();
    if (!rates || !rates->Quotes(AmountsIn)) return nullptr;
    if (!rowCurrencies_) rowCurrencies_ = std::make_unique<RowCurrencies>();
    rowCurrencies_->Update(Saver->StringGrid1);
    return std::make_unique<Converter>(*rates, Codes, AmountsIn, rowCurrencies_.get());
}

void TFormRevivEvazirirMain::SetAmountsIn(const AnsiString& code) {
    AmountsIn = code;
    FillShowamountsin1();
    ApplyFilters();
}

// Rebuilds the menu from scratch: the old actions leave both the menu and the exclusive group, so
// a rebuild never keeps stale entries.
void TFormRevivEvazirirMain::FillShowamountsin1(bool opening) {
    Showamountsin1->clear();
    for (QAction* a : AmountsInGroup->actions())
        AmountsInGroup->removeAction(a);
    std::vector<AnsiString> codes;
    // Rates() is only called when a currency is chosen, at opening, or once rates were read.
    // Otherwise the menu is filled without loading the rates file, and so without showing its
    // warning.
    if (!AmountsIn.empty() || opening || ratesRead_) {
        if (const ExchangeRates* rates = Rates()) {
            codes = rates->Codes();
            codes.push_back("EUR");
            std::sort(codes.begin(), codes.end());
        }
    }
    // The code is captured by value, so each action sets the currency it was built for. It is
    // checked when that code is the current AmountsIn.
    auto add = [&](const QString& caption, const AnsiString& code) {
        QAction* a = Showamountsin1->addAction(caption);
        a->setCheckable(true);
        a->setChecked(code == AmountsIn);
        AmountsInGroup->addAction(a);
        connect(a, &QAction::triggered, this, [this, code] { Guarded([&] { SetAmountsIn(code); }); });
    };
    add(QStringLiteral("Each currency as entered"), AnsiString());
    // A disabled hint stands in the menu when the rates give no codes.
    if (codes.empty()) {
        QAction* none =
            Showamountsin1->addAction(QStringLiteral("(no exchange rates: File > Update exchange rates)"));
        none->setEnabled(false);
    }
    for (const AnsiString& code : codes)
        add(QString::fromStdString(code), code);
    // A chosen currency without rates: shown as entered, and the choice stays for when they come.
    if (!AmountsIn.empty() && std::find(codes.begin(), codes.end(), AmountsIn) == codes.end())
        AmountsInGroup->actions().first()->setChecked(true);
}

// Runs the download in a local event loop that the Finished signal ends. A cancel from the
// progress dialog goes to the download, and a cancelled download ends without a warning.
void TFormRevivEvazirirMain::Updateexchangerates1Click() {
    RefuseChangeWhenReadOnly();
    const std::string folder = QDir::currentPath().toStdString();
    RatesDownload download(folder, RatesUrl(folder + "/options.ini"));
    QProgressDialog progress(QStringLiteral("Downloading the exchange rates from %1...")
                                 .arg(RatesUrl(folder + "/options.ini").host()),
                             QStringLiteral("Cancel"), 0, 0, this);
    progress.setWindowTitle(QStringLiteral("Kelvorn"));
    progress.setWindowModality(Qt::WindowModal);
    // The maximum of 0 makes the bar a busy indicator until the first Progress signal carries a
    // known total.
    progress.setMinimumDuration(0);
    QEventLoop loop;
    connect(&download, &RatesDownload::Progress, &progress, [&progress](qint64 received, qint64 total) {
        if (total > 0) {
            // Counted in KiB so that int does not overflow: for example, a total of 2,097,152
            // bytes gives a maximum of 2048.
            progress.setMaximum(int(total / 1024));
            progress.setValue(int(received / 1024));
        }
    });
    connect(&progress, &QProgressDialog::canceled, &download, &RatesDownload::Cancel);
    connect(&download, &RatesDownload::Finished, &loop, &QEventLoop::quit);
    download.Start();
    // Start may already have finished, for example on an immediate failure; waiting in the loop
    // then would never end.
    if (download.Running()) {
        progress.show();
        loop.exec();
    }
    progress.hide();
    if (download.Rates()) {
        SetRates(*download.Rates());
        Tell("The exchange rates now run to " + download.Rates()->LastDayText() + ".",
             MessageBoxRequest::Information);
    } else if (!download.Cancelled()) {
        Tell(download.Message(), MessageBoxRequest::Warning);
    }
}

// Reads a chosen rates file whole and installs it in the working folder.
void TFormRevivEvazirirMain::Importexchangerates1Click() {
    RefuseChangeWhenReadOnly();
    QFileDialog dialog(this, QStringLiteral("Import exchange rates"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilters(
        {QStringLiteral("The European Central Bank's rates (*.zip *.csv)"), QStringLiteral("All files (*)")});
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (ShowModal(dialog) != ModalResult::OK || dialog.selectedFiles().isEmpty()) return;
    const QString file = dialog.selectedFiles().first();
    const std::string path = file.toStdString();
    try {
        FileReader reader;
        if (!reader.Open(path)) throw Exception("There is no file " + path + ".");
        // The limit of 64 << 20 is 67,108,864 bytes, checked before the whole file is read into
        // memory.
        if (reader.Size() > (size_t(64) << 20)) throw Exception("It is larger than 64 MB: no rates file.");
        std::string bytes;
        ReadWholeFile(path, bytes);
        SetRates(InstallRates(QDir::currentPath().toStdString(), std::move(bytes)));
    } catch (const Exception& e) {
        // The message keeps the file's path, and names the last day of the rates still in use if
        // any were loaded.
        throw Exception("The exchange rates of " + path + " were not imported. " + e.Message() +
                        (rates_ ? " The rates still run to " + rates_->LastDayText() : AnsiString()));
    }
    // rates_ is set here, because SetRates has just stored the installed rates.
    Tell("The exchange rates now run to " + rates_->LastDayText() + ".", MessageBoxRequest::Information);
}

// Lists each currency text counted in the master table with its current code and entry count. The
// chosen codes replace these, and the filters run again.
void TFormRevivEvazirirMain::Currencies1Click() {
    std::vector<CurrencyChoice> rows;
    for (const CurrencyCount& c : ViewCurrencies(Saver->StringGrid1))
        rows.push_back({c.currency, Codes.CodeOf(c.currency), c.entries});
    TFormCurrencies dialog(this, rows);
    if (ShowModal(dialog) != ModalResult::OK) return;
    for (const CurrencyChoice& c : dialog.Choices())
        Codes.Choose(c.text, c.code);
    ApplyFilters();
}
