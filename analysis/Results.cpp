/*
 * Computes the figures of the Results window's three tabs from the view: cumulative net series, a
 * grouped breakdown and ROI confidence. IndexCurrencies walks the view once, converting each entry
 * through a Converter when one is given. It keeps each row's record, its currency's place in the
 * shown order and the per-currency Sums. SeriesOf, BreakdownOf and ConfidenceOf then walk that
 * index instead of the grid. Amounts pass through OrZero and AddFinite, so the sums stay finite.
 * The public functions turn these figures into cell texts, sentences, date ticks and clipboard
 * text.
 */
#include "analysis/Results.h"
#include "analysis/Conversion.h"
#include "platform/core/Convert.h"
#include "platform/core/DateTime.h"
#include "records/Currency.h"
#include "records/EntryTable.h"
#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <unordered_map>

const char* const GroupingNames[GroupingCount] = {"Type", "Buy-in", "Month", "Year", "Weekday"};
const char* const BreakdownTitles[BreakdownColumnCount] = {
    "Group", "Currency", "Games", "Buy-ins", "Avg buy-in", "Gains", "Net", "ROI %", "ITM %", "Hours", "Hourly", "Wins"};

namespace {
// The two-sided 95 % normal quantile, used by every interval and by TournamentsNeeded.
constexpr double kZ = 1.96;
const char kPlusMinus = '\xB1'; // ± in Windows-1252

// The entry's date, or nothing when its packed date names no valid date.
std::optional<QDate> EntryDate(const EntryRecord& e) {
    const auto value = FileDateToDateTime(int32_t(e.counts.packedDate));
    if (!value) return std::nullopt;
    return value->date;
}

// As in the statistics panel, an amount that is no number (NaN or infinity, from a damaged file)
// counts as 0, and one that would carry a sum past the largest double is left out of it: every
// figure stays a number. The entry itself still counts.
double OrZero(double amount) {
    return std::isfinite(amount) ? amount : 0.0;
}
// A sum that would overflow keeps its previous value: 1e308 plus 1e308 gives infinity, so that
// amount is skipped.
void AddFinite(double& sum, double amount) {
    const double next = sum + amount;
    if (std::isfinite(next)) sum = next;
}
double Cost(const EntryRecord& e) {
    // Two finite amounts can still add up to infinity, and then the cost counts as 0.
    const double cost = OrZero(e.amounts.buyInValue) + OrZero(e.amounts.buyInRake);
    return std::isfinite(cost) ? cost : 0.0;
}
double Prize(const EntryRecord& e) {
    return OrZero(e.amounts.prize);
}
bool InTheMoney(const EntryRecord& e) {
    // A place at or below the number of paid places is a cash: place 3 with 3 paid places counts,
    // place 4 does not.
    return e.counts.placeFinished <= e.counts.itmPlaces;
}

struct Sums {
    int64_t games = 0, itm = 0, wins = 0;
    double cost = 0, prize = 0, minutes = 0;
    void Add(const EntryRecord& e) {
        ++games;
        if (InTheMoney(e)) ++itm;
        if (e.counts.placeFinished == 1) ++wins;
        AddFinite(cost, Cost(e));
        AddFinite(prize, Prize(e));
        AddFinite(minutes, OrZero(e.amounts.minutes));
    }
};

// The record and the currency of every entry of the view, the currency as an index into the
// currencies in their shown order. The records are gathered once for the walks of all three tabs, and
// each currency's totals summed on the way: every walk of a million entries costs about 10 ms.
struct CurrencyIndex {
    std::vector<CurrencyCount> currencies;
    std::vector<Sums> totals;                // per currency: the Breakdown's Total rows, the Confidence
    std::vector<uint32_t> ofRow;             // view row r at r - 1
    std::vector<const EntryRecord*> records; // likewise
    std::vector<EntryRecord> converted;      // the entries in one currency, when one is chosen
};

// The place of an entry left out of a conversion: in no currency's figures.
constexpr uint32_t kLeftOut = UINT32_MAX;

// With a converter, every entry is in the chosen code, so at most one currency results, and rows
// that cannot be converted are marked kLeftOut. converted is reserved to the row count, so
// push_back never reallocates and the pointers kept in records stay valid.
CurrencyIndex IndexCurrencies(const TStringGrid& view, Converter* converter = nullptr) {
    CurrencyIndex index;
    const int count = std::max(0, EntryCount(view));
    index.ofRow.resize(size_t(count));
    index.records.resize(size_t(count));
    if (converter) index.converted.reserve(size_t(count)); // the records point into it
    std::vector<CurrencyCount> found;
    std::vector<Sums> sums;
    uint32_t last = 0;
    EntryRecord converted;
    for (int r = 1; r <= count; ++r) {
        if (converter && !converter->Convert(view, r, converted)) {
            index.ofRow[size_t(r - 1)] = kLeftOut;
            continue;
        }
        const std::string_view currency = converter ? std::string_view(converter->Code()) : RowCurrency(view, r);
        // Neighbouring entries mostly share their currency; the list of currencies is short.
        if (found.empty() || found[last].currency != currency) {
            auto it = std::find_if(found.begin(), found.end(),
                                   [&](const CurrencyCount& c) { return c.currency == currency; });
            if (it == found.end()) {
                it = found.insert(found.end(), CurrencyCount{AnsiString(currency), 0});
                sums.emplace_back();
            }
            last = uint32_t(it - found.begin());
        }
        ++found[last].entries;
        index.ofRow[size_t(r - 1)] = last;
        if (converter) index.converted.push_back(converted);
        index.records[size_t(r - 1)] = converter ? &index.converted.back() : RecordOf(view, r);
        sums[last].Add(*index.records[size_t(r - 1)]);
    }
    // Currencies are ordered by entry count, highest first, with ties broken by text. ofRow is
    // then remapped from the order first met to this order: EUR (3) met before USD (5) gives order
    // [1, 0], so EUR moves to place 1 and USD to place 0.
    std::vector<uint32_t> order(found.size());
    for (uint32_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        if (found[a].entries != found[b].entries) return found[a].entries > found[b].entries;
        return found[a].currency < found[b].currency;
    });
    std::vector<uint32_t> place(found.size());
    for (uint32_t i = 0; i < order.size(); ++i) {
        place[order[i]] = i;
        index.currencies.push_back(found[order[i]]);
        index.totals.push_back(sums[order[i]]);
    }
    for (uint32_t& c : index.ofRow)
        if (c != kLeftOut) c = place[c];
    return index;
}

