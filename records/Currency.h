#pragma once
// The currency of an entry: it stands only inside the Buy-in cell ("10 + 1 US$").
#include "platform/core/StringGrid.h"
#include "records/EntryTable.h"
#include <string_view>

// The text after the first blank that follows " + "; empty when the text holds no " + ".
// The result points into `buyInCell`.
std::string_view CurrencyOfBuyIn(std::string_view buyInCell);

// The currency of `row` of either table. Valid until the row is next written.
inline std::string_view RowCurrency(const TStringGrid& table, int row) {
    return CurrencyOfBuyIn(table.Cell(ColBuyIn, row));
}
