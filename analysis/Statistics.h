#pragma once
// The figures of the statistics panel: first the totals over a set of entries (numbers), then the
// finished texts and colours of the panel's labels made from them.
#include "platform/core/AnsiString.h"
#include "platform/core/StringGrid.h"
#include "records/EntryRecord.h"
#include <cmath>
#include <cstdint>

// Counts, sums and places of a set of entries, added up in row order.
struct StatTotals {
    int32_t games = 0;
    int32_t itmCount = 0;        // place finished <= places paid
    int32_t placeCounts[9] = {}; // 1st..9th
    double buyIns = 0;           // value + rake of every entry, whatever its currency
    double gains = 0;
    double minutes = 0;

    // Adds one entry. The order of the floating-point operations is part of the result: the label
    // texts round these sums to cents and tenths, and floating-point addition is not associative:
    // another order (pairwise, value and rake added separately, or per-currency totals added up
    // afterwards) can move the last bit, and a total on a rounding edge then shows a cent more or less
    // than the program showed before. Hence the buy-in is value + rake first, then added to the running
    // sum, always in row order.
    void Add(const EntryRecord& e) {
        AddCounts(e);
        buyIns = (e.amounts.buyInValue + e.amounts.buyInRake) + buyIns;
        gains += e.amounts.prize;
        minutes += e.amounts.minutes;
    }

    // As Add, but a non-finite amount (NaN or infinity from a damaged file) counts as 0, and an amount
    // that would carry a sum past the largest double is left out, so the labels always show numbers.
    // The entry still counts as a game and for its places.
    void AddFiniteAmounts(const EntryRecord& e) {
        AddCounts(e);
        AddFinite(buyIns, OrZero(e.amounts.buyInValue) + OrZero(e.amounts.buyInRake));
        AddFinite(gains, OrZero(e.amounts.prize));
        AddFinite(minutes, OrZero(e.amounts.minutes));
    }

    // Whether every sum is a number. A NaN or infinity met on the way stays in its sum to the end, so
    // finite sums mean that Add and AddFiniteAmounts gave the same.
    bool Finite() const { return std::isfinite(buyIns + gains + minutes); }

  private:
    void AddCounts(const EntryRecord& e) {
        ++games;
        if (e.counts.placeFinished <= e.counts.itmPlaces) ++itmCount;
        if (e.counts.placeFinished >= 1 && e.counts.placeFinished <= 9)
            ++placeCounts[e.counts.placeFinished - 1];
    }
    static double OrZero(double amount) { return std::isfinite(amount) ? amount : 0.0; }
    static void AddFinite(double& sum, double amount) {
        const double next = amount + sum;
        if (std::isfinite(next)) sum = next;
    }
};

// The totals of the entries in the view's rows 1 to RowCount-2, read through their records.
StatTotals AddUpView(const TStringGrid& view);

// The totals of the entry rows of `table` for which keep(row) holds, in row order: the rows of one
// currency, for example.
template <class Keep> StatTotals AddUpView(const TStringGrid& table, Keep&& keep) {
    StatTotals totals;
    for (int r = 1; r <= table.RowCount() - 2; ++r)
        if (keep(r)) totals.Add(*RecordOf(table, r));
    if (totals.Finite()) return totals;
    // Rare: a damaged file. A second pass leaves out what is no number.
    totals = StatTotals();
    for (int r = 1; r <= table.RowCount() - 2; ++r)
        if (keep(r)) totals.AddFiniteAmounts(*RecordOf(table, r));
    return totals;
}

enum class LabelColour { WindowText, Navy, Maroon };

struct StatLabel {
    AnsiString text;
    LabelColour colour;
    bool operator==(const StatLabel&) const = default;
};

struct Statistics {
    StatLabel buyIns, totalGains, netGains, itm, roi, games, hours, hourly, itmFromBubble;
    AnsiString places[9]; // 1st..9th, window text colour
};

// The panel before any entry is shown, and whenever the view holds none.
Statistics DesignerStatistics();

// The label texts and colours of the totals; the designer's panel when they count no game. `money`
// stands before the amounts: "$" as the panel always showed, or the label of a chosen currency.
Statistics FormatStatistics(const StatTotals& totals, const AnsiString& money = "$");

// The panel for the view: FormatStatistics(AddUpView(view)).
Statistics ComputeStatistics(const TStringGrid& view);
