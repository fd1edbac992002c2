#pragma once
// The tournament summaries' sections of the settings file: the player's screen names per site
// ("SummaryPlayers"), the watched folders ("SummaryFolders") and where the import's file chooser was
// used last ("SummaryImport"). The other sections of the file are
// no business of this unit.
#include "platform/core/IniFile.h"
#include "records/Summaries.h"
#include <string>
#include <vector>

struct SummarySettings {
    SummaryPlayers players;           // UTF-8 names
    std::vector<std::string> folders; // UTF-8 paths, in the order the player listed them
    std::string lastFolder;           // where the import's file chooser was used last, UTF-8
};

// Names are kept as one line per site, separated by commas.
std::vector<std::string> SplitNames(std::string_view line);
std::string JoinNames(const std::vector<std::string>& names);

SummarySettings ReadSummarySettings(const TIniFile& ini);
void WriteSummarySettings(TIniFile& ini, const SummarySettings& settings);
