// The add, modify and delete commands of the main window.
#include "analysis/Filters.h"
#include "forms/AddTourney.h"
#include "forms/Backer.h"
#include "forms/PokerMain.h"
#include "platform/core/Convert.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exception.h"
#include "platform/ui/Dialogs.h"
#include "records/Currency.h"
#include "records/EntryHistory.h"
#include "records/EntryInput.h"
#include "records/EntryTable.h"
#include <algorithm>
#include <QLabel>
#include <QStatusBar>
#include <cmath>
#include <memory>
#include <utility>

namespace {
// The date and time that a packed date stands for; today when it names no date.
TDateTime PresetDate(int64_t packedDate) {
    if (auto value = FileDateToDateTime(int32_t(packedDate)); value && packedDate != 0) return *value;
    return TDateTime{Today(), QTime(0, 0)};
}

// The question, and under it the entry that would go, so that nobody deletes blind.
AnsiString DeletionQuestion(const TStringGrid& view, int row) {
    AnsiString text = "Are you sure you want to permanently remove this tournament entry?\n";
    const std::pair<const char*, int> lines[] = {{"Date", ColDate},
                                                 {"Type", ColType},
                                                 {"Buy-in", ColBuyIn},
                                                 {"Placed", ColPlaced},
                                                 {"Prize", ColPrize}};
    for (const auto& [title, col] : lines)
        text.append("\n").append(title).append(": ").append(view.Cell(col, row));
    return text;
}

// An amount as the dialog shows it; NaN or infinity from a damaged file shows as an empty field, for
// the user to type a number that converts.
AnsiString PresetAmount(double amount) {
    return std::isfinite(amount) ? FloatToStr(amount) : AnsiString();
}

// The question for several entries: how many, the first few of them, and how many more.
AnsiString SeveralDeletionQuestion(const TStringGrid& view, const std::vector<int>& rows) {
    constexpr size_t kListed = 5;
    AnsiString text = "Delete these " + TournamentCount(rows.size()) + "?\n";
    for (size_t i = 0; i < rows.size() && i < kListed; ++i) {
        text += "\n";
        for (int col : {ColDate, ColType, ColBuyIn, ColPlaced, ColPrize})
            text.append(view.Cell(col, rows[i])).append(col == ColPrize ? "" : "   ");
    }
    if (rows.size() > kListed) text += "\n... and " + std::to_string(rows.size() - kListed) + " more";
    return text;
}
} // namespace

void TFormRevivEvazirirMain::Addtournament1Click() {
    RefuseChangeWhenReadOnly();
    TFormAddGame& dialog = *FormAddGame;
    dialog.ClearOnShow = true;
    dialog.setWindowTitle(QStringLiteral("Add Tournament"));
    if (dialog.Execute() != ModalResult::OK) return;
    if (!dialog.ValidateEntryDialog()) return;

    const BuiltEntry entry = BuildEntry(dialog.Input());
    auto record = std::make_unique<EntryRecord>();
    record->amounts = entry.amounts;
    record->counts = entry.counts;
    const int r = AppendMasterRow(Saver->StringGrid1, entry.texts, std::move(record));
    ApplyFilters();
    RecordChange("add of " + TournamentCount(1), {}, nullptr, {r});
    SaveEntries();
}

void TFormRevivEvazirirMain::Modify1Click() { ModifyEntryRow(PopupEntryRow()); }

