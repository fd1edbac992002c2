/*
 * Builds the two clipboard texts from values already on screen. StatisticsReport writes a title,
 * then one line for each ticked filter and for the conversion currency. After that come nine
 * captioned figures and nine place counts, each block closed by an empty line. DataReport starts
 * from a finished statistics text and appends a rule of 70 hyphens, a heading and one
 * tab-separated line per view entry.
 */
#include "analysis/Reports.h"
#include "records/EntryTable.h"

namespace {
constexpr const char* kCrlf = "\r\n";

constexpr const char* kFigureCaptions[9] = {
    "Total Buy-Ins: ", "Total Gains: ",  "Net Gains: ", "In The Money: ",    "Return On Investment: ",
    "Games played: ",  "Hours played: ", "Hourly: ",    "ITM from Bubble: ",
};
constexpr const char* kPlaceCaptions[9] = {
    "1st: ", "2nd: ", "3rd: ", "4th: ", "5th: ", "6th: ", "7th: ", "8th: ", "9th: "};
} // namespace

AnsiString StatisticsReport(const ReportInput& input) {
    const FilterValues& f = input.filters;
    AnsiString out = "\r\nStatistics\r\n\r\n";
    if (f.typeActive) out.append(f.typeText).append(kCrlf);
    if (f.buyInActive) out.append(BuyInText(f.buyInValue, f.buyInRake, f.currency)).append(kCrlf);
    if (f.fromActive) out.append("From ").append(DateToStr(f.from.date)).append(kCrlf);
    if (f.toActive) out.append("To ").append(DateToStr(f.to.date)).append(kCrlf);
    if (f.currencyActive) out.append("Currency: ").append(f.currencyText).append(kCrlf);
    if (!input.amountsIn.empty()) out.append("Amounts in: ").append(input.amountsIn).append(kCrlf);
    out.append(kCrlf);
    // Caption i goes with input.labels[i], so kFigureCaptions must keep the order of the labels in
    // ReportInput.
    for (int i = 0; i < 9; ++i)
        out.append(kFigureCaptions[i]).append(input.labels[i]).append(kCrlf);
    out.append(kCrlf);
    for (int i = 0; i < 9; ++i)
        out.append(kPlaceCaptions[i]).append(input.places[i]).append(kCrlf);
    out.append(kCrlf);
    return out;
}

AnsiString DataReport(const AnsiString& statisticsReport, const TStringGrid& view, bool includeRemarks) {
    AnsiString out = statisticsReport;
    out.append(kCrlf);
    out.append(70, '-').append(kCrlf);
    out.append(kCrlf);
    out.append("All tournaments:").append(kCrlf);
    // Rows 1 to RowCount − 2 are used, because row 0 holds the titles and the last row is the
    // blank one ApplyFilters leaves.
    for (int r = 1; r <= view.RowCount() - 2; ++r) {
        auto cell = [&](int col) { return TrimView(view.Cell(col, r)); };
        out.append(cell(ColDate)).append("\t");
        out.append(cell(ColType)).append("\t");
        out.append(cell(ColBuyIn)).append("\t");
        out.append(cell(ColEntrants)).append(" players (");
        out.append(cell(ColITM)).append(" ITM):\t");
        out.append("Placed: ").append(cell(ColPlaced)).append("\t");
        out.append("won: ").append(cell(ColPrize)).append("\t");
        out.append("time: ").append(cell(ColTime)).append(kCrlf);
        if (includeRemarks) {
            std::string_view remark = cell(ColRemarks);
            // The remark is trimmed first, so a remark of blanks only adds no line.
            if (!remark.empty()) out.append("\t").append(remark).append(kCrlf);
        }
    }
    out.append(kCrlf);
    return out;
}
