/*
 * Reads and writes the summary sections of the settings file. Reading takes each site's names from
 * one comma-separated line, the folders from "count" and numbered "folderN" keys, and the last
 * folder. Writing touches a section only when it holds something or the file already had it, so a
 * file that never used these settings keeps none of them.
 */
#include "records/SummarySettings.h"
#include <algorithm>

namespace {
const char* const kPlayers = "SummaryPlayers";
const char* const kFolders = "SummaryFolders";
const char* const kImport = "SummaryImport";

struct SiteKey {
    const char* key;
    std::vector<std::string> SummaryPlayers::*names;
};
// Each ini key is paired with a member pointer into SummaryPlayers, so reading and writing loop
// over the sites the same way.
constexpr SiteKey kSiteKeys[] = {
    {"ggpoker", &SummaryPlayers::ggpoker}, {"pokerstars", &SummaryPlayers::pokerstars},
    {"winamax", &SummaryPlayers::winamax}, {"wpn", &SummaryPlayers::wpn},
    {"unibet", &SummaryPlayers::unibet},   {"betfair", &SummaryPlayers::betfair}};
} // namespace

std::vector<std::string> SplitNames(std::string_view line) {
    std::vector<std::string> names;
    size_t start = 0;
    // The `<=` reads the piece after the last comma. Empty pieces are dropped, so "a,,b" gives two
    // names.
    while (start <= line.size()) {
        size_t end = line.find(',', start);
        if (end == std::string_view::npos) end = line.size();
        const std::string_view name = TrimView(line.substr(start, end - start));
        if (!name.empty()) names.emplace_back(name);
        start = end + 1;
    }
    return names;
}

std::string JoinNames(const std::vector<std::string>& names) {
    std::string line;
    for (const std::string& name : names)
        line += (line.empty() ? "" : ", ") + name;
    return line;
}

SummarySettings ReadSummarySettings(const TIniFile& ini) {
    SummarySettings s;
    for (const SiteKey& site : kSiteKeys)
        s.players.*site.names = SplitNames(ini.ReadString(kPlayers, site.key, ""));
    const int count = ini.ReadInteger(kFolders, "count", 0);
    // Folders are numbered from 1. Empty values are skipped, which hides keys blanked by a shorter
    // list.
    for (int i = 1; i <= count; ++i) {
        const std::string folder = ini.ReadString(kFolders, "folder" + std::to_string(i), "");
        if (!folder.empty()) s.folders.push_back(folder);
    }
    s.lastFolder = ini.ReadString(kImport, "last_folder", "");
    return s;
}

void WriteSummarySettings(TIniFile& ini, const SummarySettings& s) {
    const bool anyNames = std::any_of(std::begin(kSiteKeys), std::end(kSiteKeys),
                                      [&](const SiteKey& k) { return !(s.players.*k.names).empty(); });
    // The "\x01" default tells a missing key from an empty one, so existing names are still
    // rewritten when all are cleared.
    if (anyNames || !ini.ReadString(kPlayers, kSiteKeys[0].key, "\x01").starts_with('\x01'))
        for (const SiteKey& site : kSiteKeys)
            ini.WriteString(kPlayers, site.key, JoinNames(s.players.*site.names));
    if (!s.lastFolder.empty()) ini.WriteString(kImport, "last_folder", s.lastFolder);
    const int before = ini.ReadInteger(kFolders, "count", 0);
    if (s.folders.empty() && before == 0) return; // a file that never had the section stays without it
    ini.WriteInteger(kFolders, "count", int(s.folders.size()));
    for (size_t i = 0; i < s.folders.size(); ++i)
        ini.WriteString(kFolders, "folder" + std::to_string(i + 1), s.folders[i]);
    // Keys left from a longer list are blanked. For example, with 3 folders before and 1 now,
    // folder2 and folder3 become "".
    for (int i = int(s.folders.size()) + 1; i <= before; ++i)
        ini.WriteString(kFolders, "folder" + std::to_string(i), "");
}
