#include "records/CurrencyCodes.h"
#include <algorithm>

namespace {
const char* const kSection = "CurrencyCodes";
} // namespace

const std::vector<std::pair<const char*, const char*>>& KnownCurrencyTexts() {
    // Windows-1252 bytes: 0x80 the euro sign, 0xA3 the pound, 0xB3 the l of zl. Signs that several
    // currencies share (kr, the yen sign, Rs) are left to the player.
    static const std::vector<std::pair<const char*, const char*>> table = {
        {"$", "USD"},   {"US$", "USD"},  {"USD$", "USD"}, {"\x80", "EUR"}, {"EUR\x80", "EUR"},
        {"R$", "BRL"},  {"\xA3", "GBP"}, {"C$", "CAD"},   {"CA$", "CAD"},  {"A$", "AUD"},
        {"AU$", "AUD"}, {"NZ$", "NZD"},  {"HK$", "HKD"},  {"S$", "SGD"},   {"z\xB3", "PLN"},
    };
    return table;
}

bool IsCurrencyCode(std::string_view code) {
    return code.size() == 3 &&
           std::all_of(code.begin(), code.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

AnsiString DefaultCurrencyCode(std::string_view text) {
    text = TrimView(text);
    for (const auto& [known, code] : KnownCurrencyTexts())
        if (text == known) return code;
    if (IsCurrencyCode(text)) return AnsiString(text);
    return {};
}

AnsiString CurrencyCodes::CodeOf(std::string_view text) const {
    const auto it = chosen.find(AnsiString(text));
    return it != chosen.end() ? it->second : DefaultCurrencyCode(text);
}

void CurrencyCodes::Choose(const AnsiString& text, const AnsiString& code) {
    if (code == DefaultCurrencyCode(text))
        chosen.erase(text);
    else
        chosen[text] = code;
}

CurrencyCodes ReadCurrencyCodes(const TIniFile& ini) {
    CurrencyCodes codes;
    for (const AnsiString& text : ini.ReadKeys(kSection)) {
        const AnsiString code = Trim(ini.ReadString(kSection, text, ""));
        // A value that is no code is read as none: the text is then left out, and said.
        codes.chosen[text] = IsCurrencyCode(code) ? code : AnsiString();
    }
    return codes;
}

void WriteCurrencyCodes(TIniFile& ini, const CurrencyCodes& codes) {
    for (const AnsiString& text : ini.ReadKeys(kSection))
        if (!codes.chosen.count(text)) ini.WriteString(kSection, text, DefaultCurrencyCode(text));
    for (const auto& [text, code] : codes.chosen)
        ini.WriteString(kSection, text, code);
}
