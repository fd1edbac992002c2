// The main window's CSV export and import.
#include "forms/Backer.h"
#include "forms/ImportResult.h"
#include "forms/PokerMain.h"
#include "platform/core/DateTime.h"
#include "platform/ui/Dialogs.h"
#include "records/Csv.h"
#include <QDir>
#include <QFileDialog>
#include <QProgressDialog>

namespace {
// Qt's own dialog: a native one cannot be shown through the modal seam.
void PrepareFileDialog(QFileDialog& dialog) {
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilters({QStringLiteral("CSV files (*.csv)"), QStringLiteral("All files (*)")});
    dialog.setDirectory(QDir::currentPath());
}
} // namespace

void TFormRevivEvazirirMain::Exporttocsv1Click() {
    QFileDialog dialog(this, QStringLiteral("Export to CSV"));
    PrepareFileDialog(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    dialog.selectFile(QStringLiteral("kelvorn-%1.csv").arg(Today().toString(QStringLiteral("yyyyMMdd"))));
    if (ShowModal(dialog) != ModalResult::OK || dialog.selectedFiles().isEmpty()) return;
    const std::string path = dialog.selectedFiles().first().toStdString();
    try {
        ExportCsv(ViewTable, path);
    } catch (const Exception& e) {
        throw Exception("The entries could not be exported. " + e.Message());
    }
}

void TFormRevivEvazirirMain::Importfromcsv1Click() {
    RefuseChangeWhenReadOnly();
    QFileDialog dialog(this, QStringLiteral("Import from CSV"));
    PrepareFileDialog(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (ShowModal(dialog) != ModalResult::OK || dialog.selectedFiles().isEmpty()) return;
    const std::string path = dialog.selectedFiles().first().toStdString();

    CsvImport import;
    {
        // Checking a large file takes a while; a cancel leaves everything as it was.
        QProgressDialog progress(QStringLiteral("Checking the file..."), QStringLiteral("Cancel"), 0, 1000,
                                 this);
        progress.setWindowTitle(QStringLiteral("Import from CSV"));
        progress.setWindowModality(Qt::WindowModal);
        progress.setMinimumDuration(300);
        progress.setAutoReset(false);
        const bool read = ImportCsvFile(path, Saver->StringGrid1, import, [&](size_t done, size_t total) {
            progress.setValue(total == 0 ? 1000 : int(done * 1000 / total));
            return !progress.wasCanceled();
        });
        if (!read) return;
    }

    TFormImportResult summary(
        QStringLiteral("Import from CSV"), import.MatchingCount(),
        [&import](bool matching) { return import.Summary(matching); },
        [&import](bool matching) { return import.ToAdd(matching); }, this);
    if (ShowModal(summary) != ModalResult::OK) return;
    // All accepted lines go in as one change.
    const int first = EntryCount(Saver->StringGrid1) + 1;
    try {
        // The import is a step of the history even where its save fails: its entries stay here.
        import.Commit(Saver->StringGrid1, Saver->Data, summary.IncludeMatching(), /*allOrNothing=*/false,
                      [this, first] {
                          ApplyFilters();
                          if (EntryCount(Saver->StringGrid1) >= first) RecordImport(first);
                      });
    } catch (const Exception&) {
        ShowKeptAside();
        throw;
    }
    ShowKeptAside();
}