AnsiString IntText(int64_t value) {
    char buf[24];
    return AnsiString(buf, std::to_chars(buf, buf + sizeof buf, value).ptr);
}

// An integer with thousands grouped, for sentences: "1,870" (or "1.870" where the comma is decimal).
AnsiString GroupedText(int64_t value, char decimalSeparator) {
    // The grouping mark is whichever of comma and point is not the decimal mark. A mark goes
    // before digit i when the digits from i on number a multiple of three, so 1234567 with ',' as
    // decimal mark gives 1.234.567.
    const char group = decimalSeparator == ',' ? '.' : ',';
    AnsiString digits = IntText(value < 0 ? -value : value), text;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) text += group;
        text += digits[i];
    }
    return value < 0 ? "-" + text : text;
}

AnsiString Plural(int64_t n, const char* one, const char* many, char decimalSeparator) {
    return GroupedText(n, decimalSeparator) + " " + (n == 1 ? one : many);
}

// Beyond this many, "tournaments needed" is only said to be more: the figure would mean nothing.
constexpr double kMostNeeded = 1'000'000;

bool NeededBeyondSaying(double needed) { return !(needed <= kMostNeeded); } // NaN and infinity too

AnsiString Percent(double fraction, char sep) {
    return FixedText(fraction * 100, 1, sep) + " %";
}

// --- Series ---

std::vector<CumulativeSeries> SeriesOf(const TStringGrid& view, const CurrencyIndex& index) {
    // One series per currency, in index order, each reserved to that currency's entry count.
    std::vector<CumulativeSeries> all(index.currencies.size());
    for (size_t c = 0; c < all.size(); ++c) {
        all[c].currency = index.currencies[c].currency;
        all[c].points.reserve(size_t(index.currencies[c].entries));
    }
    // Whether each series arrives in date order (the same date in file order), as a history mostly
    // does, so that only a series out of order is sorted; noted here, where the record is at hand.
    struct Last {
        int32_t day = INT32_MIN;
        int masterRow = 0;
        bool inOrder = true;
    };
    std::vector<Last> last(all.size());
    // lastPacked and lastDay cache the previous entry's date, so a run of one packed date is
    // decoded once. -1 means undated, and it also forces the next entry's date to be looked up.
    int32_t lastPacked = 0, lastDay = -1;
    for (int r = 1; r <= int(index.ofRow.size()); ++r) {
        const uint32_t c = index.ofRow[size_t(r - 1)];
        if (c == kLeftOut) continue;
        const EntryRecord& e = *index.records[size_t(r - 1)];
        CumulativeSeries& s = all[c];
        const int32_t packed = int32_t(e.counts.packedDate);
        if (lastDay < 0 || packed != lastPacked) {
            const auto date = EntryDate(e);
            lastPacked = packed;
            // A valid date gives its Julian day. An invalid one gives -1, and that entry only
            // counts in undated and is left out of the points.
            lastDay = date ? int32_t(date->toJulianDay()) : 0;
            if (!date) lastDay = -1;
        }
        if (lastDay < 0) {
            ++s.undated;
            continue;
        }
        Last& l = last[c];
        // A series goes out of order when its day falls back, or when its master row falls back
        // within the same day; only then is it sorted.
        if (lastDay < l.day || (lastDay == l.day && e.masterRow < l.masterRow)) l.inOrder = false;
        l.day = lastDay;
        l.masterRow = e.masterRow;
        const double net = Prize(e) - Cost(e);
        s.points.push_back({r, lastDay, std::isfinite(net) ? net : 0.0}); // the net for now, summed below
    }
    for (size_t c = 0; c < all.size(); ++c) {
        CumulativeSeries& s = all[c];
        if (!last[c].inOrder) {
            // One day's entries in file order, however the view is sorted.
            std::stable_sort(s.points.begin(), s.points.end(), [&view](const SeriesPoint& a, const SeriesPoint& b) {
                if (a.day != b.day) return a.day < b.day;
                return RecordOf(view, a.row)->masterRow < RecordOf(view, b.row)->masterRow;
            });
        }
        // The running sum is taken after sorting, so each point holds the net of its currency's
        // points up to and including itself: nets 5, -2, 4 become 5, 3, 7. An addition that would
        // overflow is skipped.
        double sum = 0;
        for (SeriesPoint& p : s.points) {
            AddFinite(sum, p.cumulative);
            p.cumulative = sum;
        }
    }
    return all;
}

