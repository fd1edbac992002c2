#pragma once
// The main window's later settings, each in a section or key of its own in the settings file, so that
// the sections the file has always held keep their keys: the currency filter, the widths the user gave
// the grid's columns, and whether the window was maximised.
#include "platform/core/AnsiString.h"
#include "platform/core/IniFile.h"
#include "records/EntryTable.h"
#include <array>

// Section "CurrencyFilter": the main window's currency filter.
struct CurrencyFilterSettings {
    bool active = false;
    AnsiString currency = "US$";
};
CurrencyFilterSettings ReadCurrencyFilter(const TIniFile& ini);
// A filter never used (unticked, its default text, no section yet) leaves the file without the section.
void WriteCurrencyFilter(TIniFile& ini, const CurrencyFilterSettings& settings);

// Section "Columns": a width for each column that the user sized, 0 for one sized by its contents.
using ColumnWidths = std::array<int, kColumnCount>;
ColumnWidths ReadColumnWidths(const TIniFile& ini);
// Writes the columns the user sized; the others get no key.
void WriteColumnWidths(TIniFile& ini, const ColumnWidths& widths);

// Key "maximized" of section "Windows", after the four keys of the window's frame.
bool ReadMaximized(const TIniFile& ini);
// Written once the window has been maximised; until then the file keeps only the four keys.
void WriteMaximized(TIniFile& ini, bool maximized);
