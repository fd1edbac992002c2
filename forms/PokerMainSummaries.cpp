// The main window's import of tournament summaries: by the dialog, and from the watched folders.
#include "forms/Backer.h"
#include "forms/ImportResult.h"
#include "forms/ImportSummaries.h"
#include "forms/PokerMain.h"
#include "forms/SummaryWatcher.h"
#include "platform/ui/Dialogs.h"
#include "records/EntryTable.h"
#include "records/SummaryFiles.h"
#include "records/SummaryImport.h"
#include <QStatusBar>

namespace {
QStringList RefusedLines(const SummaryImport& import) {
    QStringList lines;
    for (const ImportRefusal& refusal : import.Refused())
        lines << ToUnicode(SummaryImport::RefusalLine(refusal));
    return lines;
}
} // namespace

void TFormRevivEvazirirMain::Importtournamentsummaries1Click() {
    RefuseChangeWhenReadOnly();
    TFormImportSummaries sources(this);
    // Cancel on the summary comes back to the sources as they were chosen.
    for (;;) {
        if (ShowModal(sources) != ModalResult::OK || sources.Sources().empty()) return;
        SummarySettings& settings = CurrentSummarySettings();
        settings.players = sources.Players(); // kept for the next import and the watched folders

        SummaryImport import(Saver->StringGrid1, {settings.players, sources.TypeForAll()},
                             Saver->Data.Folder());
        import.Read(sources.Sources());
        TFormImportResult summary(
            QStringLiteral("Import tournament summaries"), import.Entries().MatchingCount(),
            [&import](bool matching) { return import.Summary(matching); },
            [&import](bool matching) { return import.ToAdd(matching) + import.Updates(); }, this);
        summary.SetRefused(RefusedLines(import));
        summary.OfferAgain(import.Deleted(), [&import](bool again) { import.SetAgain(again); });
        if (ShowModal(summary) != ModalResult::OK) continue;
        CommitSummaries(import, summary.IncludeMatching());
        return;
    }
}

void TFormRevivEvazirirMain::CommitSummaries(SummaryImport& import, bool includeMatching) {
    const AnsiString status = import.StatusText(includeMatching);
    const int first = EntryCount(Saver->StringGrid1) + 1;
    import.Commit(Saver->StringGrid1, Saver->Data, includeMatching, false, [this, first, &import] {
        ApplyFilters();
    RecordImport(first, import.UpdatedRows(), import.TakeReplaced());
});
if (!status.empty()) ShowStatus(ToUnicode(status));
}

void TFormRevivEvazirirMain::Watchsummaryfolders1Click() {
    RefuseChangeWhenReadOnly();
    SummarySettings& settings = CurrentSummarySettings();
    TFormWatchFolders dialog(settings.folders, this);
    if (ShowModal(dialog) != ModalResult::OK) return;
    settings.folders = dialog.Folders();
    SummaryWatcher->SetFolders(settings.folders);
}

bool TFormRevivEvazirirMain::ImportWatchedSummaries(const std::vector<std::string>& paths,
                                                    const std::vector<TSummaryWatcher::Unreadable>& folders) {
    // Named as a refused file is: by its last name, with the reason.
    AnsiString unread;
    for (const TSummaryWatcher::Unreadable& folder : folders)
        unread += (unread.empty() ? "" : "; ") + AnsiString("Not imported: ") +
                  SourceText(folder.folder.substr(folder.folder.find_last_of('/') + 1)) + ": " +
                  folder.reason;
    if (ReadOnly || paths.empty()) {
        if (!unread.empty()) ShowStatus(ToUnicode(unread));
        return false;
    }
    SummaryImportOptions options{CurrentSummarySettings().players, {}};
    options.inFolder = true; // a client's folder holds hand histories beside its summaries
    SummaryImport import(Saver->StringGrid1, std::move(options), Saver->Data.Folder());
    for (const std::string& path : paths) {
        try {
            import.Read({path});
        } catch (const EFileError&) {
            // gone since the folder was looked at: nothing to import
        }
    }
    // The matching rule guards behind the tournament numbers: a match is left out.
    const bool said = !import.StatusText(false).empty();
    CommitSummaries(import, false);
    if (!unread.empty())
        ShowStatus(said ? StatusText() + QStringLiteral("; ") + ToUnicode(unread) : ToUnicode(unread));
    return true;
}

void TFormRevivEvazirirMain::ShowStatus(const QString& text) {
    statusBar()->showMessage(text);
}

QString TFormRevivEvazirirMain::StatusText() const {
    const QStatusBar* bar = findChild<QStatusBar*>();
    return bar ? bar->currentMessage() : QString();
}