// --- Breakdown ---

BreakdownRow RowOf(AnsiString group, const AnsiString& currency, const Sums& s) {
    // roi and hourly are set only for a non-zero cost or a non-zero number of hours, and
    // BreakdownCell shows an unset one as an empty cell. A cost of 100 and a prize of 130 give net
    // 30 and roi 30.
    BreakdownRow row;
    row.group = std::move(group);
    row.currency = currency;
    row.games = s.games;
    row.buyIns = s.cost;
    row.gains = s.prize;
    row.net = s.prize - s.cost;
    if (s.cost != 0) row.roi = row.net / s.cost * 100;
    row.itm = s.games ? double(s.itm) * 100 / double(s.games) : 0;
    row.hours = s.minutes / 60;
    if (row.hours != 0) row.hourly = row.net / row.hours;
    row.wins = s.wins;
    return row;
}

struct Group {
    AnsiString label;
    int64_t key = 0;        // the time order of a date group
    std::vector<Sums> sums; // per currency
};

// A month key is year × 12 + month − 1, so key 24301 gives "2025-02". A weekday key is QDate's 1
// (Monday) to 7 (Sunday), hence the − 1.
AnsiString DateGroupLabel(Grouping grouping, int64_t key) {
    static const char* const days[7] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                        "Friday", "Saturday", "Sunday"};
    char buf[16];
    switch (grouping) {
    case Grouping::Month:
        std::snprintf(buf, sizeof buf, "%04d-%02d", int(key / 12), int(key % 12) + 1);
        return buf;
    case Grouping::Year:
        return IntText(key);
    default:
        return days[key - 1];
    }
}

