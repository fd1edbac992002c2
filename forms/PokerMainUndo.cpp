// The main window's Undo and Redo: each takes one change of the entries back or makes it again, and is
// one more save of the pair.
#include "forms/Backer.h"
#include "forms/PokerMain.h"
#include <algorithm>

// Records each change of the entries with History and keeps the Undo and Redo menu items in step
// with it. RecordImport makes an import a single change. Its after-rows are the updated rows plus
// every row from firstRow to the end of the table. Undo and Redo apply one step to Saver's grid,
// then refilter the view, refresh the items and save, so the saved table matches what was undone
// or redone.
void TFormRevivEvazirirMain::RecordChange(AnsiString what, std::vector<int> before,
                                          std::unique_ptr<TStringGrid> removed, std::vector<int> after) {
    History.Record(std::move(what), std::move(before), std::move(removed), std::move(after));
    UpdateUndoItems();
}

void TFormRevivEvazirirMain::RecordImport(int firstRow, std::vector<int> updated,
                                          std::unique_ptr<TStringGrid> replaced) {
    std::vector<int> after = updated;
    // Rows firstRow through EntryCount are the appended ones. With firstRow 8 and 10 entries that
    // is 3, plus the updated rows. The max keeps the appended part at 0 when firstRow is past the
    // end.
    const size_t count = size_t(std::max(0, EntryCount(Saver->StringGrid1) - firstRow + 1)) + updated.size();
    for (int row = firstRow; row <= EntryCount(Saver->StringGrid1); ++row)
        after.push_back(row);
    if (count == 0) return;
    RecordChange("import of " + TournamentCount(count), std::move(updated), std::move(replaced),
                 std::move(after));
}

void TFormRevivEvazirirMain::UpdateUndoItems() {
    Undo1->setEnabled(History.CanUndo());
    Undo1->setText(ToUnicode(History.CanUndo() ? "&Undo " + History.UndoWhat() : AnsiString("&Undo")));
    Redo1->setEnabled(History.CanRedo());
    Redo1->setText(ToUnicode(History.CanRedo() ? "&Redo " + History.RedoWhat() : AnsiString("&Redo")));
    if (const size_t dropped = History.TakeDropped()) ShowStatus(ToUnicode(History.DroppedText(dropped)));
}

void TFormRevivEvazirirMain::Undo1Click() {
    RefuseChangeWhenReadOnly();
    if (!History.CanUndo()) return;
    History.Undo(Saver->StringGrid1);
    // A status line appears only when TakeDropped returns a nonzero count.
    popupRecord_ = nullptr; // its entry may have left the table
    ApplyFilters();
    UpdateUndoItems();
    SaveEntries();
}

void TFormRevivEvazirirMain::Redo1Click() {
    RefuseChangeWhenReadOnly();
    if (!History.CanRedo()) return;
    History.Redo(Saver->StringGrid1);
    popupRecord_ = nullptr;
    ApplyFilters();
    UpdateUndoItems();
    SaveEntries();
}
