#pragma once
// The main window: the grid of the shown entries, the filters and the statistics.
#include "analysis/Filters.h"
#include "analysis/Reports.h"
#include "analysis/Statistics.h"
#include "analysis/UsedTexts.h"
#include "analysis/ViewOrder.h"
#include "forms/SummaryWatcher.h"
#include "platform/core/StringGrid.h"
#include "platform/ui/ColumnSizer.h"
#include "platform/ui/Controls.h"
#include "platform/ui/GridView.h"
#include "records/CurrencyCodes.h"
#include "records/EntryHistory.h"
#include "records/Rates.h"
#include <QDate>
#include <QMainWindow>
#include <array>
#include <memory>
#include <optional>

class QAction;
class SummaryImport;
class QActionGroup;
class Converter;
class RowCurrencies;
class QLabel;
class QGroupBox;
class QMenu;
class QMenuBar;
struct EntryRecord;

// A group of tournaments as the main window's filters can express it: the fields given are set, the
// others are left as they are.
struct GroupFilter {
    AnsiString currency; // the group's currency, for the currency filter
    std::optional<AnsiString> type;
    std::optional<std::array<AnsiString, 2>> buyIn; // value and rake; the currency above
    std::optional<QDate> from, to;
};

class TFormRevivEvazirirMain : public QMainWindow {
    Q_OBJECT
  public:
    TFormRevivEvazirirMain();
    ~TFormRevivEvazirirMain() override;

    // The view table and its grid.
    TStringGrid ViewTable{9, 2};
    TGridView* StringGrid1;
    // The grid's column widths: fitted to the entries, the room left to Type and Remarks.
    TColumnSizer* Columns;

    QWidget* Panel1;
    QGroupBox* GroupBox1; // Filters
    TCheckBox* CheckTourneyTypeFilter;
    TLabel* Label1;
    TComboBox* ComboTourneyType;
    TCheckBox* CheckBuyInFilter;
    TLabel* Label5;
    TEdit* EditBuyIn1;
    TLabel* Label6;
    TEdit* EditBuyIn2;
    TComboBox* ComboCoin;
    TCheckBox* CheckFromDateFilter;
    TLabel* Label2;
    TDateTimePicker* DateTimePicker1;
    TCheckBox* CheckToDateFilter;
    TLabel* Label3;
    TDateTimePicker* DateTimePicker2;
    // One currency at a time, beside the buy-in filter and independent of it.
    TCheckBox* CheckCurrencyFilter;
    TLabel* LabelCurrencyFilter;
    TComboBox* ComboCurrency;

    QGroupBox* GroupBox2; // Statistics
    TLabel *Label9, *Label10, *Label11, *Label4, *Label7, *Label8, *Label12, *Label13, *Label14;
    TLabel *LabelBuyIns, *LabelTotalGains, *LabelNetGains, *LabelITM, *LabelROI, *LabelGames, *LabelHours,
        *LabelHourly, *LabelITMFromBubble;
    TLabel* PlaceCaptions[9]; // Label15 to Label23
    TLabel *Label1st, *Label2nd, *Label3rd, *Label4th, *Label5th, *Label6th, *Label7th, *Label8th, *Label9th;

    QMenuBar* MainMenu1;
    QMenu *File1, *Edit1, *View1, *Help1;
    QAction *Addtournament1, *N1, *Exit1, *Copystatistics1, *Copyalldata1, *Copyalldataandremarks1, *About1;
    QAction *Exporttocsv1, *Importfromcsv1;
    QAction *Importtournamentsummaries1, *Watchsummaryfolders1;
    QAction *OpenDataFolder1, *ShowDataFolder1, *N2; // the data folder's items, before Exit
    QAction* Results1;
    // The exchange rates: File's update and import, View's currencies and the currency shown.
    QAction *N5, *Updateexchangerates1, *Importexchangerates1;
    QAction *N6, *Currencies1;
    QMenu* Showamountsin1;
    QActionGroup* AmountsInGroup;
    // The status line's word of where the entries are kept, once the data files could not be
    // written because another program changed them; null until then.
    QLabel* LabelKeptAside = nullptr;
    // Under the panel while the view mixes currencies, hidden otherwise.
    TLabel* LabelMixedCurrencies;
    QMenu* PopupMenu1;
    QAction *Modify1, *Delete1;
    // Edit's commands on the selected rows, below the copy commands.
    QAction *N3, *Modifytournament1, *Deletetournaments1;
    QAction *Undo1, *Redo1, *N4; // between the copy commands and Modify

    // The folder of the data files (absolute); the title names it unless it is the default one.
    QString DataFolder;
    void SetDataFolder(const QString& folder, bool defaultFolder);
    // A folder that cannot be written: the entries are shown, every change is refused, and the
    // close writes no settings. The title says so.
    bool ReadOnly = false;
    void SetReadOnly();

    // Every change of the entries since the start, for Undo and Redo.
    EntryHistory History;
    // Keeps a change that was just made, and names it in the Edit menu.
    void RecordChange(AnsiString what, std::vector<int> before, std::unique_ptr<TStringGrid> removed,
                      std::vector<int> after);
    // Keeps an import that put the entries from master row `firstRow` on in, and replaced the
    // entries of rows `updated` (ascending) by new ones; `replaced` holds those it replaced.
    void RecordImport(int firstRow, std::vector<int> updated = {},
                      std::unique_ptr<TStringGrid> replaced = nullptr);

