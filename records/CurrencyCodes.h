#pragma once
// The ISO 4217 code of each currency text of the entries ("US$" is USD), for converting amounts: a
// table of the usual texts, a three-letter code standing for itself, and the player's own choices kept
// in options.ini under [CurrencyCodes] ("Play money=" for a text without one).
#include "platform/core/AnsiString.h"
#include "platform/core/IniFile.h"
#include <map>
#include <string_view>
#include <utility>
#include <vector>

// The table the README prints: text and code.
const std::vector<std::pair<const char*, const char*>>& KnownCurrencyTexts();

// The code the table gives a text, or "" when the text names no money the bank quotes ("T$").
AnsiString DefaultCurrencyCode(std::string_view text);

struct CurrencyCodes {
    std::map<AnsiString, AnsiString> chosen; // text -> code, "" for none

    // The player's choice, else the table's.
    AnsiString CodeOf(std::string_view text) const;
    // Keeps a choice; one that the table would give anyway is dropped.
    void Choose(const AnsiString& text, const AnsiString& code);
};

CurrencyCodes ReadCurrencyCodes(const TIniFile& ini);
// Writes every choice; texts that the table now answers are kept as written, to stay as chosen.
void WriteCurrencyCodes(TIniFile& ini, const CurrencyCodes& codes);

// Whether `code` is three capital letters.
bool IsCurrencyCode(std::string_view code);