// Each entry's group comes from its trimmed Type or Buy-in text, or from its date. The group is
// cached while neighbours share the text or the packed date, and the entry's Sums are added at
// that group's slot for its currency. Groups are then ordered by label or by time key, and
// currencies by name. Each pair with games gives a row, and the Total rows come last, from
// index.totals.
Breakdown BreakdownOf(const TStringGrid& view, const CurrencyIndex& index, Grouping grouping) {
    const size_t currencies = index.currencies.size();
    Breakdown result;
    std::vector<Group> groups;
    std::unordered_map<std::string_view, size_t> textGroups; // views into the cells, valid during the walk
    std::unordered_map<int64_t, size_t> dateGroups;
    const bool byText = grouping == Grouping::Type || grouping == Grouping::BuyIn;
    const int column = grouping == Grouping::Type ? ColType : ColBuyIn;
    std::string_view lastText;
    int64_t lastKey = -1;
    int32_t lastPacked = 0;
    size_t lastGroup = SIZE_MAX;
    // A new key takes the group index groups.size() had before push_back. label is a callable, so
    // a label string is built only for a new group.
    auto groupFor = [&](auto& map, auto key, auto label) {
        auto [it, added] = map.try_emplace(key, groups.size());
        if (added) groups.push_back({label(), 0, std::vector<Sums>(currencies)});
        return it->second;
    };
    for (int r = 1; r <= int(index.ofRow.size()); ++r) {
        const uint32_t c = index.ofRow[size_t(r - 1)];
        if (c == kLeftOut) continue;
        const EntryRecord& e = *index.records[size_t(r - 1)];
        if (byText) {
            const std::string_view text = TrimView(view.Cell(column, r));
            if (lastGroup == SIZE_MAX || text != lastText) {
                // A handful of types is the rule: their labels are looked through before any hashing.
                size_t found = SIZE_MAX;
                if (groups.size() <= 8)
                    for (size_t g = 0; g < groups.size() && found == SIZE_MAX; ++g)
                        if (groups[g].label == text) found = g;
                // Every text group is made through groupFor, so textGroups holds all of them, and
                // once there are more than eight groups the hash lookup alone finds any of them.
                lastGroup =
                    found != SIZE_MAX ? found : groupFor(textGroups, text, [&] { return AnsiString(text); });
                lastText = text;
            }
        } else {
            const int32_t packed = int32_t(e.counts.packedDate);
            // An undated entry sets lastKey to -1, so the next entry looks its date up again; the
            // undated entry itself counts in result.undated and in no group.
            if (lastGroup == SIZE_MAX || lastKey < 0 || packed != lastPacked) {
                lastPacked = packed;
                const auto date = EntryDate(e);
                if (!date) {
                    lastKey = -1;
                    lastGroup = SIZE_MAX;
                } else {
                    lastKey = grouping == Grouping::Month  ? int64_t(date->year()) * 12 + date->month() - 1
                              : grouping == Grouping::Year ? date->year()
                                                           : date->dayOfWeek();
                    lastGroup =
                        groupFor(dateGroups, lastKey, [&] { return DateGroupLabel(grouping, lastKey); });
                    // The key is stored for sorting the date groups into time order.
                    groups[lastGroup].key = lastKey;
                }
            }
            if (lastKey < 0) {
                ++result.undated;
                continue;
            }
        }
        groups[lastGroup].sums[c].Add(e);
    }

    std::vector<size_t> groupOrder(groups.size());
    for (size_t i = 0; i < groupOrder.size(); ++i)
        groupOrder[i] = i;
    std::sort(groupOrder.begin(), groupOrder.end(), [&](size_t a, size_t b) {
        return byText ? groups[a].label < groups[b].label : groups[a].key < groups[b].key;
    });
    std::vector<size_t> byName(currencies);
    for (size_t i = 0; i < currencies; ++i)
        byName[i] = i;
    std::sort(byName.begin(), byName.end(), [&](size_t a, size_t b) {
        return index.currencies[a].currency < index.currencies[b].currency;
    });
    // order is a group's rank, shared by its rows in every currency; the Total rows take the rank
    // after the last group. SortBreakdown falls back on it for ties.
    int order = 0;
    for (size_t g : groupOrder) {
        for (size_t c : byName) {
            // A currency with no entries in a group gives no row there, while Total rows are
            // written for every currency.
            if (groups[g].sums[c].games == 0) continue;
            result.rows.push_back(RowOf(groups[g].label, index.currencies[c].currency, groups[g].sums[c]));
            result.rows.back().order = order;
        }
        ++order;
    }
    for (size_t c : byName) {
        result.rows.push_back(RowOf("Total", index.currencies[c].currency, index.totals[c]));
        result.rows.back().total = true;
        result.rows.back().order = order;
    }
    return result;
}

// A column's number, or nothing for a text column or an empty value.
std::optional<double> NumberOf(const BreakdownRow& row, int column) {
    switch (column) {
    case BcGames:
        return double(row.games);
    case BcBuyIns:
        return row.buyIns;
    case BcAvgBuyIn:
        // With no games there is no average, and the cell stays empty.
        return row.games ? std::optional<double>(row.buyIns / double(row.games)) : std::nullopt;
    case BcGains:
        return row.gains;
    case BcNet:
        return row.net;
    case BcRoi:
        return row.roi;
    case BcItm:
        return row.itm;
    case BcHours:
        return row.hours;
    case BcHourly:
        return row.hourly;
    case BcWins:
        return double(row.wins);
    default:
        return std::nullopt;
    }
}

// --- Date ticks ---

namespace {
const char* const kMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

enum class TickUnit { Day, Week, Month, Year };

// The ticks of one step: every `every` days, weeks (from Mondays), months or years, counted from a
// fixed origin so that they do not move as the span changes.
std::vector<DateTick> TicksOf(int32_t first, int32_t last, TickUnit unit, int64_t every) {
    std::vector<DateTick> ticks;
    const QDate from = QDate::fromJulianDay(first), to = QDate::fromJulianDay(last);
    switch (unit) {
    case TickUnit::Day:
    case TickUnit::Week: {
        const int64_t step = unit == TickUnit::Day ? every : every * 7;
        // Julian day 0 was a Monday.
        int64_t day = first + (step - first % step) % step;
        for (; day <= last; day += step)
            ticks.push_back({int32_t(day), DateToStr(QDate::fromJulianDay(day))});
        break;
    }
    case TickUnit::Month: {
        int64_t month = int64_t(from.year()) * 12 + (from.month() - 1);
        // A month that does not start on the span's first day is skipped, then rounded up to a
        // multiple of every. From 2024-02-15 with every 3: 24289 becomes 24290 (March), and 24290
        // % 3 = 2 raises it to 24291, so the ticks fall on April, July, October and January.
        if (from.day() != 1) ++month;
        month += (every - month % every) % every;
        for (;; month += every) {
            const QDate d(int(month / 12), int(month % 12) + 1, 1);
            if (d > to) break;
            ticks.push_back({int32_t(d.toJulianDay()),
                             AnsiString(kMonthNames[month % 12]) + " " + IntText(month / 12)});
        }
        break;
    }
    case TickUnit::Year: {
        // Likewise for years: a year that does not start on the span's first day is skipped, then
        // rounded up to a multiple of every.
        int64_t year = from.year() + ((from.month() == 1 && from.day() == 1) ? 0 : 1);
        year += (every - year % every) % every;
        for (; year <= to.year(); year += every)
            ticks.push_back({int32_t(QDate(int(year), 1, 1).toJulianDay()), IntText(year)});
        break;
    }
    }
    return ticks;
}
} // namespace
} // namespace

