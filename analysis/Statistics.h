#pragma once
// The figures of the statistics panel, as the finished texts and colours of its labels.
#include "platform/core/AnsiString.h"
#include "platform/core/StringGrid.h"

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

// The statistics of the entries in the view's rows 1 to RowCount-2, read through their records.
Statistics ComputeStatistics(const TStringGrid& view);
