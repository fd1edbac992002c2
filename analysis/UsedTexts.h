#pragma once
// The types and currencies that the entries hold, for the boxes in which a type or currency is typed
// or chosen: the player's own names come up there beside those of the lists.
#include "platform/core/AnsiString.h"
#include "platform/core/StringGrid.h"
#include <vector>

// Each most used first, ties in text order; the empty text is left out.
struct UsedTexts {
    std::vector<AnsiString> types;
    std::vector<AnsiString> currencies;
};
UsedTexts CountUsedTexts(const TStringGrid& table);

// The list's items in list order, then the used texts that the list does not hold, in their order.
std::vector<AnsiString> OfferedItems(const std::vector<AnsiString>& list, const std::vector<AnsiString>& used);