// Tries the steps from finest to coarsest and returns the first whose ticks number at most most. A
// step with too many ticks is kept as finer. A step with none returns the finer ticks thinned, so
// a short span always gets ticks. After yearly ticks come steps of 2, 5, 10, 20, 50, 100 years and
// on.
std::vector<DateTick> DateTicks(int32_t first, int32_t last, int most) {
    if (most < 1 || last < first) return {};
    const std::pair<TickUnit, int64_t> steps[] = {{TickUnit::Day, 1},   {TickUnit::Day, 2},
                                                  {TickUnit::Week, 1},  {TickUnit::Week, 2},
                                                  {TickUnit::Month, 1}, {TickUnit::Month, 3},
                                                  {TickUnit::Month, 6}, {TickUnit::Year, 1}};
    std::vector<DateTick> finer;
    auto fits = [&](std::vector<DateTick>&& ticks) -> std::optional<std::vector<DateTick>> {
        if (ticks.empty() && !finer.empty()) {
            // No boundary of this step falls in the span: keep every other one of the finer step.
            std::vector<DateTick> thinned;
            // every is the finer count divided by most, rounded up: 25 finer ticks with most 10
            // give every 3, which keeps ticks 0, 3, …, 24, nine of them.
            const size_t every = (finer.size() + size_t(most) - 1) / size_t(most);
            for (size_t i = 0; i < finer.size(); i += every)
                thinned.push_back(finer[i]);
            return thinned;
        }
        if (int64_t(ticks.size()) <= most) return std::move(ticks);
        finer = std::move(ticks);
        return std::nullopt;
    };
    for (const auto& [unit, every] : steps)
        if (auto ticks = fits(TicksOf(first, last, unit, every))) return *ticks;
    for (int64_t years = 2;; years *= 10) {
        for (int64_t every : {years, years * 5 / 2, years * 5})
            if (auto ticks = fits(TicksOf(first, last, TickUnit::Year, every))) return *ticks;
    }
}

namespace {

// --- Confidence ---

std::vector<Confidence> ConfidenceOf(const CurrencyIndex& index) {
    // ROI is prize over cost minus 1, set only for a non-zero cost. Its standard error comes from
    // each entry's residual, its prize less (roi + 1) times its cost: squared, summed, scaled by
    // n/(n − 1), rooted and divided by the total cost. Blocks for which TooLittle holds, or that
    // have no ROI, get no se, interval or needed count. The cash share always gets a Wilson
    // interval.
    std::vector<Confidence> blocks(index.currencies.size());
    std::vector<int64_t> itm(blocks.size());
    for (size_t c = 0; c < blocks.size(); ++c) {
        const Sums& t = index.totals[c];
        blocks[c].currency = index.currencies[c].currency;
        blocks[c].n = t.games;
        blocks[c].cost = t.cost;
        blocks[c].prize = t.prize;
        itm[c] = t.itm;
    }
    std::vector<double> squares(blocks.size());
    for (size_t c = 0; c < blocks.size(); ++c)
        if (blocks[c].cost != 0) blocks[c].roi = blocks[c].prize / blocks[c].cost - 1;
    // The residuals need the ratio, known only from the totals: a walk of their own.
    for (int r = 1; r <= int(index.ofRow.size()); ++r) {
        const uint32_t c = index.ofRow[size_t(r - 1)];
        if (c == kLeftOut || !blocks[c].roi) continue;
        const EntryRecord& e = *index.records[size_t(r - 1)];
        const double residual = Prize(e) - (*blocks[c].roi + 1) * Cost(e);
        AddFinite(squares[c], residual * residual);
    }
    for (size_t c = 0; c < blocks.size(); ++c) {
        Confidence& b = blocks[c];
        const Interval wilson = WilsonInterval(itm[c], b.n);
        b.itmShare = double(itm[c]) / double(b.n);
        b.itmLow = wilson.low;
        b.itmHigh = wilson.high;
        b.cashes = itm[c];
        if (b.TooLittle() || !b.roi) continue;
        const double n = double(b.n);
        // With n = 101, squared residuals summing to 400 and a cost of 200: √(101/100 × 400) ≈
        // 20.1, divided by 200, is about 0.1005.
        const double se = std::sqrt(n / (n - 1) * squares[c]) / b.cost;
        if (!std::isfinite(se)) continue; // beyond what a double holds: no interval to give
        b.se = se;
        // The low end is cut at −1, that is −100 %; ConfidenceSentence recognises the cut by this
        // value.
        b.roiLow = std::max(-1.0, *b.roi - kZ * *b.se);
        b.roiHigh = *b.roi + kZ * *b.se;
        b.needed = TournamentsNeeded(b.n, *b.se);
    }
    return blocks;
}
} // namespace

