#include "analysis/Filters.h"
#include "records/Currency.h"
#include "records/EntryTable.h"
#include <cstdint>

namespace {
// Packed date-times of the same calendar day differ by less than this; consecutive days by
// more, so the date bounds are inclusive by calendar day.
constexpr int64_t kDateTolerance = 50000;
} // namespace

void ApplyFilters(const TStringGrid& master, TStringGrid& view, const FilterValues& filters) {
    const AnsiString buyIn = filters.buyInActive
                                 ? BuyInText(filters.buyInValue, filters.buyInRake, filters.currency)
                                 : AnsiString();
    // Compared as unsigned 32-bit numbers, as the list sorts them: from 2044 on the year reaches the
    // sign bit, and a signed comparison would put those dates before 1980.
    const int64_t from = int64_t(uint32_t(DateTimeToFileDate(filters.from)));
    const int64_t to = int64_t(uint32_t(DateTimeToFileDate(filters.to)));

    // The same result as emptying the view and appending each row that passes, in one pass:
    // a row is copied while its texts are still in cache from the comparison, and a view row
    // that shows the same entry as before is written in place.
    struct Update {
        TStringGrid& grid;
        explicit Update(TStringGrid& g) : grid(g) { grid.BeginUpdate(); }
        ~Update() { grid.EndUpdate(); }
    } update(view);
    int k = 0; // rows passed so far
    for (int r = 1; r <= master.RowCount() - 2; ++r) {
        if (filters.typeActive && master.Cell(ColType, r) != filters.typeText) continue;
        if (filters.buyInActive && master.Cell(ColBuyIn, r) != buyIn) continue;
        if (filters.currencyActive && RowCurrency(master, r) != filters.currencyText) continue;
        const int64_t packed = int64_t(uint32_t(RecordOf(master, r)->counts.packedDate));
        if (filters.fromActive && packed < from - kDateTolerance) continue;
        if (filters.toActive && packed > to + kDateTolerance) continue;
        if (++k >= view.RowCount() - 1) view.SetRowCount(master.RowCount()); // room for every entry
        view.CopyRow(k, master, r);
    }
    if (view.RowCount() < k + 2) view.SetRowCount(k + 2);
    view.ClearRows(k + 1);
    view.SetRowCount(k + 2);
}

int FirstForbiddenChar(std::string_view text, bool allowSeparator, char separator) {
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= '0' && c <= '9') continue;
        if (allowSeparator && c == separator) continue;
        return int(i);
    }
    return -1;
}
