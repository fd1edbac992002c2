#include "forms/Settings.h"
#include "forms/AddTourney.h"
#include "forms/Adder.h"
#include "forms/AdderCur.h"
#include "forms/PokerMain.h"
#include "forms/Results.h"
#include "platform/core/DateTime.h"
#include "platform/core/IniFile.h"
#include "platform/ui/WindowFrame.h"
#include "records/ListFiles.h"
#include "records/Settings.h"
#include <vector>

namespace {
// The value into the controls, in the order of the file's keys: a check box that changes runs its click
// handler and an edit field its change handler, as the user's own change would.
void ShowSettings(const Settings& s) {
    TFormRevivEvazirirMain* m = FormRevivEvazirirMain;
    const FilterSettings& f = s.filters;
    m->CheckTourneyTypeFilter->SetChecked(f.typeFilter);
    m->ComboTourneyType->SetText(f.typeStr);
    m->CheckBuyInFilter->SetChecked(f.buyInFilter);
    m->EditBuyIn1->SetText(f.buyInValue);
    m->EditBuyIn2->SetText(f.buyInRake);
    m->ComboCoin->SetText(f.buyInCurrency);
    m->CheckFromDateFilter->SetChecked(f.dateFromFilter);
    // Only the date changes: each picker keeps its time of day, which the date filters compare.
    m->DateTimePicker1->SetDate(f.dateFrom);
    m->CheckToDateFilter->SetChecked(f.dateToFilter);
    m->DateTimePicker2->SetDate(f.dateTo);

    TFormAddGame* d = FormAddGame;
    const AddTourneySettings& a = s.addTourney;
    d->ComboTourneyType->SetText(a.type);
    d->EditBuyIn1->SetText(a.buyInValue);
    d->EditBuyIn2->SetText(a.buyInRake);
    d->ComboCoin->SetText(a.buyInCurrency);
    d->EditEntrants->SetText(a.entrants);
    d->EditITM->SetText(a.itm);
}

// The stored values are the outer frame, title bar and border included. A place that no screen shows
// comes back onto the primary screen; every change of size passes through the minimum-size rule.
void PlaceMainWindow(const TIniFile& ini) {
    int values[4];
    for (int i = 0; i < 4; ++i)
        values[i] = ini.ReadInteger("Windows", kWindowKeys[i].key, kWindowKeys[i].defaultValue);
    SetOuterFrame(*FormRevivEvazirirMain, ReachableFrame(values[1], values[0], values[2], values[3]));
}

// The outer frame to store. A minimised window gives the place it comes back to; a maximised one
// the area it covers, so that the next run shows a normal window over the same area.
QRect StoredFrame(const QWidget& window) {
    if (!window.isMinimized()) return window.frameGeometry();
    return window.normalGeometry().marginsAdded(FrameMargins(window));
}

void ReadList(const char* fileName, TMemo* memo) {
    AnsiString text;
    if (ReadAtStartUp(fileName, [&] { return ReadListFile(fileName, text); })) memo->SetText(text);
}

// The value of the controls as they stand.
Settings GatheredSettings() {
    TFormRevivEvazirirMain* m = FormRevivEvazirirMain;
    Settings s;
    FilterSettings& f = s.filters;
    f.typeFilter = m->CheckTourneyTypeFilter->Checked();
    f.typeStr = m->ComboTourneyType->Text();
    f.buyInFilter = m->CheckBuyInFilter->Checked();
    f.buyInValue = m->EditBuyIn1->Text();
    f.buyInRake = m->EditBuyIn2->Text();
    f.buyInCurrency = m->ComboCoin->Text();
    f.dateFromFilter = m->CheckFromDateFilter->Checked();
    f.dateFrom = m->DateTimePicker1->Value().date;
    f.dateToFilter = m->CheckToDateFilter->Checked();
    f.dateTo = m->DateTimePicker2->Value().date;

    TFormAddGame* d = FormAddGame;
    AddTourneySettings& a = s.addTourney;
    a.type = d->ComboTourneyType->Text();
    a.buyInValue = d->EditBuyIn1->Text();
    a.buyInRake = d->EditBuyIn2->Text();
    a.buyInCurrency = d->ComboCoin->Text();
    a.entrants = d->EditEntrants->Text();
    a.itm = d->EditITM->Text();

    const QRect frame = StoredFrame(*m);
    s.windows = {frame.top(), frame.left(), frame.width(), frame.height()};
    return s;
}
} // namespace

void ReadSettings() {
    const TIniFile ini = ReadAtStartUp(kSettingsFile, [] { return TIniFile(kSettingsFile); });
    ShowSettings(LoadSettings(ini));
    PlaceMainWindow(ini);
    ReadResultsWindowSettings(ini);
    FormRevivEvazirirMain->SetListOrder(ReadViewOrder(ini));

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
    TIniFile ini = OpenSettingsForWriting();
    StoreSettings(ini, GatheredSettings(), [&ini] {
        WriteResultsWindowSettings(ini); // after the main window's place, before the lists
        WriteViewOrder(ini, FormRevivEvazirirMain->ListOrder);
        WriteListFile(kTypesFile, FormAdder->Memo1->Text());
        WriteListFile(kCurrenciesFile, FormAddCurrencyStrings->Memo1->Text());
    });
}
