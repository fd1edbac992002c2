// The main window's list of entries: its order, where it opens, and the commands on the selected rows.
#include "forms/PokerMain.h"
#include "records/EntryTable.h"
#include <QTimer>
#include <utility>

void TFormRevivEvazirirMain::StringGrid1TitleClick(int column, bool descending) {
    SetListOrder(ViewOrder{column, descending});
}

void TFormRevivEvazirirMain::SetListOrder(const ViewOrder& order) {
    ListOrder = order.Sorted() ? order : ViewOrder{};
    StringGrid1->ShowSortOrder(ListOrder.column, ListOrder.descending);
    // The same entries in another order: the statistics stand as they are.
    SortView(ViewTable, ListOrder);
}

void TFormRevivEvazirirMain::Modifytournament1Click() { ModifyEntryRow(StringGrid1->CurrentGridRow()); }

void TFormRevivEvazirirMain::Deletetournaments1Click() {
    std::vector<int> rows = StringGrid1->SelectedGridRows();
    std::erase_if(rows, [this](int row) { return !IsEntryRow(ViewTable, row); }); // the blank last row
    DeleteEntryRows(rows);
}

void TFormRevivEvazirirMain::ShowListEnd() {
    const int last = EntryCount(ViewTable);
    if (last < 1) return;
    StringGrid1->SelectGridRow(last);
    StringGrid1->scrollToBottom();
    // Once the window has its size: it may still grow or shrink on its way to the screen.
    QTimer::singleShot(0, StringGrid1, [grid = StringGrid1] { grid->scrollToBottom(); });
}