// --- Public ---

AnsiString FixedText(double value, int decimals, char decimalSeparator) {
    AnsiString text = FormatFixed(value, decimals);
    // No "-0.0" for a value that rounds to zero.
    if (!text.empty() && text[0] == '-' && text.find_first_not_of("-0.") == AnsiString::npos)
        text.erase(0, 1);
    // The point in FormatFixed's text is swapped for the caller's decimal separator.
    if (decimalSeparator != '.') std::replace(text.begin(), text.end(), '.', decimalSeparator);
    return text;
}

std::vector<CurrencyCount> ViewCurrencies(const TStringGrid& view) {
    return IndexCurrencies(view).currencies;
}

AnsiString MixedCurrenciesText(const TStringGrid& view) {
    // Counted without keeping each entry's currency: this runs at every rebuild of the main window.
    // A Buy-in cell like the one before has its currency: most rows are read no further.
    std::vector<std::string_view> seen;
    std::string_view lastCell;
    for (int r = 1; r <= EntryCount(view); ++r) {
        const std::string_view cell = view.Cell(ColBuyIn, r);
        if (r > 1 && cell == lastCell) continue;
        lastCell = cell;
        const std::string_view currency = CurrencyOfBuyIn(cell);
        if (std::find(seen.begin(), seen.end(), currency) == seen.end()) seen.push_back(currency);
    }
    // Fewer than two currencies, an empty view included, give an empty text.
    if (seen.size() < 2) return {};
    return "This view mixes " + IntText(int64_t(seen.size())) +
           " currencies: the totals above add them together. Tick Currency to see one at a time; "
           "View > Results shows each apart.";
}

std::vector<CumulativeSeries> ComputeSeries(const TStringGrid& view) {
    return SeriesOf(view, IndexCurrencies(view));
}

// Follows the running peak, which starts at 0 with index -1, before any point, and keeps the
// deepest drop below it. Cumulative values 5, 2, 8, 3 give drops of -3 at index 1 and -5 at index
// 3, so the drop from peak 2 to trough 3 wins. A series that never falls below its peak leaves
// best as constructed.
Downswing LargestDownswing(const std::vector<SeriesPoint>& points) {
    Downswing best;
    double peakValue = 0;
    int peak = -1;
    for (int i = 0; i < int(points.size()); ++i) {
        const double value = points[size_t(i)].cumulative;
        if (value > peakValue) {
            peakValue = value;
            peak = i;
        } else if (value - peakValue < best.amount) {
            best = {value - peakValue, peak, i};
        }
    }
    return best;
}

AnsiString DownswingText(const CumulativeSeries& series, const Downswing& d, char sep) {
    if (d.trough < 0) return "Largest downswing: none";
    auto dateOf = [&](int point) {
        return DateToStr(QDate::fromJulianDay(series.points[size_t(point)].day));
    };
    return "Largest downswing: " + FixedText(d.amount, 2, sep) + " " + series.currency + " over " +
           Plural(d.Tournaments(), "tournament", "tournaments", sep) + ", " + dateOf(std::max(d.peak, 0)) +
           " to " + dateOf(d.trough);
}

