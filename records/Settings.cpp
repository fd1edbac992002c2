#include "records/Settings.h"
#include "platform/core/Convert.h"
#include "platform/core/DateTime.h"
#include <QDir>
#include <QFileInfo>
#include <variant>

const char* const kSettingsFile = "./options.ini";
const char* const kTypesFile = "types1.txt";
const char* const kCurrenciesFile = "types2.txt";

namespace {
// How a value stands in the file.
enum class Form {
    Boolean, // "1" or "0"; read as an integer, any other than 0 is true
    Text,    // the text as it is
    Number,  // written as the float text of the trimmed text; read back unconverted
    Integer, // written as the decimal of the trimmed text; read back unconverted
    Date,    // the short date text; one that does not parse reads as today
};

template <class Section> struct Key {
    const char* name;
    Form form;
    const char* defaultValue; // unused for dates, whose default is today
    std::variant<bool Section::*, AnsiString Section::*, QDate Section::*> field;
    const char* setting; // how a message names it
};

// The main window's filters, in the order in which they are read and written.
const Key<FilterSettings> kFilterKeys[] = {
    {"type_filter", Form::Boolean, "0", &FilterSettings::typeFilter,
     "the Tournament type filter's check box"},
    {"type_str", Form::Text, "Sit and Go", &FilterSettings::typeStr, "the Tournament type filter's type"},
    {"buyin_filter", Form::Boolean, "0", &FilterSettings::buyInFilter, "the Buy-in filter's check box"},
    {"buyin_value", Form::Number, "10", &FilterSettings::buyInValue, "the Buy-in filter's value"},
    {"buyin_rake", Form::Number, "1", &FilterSettings::buyInRake, "the Buy-in filter's rake"},
    {"buyin_currency", Form::Text, "US$", &FilterSettings::buyInCurrency, "the Buy-in filter's currency"},
    {"date_from_filter", Form::Boolean, "0", &FilterSettings::dateFromFilter,
     "the From date filter's check box"},
    {"date_from", Form::Date, nullptr, &FilterSettings::dateFrom, "the From date filter's date"},
    {"date_to_filter", Form::Boolean, "0", &FilterSettings::dateToFilter, "the To date filter's check box"},
    {"date_to", Form::Date, nullptr, &FilterSettings::dateTo, "the To date filter's date"},
};

// The entry dialog's values for the next entry.
const Key<AddTourneySettings> kAddTourneyKeys[] = {
    {"type", Form::Text, "Sit and Go", &AddTourneySettings::type, "the entry dialog's Tournament type"},
    {"buyin_value", Form::Number, "10", &AddTourneySettings::buyInValue, "the entry dialog's Buy-in"},
    {"buyin_rake", Form::Number, "1", &AddTourneySettings::buyInRake, "the entry dialog's Rake"},
    {"buyin_currency", Form::Text, "US$", &AddTourneySettings::buyInCurrency, "the entry dialog's Currency"},
    {"entrants", Form::Integer, "9", &AddTourneySettings::entrants, "the entry dialog's Entrants"},
    {"itm", Form::Integer, "3", &AddTourneySettings::itm, "the entry dialog's In the money"},
};

template <class Section, size_t N>
void ReadSection(const TIniFile& ini, const char* name, const Key<Section> (&keys)[N], Section& values) {
    for (const Key<Section>& k : keys) {
        switch (k.form) {
        case Form::Boolean:
            values.*std::get<bool Section::*>(k.field) = ini.ReadBool(name, k.name, k.defaultValue[0] == '1');
            break;
        case Form::Text:
        case Form::Number:
        case Form::Integer:
            values.*std::get<AnsiString Section::*>(k.field) = ini.ReadString(name, k.name, k.defaultValue);
            break;
        case Form::Date:
            values.*std::get<QDate Section::*>(k.field) =
                StrToDate(ini.ReadString(name, k.name, "")).value_or(Today());
            break;
        }
    }
}

// The platform's conversion message, followed by the setting it came from.
template <class Convert> auto Converted(const char* setting, Convert&& convert) {
    try {
        return convert();
    } catch (const EConvertError& e) {
        throw EConvertError(e.Message() + " (" + setting + ").");
    }
}

template <class Section, size_t N>
void WriteSection(TIniFile& ini, const char* name, const Key<Section> (&keys)[N], const Section& values) {
    for (const Key<Section>& k : keys) {
        switch (k.form) {
        case Form::Boolean:
            ini.WriteBool(name, k.name, values.*std::get<bool Section::*>(k.field));
            break;
        case Form::Text:
            ini.WriteString(name, k.name, values.*std::get<AnsiString Section::*>(k.field));
            break;
        case Form::Number: {
            const AnsiString& text = values.*std::get<AnsiString Section::*>(k.field);
            ini.WriteString(name, k.name,
                            Converted(k.setting, [&] { return FloatToStr(StrToFloat(Trim(text))); }));
            break;
        }
        case Form::Integer: {
            const AnsiString& text = values.*std::get<AnsiString Section::*>(k.field);
            ini.WriteInteger(name, k.name, Converted(k.setting, [&] { return StrToInt(Trim(text)); }));
            break;
        }
        case Form::Date:
            ini.WriteString(name, k.name, DateToStr(values.*std::get<QDate Section::*>(k.field)));
            break;
        }
    }
}

// The file is written through in effect: when a step fails, the keys that were written before it still
// reach the file.
template <class F> void KeepWrittenOnFailure(TIniFile& ini, F&& steps) {
    try {
        steps();
    } catch (...) {
        ini.UpdateFile();
        throw;
    }
}
} // namespace

Settings LoadSettings(const TIniFile& ini) {
    Settings s;
    ReadSection(ini, "Filters", kFilterKeys, s.filters);
    ReadSection(ini, "AddTourney", kAddTourneyKeys, s.addTourney);
    for (const PixelKey& k : kWindowKeys)
        s.windows.*k.field = ini.ReadInteger("Windows", k.key, k.defaultValue);
    // A further section is read here.
    return s;
}

void StoreSettings(TIniFile& ini, const Settings& s, const std::function<void()>& afterKeys) {
    KeepWrittenOnFailure(ini, [&] { WriteSection(ini, "Filters", kFilterKeys, s.filters); });
    ini.UpdateFile();

    KeepWrittenOnFailure(ini, [&] {
        WriteSection(ini, "AddTourney", kAddTourneyKeys, s.addTourney);
        for (const PixelKey& k : kWindowKeys)
            ini.WriteInteger("Windows", k.key, s.windows.*k.field);
        // A further section is written here: a fresh file then holds these three first, as before.
        if (afterKeys) afterKeys();
    });
    ini.UpdateFile();
}

TIniFile OpenSettingsForWriting() {
    try {
        return TIniFile(kSettingsFile);
    } catch (const EFileError&) {
        throw Exception(std::string("Unable to write to ") + kSettingsFile);
    }
}

AnsiString CannotStartMessage(const std::string& path, const EFileError& error) {
    const QString full = QDir::cleanPath(QFileInfo(QString::fromStdString(path)).absoluteFilePath());
    const AnsiString reason = error.ErrorCode() != 0 ? SystemErrorText(error.ErrorCode()) : error.Message();
    return "Kelvorn cannot start: \"" + FromUnicode(full).value_or(path) + "\" cannot be read: " + reason +
           ". Kelvorn will close.";
}
