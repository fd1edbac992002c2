/*
 * Converts the entries' amounts into one chosen currency and sums them. RowCurrencies maps each
 * master row to the index of its currency text among the Buy-in column's distinct texts, and reads
 * the grid again only when its revision changes. A Converter built after that gives each text a
 * Source holding daily factors from the exchange rates. Convert and Factor take an entry's
 * currency from that map when its master row is in it, and otherwise from its Buy-in cell,
 * counting the entries that have no factor. ConvertedTotals does the same steps inline over the
 * whole view, with a second pass when the totals are not finite.
 */
#include "analysis/Conversion.h"
#include "platform/core/DateTime.h"
#include "records/Currency.h"
#include "records/EntryTable.h"
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
// Neighbouring entries mostly share their Buy-in cell: a short text, compared here without a call.
bool SameText(std::string_view a, std::string_view b) {
    // Unequal lengths fail at once, and texts outside 8 to 16 bytes use the plain comparison. From
    // 8 to 16 bytes, the first and the last eight bytes cover every byte between them, overlapping
    // when n is under 16. At n = 10 they are bytes 0–7 and 2–9, so two equal pairs of words mean
    // two equal texts.
    const size_t n = a.size();
    if (n != b.size()) return false;
    if (n < 8 || n > 16) return a == b;
    uint64_t a1, a2, b1, b2; // the first and the last eight bytes
    std::memcpy(&a1, a.data(), 8);
    std::memcpy(&b1, b.data(), 8);
    std::memcpy(&a2, a.data() + n - 8, 8);
    std::memcpy(&b2, b.data() + n - 8, 8);
    return a1 == b1 && a2 == b2;
}
} // namespace

void RowCurrencies::Update(const TStringGrid& master) {
    // The same grid at the same revision means ofRow_ and texts_ still hold, so nothing is read
    // again.
    if (master_ == &master && revision_ == master.Revision()) return;
    master_ = &master;
    revision_ = master.Revision();
    // ofRow_ is sized by RowCount, so every master row index below it is valid. The loop fills
    // rows 1 to EntryCount, and the other rows stay at 0.
    ofRow_.assign(size_t(std::max(master.RowCount(), 0)), 0);
    texts_.clear();
    std::string_view lastCell;
    uint32_t last = 0;
    for (int r = 1; r <= EntryCount(master); ++r) {
        const std::string_view cell = master.Cell(ColBuyIn, r);
        // A cell equal to the one before keeps its text index without being parsed. Otherwise its
        // currency is searched for in texts_ and appended when new, so indices follow the order
        // first met: currencies USD, USD, EUR give indices 0, 0, 1.
        if (texts_.empty() || !SameText(cell, lastCell)) {
            const std::string_view currency = CurrencyOfBuyIn(cell);
            const auto it = std::find(texts_.begin(), texts_.end(), currency);
            // The index is taken before emplace_back, so a new text gets the size texts_ had
            // before it was added, which is the place emplace_back puts it.
            last = uint32_t(it - texts_.begin());
            if (it == texts_.end()) texts_.emplace_back(currency);
            lastCell = cell;
        }
        ofRow_[size_t(r)] = last;
    }
}

Converter::Converter(const ExchangeRates& rates, const CurrencyCodes& codes, AnsiString code,
                     const RowCurrencies* rows)
    : rates_(rates), codes_(codes), code_(std::move(code)), target_(rates.DailyRates(code_)), rows_(rows) {
    // An index of entries that changed since it was read would name the wrong currencies.
    if (rows_ && (!rows_->master_ || rows_->revision_ != rows_->master_->Revision())) rows_ = nullptr;
    // Every distinct text gets its source here, so Factor and ConvertedTotals reach sources_
    // through sourceOfText_ with no search per entry.
    if (rows_) {
        sourceOfText_.resize(rows_->texts_.size());
        for (size_t t = 0; t < sourceOfText_.size(); ++t)
            sourceOfText_[t] = int32_t(SourceFor(rows_->texts_[t]));
    }
}

// Keeps the cell and its source's place, so that Factor can skip the search when the next entry's
// cell matches this one.
Converter::Source& Converter::SourceOf(std::string_view cell) {
    lastCell_ = cell;
    last_ = SourceFor(CurrencyOfBuyIn(cell));
    return sources_[last_];
}

