#pragma once
// The plain-text reports put on the clipboard. They copy what the main window shows (filter
// controls, statistics label texts, view cells) and compute nothing. Lines end with CR LF.
#include "analysis/Filters.h"
#include "platform/core/AnsiString.h"
#include "platform/core/StringGrid.h"

struct ReportInput {
    FilterValues filters; // ticked states and texts of the filter controls
    AnsiString labels[9]; // texts of LabelBuyIns, LabelTotalGains, LabelNetGains, LabelITM, LabelROI,
                          // LabelGames, LabelHours, LabelHourly, LabelITMFromBubble
    AnsiString places[9]; // texts of Label1st..Label9th
    AnsiString amountsIn; // the code of the currency the figures are converted into; empty as entered
};

// The ticked filters, then the figures and the place counts.
AnsiString StatisticsReport(const ReportInput& input);

// The statistics report, whole, followed by the hyphen line, the heading, one line per view
// entry (and its remark on a line of its own when asked for) and a final CR LF.
AnsiString DataReport(const AnsiString& statisticsReport, const TStringGrid& view, bool includeRemarks);
