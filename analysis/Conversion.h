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
    int64_t ofEntries = 0; // the entries of that text that were looked at
};

class Converter;

// The currency text of every entry of the master table, as a number, kept while the entries do not
// change. Without it a conversion reads every shown entry's Buy-in cell, a block of its own: at 100,000
// entries in five currencies that made the converted panel about 5.9 times the panel as entered; with it
// about 2.2 to 2.6 times on a busy machine (AnalysisBench, BM_PanelFigures_InOneCurrency's counter
// times_as_entered). Building it costs one read of the cells (BM_PanelFigures_CurrenciesAfterAChange,
// about 0.5 ms), once per change of the entries, not at every change of the filters.
class RowCurrencies {
  public:
    // Reads the master table again when it changed since the last time.
    void Update(const TStringGrid& master);

  private:
    friend class Converter;
    friend StatTotals ConvertedTotals(const TStringGrid& view, Converter& converter);
    const TStringGrid* master_ = nullptr;
    uint64_t revision_ = 0;
    std::vector<uint32_t> ofRow_; // master row r at r
    std::vector<AnsiString> texts_;
};

class Converter {
  public:
    // `code` must be quoted by `rates` (or be EUR). With `rows`, the entries' currencies come from it
    // (the view's records name their master rows) instead of their cells.
    Converter(const ExchangeRates& rates, const CurrencyCodes& codes, AnsiString code,
              const RowCurrencies* rows = nullptr);

    const AnsiString& Code() const { return code_; }
    // The entry of view row `row` with its amounts in the chosen currency; false, and counted, when it
    // cannot be converted. Rows are best taken in order: neighbours mostly share currency and day.
    bool Convert(const TStringGrid& view, int row, EntryRecord& converted);

    int64_t LeftOutCount() const;
    std::vector<LeftOut> LeftOutTexts() const; // in the order first met
    // The line under the panel: "In €, at the European Central Bank's rate of each tournament's day
    // (rates to 2026-12-16). 12 tournaments left out: 'Play money' has no rate."
    AnsiString Explanation() const;

  private:
    friend StatTotals ConvertedTotals(const TStringGrid& view, Converter& converter);
    struct Source {
        AnsiString currency;
        // Units of the chosen currency for one unit of this one, each day from the first bank day: the
        // chosen currency's rate over this one's (NaN where either has none). Empty without a code.
        std::vector<double> factors;
        bool same = false; // already in the chosen currency: kept as it is, whatever its day
        int64_t entries = 0, leftOut = 0;
    };
    Source& SourceOf(std::string_view cell);
    size_t SourceFor(std::string_view currency); // its place in sources_, added when new
    // The factor of an entry, NaN when it cannot be converted.
    double Factor(const TStringGrid& view, int row, const EntryRecord& e);
    // The place of the entry's date in the daily factors: -1 before the first bank day.
    int64_t DayIndex(int32_t packed);

    const ExchangeRates& rates_;
    const CurrencyCodes& codes_;
    AnsiString code_;
    std::vector<double> target_;
    std::vector<Source> sources_;
    const RowCurrencies* rows_;
    std::vector<int32_t> sourceOfText_; // per text of rows_, its source or -1
    std::string_view lastCell_; // the Buy-in cell of the last entry, whose currency is sources_[last_]
    size_t last_ = 0;
    int32_t lastPacked_ = 0;
    int64_t lastIndex_ = -2; // the day's place in the daily factors; -1 before the first bank day
};

// The label of a currency's amounts in the panel: "€", "$", "£", "R$", else the code.
AnsiString MoneyLabel(const AnsiString& code);

// The panel's totals of the view in the converter's currency, in row order.
StatTotals ConvertedTotals(const TStringGrid& view, Converter& converter);
