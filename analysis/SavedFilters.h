#pragma once
// The filters as the main window starts with them from the settings file, for the command line,
// which has no window to read them from.
#include "analysis/Filters.h"
#include "platform/core/IniFile.h"

// The [Filters] keys and the currency filter's section, their defaults, and the pickers' times of
// day, as the main window's start leaves its filter controls.
FilterValues ReadSavedFilters(const TIniFile& ini);
