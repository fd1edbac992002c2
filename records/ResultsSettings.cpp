/*
 * Reads the results window's section, giving each missing or out-of-range value the struct's
 * default, and writes it back only when it was found or the window was shown.
 */
#include "records/ResultsSettings.h"

namespace {
const char* const kSection = "Results";
}

ResultsSettings ReadResultsSettings(const TIniFile& ini) {
    ResultsSettings s;
    // A window that was never opened leaves no section behind.
    s.stored = !ini.ReadString(kSection, "width", "").empty();
    s.left = ini.ReadInteger(kSection, "left", s.left);
    s.top = ini.ReadInteger(kSection, "top", s.top);
    s.width = ini.ReadInteger(kSection, "width", s.width);
    s.height = ini.ReadInteger(kSection, "height", s.height);
    s.tab = ini.ReadInteger(kSection, "tab", s.tab);
    // Only three tabs exist; a stored 5 or -1 shows the first.
    if (s.tab < 0 || s.tab > 2) s.tab = 0;
    s.groupBy = ini.ReadString(kSection, "group_by", s.groupBy);
    s.currency = ini.ReadString(kSection, "currency", s.currency);
    // Any value but 1, a missing key included, gives the Tournaments axis.
    s.axis = ini.ReadInteger(kSection, "axis", s.axis) == 1 ? 1 : 0;
    return s;
}

void WriteResultsSettings(TIniFile& ini, const ResultsSettings& s) {
    // A section that was never read nor opened is not created, so the file stays as it was.
    if (!s.stored) return;
    ini.WriteInteger(kSection, "left", s.left);
    ini.WriteInteger(kSection, "top", s.top);
    ini.WriteInteger(kSection, "width", s.width);
    ini.WriteInteger(kSection, "height", s.height);
    ini.WriteInteger(kSection, "tab", s.tab);
    ini.WriteString(kSection, "group_by", s.groupBy);
    ini.WriteString(kSection, "currency", s.currency);
    ini.WriteInteger(kSection, "axis", s.axis);
}