void TFormRevivEvazirirMain::ModifyEntryRow(int row) {
    RefuseChangeWhenReadOnly();
    if (!IsEntryRow(ViewTable, row)) return;
    EntryRecord* record = RecordOf(ViewTable, row);
    const TStringGrid& master = Saver->StringGrid1;
    const int r = record->masterRow;

    TFormAddGame& dialog = *FormAddGame;
    dialog.DateTimePicker1->SetValue(PresetDate(record->counts.packedDate));
    dialog.ComboTourneyType->SetText(master.Cells(ColType, r));
    dialog.EditBuyIn1->SetText(PresetAmount(record->amounts.buyInValue));
    dialog.EditBuyIn2->SetText(PresetAmount(record->amounts.buyInRake));
    dialog.EditEntrants->SetText(master.Cells(ColEntrants, r));
    dialog.EditITM->SetText(master.Cells(ColITM, r));
    dialog.EditPlaced->SetText(master.Cells(ColPlaced, r));
    dialog.EditPrize->SetText(PresetAmount(record->amounts.prize));
    dialog.EditTime->SetText(PresetAmount(record->amounts.minutes));
    dialog.EditOBS->SetText(master.Cells(ColRemarks, r));
    // The entry's own currency: the one the dialog last held would otherwise replace it unseen.
    dialog.ComboCoin->SetText(AnsiString(RowCurrency(master, r)));
    dialog.ComboCoinChange();

    dialog.ClearOnShow = false;
    dialog.setWindowTitle(QStringLiteral("Modify Tournament Entry"));
    if (dialog.Execute() != ModalResult::OK) return;
    if (!dialog.ValidateEntryDialog()) return;

    const BuiltEntry entry = BuildEntry(dialog.Input());
    std::unique_ptr<TStringGrid> before = CopyOfEntry(master, r);
    std::string_view texts[kColumnCount];
    for (int c = 0; c < kColumnCount; ++c)
        texts[c] = entry.texts[c];
    Saver->StringGrid1.SetRowTexts(r, texts);
    record->amounts = entry.amounts; // in place: the view row shares the record
    record->counts = entry.counts;
    ApplyFilters();
    RecordChange("modify of " + TournamentCount(1), {r}, std::move(before), {r});
    SaveEntries();
}

void TFormRevivEvazirirMain::Delete1Click() {
    RefuseChangeWhenReadOnly();
    const int row = PopupEntryRow();
    if (row != 0) DeleteEntryRows({row});
}

void TFormRevivEvazirirMain::DeleteEntryRows(const std::vector<int>& rows) {
    RefuseChangeWhenReadOnly();
    if (rows.empty()) return;
    MessageBoxRequest question{"", "Confirm deletion", MessageBoxRequest::YesNo, MessageBoxRequest::None};
    if (rows.size() == 1) {
        question.text = DeletionQuestion(ViewTable, rows[0]);
    } else {
        question.text = SeveralDeletionQuestion(ViewTable, rows);
        question.noByDefault = true;
    }
    if (MessageBox(question) != ModalResult::Yes) return;

    std::vector<int> masterRows;
    masterRows.reserve(rows.size());
    for (int row : rows) {
        // The entry the context menu was opened on may go; a later command then finds nothing to act on.
        if (RecordOf(ViewTable, row) == popupRecord_) popupRecord_ = nullptr;
        masterRows.push_back(FindMasterRow(ViewTable, row));
    }
    std::sort(masterRows.begin(), masterRows.end());
    std::unique_ptr<TStringGrid> removed;
    ExchangeRows(Saver->StringGrid1, masterRows, removed, {});
    ApplyFilters();
    // The history keeps the entries, so that an undo puts the very same ones back.
    RecordChange("delete of " + TournamentCount(masterRows.size()), masterRows, std::move(removed), {});
    SaveEntries();
}

// Saves the master table. Once another program has changed the data files, the entries go to
// copies beside them until the next start, and the status line says where.
void TFormRevivEvazirirMain::SaveEntries() {
    try {
        Saver->Data.SaveData(Saver->StringGrid1);
    } catch (const Exception&) {
        ShowKeptAside();
        throw;
    }
    ShowKeptAside();
}

void TFormRevivEvazirirMain::ShowKeptAside() {
    const AnsiString& kept = Saver->Data.KeptAside();
    if (kept.empty()) return;
    if (!LabelKeptAside) {
        LabelKeptAside = new QLabel(this);
        LabelKeptAside->setObjectName(QStringLiteral("LabelKeptAside"));
        statusBar()->addWidget(LabelKeptAside, 1);
    }
    LabelKeptAside->setText(ToUnicode("The entries are being kept in " + kept + " until Kelvorn is restarted."));
}