// A linear search by currency text. A new text gets a Source whose factors follow from its code.
// The chosen code gives 1.0 for every day. Another code gives the target's rate over its own, day
// by day: at 1.10 USD and 0.85 GBP per euro, GBP into USD is about 1.294. No code leaves the
// factors empty.
size_t Converter::SourceFor(std::string_view currency) {
    for (size_t i = 0; i < sources_.size(); ++i)
        if (sources_[i].currency == currency) return i;
    Source s;
    s.currency = AnsiString(currency);
    const AnsiString code = codes_.CodeOf(currency);
    s.same = code == code_;
    if (s.same) {
        // Sized like target_, so that DayIndex places land in it the same way; Factor returns 1.0
        // for such a source before reading it.
        s.factors.assign(target_.size(), 1.0);
    } else if (!code.empty()) {
        // Through the euro: the chosen currency's units per euro over this one's.
        s.factors = rates_.DailyRates(code);
        // Day d of both rate vectors is divided directly, so a NaN rate in either vector gives a
        // NaN factor for that day.
        for (size_t d = 0; d < s.factors.size(); ++d)
            s.factors[d] = target_[d] / s.factors[d];
    }
    sources_.push_back(std::move(s));
    return sources_.size() - 1;
}

// The source comes from the row index when the entry's master row is in it, and otherwise from the
// view's Buy-in cell, using the last-cell shortcut. Each call counts one entry for its source, and
// a NaN factor also counts it as left out, for LeftOutTexts.
double Converter::Factor(const TStringGrid& view, int row, const EntryRecord& e) {
    Source* found;
    if (rows_ && size_t(e.masterRow) < rows_->ofRow_.size()) {
        found = &sources_[size_t(sourceOfText_[rows_->ofRow_[size_t(e.masterRow)]])];
    } else {
        const std::string_view cell = view.Cell(ColBuyIn, row);
        // The check that sources_ is not empty guards the first call, when last_ names no source
        // yet.
        found = !sources_.empty() && SameText(cell, lastCell_) ? &sources_[last_] : &SourceOf(cell);
    }
    Source& source = *found;
    ++source.entries;
    if (source.same) return 1.0;
    const int64_t day = DayIndex(int32_t(e.counts.packedDate));
    // A day before the first bank day (-1), or a source with no code (empty factors), gives NaN,
    // so the entry is left out.
    const double factor = day >= 0 && !source.factors.empty() ? source.factors[size_t(day)] : NAN;
    if (std::isnan(factor)) ++source.leftOut;
    return factor;
}

int64_t Converter::DayIndex(int32_t packed) {
    // -2 means that no date has been looked up yet. A repeat of the previous packed date returns
    // the cached place, which is why rows taken in order are cheap.
    if (lastIndex_ == -2 || packed != lastPacked_) {
        lastPacked_ = packed;
        const auto date = FileDateToDateTime(packed);
        // last is the place of the newest rate day. With FirstDay 2451545 and LastDay 2451555, an
        // entry on Julian day 2451560 gets min(10, 15) = 10, and one on 2451540 gets -5, which
        // becomes -1.
        const int64_t last = int64_t(rates_.LastDay()) - rates_.FirstDay();
        // Undated, and days after the newest rates: the newest rates.
        lastIndex_ = !date ? last : std::min(last, int64_t(date->date.toJulianDay()) - rates_.FirstDay());
        if (lastIndex_ < 0) lastIndex_ = -1;
    }
    return lastIndex_;
}

bool Converter::Convert(const TStringGrid& view, int row, EntryRecord& converted) {
    // converted is written only when a factor exists; on false the caller's record is left as it
    // was.
    const EntryRecord& e = *RecordOf(view, row);
    const double factor = Factor(view, row, e);
    if (std::isnan(factor)) return false;
    converted = e;
    // Only the buy-in, rake and prize are scaled; the minutes and the counts are copied unchanged.
    converted.amounts.buyInValue *= factor;
    converted.amounts.buyInRake *= factor;
    converted.amounts.prize *= factor;
    return true;
}

int64_t Converter::LeftOutCount() const {
    int64_t n = 0;
    for (const Source& s : sources_)
        n += s.leftOut;
    return n;
}

std::vector<LeftOut> Converter::LeftOutTexts() const {
    std::vector<LeftOut> texts;
    for (const Source& s : sources_)
        if (s.leftOut > 0) texts.push_back({s.currency, s.leftOut, s.entries});
    return texts;
}

