#pragma once
// The filters of the main window and the view table they build from the master table.
#include "platform/core/AnsiString.h"
#include "platform/core/DateTime.h"
#include "platform/core/StringGrid.h"
#include "records/EntryInput.h"
#include <string_view>

// What the filter controls hold when the view is rebuilt. A filter counts when its box is
// ticked, whatever the enabled state of its fields.
struct FilterValues {
    bool typeActive = false, buyInActive = false, fromActive = false, toActive = false;
    AnsiString typeText;                        // text of ComboTourneyType, not trimmed
    AnsiString buyInValue, buyInRake, currency; // texts of EditBuyIn1, EditBuyIn2, ComboCoin as shown
    TDateTime from, to;                         // the pickers' values, time of day included
    // One currency at a time, whatever the buy-in: the text after the buy-in and rake, compared whole.
    bool currencyActive = false;
    AnsiString currencyText;
};

// Rebuilds the view from the master table: the titles stay, then the master rows that pass,
// in master order, each sharing its master row's texts and record, then one blank row.
void ApplyFilters(const TStringGrid& master, TStringGrid& view, const FilterValues& filters);

// Index of the first character that is neither an ASCII digit nor (when allowSeparator)
// `separator`, or -1 when every character passes (the empty text included).
int FirstForbiddenChar(std::string_view text, bool allowSeparator, char separator);
