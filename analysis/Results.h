#pragma once
// The results window's figures over the view's entries, each currency apart: the cumulative net in
// date order, the breakdown by group, and how sure the ROI is. Plain values, no widgets.
#include "platform/core/AnsiString.h"
#include "platform/core/StringGrid.h"
#include <cstdint>
#include <optional>
#include <vector>

// --- Currencies ---

// The distinct currencies of the view's entries, the one with the most entries first (ties in text order).
struct CurrencyCount {
    AnsiString currency;
    int64_t entries = 0;
};
std::vector<CurrencyCount> ViewCurrencies(const TStringGrid& view);

// The main window's status line while the view mixes currencies; empty for one currency or none.
AnsiString MixedCurrenciesText(const TStringGrid& view);

// --- Graph ---

struct SeriesPoint {
    int32_t row;       // the view row of the entry
    int32_t day;       // its date as a Julian day
    double cumulative; // the net of this entry and all before it
};

struct CumulativeSeries {
    AnsiString currency;
    std::vector<SeriesPoint> points; // in date order; the same date in file order
    int64_t undated = 0;             // entries of the currency whose date is no valid date, left out
};

// One series per currency, in the order of ViewCurrencies.
std::vector<CumulativeSeries> ComputeSeries(const TStringGrid& view);

// The deepest fall of the cumulative net from a peak, the start (0 before any entry) counting as one.
struct Downswing {
    double amount = 0; // negative; 0 when the line never falls below an earlier peak
    int peak = -1;     // the point of the peak, -1 for the start
    int trough = -1;   // the point of the trough
    int64_t Tournaments() const { return trough - peak; }
};
Downswing LargestDownswing(const std::vector<SeriesPoint>& points);

// "Largest downswing: -345.00 US$ over 87 tournaments, 3/2/2024 to 5/9/2024".
AnsiString DownswingText(const CumulativeSeries& series, const Downswing& downswing, char decimalSeparator);

// The points to draw so that a line over `columns` pixel columns looks exactly as the full line: in
// each column the first, the lowest, the highest and the last point, in series order. `byDate` puts
// the points at their day, otherwise at their number (1, 2, 3 ...).
std::vector<int32_t> DecimatedPoints(const std::vector<SeriesPoint>& points, bool byDate, int columns);

// A label of the date axis, on a calendar boundary.
struct DateTick {
    int32_t day; // Julian day
    AnsiString label;
};
// The ticks between two Julian days (both included) on the finest calendar step that gives at most
// `most` of them: every day, every 2 days, Mondays, every other Monday, month starts, quarter starts,
// half-year starts, year starts, then every 2, 5, 10, 20, 50 ... years. Days are labelled with the
// user's short date, month starts as "Jan 2024", year starts as "2024".
std::vector<DateTick> DateTicks(int32_t first, int32_t last, int most);

// --- Breakdown ---

enum class Grouping { Type, BuyIn, Month, Year, Weekday };
constexpr int GroupingCount = 5;
extern const char* const GroupingNames[GroupingCount]; // "Type", "Buy-in", "Month", "Year", "Weekday"

enum BreakdownColumn {
    BcGroup,
    BcCurrency,
    BcGames,
    BcBuyIns,
    BcAvgBuyIn, // buy-ins ÷ games
    BcGains,
    BcNet,
    BcRoi,
    BcItm,
    BcHours,
    BcHourly,
    BcWins
};
constexpr int BreakdownColumnCount = 12;
extern const char* const BreakdownTitles[BreakdownColumnCount];

struct BreakdownRow {
    AnsiString group; // "Total" on a total row
    AnsiString currency;
    bool total = false;
    int order = 0; // the group's place in group order
    int64_t games = 0;
    double buyIns = 0, gains = 0, net = 0;
    std::optional<double> roi; // percent; none without buy-ins
    double itm = 0;            // percent
    double hours = 0;
    std::optional<double> hourly; // none without time
    int64_t wins = 0;
};

struct Breakdown {
    std::vector<BreakdownRow> rows; // group order, currency within a group, the Total rows last
    int64_t undated = 0;            // entries in no group because their date is no valid date
};
Breakdown ComputeBreakdown(const TStringGrid& view, Grouping grouping);

// Sorts by a column, numerically where it holds a number (an empty value before every number); the
// Total rows stay last. Equal values keep the group order.
void SortBreakdown(std::vector<BreakdownRow>& rows, int column, bool ascending);

// A cell as shown and copied: money with two decimals, percentages and hours with one, the given
// decimal separator, no thousands separator, "" for an empty value.
AnsiString BreakdownCell(const BreakdownRow& row, int column, char decimalSeparator);

// The heading line, then the rows as given, tab-separated, with CR LF line ends.
AnsiString BreakdownCopyText(const std::vector<BreakdownRow>& rows, char decimalSeparator);

// --- Confidence ---

struct Confidence {
    AnsiString currency;
    int64_t n = 0;
    double cost = 0, prize = 0;
    int64_t cashes = 0;                           // entries in the money
    std::optional<double> roi;                    // Σprize / Σcost − 1; none without cost
    // None without cost or below the least history (TooLittle). The low end never goes below −100 %:
    // no one loses more than they paid.
    std::optional<double> se, roiLow, roiHigh;
    double itmShare = 0, itmLow = 0, itmHigh = 0; // the Wilson score interval at 95 %
    std::optional<double> needed;                 // tournaments for ±10 points; none without an SE
    bool AlreadyNarrow() const { return needed && *needed <= double(n); }
    // Too few tournaments or cashes for the error of the ratio to mean anything: a history where
    // every residual is zero (all lost) would otherwise claim certainty.
    bool TooLittle() const { return n < kLeastTournaments || cashes < kLeastCashes; }
    static constexpr int64_t kLeastTournaments = 30;
    static constexpr int64_t kLeastCashes = 3;
};

// One block per currency, in the order of ViewCurrencies.
std::vector<Confidence> ComputeConfidence(const TStringGrid& view);

// The 95 % Wilson score interval of k successes out of n.
struct Interval {
    double low, high;
};
Interval WilsonInterval(int64_t k, int64_t n);

// ⌈ n · (1.96 · SE / 0.10)² ⌉, in floating point: a huge SE gives a huge count (or infinity), never an
// overflow.
double TournamentsNeeded(int64_t n, double se);

AnsiString ConfidenceSentence(const Confidence& c, char decimalSeparator);

// The blocks as "label: value" lines, CR LF, a blank line between blocks.
AnsiString ConfidenceCopyText(const std::vector<Confidence>& blocks, char decimalSeparator);

// A block's lines as label and value pairs, as the tab shows them.
std::vector<std::pair<AnsiString, AnsiString>> ConfidenceLines(const Confidence& c, char decimalSeparator);

// Fixed decimals with the given separator.
AnsiString FixedText(double value, int decimals, char decimalSeparator);

// --- All tabs at once ---

struct Results {
    std::vector<CurrencyCount> currencies;
    std::vector<CumulativeSeries> series;
    Breakdown breakdown;
    std::vector<Confidence> confidence;
};

class Converter;
// The three tabs' figures in one walk over the view: what the results window shows. With a converter,
// every entry in its currency, those it cannot convert left out (it counts them).
Results ComputeResults(const TStringGrid& view, Grouping grouping, Converter* converter = nullptr);
