// The main window's list of entries: its order.
#include "forms/PokerMain.h"

void TFormRevivEvazirirMain::StringGrid1TitleClick(int column, bool descending) {
    SetListOrder(ViewOrder{column, descending});
}

void TFormRevivEvazirirMain::SetListOrder(const ViewOrder& order) {
    ListOrder = order.Sorted() ? order : ViewOrder{};
    StringGrid1->ShowSortOrder(ListOrder.column, ListOrder.descending);
    // The same entries in another order: the statistics stand as they are.
    SortView(ViewTable, ListOrder);
    MarkContextRow();
}
