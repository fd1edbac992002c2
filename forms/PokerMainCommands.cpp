// The add, modify and delete commands of the main window.
#include "analysis/Filters.h"
#include "forms/AddTourney.h"
#include "forms/Backer.h"
#include "forms/PokerMain.h"
#include "platform/core/Convert.h"
#include "platform/core/DateTime.h"
#include "platform/ui/Dialogs.h"
#include "records/EntryTable.h"
#include <memory>

namespace {
// An entry as the dialog holds it: the nine cell texts and the numbers.
struct DialogEntry {
    AnsiString texts[ColumnCount];
    EntryAmounts amounts;
    EntryCounts counts;
};

// Every value is converted here, before a table is touched: a value that does not convert leaves the
// tables and the files as they were.
DialogEntry ReadEntryDialog(const TFormAddGame& dialog) {
    DialogEntry entry;
    const AnsiString currency = dialog.ComboCoin->Text();
    const AnsiString buyInValue = Trim(dialog.EditBuyIn1->Text());
    const AnsiString buyInRake = Trim(dialog.EditBuyIn2->Text());
    // The dialog lets the prize stay empty only for a finish out of the money: nothing was won.
    const AnsiString prize = Trim(dialog.EditPrize->Text());
    const AnsiString prizeShown = prize.empty() ? AnsiString("0") : prize;
    const AnsiString minutes = Trim(dialog.EditTime->Text());
    const TDateTime date = dialog.DateTimePicker1->Value();

    entry.texts[ColDate] = DateToStr(date.date);
    entry.texts[ColType] = dialog.ComboTourneyType->Text();
    entry.texts[ColBuyIn] = BuyInText(buyInValue, buyInRake, currency);
    entry.texts[ColEntrants] = dialog.EditEntrants->Text();
    entry.texts[ColITM] = dialog.EditITM->Text();
    entry.texts[ColPlaced] = dialog.EditPlaced->Text();
    entry.texts[ColPrize] = prizeShown + " " + currency;
    entry.texts[ColTime] = minutes + " mins";
    entry.texts[ColRemarks] = dialog.EditOBS->Text();

    entry.amounts.buyInValue = StrToFloat(buyInValue);
    entry.amounts.buyInRake = StrToFloat(buyInRake);
    entry.amounts.prize = StrToFloat(prizeShown);
    entry.amounts.minutes = StrToFloat(minutes);
    entry.counts.packedDate = DateTimeToFileDate(date);
    entry.counts.entrants = StrToInt(Trim(dialog.EditEntrants->Text()));
    entry.counts.itmPlaces = StrToInt(Trim(dialog.EditITM->Text()));
    entry.counts.placeFinished = StrToInt(Trim(dialog.EditPlaced->Text()));
    return entry;
}

// The date and time that a packed date stands for; today when it names no date.
TDateTime PresetDate(int64_t packedDate) {
    if (auto value = FileDateToDateTime(int32_t(packedDate)); value && packedDate != 0) return *value;
    return TDateTime{Today(), QTime(0, 0)};
}
} // namespace

void TFormRevivEvazirirMain::Addtournament1Click() {
    TFormAddGame& dialog = *FormAddGame;
    dialog.ClearOnShow = true;
    dialog.setWindowTitle(QStringLiteral("Add Tournament"));
    if (dialog.Execute() != ModalResult::OK) return;
    if (!dialog.ValidateEntryDialog()) return;

    const DialogEntry entry = ReadEntryDialog(dialog);
    auto record = std::make_unique<EntryRecord>();
    record->amounts = entry.amounts;
    record->counts = entry.counts;
    AppendMasterRow(Saver->StringGrid1, entry.texts, std::move(record));
    ApplyFilters();
    Saver->Data.SaveData(Saver->StringGrid1);
}

void TFormRevivEvazirirMain::Modify1Click() {
    const int row = PopupEntryRow();
    if (row == 0) return;
    EntryRecord* record = RecordOf(ViewTable, row);
    const TStringGrid& master = Saver->StringGrid1;
    const int r = record->masterRow;

    TFormAddGame& dialog = *FormAddGame;
    dialog.DateTimePicker1->SetValue(PresetDate(record->counts.packedDate));
    dialog.ComboTourneyType->SetText(master.Cells(ColType, r));
    dialog.EditBuyIn1->SetText(FloatToStr(record->amounts.buyInValue));
    dialog.EditBuyIn2->SetText(FloatToStr(record->amounts.buyInRake));
    dialog.EditEntrants->SetText(master.Cells(ColEntrants, r));
    dialog.EditITM->SetText(master.Cells(ColITM, r));
    dialog.EditPlaced->SetText(master.Cells(ColPlaced, r));
    dialog.EditPrize->SetText(FloatToStr(record->amounts.prize));
    dialog.EditTime->SetText(FloatToStr(record->amounts.minutes));
    dialog.EditOBS->SetText(master.Cells(ColRemarks, r));
    // The currency is not read back from the cells: the dialog keeps the one it shows.

    dialog.ClearOnShow = false;
    dialog.setWindowTitle(QStringLiteral("Modify Tournament Entry"));
    if (dialog.Execute() != ModalResult::OK) return;
    if (!dialog.ValidateEntryDialog()) return;

    const DialogEntry entry = ReadEntryDialog(dialog);
    std::string_view texts[ColumnCount];
    for (int c = 0; c < ColumnCount; ++c)
        texts[c] = entry.texts[c];
    Saver->StringGrid1.SetRowTexts(r, texts);
    record->amounts = entry.amounts; // in place: the view row shares the record
    record->counts = entry.counts;
    ApplyFilters();
    Saver->Data.SaveData(Saver->StringGrid1);
}

void TFormRevivEvazirirMain::Delete1Click() {
    const int row = PopupEntryRow();
    if (row == 0) return;
    const MessageBoxRequest question{"Are you sure you want to permanently remove this tournament entry?",
                                     "Confirm deletion", MessageBoxRequest::YesNo, MessageBoxRequest::None};
    if (MessageBox(question) != ModalResult::Yes) return;

    const int r = FindMasterRow(ViewTable, row);
    // The entry the context menu was opened on is gone; a later Ctrl+M or Del finds nothing to act on.
    popupRecord_ = nullptr;
    std::unique_ptr<EntryRecord> removed = DeleteGridRow(Saver->StringGrid1, r);
    ApplyFilters(); // the view shows the removed record until it is rebuilt
    removed.reset();
    Saver->Data.SaveData(Saver->StringGrid1);
}
