#include "forms/Settings.h"
#include "forms/AddTourney.h"
#include "forms/Adder.h"
#include "forms/AdderCur.h"
#include "forms/PokerMain.h"
#include "forms/Results.h"
#include "platform/core/Convert.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exception.h"
#include "platform/core/IniFile.h"
#include "records/ListFiles.h"
#include <QMargins>
#include <variant>
#include <vector>

namespace {
const char* const kSettingsFile = "./options.ini";
const char* const kTypesFile = "types1.txt";
const char* const kCurrenciesFile = "types2.txt";

// How a control's value stands in the file.
enum class Form {
    Boolean, // "1" or "0"; read as an integer, any other than 0 ticks the box
    Text,    // the control's text as it is
    Number,  // written as the float text of the trimmed text; read back unconverted
    Integer, // written as the decimal of the trimmed text; read back unconverted
    Date,    // the short date text; one that does not parse reads as today
};

using Control = std::variant<TCheckBox*, TComboBox*, TEdit*, TDateTimePicker*>;

struct Setting {
    const char* key;
    Form form;
    const char* defaultValue; // unused for dates, whose default is today
    Control control;
};

// The main window's filter controls, in the order in which they are read and written.
std::vector<Setting> FilterSettings() {
    TFormRevivEvazirirMain* m = FormRevivEvazirirMain;
    return {
        {"type_filter", Form::Boolean, "0", m->CheckTourneyTypeFilter},
        {"type_str", Form::Text, "Sit and Go", m->ComboTourneyType},
        {"buyin_filter", Form::Boolean, "0", m->CheckBuyInFilter},
        {"buyin_value", Form::Number, "10", m->EditBuyIn1},
        {"buyin_rake", Form::Number, "1", m->EditBuyIn2},
        {"buyin_currency", Form::Text, "US$", m->ComboCoin},
        {"date_from_filter", Form::Boolean, "0", m->CheckFromDateFilter},
        {"date_from", Form::Date, nullptr, m->DateTimePicker1},
        {"date_to_filter", Form::Boolean, "0", m->CheckToDateFilter},
        {"date_to", Form::Date, nullptr, m->DateTimePicker2},
    };
}

// The entry dialog's defaults for the next entry.
std::vector<Setting> AddTourneySettings() {
    TFormAddGame* d = FormAddGame;
    return {
        {"type", Form::Text, "Sit and Go", d->ComboTourneyType},
        {"buyin_value", Form::Number, "10", d->EditBuyIn1},
        {"buyin_rake", Form::Number, "1", d->EditBuyIn2},
        {"buyin_currency", Form::Text, "US$", d->ComboCoin},
        {"entrants", Form::Integer, "9", d->EditEntrants},
        {"itm", Form::Integer, "3", d->EditITM},
    };
}

// The main window's outer frame: top, left, width, height.
struct PixelKey {
    const char* key;
    int defaultValue;
};
constexpr PixelKey kWindowKeys[] = {{"top", 10}, {"left", 10}, {"width", 640}, {"height", 480}};

AnsiString TextOf(const Control& control) {
    if (auto* combo = std::get_if<TComboBox*>(&control)) return (*combo)->Text();
    return std::get<TEdit*>(control)->Text();
}

void SetTextOf(const Control& control, const AnsiString& text) {
    if (auto* combo = std::get_if<TComboBox*>(&control))
        (*combo)->SetText(text);
    else
        std::get<TEdit*>(control)->SetText(text);
}

void ReadSetting(const TIniFile& ini, const char* section, const Setting& s) {
    switch (s.form) {
    case Form::Boolean:
        std::get<TCheckBox*>(s.control)->SetChecked(ini.ReadBool(section, s.key, s.defaultValue[0] == '1'));
        break;
    case Form::Text:
    case Form::Number:
    case Form::Integer:
        SetTextOf(s.control, ini.ReadString(section, s.key, s.defaultValue));
        break;
    case Form::Date:
        // Only the date changes: each picker keeps its time of day, which the date filters compare.
        std::get<TDateTimePicker*>(s.control)->SetDate(
            StrToDate(ini.ReadString(section, s.key, "")).value_or(Today()));
        break;
    }
}

void WriteSetting(TIniFile& ini, const char* section, const Setting& s) {
    switch (s.form) {
    case Form::Boolean:
        ini.WriteBool(section, s.key, std::get<TCheckBox*>(s.control)->Checked());
        break;
    case Form::Text:
        ini.WriteString(section, s.key, TextOf(s.control));
        break;
    case Form::Number:
        ini.WriteString(section, s.key, FloatToStr(StrToFloat(Trim(TextOf(s.control)))));
        break;
    case Form::Integer:
        ini.WriteInteger(section, s.key, StrToInt(Trim(TextOf(s.control))));
        break;
    case Form::Date:
        ini.WriteString(section, s.key, DateToStr(std::get<TDateTimePicker*>(s.control)->Value().date));
        break;
    }
}

// The frame's thickness on each side (none before the window system has framed the window).
QMargins FrameMargins(const QWidget& window) {
    const QRect outer = window.frameGeometry(), inner = window.geometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

// Each value goes to the outer frame on its own, in the file's order; every change of size passes
// through the window's minimum-size rule on the way. The place is not checked against the screen.
void PlaceMainWindow(const TIniFile& ini) {
    TFormRevivEvazirirMain* w = FormRevivEvazirirMain;
    int values[4];
    for (int i = 0; i < 4; ++i)
        values[i] = ini.ReadInteger("Windows", kWindowKeys[i].key, kWindowKeys[i].defaultValue);
    w->move(w->frameGeometry().left(), values[0]);
    w->move(values[1], w->frameGeometry().top());
    w->resize(values[2] - (w->frameGeometry().width() - w->width()), w->height());
    w->resize(w->width(), values[3] - (w->frameGeometry().height() - w->height()));
}

// The outer frame to store. A minimised window gives the place it comes back to; a maximised one
// the area it covers, so that the next run shows a normal window over the same area.
QRect StoredFrame(const QWidget& window) {
    if (!window.isMinimized()) return window.frameGeometry();
    return window.normalGeometry().marginsAdded(FrameMargins(window));
}

void ReadList(const char* fileName, TMemo* memo) {
    AnsiString text;
    if (ReadListFile(fileName, text)) memo->SetText(text);
}

// The settings file is written through in effect: when a step fails, the keys that were written
// before it still reach the file.
template <class F> void KeepWrittenOnFailure(TIniFile& ini, F&& steps) {
    try {
        steps();
    } catch (...) {
        ini.UpdateFile();
        throw;
    }
}

TIniFile OpenForWriting() {
    try {
        return TIniFile(kSettingsFile);
    } catch (const EFileError&) {
        // A file that could not be read is not replaced unread: for the close it cannot be written.
        throw Exception(std::string("Unable to write to ") + kSettingsFile);
    }
}
} // namespace

void ReadSettings() {
    const TIniFile ini(kSettingsFile);
    for (const Setting& s : FilterSettings())
        ReadSetting(ini, "Filters", s);
    for (const Setting& s : AddTourneySettings())
        ReadSetting(ini, "AddTourney", s);
    PlaceMainWindow(ini);
    ReadResultsWindowSettings(ini);

    ReadList(kTypesFile, FormAdder->Memo1);
    ReadList(kCurrenciesFile, FormAddCurrencyStrings->Memo1);
    // The items change, the texts read above stay.
    const std::vector<AnsiString> types = FormAdder->Memo1->Lines();
    FormRevivEvazirirMain->ComboTourneyType->SetItems(types);
    FormAddGame->ComboTourneyType->SetItems(types);
    const std::vector<AnsiString> currencies = FormAddCurrencyStrings->Memo1->Lines();
    FormRevivEvazirirMain->ComboCoin->SetItems(currencies);
    FormAddGame->ComboCoin->SetItems(currencies);
}

void WriteSettings() {
    TIniFile ini = OpenForWriting();
    KeepWrittenOnFailure(ini, [&] {
        for (const Setting& s : FilterSettings())
            WriteSetting(ini, "Filters", s);
    });
    ini.UpdateFile();

    KeepWrittenOnFailure(ini, [&] {
        for (const Setting& s : AddTourneySettings())
            WriteSetting(ini, "AddTourney", s);
        const QRect frame = StoredFrame(*FormRevivEvazirirMain);
        const int values[4] = {frame.top(), frame.left(), frame.width(), frame.height()};
        for (int i = 0; i < 4; ++i)
            ini.WriteInteger("Windows", kWindowKeys[i].key, values[i]);
        WriteResultsWindowSettings(ini);

        WriteListFile(kTypesFile, FormAdder->Memo1->Text());
        WriteListFile(kCurrenciesFile, FormAddCurrencyStrings->Memo1->Text());
    });
    ini.UpdateFile();
}
