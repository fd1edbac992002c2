#pragma once
// The results window's section of the settings file: its place and size, the tab shown, the
// breakdown's grouping and the graph's currency and axis. The other sections of the file are no
// business of this unit.
#include "platform/core/AnsiString.h"
#include "platform/core/IniFile.h"

struct ResultsSettings {
    bool stored = false; // the file held the section, or the window has been open since the start
    int left = 0, top = 0, width = 760, height = 540;
    int tab = 0;                 // 0 Graph, 1 Breakdown, 2 Confidence
    AnsiString groupBy = "Type"; // the name of the breakdown's grouping
    AnsiString currency;         // the graph's currency as its chooser names it; empty: the first
    int axis = 0;                // 0 Tournaments, 1 Date
};

// The section "Results"; the defaults above where it or a key is missing.
ResultsSettings ReadResultsSettings(const TIniFile& ini);

// Writes the section when `settings.stored`; leaves the file alone otherwise.
void WriteResultsSettings(TIniFile& ini, const ResultsSettings& settings);
