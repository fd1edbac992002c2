#include "records/ViewSettings.h"

namespace {
const char* const kCurrencySection = "CurrencyFilter";
const char* const kColumnsSection = "Columns";
const char* const kColumnKeys[kColumnCount] = {"date",   "type",  "buyin", "entrants", "itm",
                                               "placed", "prize", "time",  "remarks"};
// Wider than any screen: a value past it is no width a user gave.
constexpr int kLargestWidth = 100000;
} // namespace

namespace {
// The file gains a key only for a setting in use: one that was never used leaves the file as it was.
bool HasKey(const TIniFile& ini, const char* section, const char* key) {
    return ini.ReadString(section, key, "\x01") != "\x01";
}
} // namespace

CurrencyFilterSettings ReadCurrencyFilter(const TIniFile& ini) {
    CurrencyFilterSettings s;
    s.active = ini.ReadBool(kCurrencySection, "currency_filter", s.active);
    s.currency = ini.ReadString(kCurrencySection, "currency", s.currency);
    return s;
}

void WriteCurrencyFilter(TIniFile& ini, const CurrencyFilterSettings& s) {
    const CurrencyFilterSettings defaults;
    if (!s.active && s.currency == defaults.currency && !HasKey(ini, kCurrencySection, "currency_filter")) return;
    ini.WriteBool(kCurrencySection, "currency_filter", s.active);
    ini.WriteString(kCurrencySection, "currency", s.currency);
}

ColumnWidths ReadColumnWidths(const TIniFile& ini) {
    ColumnWidths widths{};
    for (int c = 0; c < kColumnCount; ++c) {
        const int width = ini.ReadInteger(kColumnsSection, kColumnKeys[c], 0);
        widths[size_t(c)] = width > 0 && width <= kLargestWidth ? width : 0;
    }
    return widths;
}

void WriteColumnWidths(TIniFile& ini, const ColumnWidths& widths) {
    for (int c = 0; c < kColumnCount; ++c)
        if (widths[size_t(c)] > 0) ini.WriteInteger(kColumnsSection, kColumnKeys[c], widths[size_t(c)]);
}

bool ReadMaximized(const TIniFile& ini) {
    return ini.ReadBool("Windows", "maximized", false);
}

void WriteMaximized(TIniFile& ini, bool maximized) {
    if (!maximized && !HasKey(ini, "Windows", "maximized")) return;
    ini.WriteBool("Windows", "maximized", maximized);
}