    // The code of the currency that every amount is converted into; empty for each currency as entered.
    AnsiString AmountsIn;
    // The code of each currency text, as the player chose it.
    CurrencyCodes Codes;
    // The rates of the data folder, read when first needed; null while there are none. A file that
    // cannot be used is said once, and counts as none.
    const ExchangeRates* Rates();
    void SetRates(ExchangeRates rates);
    // A converter into AmountsIn when it can convert; null for each currency as entered.
    std::unique_ptr<Converter> MakeConverter();
    // Shows the amounts in `code`, or as entered for an empty one.
    void SetAmountsIn(const AnsiString& code);
    void Updateexchangerates1Click();
    void Importexchangerates1Click();
    void Currencies1Click();
    // The submenu's choices; the rates are read for it only when it opens or a currency is chosen.
    void FillShowamountsin1(bool opening = false);

    bool IncludeRemarks = false;
    int PopupRow = 0;

    // The order of the view: file order, or by the column whose title was clicked.
    ViewOrder ListOrder;
    void SetListOrder(const ViewOrder& order); // re-sorts the view and shows the arrow
    void StringGrid1TitleClick(int column, bool descending);
    // The newest entries are at the end of the list: it opens there, with the last one current.
    void ShowListEnd();

    // The filters as the controls show them now.
    FilterValues CurrentFilters() const;
    void ApplyFilters();
    // Sets the filters to show one group of tournaments, narrowing the date filters that are on, and
    // rebuilds the view once.
    void FilterToGroup(const GroupFilter& group);
    // Puts every filter control back to `filters` and rebuilds the view once.
    void SetFilters(const FilterValues& filters);
    // Makes a view row the current row of the grid, scrolled into sight, and the window active.
    void GoToViewRow(int row);
    void UpdateStatistics();
    TLabel* PlaceLabel(int place) const; // 1 to 9

    // The items of the type and currency boxes, here and in the entry dialog: the lists' items, then
    // the other types and currencies that the entries hold, most used first. Recounted when the entries
    // changed since they were last counted.
    void OfferEntryTexts();

    // Filters
    void CheckTourneyTypeFilterClick();
    void CheckBuyInFilterClick();
    void CheckFromDateFilterClick();
    void CheckToDateFilterClick();
    void CheckCurrencyFilterClick();
    void EditBuyIn1Change(TEdit* sender);
    void ComboTourneyTypeChange();
    bool CheckBuyInText(TEdit* edit);

    // Menus
    void Addtournament1Click();
    void Exporttocsv1Click();
    void Importfromcsv1Click();
    void Importtournamentsummaries1Click();
    void Watchsummaryfolders1Click();
    void Modify1Click();
    void Delete1Click();
    void Undo1Click();
    void Redo1Click();
    void Modifytournament1Click();  // the current row
    void Deletetournaments1Click(); // the selected rows
    void Exit1Click();
    void Copystatistics1Click();
    void Copyalldata1Click();
    void Copyalldataandremarks1Click();
    void About1Click();
    void OpenDataFolder1Click();
    void ShowDataFolder1Click();
    void Results1Click();
    void StringGrid1ContextPopup(const QPoint& mousePos, bool& handled);

    // The view row that modify and delete act on: the entry the context menu was opened on, at the row
    // where the view shows it now, or 0 when the view no longer shows it.
    int PopupEntryRow() const;

    // The watched summary folders, and the import of what arrives in them: no dialog, a line in the
    // status bar.
    TSummaryWatcher* SummaryWatcher;
    bool
    ImportWatchedSummaries(const std::vector<std::string>& paths,
                           const std::vector<TSummaryWatcher::Unreadable>& folders = {}); // true once saved
    // The end of a summary import, by the dialog or a watched folder: one change, one save, the
    // status line.
    void CommitSummaries(SummaryImport& import, bool includeMatching);
    // The status bar's line (the bar appears with its first line).
    void ShowStatus(const QString& text);
    QString StatusText() const;

    // The close sequence for a program ended from outside (a signal, the end of the session): no box,
    // no question; whatever could not be written stays unwritten, and the program ends.
    void CloseWithoutQuestions();

  signals:
    // After every rebuild of the view table (a filter change, an add, a modify, a delete, the start).
    void ViewRebuilt();
    // File > "Open data folder..." picked this folder; the program closes and starts again on it.
    void DataFolderChosen(const QString& folder);

  protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void BuildGrid();
    void BuildFilters();
    void BuildStatistics();
    void BuildMenus();
    void ShowStatistics(const Statistics& statistics);
    ReportInput ShownStatistics() const;
    void OpenContextMenu(const QPoint& posInView, bool fromKeyboard);
    // Opens the entry dialog on the entry of a view row; nothing on a row without one.
    void ModifyEntryRow(int row);
    // Deletes the entries of view rows (top to bottom) after one question, in one save.
    void DeleteEntryRows(const std::vector<int>& rows);
    void FormClose(bool& canClose);
    void UpdateUndoItems();
    void FormResize();
    QAction* ShortcutAction(const QKeySequence& key, QWidget* focus) const;
    void RefuseChangeWhenReadOnly() const;
    void SaveEntries();
    void ShowKeptAside();

    UsedTexts usedTexts_;                      // the entries' types and currencies, as last counted
    uint64_t countedRevision_ = ~0ull;         // the master table's revision when they were counted
    const EntryRecord* popupRecord_ = nullptr; // the entry under the context menu when it last opened
    bool resizing_ = false;
    bool closingQuietly_ = false;
    std::optional<ExchangeRates> rates_;
    bool ratesRead_ = false;
    AnsiString shownIn_; // the code the panel shows its amounts in, empty as entered
    std::unique_ptr<RowCurrencies> rowCurrencies_; // the master's currencies, for the conversions
};

extern TFormRevivEvazirirMain* FormRevivEvazirirMain;

// The grid's line while there is no entry.
extern const QString kNoTournamentsText;
