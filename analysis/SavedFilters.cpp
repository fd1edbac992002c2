#include "analysis/SavedFilters.h"
#include "records/ViewSettings.h"

namespace {
// The main window's date pickers accept these dates and bound any other to them.
QDate PickerDate(const TIniFile& ini, const char* key) {
    const QDate date = StrToDate(ini.ReadString("Filters", key, "")).value_or(Today());
    return std::clamp(date, QDate(1601, 1, 1), QDate(9999, 12, 31));
}
} // namespace

FilterValues ReadSavedFilters(const TIniFile& ini) {
    FilterValues f;
    f.typeActive = ini.ReadBool("Filters", "type_filter", false);
    f.typeText = ini.ReadString("Filters", "type_str", "Sit and Go");
    f.buyInActive = ini.ReadBool("Filters", "buyin_filter", false);
    f.buyInValue = ini.ReadString("Filters", "buyin_value", "10");
    f.buyInRake = ini.ReadString("Filters", "buyin_rake", "1");
    f.currency = ini.ReadString("Filters", "buyin_currency", "US$");
    f.fromActive = ini.ReadBool("Filters", "date_from_filter", false);
    // The settings file keeps only the dates; the pickers keep the times of day they were made with.
    f.from = TDateTime{PickerDate(ini, "date_from"), QTime(20, 5, 47)};
    f.toActive = ini.ReadBool("Filters", "date_to_filter", false);
    f.to = TDateTime{PickerDate(ini, "date_to"), QTime(0, 0)};
    const CurrencyFilterSettings currency = ReadCurrencyFilter(ini);
    f.currencyActive = currency.active;
    f.currencyText = currency.currency;
    return f;
}