// Splits the x range, by day or by point number, into columns. Each column keeps its first,
// lowest, highest and last points, sorted and without repeats, so every extreme survives with at
// most four points per column. 1000 points over 100 columns keep at most 400.
std::vector<int32_t> DecimatedPoints(const std::vector<SeriesPoint>& points, bool byDate, int columns) {
    std::vector<int32_t> kept;
    const int32_t count = int32_t(points.size());
    if (count == 0) return kept;
    columns = std::max(columns, 1);
    auto x = [&](int32_t i) { return byDate ? double(points[size_t(i)].day) : double(i + 1); };
    const double x0 = x(0), span = x(count - 1) - x0;
    auto columnOf = [&](int32_t i) {
        // The last point would map to columns itself, so it is clamped to the last column. A zero
        // span puts every point in column 0.
        return span <= 0 ? 0 : std::min(columns - 1, int((x(i) - x0) / span * columns));
    };
    int32_t first = 0, low = 0, high = 0;
    int column = columnOf(0);
    auto flush = [&](int32_t last) {
        int32_t four[4] = {first, low, high, last};
        std::sort(four, four + 4);
        for (int32_t i : four)
            if (kept.empty() || kept.back() != i) kept.push_back(i);
    };
    for (int32_t i = 1; i < count; ++i) {
        const int c = columnOf(i);
        if (c != column) {
            flush(i - 1);
            column = c;
            first = low = high = i;
            continue;
        }
        if (points[size_t(i)].cumulative < points[size_t(low)].cumulative) low = i;
        if (points[size_t(i)].cumulative > points[size_t(high)].cumulative) high = i;
    }
    flush(count - 1);
    return kept;
}

Breakdown ComputeBreakdown(const TStringGrid& view, Grouping grouping) {
    return BreakdownOf(view, IndexCurrencies(view), grouping);
}

// Total rows sort after all the others in either direction. Ties fall back on group order, then on
// currency, and stable_sort keeps the given order beyond that.
void SortBreakdown(std::vector<BreakdownRow>& rows, int column, bool ascending) {
    const bool numeric = column != BcGroup && column != BcCurrency;
    auto text = [&](const BreakdownRow& r) -> const AnsiString& {
        return column == BcGroup ? r.group : r.currency;
    };
    std::stable_sort(rows.begin(), rows.end(), [&](const BreakdownRow& a, const BreakdownRow& b) {
        // When exactly one of the two is a total, a sorts first just when b is the total.
        if (a.total != b.total) return b.total;
        int cmp = 0;
        if (numeric) {
            const auto x = NumberOf(a, column), y = NumberOf(b, column);
            cmp = (x < y) ? -1 : (y < x) ? 1 : 0; // an empty value is below every number
        } else {
            cmp = text(a).compare(text(b));
            cmp = cmp < 0 ? -1 : cmp > 0 ? 1 : 0;
        }
        if (cmp != 0) return ascending ? cmp < 0 : cmp > 0;
        if (a.order != b.order) return a.order < b.order;
        return a.currency < b.currency;
    });
}

AnsiString BreakdownCell(const BreakdownRow& row, int column, char sep) {
    auto optional = [&](const std::optional<double>& v, int decimals) {
        return v ? FixedText(*v, decimals, sep) : AnsiString();
    };
    switch (column) {
    case BcGroup:
        return row.group;
    case BcCurrency:
        return row.currency;
    case BcGames:
        return IntText(row.games);
    case BcBuyIns:
        return FixedText(row.buyIns, 2, sep);
    case BcAvgBuyIn:
        return row.games ? FixedText(row.buyIns / double(row.games), 2, sep) : AnsiString();
    case BcGains:
        return FixedText(row.gains, 2, sep);
    case BcNet:
        return FixedText(row.net, 2, sep);
    case BcRoi:
        return optional(row.roi, 1);
    case BcItm:
        return FixedText(row.itm, 1, sep);
    case BcHours:
        return FixedText(row.hours, 1, sep);
    case BcHourly:
        return optional(row.hourly, 2);
    case BcWins:
        return IntText(row.wins);
    default:
        return {};
    }
}

// A title line, then one line per row, with tab-separated cells and CR LF line ends.
AnsiString BreakdownCopyText(const std::vector<BreakdownRow>& rows, char sep) {
    AnsiString text;
    for (int c = 0; c < BreakdownColumnCount; ++c)
        text += AnsiString(c ? "\t" : "") + BreakdownTitles[c];
    text += "\r\n";
    for (const BreakdownRow& row : rows) {
        for (int c = 0; c < BreakdownColumnCount; ++c) {
            if (c) text += '\t';
            text += BreakdownCell(row, c, sep);
        }
        text += "\r\n";
    }
    return text;
}

std::vector<Confidence> ComputeConfidence(const TStringGrid& view) {
    return ConfidenceOf(IndexCurrencies(view));
}

// The Wilson score interval for k cashes in n entries at kZ, clamped to [0, 1], with no entries
// giving {0, 0}. k = 5 and n = 10 give the centre 0.5 and about 0.237 to 0.763.
Interval WilsonInterval(int64_t k, int64_t n) {
    if (n <= 0) return {0, 0};
    const double nn = double(n), p = double(k) / nn, z2 = kZ * kZ;
    const double denominator = 1 + z2 / nn;
    const double centre = (p + z2 / (2 * nn)) / denominator;
    const double half = kZ / denominator * std::sqrt(p * (1 - p) / nn + z2 / (4 * nn * nn));
    return {std::max(0.0, centre - half), std::min(1.0, centre + half)};
}

