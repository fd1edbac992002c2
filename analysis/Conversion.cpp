#include "analysis/Conversion.h"
#include "platform/core/DateTime.h"
#include "records/Currency.h"
#include "records/EntryTable.h"
#include <cmath>

Converter::Converter(const ExchangeRates& rates, const CurrencyCodes& codes, AnsiString code)
    : rates_(rates), codes_(codes), code_(std::move(code)), target_(rates.DailyRates(code_)) {}

Converter::Source& Converter::SourceOf(std::string_view cell) {
    if (last_ != SIZE_MAX && sources_[last_].cell == cell) return sources_[last_];
    const std::string_view currency = CurrencyOfBuyIn(cell);
    for (size_t i = 0; i < sources_.size(); ++i)
        if (sources_[i].currency == currency) {
            sources_[i].cell = cell;
            last_ = i;
            return sources_[i];
        }
    Source s{cell, AnsiString(currency), {}, leftOut_.size()};
    const AnsiString code = codes_.CodeOf(currency);
    s.same = code == code_;
    if (!code.empty() && !s.same) s.daily = rates_.DailyRates(code);
    leftOut_.push_back({AnsiString(currency), 0, 0});
    sources_.push_back(std::move(s));
    last_ = sources_.size() - 1;
    return sources_.back();
}

bool Converter::Convert(const TStringGrid& view, int row, EntryRecord& converted) {
    Source& source = SourceOf(view.Cell(ColBuyIn, row));
    const EntryRecord& e = *RecordOf(view, row);
    LeftOut& count = leftOut_[source.leftOut];
    ++count.ofEntries;
    if (source.same) {
        converted = e;
        return true;
    }
    const int32_t packed = int32_t(e.counts.packedDate);
    if (lastIndex_ == -2 || packed != lastPacked_) {
        lastPacked_ = packed;
        const auto date = FileDateToDateTime(packed);
        const int64_t last = int64_t(rates_.LastDay()) - rates_.FirstDay();
        // Undated, and days after the newest rates: the newest rates.
        lastIndex_ = !date ? last : std::min(last, int64_t(date->date.toJulianDay()) - rates_.FirstDay());
        if (lastIndex_ < 0) lastIndex_ = -1;
    }
    double from = NAN, to = NAN;
    if (lastIndex_ >= 0 && !source.daily.empty()) {
        from = source.daily[size_t(lastIndex_)];
        to = target_[size_t(lastIndex_)];
    }
    if (std::isnan(from) || std::isnan(to)) {
        ++count.entries;
        return false;
    }
    converted = e;
    // Through the euro, as a hand calculation from the rates file goes.
    auto convert = [&](double amount) { return amount / from * to; };
    converted.amounts.buyInValue = convert(e.amounts.buyInValue);
    converted.amounts.buyInRake = convert(e.amounts.buyInRake);
    converted.amounts.prize = convert(e.amounts.prize);
    return true;
}

int64_t Converter::LeftOutCount() const {
    int64_t n = 0;
    for (const LeftOut& l : leftOut_)
        n += l.entries;
    return n;
}

AnsiString MoneyLabel(const AnsiString& code) {
    if (code == "EUR") return "\x80";
    if (code == "USD") return "$";
    if (code == "GBP") return "\xA3";
    if (code == "BRL") return "R$";
    return code;
}

AnsiString Converter::Explanation() const {
    AnsiString text = "In " + MoneyLabel(code_) +
                      ", at the European Central Bank's rate of each tournament's day (rates to " +
                      rates_.LastDayText() + ").";
    const int64_t n = LeftOutCount();
    if (n == 0) return text;
    text += " " + std::to_string(n) + (n == 1 ? " tournament" : " tournaments") + " left out: ";
    bool first = true;
    for (const LeftOut& l : leftOut_) {
        if (l.entries == 0) continue;
        if (!first) text += "; ";
        first = false;
        text += "'" + l.currency + "' has no rate";
        if (l.entries < l.ofEntries) text += " on the day of " + std::to_string(l.entries) + " of them";
    }
    return text + ".";
}

StatTotals ConvertedTotals(const TStringGrid& view, Converter& converter) {
    StatTotals totals;
    EntryRecord converted;
    const int count = EntryCount(view);
    for (int r = 1; r <= count; ++r)
        if (converter.Convert(view, r, converted)) totals.Add(converted);
    if (totals.Finite()) return totals;
    // Rare: a damaged file. A second pass leaves out what is no number; the counts are kept.
    totals = StatTotals();
    Converter again(converter);
    for (int r = 1; r <= count; ++r)
        if (again.Convert(view, r, converted)) totals.AddFiniteAmounts(converted);
    return totals;
}
