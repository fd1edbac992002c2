#include "forms/Settings.h"
#include "forms/AddTourney.h"
#include "forms/Adder.h"
#include "forms/AdderCur.h"
#include "forms/PokerMain.h"
#include "forms/ImportSummaries.h"
#include "forms/Results.h"
#include "platform/core/DateTime.h"
#include "platform/core/IniFile.h"
#include "platform/ui/WindowFrame.h"
#include "records/ListFiles.h"
#include "records/Settings.h"
#include "records/SummarySettings.h"
#include "records/ViewSettings.h"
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

// The stored values are the outer frame, title bar and border included. The frame comes up on the
// screen, no larger than its free area; every change of size passes through the minimum-size rule. A
// window stored maximised comes back maximised, over the normal frame it had.
void PlaceMainWindow(const TIniFile& ini) {
    int values[4];
    for (int i = 0; i < 4; ++i)
        values[i] = ini.ReadInteger("Windows", kWindowKeys[i].key, kWindowKeys[i].defaultValue);
    TFormRevivEvazirirMain* m = FormRevivEvazirirMain;
    const QRect frame = ReachableFrame(values[1], values[0], values[2], values[3]);
    if (!ReadMaximized(ini)) {
        SetOuterFrame(*m, frame);
        return;
    }
    // Placed at once, frame as it is now: a later placement, once the manager has framed the window,
    // would take it out of the maximised state.
    m->setGeometry(frame - FrameMargins(*m));
    m->setWindowState(m->windowState() | Qt::WindowMaximized);
}

// The outer frame to store. A minimised or maximised window gives the normal frame it comes back to;
// whether it was maximised is stored beside it.
QRect StoredFrame(const QWidget& window) {
    if (!window.isMinimized() && !window.isMaximized()) return window.frameGeometry();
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

// The main window's settings that came after the designed ones, each in a place of its own in the file.
void ShowViewSettings(const TIniFile& ini) {
    TFormRevivEvazirirMain* m = FormRevivEvazirirMain;
    const CurrencyFilterSettings currency = ReadCurrencyFilter(ini);
    m->CheckCurrencyFilter->SetChecked(currency.active);
    m->ComboCurrency->SetText(currency.currency);
    const ColumnWidths widths = ReadColumnWidths(ini);
    m->Columns->SetUserWidths(std::vector<int>(widths.begin(), widths.end()));
    m->AmountsIn = Trim(ini.ReadString("Rates", "amounts_in", ""));
    if (!IsCurrencyCode(m->AmountsIn)) m->AmountsIn.clear();
    m->Codes = ReadCurrencyCodes(ini);
}

void WriteViewSettings(TIniFile& ini) {
    TFormRevivEvazirirMain* m = FormRevivEvazirirMain;
    WriteCurrencyFilter(ini, {m->CheckCurrencyFilter->Checked(), m->ComboCurrency->Text()});
    ColumnWidths widths{};
    const std::vector<int>& user = m->Columns->UserWidths();
    std::copy_n(user.begin(), std::min(user.size(), widths.size()), widths.begin());
    WriteColumnWidths(ini, widths);
    WriteMaximized(ini, m->isMaximized());
    // Each currency as entered leaves a file that never had the key as it was.
    if (!m->AmountsIn.empty() || !ini.ReadString("Rates", "amounts_in", "").empty())
        ini.WriteString("Rates", "amounts_in", m->AmountsIn);
    WriteCurrencyCodes(ini, m->Codes);
}
} // namespace

void ReadSettings() {
    const TIniFile ini = ReadAtStartUp(kSettingsFile, [] { return TIniFile(kSettingsFile); });
    ShowSettings(LoadSettings(ini));
    ShowViewSettings(ini);
    PlaceMainWindow(ini);
    ReadResultsWindowSettings(ini);
    FormRevivEvazirirMain->SetListOrder(ReadViewOrder(ini));
    CurrentSummarySettings() = ReadSummarySettings(ini);

    ReadList(kTypesFile, FormAdder->Memo1);
    ReadList(kCurrenciesFile, FormAddCurrencyStrings->Memo1);
    // The items change, the texts read above stay.
    FormRevivEvazirirMain->OfferEntryTexts();
}

void WriteSettings() {
    TIniFile ini = OpenSettingsForWriting();
    StoreSettings(ini, GatheredSettings(), [&ini] {
        WriteViewSettings(ini);
        WriteResultsWindowSettings(ini); // after the main window's place, before the lists
        WriteViewOrder(ini, FormRevivEvazirirMain->ListOrder);
        WriteSummarySettings(ini, CurrentSummarySettings());
        WriteListFile(kTypesFile, FormAdder->Memo1->Text());
        WriteListFile(kCurrenciesFile, FormAddCurrencyStrings->Memo1->Text());
    });
}
