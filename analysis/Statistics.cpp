/*
 * Turns the totals that AddUpView gathers from the view into the main window's statistics labels,
 * each a text and a colour. ComputeStatistics adds up every row and formats the result with the
 * default money text. FormatStatistics falls back to the designer's placeholder labels when there
 * are no games. Otherwise, negative money is shown as a bracketed magnitude in maroon, and a
 * negative ROI as a leading "- " in maroon.
 */
#include "analysis/Statistics.h"
#include "platform/core/Convert.h"
#include <charconv>
#include <cmath>
#include <cstdint>

namespace {
// The magnitude with a fixed number of decimals; the sign is shown by colour and brackets.
AnsiString Magnitude(double value, int decimals) {
    return FormatFixed(std::fabs(value), decimals);
}

// A figure that is never negative from the entry dialog; a negative one from a damaged file
// keeps its sign, but a value that rounds to zero never shows as "-0.00".
AnsiString Plain(double value, int decimals) {
    AnsiString text = FormatFixed(value, decimals);
    // The sign is dropped only when no digit but zero follows it: "-0.00" becomes "0.00", while
    // "-0.01" stays negative.
    if (!text.empty() && text[0] == '-' && text.find_first_not_of("-0.") == AnsiString::npos)
        text.erase(0, 1);
    return text;
}

AnsiString IntText(int32_t value) {
    char buf[16];
    // The buffer easily holds any int32_t (at most 11 characters with the sign), so to_chars
    // cannot fail here.
    return AnsiString(buf, std::to_chars(buf, buf + sizeof buf, value).ptr);
}

LabelColour SignColour(double value) {
    return value < 0 ? LabelColour::Maroon : LabelColour::Navy;
}
} // namespace

Statistics DesignerStatistics() {
    return Statistics{
        .buyIns = {"$ 0", LabelColour::Maroon},
        .totalGains = {"$ 0", LabelColour::Navy},
        .netGains = {"$ 0", LabelColour::Navy},
        .itm = {"0% ITM", LabelColour::WindowText},
        .roi = {"0% ROI", LabelColour::Navy},
        .games = {"0", LabelColour::WindowText},
        .hours = {"0.0 h", LabelColour::WindowText},
        .hourly = {"$ 0", LabelColour::Navy},
        .itmFromBubble = {"0%", LabelColour::WindowText},
        .places = {"0", "0", "0", "0", "0", "0", "0", "0", "0"},
    };
}

StatTotals AddUpView(const TStringGrid& view) {
    // A predicate that accepts every row, so every entry of the view is counted.
    return AddUpView(view, [](int) { return true; });
}

Statistics ComputeStatistics(const TStringGrid& view) {
    return FormatStatistics(AddUpView(view));
}

Statistics FormatStatistics(const StatTotals& totals, const AnsiString& money) {
    if (totals.games <= 0) {
        Statistics s = DesignerStatistics();
        for (StatLabel* l : {&s.buyIns, &s.totalGains, &s.netGains, &s.hourly})
            if (money != "$") l->text = money + " 0";
        return s;
    }
    const int32_t games = totals.games, itmCount = totals.itmCount;
    const int32_t* placeCounts = totals.placeCounts;
    double totalBuyIns = totals.buyIns;
    const double totalGains = totals.gains;
    double totalMinutes = totals.minutes;

    Statistics s;
    const AnsiString m = money + " ";
    s.buyIns = {"(" + m + Plain(totalBuyIns, 2) + ")", LabelColour::Maroon};
    s.totalGains = {m + Plain(totalGains, 2), LabelColour::Navy};

    const double net = totalGains - totalBuyIns;
    s.netGains = {m + Magnitude(net, 2), SignColour(net)};
    if (net < 0) s.netGains.text = "(" + s.netGains.text + ")";

    // games is above zero here, because the earlier return catches zero and negative counts.
    const double itmShare = double(itmCount) * 100 / games;
    s.itm = {FormatFixed(itmShare, 1) + "% ITM", LabelColour::WindowText};

    // No buy-ins (freerolls only): the return is counted against 1.
    if (totalBuyIns == 0) totalBuyIns = 1.0;
    // With freerolls only, 5 in gains gives a net of 5 over 1, shown as "500.0% ROI".
    const double roi = net / totalBuyIns * 100;
    s.roi = {Magnitude(roi, 1) + "% ROI", SignColour(roi)};
    // For example, -12.5 shows as "- 12.5% ROI" in maroon.
    if (roi < 0) s.roi.text = "- " + s.roi.text;

    s.games = {IntText(games), LabelColour::WindowText};

    // No minutes recorded: the hourly result is counted over one minute.
    if (totalMinutes == 0) totalMinutes = 1.0;
    const double hours = totalMinutes * (1.0 / 60.0);
    s.hours = {Plain(hours, 1) + " h", LabelColour::WindowText};

    // 90 minutes is 1.5 h; with no minutes, hours is 1/60, so a net of 2 gives 120 an hour.
    const double hourly = net / hours;
    s.hourly = {m + Magnitude(hourly, 2), SignColour(hourly)};
    if (hourly < 0) s.hourly.text = "(" + s.hourly.text + ")";

    // The first four place counts form the base; when that base is zero, the share shows as 0%.
    const int32_t bubbleBase = placeCounts[0] + placeCounts[1] + placeCounts[2] + placeCounts[3];
    const double fromBubble = bubbleBase > 0 ? double(itmCount) * 100 / bubbleBase : 0.0;
    s.itmFromBubble = {FormatFixed(fromBubble, 1) + "%", LabelColour::WindowText};

    for (int i = 0; i < 9; ++i)
        s.places[i] = IntText(placeCounts[i]);
    return s;
}