// The count at which the half-width kZ × se would shrink to 10 points, taking se to fall with the
// square root of the count. n = 100 and se = 0.2 give 100 × 3.92² = 1536.64, raised to 1537.
double TournamentsNeeded(int64_t n, double se) {
    const double exact = double(n) * std::pow(kZ * se / 0.10, 2);
    // A figure that is whole but for the last bit of rounding is not raised by one.
    return std::ceil(exact * (1 - 1e-12));
}

// Chooses among four cases. With no ROI or no se, the sentence says why there is nothing to judge.
// Otherwise the interval is wholly above zero, wholly below it, or spans it. A cut interval is
// shown by its two ends, because a ± would no longer describe it.
AnsiString ConfidenceSentence(const Confidence& c, char sep) {
    const AnsiString start = "With " + Plural(c.n, "tournament", "tournaments", sep) + " ";
    if (!c.roi) return start + "and no buy-ins there is no ROI to judge.";
    const AnsiString roi = "your ROI is " + Percent(*c.roi, sep);
    if (!c.se)
        return start + "(" + GroupedText(c.cashes, sep) +
               " in the money) there is too little to say how sure this ROI is: it takes at least " +
               GroupedText(Confidence::kLeastTournaments, sep) + " tournaments and " +
               GroupedText(Confidence::kLeastCashes, sep) + " cashes.";
    // Where the interval reaches below −100 % it is cut there, and then shown as its two ends.
    const bool cut = *c.roiLow == -1.0 && *c.roi - kZ * *c.se < -1.0;
    const AnsiString estimate =
        cut ? roi + " (95 % interval: " + Percent(*c.roiLow, sep) + " to " + Percent(*c.roiHigh, sep) + ")"
            : roi + " " + kPlusMinus + " " + Percent(kZ * *c.se, sep);
    AnsiString text;
    if (*c.roiLow > 0)
        text = start + estimate + ": above breaking even with 95 % confidence.";
    else if (*c.roiHigh < 0)
        text = start + estimate + ": below breaking even with 95 % confidence.";
    else
        text = start + estimate + (cut ? "" : " (95 %)") + ": not yet distinguishable from breaking even.";
    // needed is set together with se, so it can be read here, where a ROI with an interval is
    // known.
    if (!c.AlreadyNarrow())
        text += (NeededBeyondSaying(*c.needed) ? " More than " + GroupedText(int64_t(kMostNeeded), sep)
                                               : " About " + GroupedText(int64_t(*c.needed), sep)) +
                " tournaments would narrow it to " + kPlusMinus + "10 points.";
    return text;
}

std::vector<std::pair<AnsiString, AnsiString>> ConfidenceLines(const Confidence& c, char sep) {
    auto percent = [&](const std::optional<double>& v) { return v ? Percent(*v, sep) : AnsiString(); };
    AnsiString needed;
    // needed is empty when no interval exists; otherwise it is the count, "already narrower" or
    // the capped phrase.
    if (c.needed)
        needed = c.AlreadyNarrow()               ? AnsiString("already narrower")
                 : NeededBeyondSaying(*c.needed) ? "more than " + GroupedText(int64_t(kMostNeeded), sep)
                                                 : IntText(int64_t(*c.needed));
    return {
        {"Currency", c.currency},
        {"Tournaments", IntText(c.n)},
        {"ROI", percent(c.roi)},
        {"Standard error", percent(c.se)},
        {"ROI 95 % interval",
         c.se ? Percent(*c.roiLow, sep) + " to " + Percent(*c.roiHigh, sep) : AnsiString()},
        {"In the money", Percent(c.itmShare, sep)},
        {"In the money 95 % interval", Percent(c.itmLow, sep) + " to " + Percent(c.itmHigh, sep)},
        {AnsiString("Tournaments for ") + kPlusMinus + "10 points", needed},
        {"Summary", ConfidenceSentence(c, sep)},
    };
}

AnsiString ConfidenceCopyText(const std::vector<Confidence>& blocks, char sep) {
    AnsiString text;
    for (size_t i = 0; i < blocks.size(); ++i) {
        if (i) text += "\r\n";
        // A line whose value is empty shows just its label and colon.
        for (const auto& [label, value] : ConfidenceLines(blocks[i], sep))
            text += label + ":" + (value.empty() ? AnsiString() : " " + value) + "\r\n";
    }
    return text;
}

// A single index serves all three tabs. With a converter each entry is converted once, here, and
// every tab sees the same converted records and left-out rows.
Results ComputeResults(const TStringGrid& view, Grouping grouping, Converter* converter) {
    const CurrencyIndex index = IndexCurrencies(view, converter);
    Results results;
    results.series = SeriesOf(view, index);
    results.breakdown = BreakdownOf(view, index, grouping);
    results.confidence = ConfidenceOf(index);
    results.currencies = index.currencies;
    return results;
}