// EUR, USD, GBP and BRL get the symbols the panel shows; any other code is its own label.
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
    // A text with 3 of its 10 entries left out adds "on the day of 3 of them"; a text with all 10
    // left out adds only "has no rate".
    text += " " + std::to_string(n) + (n == 1 ? " tournament" : " tournaments") + " left out: ";
    bool first = true;
    for (const LeftOut& l : LeftOutTexts()) {
        if (!first) text += "; ";
        first = false;
        text += "'" + l.currency + "' has no rate";
        if (l.entries < l.ofEntries) text += " on the day of " + std::to_string(l.entries) + " of them";
    }
    return text + ".";
}

// Without an index this is Convert for each row. With one, the lookups of Factor and DayIndex are
// done inline, keeping pointers to the current source and its factors. The entries of each source
// are counted afterwards, and only when something is left out.
StatTotals ConvertedTotals(const TStringGrid& view, Converter& converter) {
    StatTotals totals;
    EntryRecord converted;
    const int count = EntryCount(view);
    Converter& c = converter;
    if (c.rows_) {
        // The usual way, from the index of the entries' currencies, with the work of Convert in line.
        const std::vector<uint32_t>& ofRow = c.rows_->ofRow_;
        // The source of the last entry's text, at hand in registers: neighbours mostly share it.
        uint32_t lastText = UINT32_MAX;
        Converter::Source* source = nullptr;
        const double* factors = nullptr;
        int32_t lastPacked = 0;
        int64_t day = -1;
        for (int r = 1; r <= count; ++r) {
            const EntryRecord& e = *RecordOf(view, r);
            // An entry past the index goes through Convert, which can push to sources_ and so
            // invalidate source and factors; clearing lastText makes them be fetched again.
            if (size_t(e.masterRow) >= ofRow.size()) {
                if (c.Convert(view, r, converted)) totals.Add(converted);
                lastText = UINT32_MAX; // it may have added a source, moving the others
                continue;
            }
            const uint32_t text = ofRow[size_t(e.masterRow)];
            if (text != lastText) {
                lastText = text;
                source = &c.sources_[size_t(c.sourceOfText_[text])];
                factors = source->factors.empty() ? nullptr : source->factors.data();
            }
            // r == 1 forces the first lookup, because lastPacked starts at 0, which could match a
            // real packed date.
            if (r == 1 || int32_t(e.counts.packedDate) != lastPacked) {
                lastPacked = int32_t(e.counts.packedDate);
                day = c.DayIndex(lastPacked);
            }
            double factor = day >= 0 && factors ? factors[day] : NAN;
            if (std::isnan(factor)) {
                // A source already in the chosen currency converts at 1.0 even before the first
                // bank day. Any other source counts the entry as left out and adds nothing to the
                // totals.
                if (source->same) {
                    factor = 1.0;
                } else {
                    ++source->leftOut;
                    continue;
                }
            }
            // Only the counts and the amounts are filled in; the minutes go through unscaled.
            converted.counts = e.counts;
            converted.amounts = {e.amounts.buyInValue * factor, e.amounts.buyInRake * factor,
                                 e.amounts.prize * factor, e.amounts.minutes};
            totals.Add(converted);
        }
        // The entries of each text, for what the line under the panel says of those left out: counted
        // only when some are.
        if (c.LeftOutCount() > 0) {
            for (Converter::Source& s : c.sources_)
                s.entries = 0;
            for (int r = 1; r <= count; ++r) {
                const size_t row = size_t(RecordOf(view, r)->masterRow);
                const size_t source = row < ofRow.size()
                                          ? size_t(c.sourceOfText_[ofRow[row]])
                                          : c.SourceFor(CurrencyOfBuyIn(view.Cell(ColBuyIn, r)));
                ++c.sources_[source].entries;
            }
        }
    } else {
        for (int r = 1; r <= count; ++r)
            if (c.Convert(view, r, converted)) totals.Add(converted);
    }
    // Totals that are not finite are summed again from zero through a copy of the converter, so
    // the left-out counts in the caller's converter stay as the first pass left them.
    if (totals.Finite()) return totals;
    // Rare: a damaged file. A second pass leaves out what is no number; the counts are kept.
    totals = StatTotals();
    Converter again(converter);
    for (int r = 1; r <= count; ++r)
        if (again.Convert(view, r, converted)) totals.AddFiniteAmounts(converted);
    return totals;
}
