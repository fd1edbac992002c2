#pragma once
// The settings file "./options.ini" as one plain value: the main window's filters, the entry dialog's
// values for the next entry and the main window's outer frame. Read once at start-up and written once at
// close; in between the values live in the windows' controls.
#include "platform/core/AnsiString.h"
#include "platform/core/Exception.h"
#include "platform/core/IniFile.h"
#include <QDate>
#include <functional>
#include <string>

extern const char* const kSettingsFile;   // "./options.ini"
extern const char* const kTypesFile;      // "types1.txt"
extern const char* const kCurrenciesFile; // "types2.txt"

// Section "Filters". The numbers are kept as the edit fields hold them: they are converted only when
// they are written.
struct FilterSettings {
    bool typeFilter = false;
    AnsiString typeStr;
    bool buyInFilter = false;
    AnsiString buyInValue, buyInRake;
    AnsiString buyInCurrency;
    bool dateFromFilter = false;
    QDate dateFrom;
    bool dateToFilter = false;
    QDate dateTo;
};

// Section "AddTourney": the entry dialog's values, carried over to the next run.
struct AddTourneySettings {
    AnsiString type, buyInValue, buyInRake, buyInCurrency;
    AnsiString entrants, itm;
};

// Section "Windows": the main window's outer frame in screen pixels.
struct WindowSettings {
    int top = 0, left = 0, width = 0, height = 0;
};

struct Settings {
    FilterSettings filters;
    AddTourneySettings addTourney;
    WindowSettings windows;
    // A further section goes here, read in LoadSettings and written in StoreSettings after "Windows".
};

// The "Windows" keys in the order in which they are read and written.
struct PixelKey {
    const char* key;
    int defaultValue;
    int WindowSettings::*field;
};
inline constexpr PixelKey kWindowKeys[] = {{"top", 10, &WindowSettings::top},
                                           {"left", 10, &WindowSettings::left},
                                           {"width", 640, &WindowSettings::width},
                                           {"height", 480, &WindowSettings::height}};

// Every key of the file; a missing or unreadable value takes its default (a date, today).
Settings LoadSettings(const TIniFile& ini);

// Writes every key in the order of its table: "Filters", a flush, then "AddTourney" and "Windows",
// then `afterKeys` (the list files), then a flush. A number or integer that does not convert stops the
// writing at its key with the platform's message and the setting's name, "'x' is not a valid integer
// value (the entry dialog's Entrants)."; the keys written before it still reach the file.
void StoreSettings(TIniFile& ini, const Settings& settings, const std::function<void()>& afterKeys = {});

// The settings file to write at close. One that exists but cannot be read is not replaced unread:
// raises "Unable to write to ./options.ini".
TIniFile OpenSettingsForWriting();

// The message of a file that exists but cannot be read at start-up, which ends the program:
// Kelvorn cannot start: "<full path>" cannot be read: <reason>. Kelvorn will close.
AnsiString CannotStartMessage(const std::string& path, const EFileError& error);

// Runs `read`, turning a file that cannot be read into the start-up's message.
template <class Read> decltype(auto) ReadAtStartUp(const std::string& path, Read&& read) {
    try {
        return read();
    } catch (const EFileError& e) {
        throw Exception(CannotStartMessage(path, e));
    }
}
