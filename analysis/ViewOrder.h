#pragma once
// The order in which the view lists its entries: file order, or sorted by one column. Only the view
// is sorted; the master table and the data files keep file order.
#include "platform/core/IniFile.h"
#include "platform/core/StringGrid.h"

struct ViewOrder {
    int column = -1; // 0 to 8; -1 for file order
    bool descending = false;

    bool Sorted() const { return column >= 0; }
    bool operator==(const ViewOrder&) const = default;
};

// Puts the view's entry rows in `order`: dates by their packed date, amounts and counts as numbers, the
// texts of Type and Remarks by the locale's collation. Entries with equal keys, and every entry in file
// order, follow their master rows. The titles and the blank last row stay where they are. One thread
// sorts (the one that owns the views): the sort keeps its working memory for the next.
void SortView(TStringGrid& view, const ViewOrder& order);

// The section "Sort" of the settings file; file order where it or a key is missing or out of range. A
// file without the section gets none while the list is in file order.
ViewOrder ReadViewOrder(const TIniFile& ini);
void WriteViewOrder(TIniFile& ini, const ViewOrder& order);
