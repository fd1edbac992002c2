#pragma once
// Amounts in one currency: every entry converted through the euro at the bank's rate of the last bank
// day on or before its date (an undated entry at the newest rates). An entry whose currency has no code,
// or no rate on its day, is left out of the converted figures and counted, never dropped silently.
#include "analysis/Statistics.h"
#include "platform/core/AnsiString.h"
#include "platform/core/StringGrid.h"
#include "records/CurrencyCodes.h"
#include "records/EntryRecord.h"
#include "records/Rates.h"
#include <cstdint>
#include <vector>

// The entries of one currency text that could not be converted.
struct LeftOut {
    AnsiString currency; // as entered
    int64_t entries = 0;
    int64_t ofEntries = 0; // the view's entries of that text
};

class Converter {
  public:
    // `code` must be quoted by `rates` (or be EUR).
    Converter(const ExchangeRates& rates, const CurrencyCodes& codes, AnsiString code);

    const AnsiString& Code() const { return code_; }
    // The entry of view row `row` with its amounts in the chosen currency; false, and counted, when it
    // cannot be converted. Rows are best taken in order: neighbours mostly share currency and day.
    bool Convert(const TStringGrid& view, int row, EntryRecord& converted);

    int64_t LeftOutCount() const;
    const std::vector<LeftOut>& LeftOutTexts() const { return leftOut_; }
    // The line under the panel: "In €, at the European Central Bank's rate of each tournament's day
    // (rates to 2026-12-16). 12 tournaments left out: 'Play money' has no rate."
    AnsiString Explanation() const;

  private:
    struct Source {
        std::string_view cell; // the last Buy-in cell of this text, for a quick match
        AnsiString currency;
        std::vector<double> daily; // units to the euro, from the first bank day; empty without a code
        size_t leftOut;            // its place in leftOut_
        bool same = false;         // already in the chosen currency: kept as it is, whatever its day
    };
    Source& SourceOf(std::string_view cell);

    const ExchangeRates& rates_;
    const CurrencyCodes& codes_;
    AnsiString code_;
    std::vector<double> target_;
    std::vector<Source> sources_;
    std::vector<LeftOut> leftOut_;
    size_t last_ = SIZE_MAX;
    int32_t lastPacked_ = 0;
    int64_t lastIndex_ = -2; // the day's place in the daily rates; -1 before the first bank day
};

// The label of a currency's amounts in the panel: "€", "$", "£", "R$", else the code.
AnsiString MoneyLabel(const AnsiString& code);

// The panel's totals of the view in the converter's currency, in row order.
StatTotals ConvertedTotals(const TStringGrid& view, Converter& converter);
