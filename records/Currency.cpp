/*
 * Finds an entry's currency text inside its Buy-in cell, as a view into that cell.
 */
#include "records/Currency.h"

std::string_view CurrencyOfBuyIn(std::string_view buyInCell) {
    const size_t plus = buyInCell.find(" + ");
    if (plus == std::string_view::npos) return {};
    // For "10 + 1 US$", plus is 2, the blank after the rake is at 6, so "US$" is returned; "10 +
    // 1" gives empty.
    const size_t blank = buyInCell.find(' ', plus + 3);
    if (blank == std::string_view::npos) return {};
    return buyInCell.substr(blank + 1);
}
