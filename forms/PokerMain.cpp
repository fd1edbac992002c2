/*
 * The main window: a grid of the filtered entries above a panel of filters and statistics, with
 * the menus and the grid's context menu. Every filter control ends in ApplyFilters, which rebuilds
 * the view table from the saver's master grid, re-sorts it, refreshes the offered entry texts when
 * the master's revision changed, recomputes the statistics and emits ViewRebuilt. An
 * application-wide event filter gives menu shortcuts priority over focused fields. The window also
 * keeps the data folder and read-only state, starts the summary watcher once start-up is over, and
 * holds itself at least 640 by 480 unless the screen is smaller.
 */
#include "forms/PokerMain.h"
#include "analysis/Conversion.h"
#include "analysis/Reports.h"
#include "forms/About.h"
#include "forms/AddTourney.h"
#include "forms/Adder.h"
#include "forms/AdderCur.h"
#include "forms/Backer.h"
#include "forms/DesignedFont.h"
#include "forms/Initialize.h"
#include "forms/Results.h"
#include "forms/Settings.h"
#include "forms/ImportSummaries.h"
#include "forms/SummaryWatcher.h"
#include "platform/core/Exception.h"
#include "platform/core/Locale.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/WindowFrame.h"
#include "records/EntryTable.h"
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QAbstractSpinBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

TFormRevivEvazirirMain* FormRevivEvazirirMain = nullptr;

// Shown by the grid only while the master holds no entry at all; filters that hide every entry
// leave the grid blank instead.
const QString kNoTournamentsText = QStringLiteral(
    "No tournaments yet. Add one with Ctrl+A, or read your poker sites' tournament summaries with "
    "File > Import tournament summaries...");

namespace {
// The least frame size FormResize enforces, lowered on smaller screens.
constexpr int kMinWidth = 640, kMinHeight = 480;

// Captions default to left alignment, vertically centred.
TLabel* MakeLabel(const char* caption, QWidget* parent, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
    auto* label = new TLabel(parent);
    label->SetCaption(caption);
    label->setAlignment(align);
    return label;
}

// WindowText leaves the switch and takes the theme's window text colour.
QColor ColourOf(LabelColour colour) {
    switch (colour) {
    case LabelColour::Navy: return kNavy;
    case LabelColour::Maroon: return kMaroon;
    case LabelColour::WindowText: break;
    }
    return WindowTextColour();
}

// The two group boxes share the minimum width with nine-digit totals in the statistics: narrow sides.
void NarrowSides(QLayout* layout) {
    QMargins margins = layout->contentsMargins();
    // Each side is capped at 5 pixels; a style whose margins are already smaller keeps them.
    margins.setLeft(std::min(margins.left(), 5));
    margins.setRight(std::min(margins.right(), 5));
    layout->setContentsMargins(margins);
}

// A check box with the label that names it to its right; the label's access key goes to the box.
QHBoxLayout* CheckRow(TCheckBox* check, TLabel* label) {
    // The label's access key moves the focus to the check box.
    label->setBuddy(check);
    auto* row = new QHBoxLayout;
    row->setSpacing(2);
    row->addWidget(check);
    row->addWidget(label);
    row->addStretch(1);
    return row;
}
} // namespace

TFormRevivEvazirirMain::TFormRevivEvazirirMain() {
    setWindowTitle(QStringLiteral("Kelvorn"));
    // The data folder starts as the working folder; SetDataFolder replaces it along with the
    // title.
    DataFolder = QDir::currentPath();
    UseDesignedFont(this);
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    setCentralWidget(central);

    // The grid must exist before BuildMenus, which adds the context menu's actions to it, and
    // before the tab order below.
    BuildGrid();
    column->addWidget(StringGrid1, 1);

    Panel1 = new QWidget(central);
    auto* panel = new QHBoxLayout(Panel1);
    panel->setContentsMargins(0, 0, 0, 0);
    BuildFilters();
    BuildStatistics();
    // The filters sit at the left and the statistics at the right, with the stretch between them
    // taking the spare width.
    panel->addWidget(GroupBox1);
    panel->addStretch(1);
    panel->addWidget(GroupBox2);
    column->addWidget(Panel1, 0);
    // Hidden until the statistics have mixed currencies or a conversion to explain; it wraps, so a
    // long note grows downwards.
    LabelMixedCurrencies = MakeLabel("", central);
    LabelMixedCurrencies->setWordWrap(true);
    LabelMixedCurrencies->setContentsMargins(4, 1, 4, 2);
    LabelMixedCurrencies->hide();
    column->addWidget(LabelMixedCurrencies, 0);
    BuildMenus();

    // Keyboard order: the grid, then the filters.
    QWidget* order[] = {StringGrid1,      CheckTourneyTypeFilter, ComboTourneyType,    CheckBuyInFilter,
                        EditBuyIn1,       EditBuyIn2,             ComboCoin,           CheckFromDateFilter,
                        DateTimePicker1,  CheckToDateFilter,      DateTimePicker2,     CheckCurrencyFilter,
                        ComboCurrency};
    // Each control is linked to the next: 13 controls give 12 links, ending at the currency box.
    for (size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);
    // A filter on the whole application lets eventFilter see key events meant for any widget
    // before that widget does.
    qApp->installEventFilter(this);

    // Designed at 632 x 472, centred on the screen when first shown.
    resize(632, 472);
    // The offset is half the designed size, so the window's centre falls on the centre of the
    // screen's available area.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect area = screen->availableGeometry();
        move(area.center() - QPoint(316, 236));
    }

    SummaryWatcher = new TSummaryWatcher(this);
    // The watcher learns whether the import saved; when ImportWatchedSummaries throws, the
    // assignment is skipped and false is returned.
    SummaryWatcher->OnReady = [this](const std::vector<std::string>& paths,
                                     const std::vector<TSummaryWatcher::Unreadable>& folders) {
        bool saved = false;
        Guarded([&] { saved = ImportWatchedSummaries(paths, folders); });
        return saved;
    };
    // Once the start is over: what arrived in the watched folders while Kelvorn was closed.
    QTimer::singleShot(0, this, [this] {
        // Runs from the event loop after the constructor and the rest of start-up; a read-only
        // folder never starts watching, and its menu item is disabled there as well.
        if (!ReadOnly) SummaryWatcher->SetFolders(CurrentSummarySettings().folders);
    });

    // Loads the entries now only if the saver, the entry dialog and the list editors already
    // exist; otherwise a later window's constructor does it.
    InitializeOnce(this);
    IncludeRemarks = false;
    // The To date starts at today's midnight, while the From date keeps its designed time.
    DateTimePicker2->SetValue(TDateTime{Today(), QTime(0, 0)});
}

TFormRevivEvazirirMain::~TFormRevivEvazirirMain() {
    qApp->removeEventFilter(this);
    // The grid shows the view table, which dies before the widgets do.
    delete StringGrid1;
    // Nulled so that nothing later in the teardown reaches the deleted grid through this member.
    StringGrid1 = nullptr;
}

void TFormRevivEvazirirMain::BuildGrid() {
    // The grid shows ViewTable, the filtered copy, not the saver's master grid.
    StringGrid1 = new TGridView(ViewTable, this);
    StringGrid1->SetColumnWidths({70, 76, 76, 50, 48, 46, 65, 57, 1343});
    Columns = new TColumnSizer(*StringGrid1, {{ColType, 1}, {ColRemarks, 2}});
    connect(StringGrid1, &TGridView::ContextPopup, this,
            [this](QPoint pos, bool fromKeyboard) { OpenContextMenu(pos, fromKeyboard); });
    StringGrid1->SetSortableTitles();
    connect(StringGrid1, &TGridView::SortClicked, this,
            [this](int column, bool descending) { Guarded([&] { StringGrid1TitleClick(column, descending); }); });
    // Activating a row opens that entry for modification.
    connect(StringGrid1, &TGridView::RowActivated, this, [this](int row) { Guarded([&] { ModifyEntryRow(row); }); });
}

void TFormRevivEvazirirMain::BuildFilters() {
    GroupBox1 = new QGroupBox(QStringLiteral("Filters"), Panel1);
    auto* grid = new QGridLayout(GroupBox1);
    NarrowSides(grid);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(3);

    CheckTourneyTypeFilter = new TCheckBox(GroupBox1);
    Label1 = MakeLabel("&Tournament type:", GroupBox1);
    ComboTourneyType = new TComboBox(GroupBox1);
    // The three built-in types; OfferEntryTexts replaces the items once the list editors exist.
    ComboTourneyType->SetItems({"Sit and Go", "Online tournament", "Live tournament"});
    ComboTourneyType->SetText("Sit and Go");
    ComboTourneyType->setMinimumWidth(120);

    CheckBuyInFilter = new TCheckBox(GroupBox1);
    Label5 = MakeLabel("&Buy-in:", GroupBox1);
    EditBuyIn1 = new TEdit(GroupBox1);
    EditBuyIn1->SetDecimal(true); // a typed "." or "," becomes the user's separator
    EditBuyIn1->SetText("10");
    Label6 = MakeLabel("+", GroupBox1, Qt::AlignCenter);
    EditBuyIn2 = new TEdit(GroupBox1);
    EditBuyIn2->SetDecimal(true);
    EditBuyIn2->SetText("1");
    ComboCoin = new TComboBox(GroupBox1);
    // The last item is an empty text.
    ComboCoin->SetItems({"USD$", "R$", ""});
    ComboCoin->SetText("USD$");
    EditBuyIn1->setFixedWidth(40);
    EditBuyIn2->setFixedWidth(32);
    ComboCoin->setMinimumWidth(56);

    CheckFromDateFilter = new TCheckBox(GroupBox1);
    Label2 = MakeLabel("Fro&m date:", GroupBox1);
    DateTimePicker1 = new TDateTimePicker(GroupBox1);
    DateTimePicker1->SetValue(TDateTime{Today(), QTime(20, 5, 47)}); // the designed time of day stays
    DateTimePicker1->setMinimumWidth(120);
    CheckToDateFilter = new TCheckBox(GroupBox1);
    Label3 = MakeLabel("To &date:", GroupBox1);
    DateTimePicker2 = new TDateTimePicker(GroupBox1);
    DateTimePicker2->setMinimumWidth(120);
    CheckCurrencyFilter = new TCheckBox(GroupBox1);
    LabelCurrencyFilter = MakeLabel("&Currency:", GroupBox1);
    ComboCurrency = new TComboBox(GroupBox1);
    ComboCurrency->SetItems({"US$", "R$", "\x80"});
    ComboCurrency->SetText("US$");
    ComboCurrency->setMinimumWidth(80);

    auto* buyIn = new QHBoxLayout;
    buyIn->setSpacing(2);
    buyIn->addWidget(EditBuyIn1);
    buyIn->addWidget(Label6);
    buyIn->addWidget(EditBuyIn2);
    buyIn->addSpacing(4);
    buyIn->addWidget(ComboCoin, 1);

    grid->addLayout(CheckRow(CheckTourneyTypeFilter, Label1), 0, 0);
    grid->addWidget(ComboTourneyType, 1, 0);
    grid->addLayout(CheckRow(CheckBuyInFilter, Label5), 0, 1);
    grid->addLayout(buyIn, 1, 1);
    grid->setRowMinimumHeight(2, 10);
    grid->addLayout(CheckRow(CheckFromDateFilter, Label2), 3, 0);
    grid->addWidget(DateTimePicker1, 4, 0);
    grid->addLayout(CheckRow(CheckToDateFilter, Label3), 3, 1);
    grid->addWidget(DateTimePicker2, 4, 1);
    grid->setRowMinimumHeight(5, 10);
    grid->addLayout(CheckRow(CheckCurrencyFilter, LabelCurrencyFilter), 6, 0);
    grid->addWidget(ComboCurrency, 7, 0, Qt::AlignLeft);
    grid->setRowStretch(8, 1);

    // Every filter's controls start disabled, to match their unticked boxes.
    for (QWidget* w : std::initializer_list<QWidget*>{ComboTourneyType, EditBuyIn1, EditBuyIn2, ComboCoin,
                                                       DateTimePicker1, DateTimePicker2, ComboCurrency})
        w->setEnabled(false);

    // Each box enables or disables its own controls and rebuilds; the other handlers only rebuild,
    // the buy-in fields after checking their text. Both fields share EditBuyIn1Change, which
    // checks the field it is given.
    CheckTourneyTypeFilter->OnClick = [this](TCheckBox*) { Guarded([&] { CheckTourneyTypeFilterClick(); }); };
    CheckBuyInFilter->OnClick = [this](TCheckBox*) { Guarded([&] { CheckBuyInFilterClick(); }); };
    CheckFromDateFilter->OnClick = [this](TCheckBox*) { Guarded([&] { CheckFromDateFilterClick(); }); };
    CheckToDateFilter->OnClick = [this](TCheckBox*) { Guarded([&] { CheckToDateFilterClick(); }); };
    CheckCurrencyFilter->OnClick = [this](TCheckBox*) { Guarded([&] { CheckCurrencyFilterClick(); }); };
    ComboCurrency->OnChange = [this](TComboBox*) { Guarded([&] { ComboTourneyTypeChange(); }); };
    EditBuyIn1->OnChange = [this](TEdit* e) { Guarded([&] { EditBuyIn1Change(e); }); };
    EditBuyIn2->OnChange = [this](TEdit* e) { Guarded([&] { EditBuyIn1Change(e); }); };
    ComboTourneyType->OnChange = [this](TComboBox*) { Guarded([&] { ComboTourneyTypeChange(); }); };
    ComboCoin->OnChange = [this](TComboBox*) { Guarded([&] { ComboTourneyTypeChange(); }); };
    DateTimePicker1->OnChange = [this](TDateTimePicker*) { Guarded([&] { ComboTourneyTypeChange(); }); };
    DateTimePicker2->OnChange = [this](TDateTimePicker*) { Guarded([&] { ComboTourneyTypeChange(); }); };
}

void TFormRevivEvazirirMain::BuildStatistics() {
    GroupBox2 = new QGroupBox(QStringLiteral("Statistics"), Panel1);
    auto* grid = new QGridLayout(GroupBox2);
    NarrowSides(grid);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(2);
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;

    // Row i of the grid holds caption i, its value, the caption of place i + 1 and that place's
    // count.
    const char* captions[9] = {"Total Buy-Ins:", "Total Gains:",   "Net Gains:",     "In The Money:",
                               "Return On Investment:", "Games played:", "Hours played:", "Hourly $:",
                               "ITM from Bubble:"};
    TLabel** captionLabels[9] = {&Label9, &Label10, &Label11, &Label4, &Label7, &Label8, &Label12, &Label13, &Label14};
    TLabel** valueLabels[9] = {&LabelBuyIns, &LabelTotalGains, &LabelNetGains, &LabelITM,          &LabelROI,
                               &LabelGames,  &LabelHours,      &LabelHourly,   &LabelITMFromBubble};
    const char* placeCaptions[9] = {"1st:", "2nd:", "3rd:", "4th:", "5th:", "6th:", "7th:", "8th:", "9th:"};
    TLabel** placeLabels[9] = {&Label1st, &Label2nd, &Label3rd, &Label4th, &Label5th,
                               &Label6th, &Label7th, &Label8th, &Label9th};
    // What each figure counts, in a player's words; shown on the caption and on the value.
    const char* explanations[9] = {
        "Everything the shown tournaments cost: buy-ins and fees together, added over every currency.",
        "Everything the shown tournaments paid you: prizes, bounties and tickets as entered.",
        "Total gains minus total buy-ins: what you are up or down.",
        "The share of the shown tournaments you finished in the money (your place within the places paid).",
        "Return on investment: net gains as a share of total buy-ins. 10% ROI means 10 won for every 100 "
        "paid in.",
        "How many tournaments are shown.",
        "The minutes of the shown tournaments added up, in hours.",
        "Net gains per hour played.",
        "Your finishes in the money compared with your finishes in 1st to 4th place: money finishes "
        "\u00F7 (1st + 2nd + 3rd + 4th) \u00D7 100. Above 100% you cash more often than you finish in the "
        "top four, as in fields larger than nine where places below 4th are paid."};
    const char* placeExplanation = "How many of the shown tournaments you finished in this place.";
    // The rows are filled through pointers to the member labels, so one loop builds them all;
    // PlaceCaptions is an array member and is filled directly.
    for (int i = 0; i < 9; ++i) {
        *captionLabels[i] = MakeLabel(captions[i], GroupBox2, right);
        *valueLabels[i] = MakeLabel("", GroupBox2);
        (*captionLabels[i])->setToolTip(QString::fromUtf8(explanations[i]));
        (*valueLabels[i])->setToolTip(QString::fromUtf8(explanations[i]));
        PlaceCaptions[i] = MakeLabel(placeCaptions[i], GroupBox2, right);
        *placeLabels[i] = MakeLabel("0", GroupBox2);
        PlaceCaptions[i]->setToolTip(QString::fromUtf8(placeExplanation));
        (*placeLabels[i])->setToolTip(QString::fromUtf8(placeExplanation));
        grid->addWidget(*captionLabels[i], i, 0);
        grid->addWidget(*valueLabels[i], i, 1);
        grid->addWidget(PlaceCaptions[i], i, 2);
        grid->addWidget(*placeLabels[i], i, 3);
    }
    // Only the value column takes spare width.
    grid->setColumnStretch(1, 1);
    const QFontMetrics metrics(font());
    // Measured in the window's font, with the designed pixel widths as a floor, so a bracketed
    // five-digit amount and a five-digit count fit.
    LabelBuyIns->setMinimumWidth(std::max(66, metrics.horizontalAdvance(QStringLiteral("($ 00000.00)"))));
    Label1st->setMinimumWidth(std::max(33, metrics.horizontalAdvance(QStringLiteral("00000"))));
    GroupBox2->setMinimumWidth(288);
    // The designer's placeholder figures stand until the first ApplyFilters replaces them.
    ShowStatistics(DesignerStatistics());
}

void TFormRevivEvazirirMain::BuildMenus() {
    MainMenu1 = menuBar();
    File1 = MainMenu1->addMenu(QStringLiteral("&File"));
    Addtournament1 = File1->addAction(QStringLiteral("&Add tournament..."));
    Addtournament1->setShortcut(QKeySequence(QStringLiteral("Ctrl+A")));
    Exporttocsv1 = File1->addAction(QStringLiteral("E&xport to CSV..."));
    Importfromcsv1 = File1->addAction(QStringLiteral("&Import from CSV..."));
    Importtournamentsummaries1 = File1->addAction(QStringLiteral("Import &tournament summaries..."));
    Watchsummaryfolders1 = File1->addAction(QStringLiteral("&Watch summary folders..."));
    N1 = File1->addSeparator();
    OpenDataFolder1 = File1->addAction(QStringLiteral("&Open data folder..."));
    ShowDataFolder1 = File1->addAction(QStringLiteral("&Show data folder"));
    N5 = File1->addSeparator();
    Updateexchangerates1 = File1->addAction(QStringLiteral("&Update exchange rates"));
    Importexchangerates1 = File1->addAction(QStringLiteral("Import exchange &rates..."));
    N2 = File1->addSeparator();
    Exit1 = File1->addAction(QStringLiteral("&Exit"));
    Edit1 = MainMenu1->addMenu(QStringLiteral("&Edit"));
    Copystatistics1 = Edit1->addAction(QStringLiteral("Copy statistics"));
    Copystatistics1->setShortcut(QKeySequence(QStringLiteral("Ctrl+C")));
    Copyalldata1 = Edit1->addAction(QStringLiteral("Copy all data"));
    Copyalldata1->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+C")));
    Copyalldataandremarks1 = Edit1->addAction(QStringLiteral("Copy all data with remarks"));
    N3 = Edit1->addSeparator();
    Undo1 = Edit1->addAction(QStringLiteral("&Undo"));
    Undo1->setShortcut(QKeySequence(QStringLiteral("Ctrl+Z")));
    Redo1 = Edit1->addAction(QStringLiteral("&Redo"));
    Redo1->setShortcuts({QKeySequence(QStringLiteral("Ctrl+Shift+Z")), QKeySequence(QStringLiteral("Ctrl+Y"))});
    N4 = Edit1->addSeparator();
    Modifytournament1 = Edit1->addAction(QStringLiteral("&Modify tournament..."));
    Modifytournament1->setShortcut(QKeySequence(QStringLiteral("Ctrl+M")));
    Deletetournaments1 = Edit1->addAction(QStringLiteral("&Delete tournaments..."));
    Deletetournaments1->setShortcut(QKeySequence(Qt::Key_Delete));
    // Their keys act in the grid only (see ShortcutAction): Del in a field deletes a character.
    for (QAction* a : {Modifytournament1, Deletetournaments1, Undo1, Redo1}) a->setShortcutContext(Qt::WidgetShortcut);
    // The undo items take the current undo state at once.
    UpdateUndoItems();
    View1 = MainMenu1->addMenu(QStringLiteral("&View"));
    Results1 = View1->addAction(QStringLiteral("&Results..."));
    Results1->setShortcut(QKeySequence(QStringLiteral("Ctrl+R")));
    N6 = View1->addSeparator();
    Currencies1 = View1->addAction(QStringLiteral("&Currencies..."));
    Showamountsin1 = View1->addMenu(QStringLiteral("&Show amounts in"));
    AmountsInGroup = new QActionGroup(this);
    // The currencies that have rates are known only once the rates are read: when the menu opens.
    connect(Showamountsin1, &QMenu::aboutToShow, this, [this] { Guarded([&] { FillShowamountsin1(true); }); });
    // Filled once now as well, so the submenu is not empty before its first opening.
    FillShowamountsin1();
    Help1 = MainMenu1->addMenu(QStringLiteral("&Help"));
    About1 = Help1->addAction(QStringLiteral("&About..."));
    About1->setShortcut(QKeySequence(QStringLiteral("F1")));

    // The context menu repeats Modify and Delete with the same keys as the Edit menu's items.
    PopupMenu1 = new QMenu(this);
    Modify1 = PopupMenu1->addAction(QStringLiteral("&Modify..."));
    Modify1->setShortcut(QKeySequence(QStringLiteral("Ctrl+M")));
    Delete1 = PopupMenu1->addAction(QStringLiteral("&Delete"));
    Delete1->setShortcut(QKeySequence(Qt::Key_Delete));
    // The context menu's shortcuts act while the grid has the focus.
    for (QAction* a : {Modify1, Delete1}) {
        // Added to the grid, since a widget-context shortcut fires only from a widget that holds
        // the action.
        a->setShortcutContext(Qt::WidgetShortcut);
        StringGrid1->addAction(a);
    }

    // Every command runs inside Guarded, called through a pointer to the member handler.
    auto bind = [this](QAction* action, void (TFormRevivEvazirirMain::*handler)()) {
        connect(action, &QAction::triggered, this, [this, handler] { Guarded([&] { (this->*handler)(); }); });
    };
    bind(Addtournament1, &TFormRevivEvazirirMain::Addtournament1Click);
    bind(Exporttocsv1, &TFormRevivEvazirirMain::Exporttocsv1Click);
    bind(Importfromcsv1, &TFormRevivEvazirirMain::Importfromcsv1Click);
    bind(Importtournamentsummaries1, &TFormRevivEvazirirMain::Importtournamentsummaries1Click);
    bind(Watchsummaryfolders1, &TFormRevivEvazirirMain::Watchsummaryfolders1Click);
    bind(Exit1, &TFormRevivEvazirirMain::Exit1Click);
    bind(Copystatistics1, &TFormRevivEvazirirMain::Copystatistics1Click);
    bind(Copyalldata1, &TFormRevivEvazirirMain::Copyalldata1Click);
    bind(Copyalldataandremarks1, &TFormRevivEvazirirMain::Copyalldataandremarks1Click);
    bind(About1, &TFormRevivEvazirirMain::About1Click);
    bind(OpenDataFolder1, &TFormRevivEvazirirMain::OpenDataFolder1Click);
    bind(ShowDataFolder1, &TFormRevivEvazirirMain::ShowDataFolder1Click);
    bind(Results1, &TFormRevivEvazirirMain::Results1Click);
    bind(Updateexchangerates1, &TFormRevivEvazirirMain::Updateexchangerates1Click);
    bind(Importexchangerates1, &TFormRevivEvazirirMain::Importexchangerates1Click);
    bind(Currencies1, &TFormRevivEvazirirMain::Currencies1Click);
    bind(Modify1, &TFormRevivEvazirirMain::Modify1Click);
    bind(Delete1, &TFormRevivEvazirirMain::Delete1Click);
    bind(Modifytournament1, &TFormRevivEvazirirMain::Modifytournament1Click);
    bind(Undo1, &TFormRevivEvazirirMain::Undo1Click);
    bind(Redo1, &TFormRevivEvazirirMain::Redo1Click);
    bind(Deletetournaments1, &TFormRevivEvazirirMain::Deletetournaments1Click);
}

// --- Filters ---

FilterValues TFormRevivEvazirirMain::CurrentFilters() const {
    // Reads every filter control as it stands; the reports take the same values.
    FilterValues f;
    f.typeActive = CheckTourneyTypeFilter->Checked();
    f.buyInActive = CheckBuyInFilter->Checked();
    f.fromActive = CheckFromDateFilter->Checked();
    f.toActive = CheckToDateFilter->Checked();
    f.typeText = ComboTourneyType->Text();
    f.buyInValue = EditBuyIn1->Text();
    f.buyInRake = EditBuyIn2->Text();
    f.currency = ComboCoin->Text();
    f.from = DateTimePicker1->Value();
    f.to = DateTimePicker2->Value();
    f.currencyActive = CheckCurrencyFilter->Checked();
    f.currencyText = ComboCurrency->Text();
    return f;
}

// Rebuilds the view table from the saver's master grid with the current filters, then brings each
// dependent display up to date in a fixed order: sorting, empty text, offered texts and column
// widths, statistics, and last the ViewRebuilt signal, so its receivers see the finished view.
void TFormRevivEvazirirMain::ApplyFilters() {
    ::ApplyFilters(Saver->StringGrid1, ViewTable, CurrentFilters());
    // A chosen sort order is reapplied after each rebuild. For the empty text, rows 1 to RowCount
    // - 2 hold entries, so more than 2 rows means at least one entry: 3 rows hold one.
    if (ListOrder.Sorted()) SortView(ViewTable, ListOrder);
    // Where to begin, while there is no entry at all (not while the filters hide them all).
    StringGrid1->SetEmptyText(Saver->StringGrid1.RowCount() > 2 ? QString() : kNoTournamentsText);
    // countedRevision_ moves only inside OfferEntryTexts once the other windows exist, so until
    // then every rebuild runs this branch again.
    if (Saver->StringGrid1.Revision() != countedRevision_) {
        // The entries changed: the boxes offer their texts, and the columns widen to what they hold.
        OfferEntryTexts();
        Columns->FitToContents(false);
    }
    UpdateStatistics();
    emit ViewRebuilt();
}

// Narrows the filters to one group: only the group's set parts are changed and ticked, and the
// rest stay as they were.
void TFormRevivEvazirirMain::FilterToGroup(const GroupFilter& group) {
    // The values first, with no event; then each filter ticked without its own rebuild; then one rebuild.
    auto tick = [](TCheckBox* check, QWidget* control) {
        // OnClick is moved out and back so SetChecked does not run the click handler with its own
        // rebuild.
        auto keep = std::move(check->OnClick);
        check->OnClick = nullptr;
        check->SetChecked(true);
        check->OnClick = std::move(keep);
        control->setEnabled(true);
    };
    // An empty currency leaves the currency filter alone.
    if (!group.currency.empty()) {
        ComboCurrency->SetText(group.currency);
        tick(CheckCurrencyFilter, ComboCurrency);
    }
    if (group.type) {
        ComboTourneyType->SetText(*group.type);
        tick(CheckTourneyTypeFilter, ComboTourneyType);
    }
    if (group.buyIn) {
        // Both buy-in fields are set with OnChange removed, so neither runs its check and rebuild
        // on the way.
        for (auto [edit, text] : {std::pair{EditBuyIn1, (*group.buyIn)[0]}, std::pair{EditBuyIn2, (*group.buyIn)[1]}}) {
            auto keep = std::move(edit->OnChange);
            edit->OnChange = nullptr;
            edit->SetText(text);
            edit->OnChange = std::move(keep);
        }
        // The coin box takes the group's currency as well, even when that is empty.
        ComboCoin->SetText(group.currency);
        tick(CheckBuyInFilter, EditBuyIn1);
        EditBuyIn2->setEnabled(true);
        ComboCoin->setEnabled(true);
    }
    if (group.from) {
        // With From already on, the later date wins, so the range only narrows: a From of day 10
        // and a group starting on day 5 keep day 10.
        const QDate from = CheckFromDateFilter->Checked() ? std::max(*group.from, DateTimePicker1->Value().date)
                                                          : *group.from;
        DateTimePicker1->SetDate(from);
        tick(CheckFromDateFilter, DateTimePicker1);
    }
    if (group.to) {
        // Likewise To keeps the earlier of the two dates.
        const QDate to = CheckToDateFilter->Checked() ? std::min(*group.to, DateTimePicker2->Value().date)
                                                      : *group.to;
        DateTimePicker2->SetDate(to);
        tick(CheckToDateFilter, DateTimePicker2);
    }
    // One rebuild for all the changes above.
    ApplyFilters();
}

void TFormRevivEvazirirMain::SetFilters(const FilterValues& f) {
    // The values and ticks with no event of their own; then one rebuild.
    auto tick = [](TCheckBox* check, bool on, std::initializer_list<QWidget*> controls) {
        auto keep = std::move(check->OnClick);
        check->OnClick = nullptr;
        check->SetChecked(on);
        check->OnClick = std::move(keep);
        for (QWidget* control : controls)
            control->setEnabled(on);
    };
    ComboTourneyType->SetText(f.typeText);
    for (auto [edit, text] : {std::pair{EditBuyIn1, f.buyInValue}, std::pair{EditBuyIn2, f.buyInRake}}) {
        auto keep = std::move(edit->OnChange);
        edit->OnChange = nullptr;
        edit->SetText(text);
        edit->OnChange = std::move(keep);
    }
    ComboCoin->SetText(f.currency);
    // SetValue sets the full date and time, where FilterToGroup sets only the date.
    DateTimePicker1->SetValue(f.from);
    DateTimePicker2->SetValue(f.to);
    ComboCurrency->SetText(f.currencyText);
    tick(CheckTourneyTypeFilter, f.typeActive, {ComboTourneyType});
    tick(CheckBuyInFilter, f.buyInActive, {EditBuyIn1, EditBuyIn2, ComboCoin});
    tick(CheckFromDateFilter, f.fromActive, {DateTimePicker1});
    tick(CheckToDateFilter, f.toActive, {DateTimePicker2});
    tick(CheckCurrencyFilter, f.currencyActive, {ComboCurrency});
    ApplyFilters();
}

void TFormRevivEvazirirMain::GoToViewRow(int row) {
    // Rows 1 to RowCount - 2 are entries; any other row is ignored.
    if (row < 1 || row > ViewTable.RowCount() - 2) return;
    // The model's rows start one below the grid's, hence row - 1; the current column is kept, or
    // column 0 when there is none.
    const QModelIndex index = StringGrid1->model()->index(row - 1, std::max(0, StringGrid1->currentIndex().column()));
    StringGrid1->setCurrentIndex(index);
    StringGrid1->scrollTo(index);
    // The window is also activated and raised above the others.
    activateWindow();
    raise();
}

void TFormRevivEvazirirMain::UpdateStatistics() {
    // With no converter the amounts stay in their own currencies and the money sign is a plain $.
    const std::unique_ptr<Converter> converter = MakeConverter();
    const AnsiString money = converter ? MoneyLabel(converter->Code()) : AnsiString("$");
    Label13->SetCaption("Hourly " + money + ":");
    // shownIn_ keeps the code the figures are in, for the reports; empty when nothing is
    // converted.
    shownIn_ = converter ? converter->Code() : AnsiString();
    // The statistics come from the view table as it is, and the note shows only when
    // MixedCurrenciesText finds something to say.
    if (!converter) {
        ShowStatistics(ComputeStatistics(ViewTable));
        const AnsiString mixed = MixedCurrenciesText(ViewTable);
        LabelMixedCurrencies->SetCaption(mixed);
        LabelMixedCurrencies->setVisible(!mixed.empty());
        return;
    }
    // Converted totals are formatted with the target's money label, and the note always shows the
    // converter's explanation.
    ShowStatistics(FormatStatistics(ConvertedTotals(ViewTable, *converter), money));
    LabelMixedCurrencies->SetCaption(converter->Explanation());
    LabelMixedCurrencies->setVisible(true);
}

void TFormRevivEvazirirMain::ShowStatistics(const Statistics& s) {
    const std::pair<TLabel*, const StatLabel*> labels[] = {
        {LabelBuyIns, &s.buyIns}, {LabelTotalGains, &s.totalGains}, {LabelNetGains, &s.netGains},
        {LabelITM, &s.itm},       {LabelROI, &s.roi},               {LabelGames, &s.games},
        {LabelHours, &s.hours},   {LabelHourly, &s.hourly},         {LabelITMFromBubble, &s.itmFromBubble}};
    // Each value label gets its text and its colour, mapped through ColourOf.
    for (auto& [label, value] : labels) {
        label->SetCaption(value->text);
        label->SetTextColour(ColourOf(value->colour));
    }
    // places[0] holds the count of 1st places.
    for (int place = 1; place <= 9; ++place) PlaceLabel(place)->SetCaption(s.places[place - 1]);
    // Entries without a time count in every figure but this one.
    const QString hourlyTip =
        QStringLiteral("Net gains per hour played, %1.").arg(ToUnicode(HourlyTooltip(s.timedGames)));
    // The same tip goes on the value and on its caption.
    LabelHourly->setToolTip(hourlyTip);
    Label13->setToolTip(hourlyTip);
}

TLabel* TFormRevivEvazirirMain::PlaceLabel(int place) const {
    TLabel* const labels[9] = {Label1st, Label2nd, Label3rd, Label4th, Label5th,
                               Label6th, Label7th, Label8th, Label9th};
    // place must be 1 to 9; other values index outside the array.
    return labels[place - 1];
}

// Each filter box enables its controls to match its tick, then rebuilds.
void TFormRevivEvazirirMain::CheckTourneyTypeFilterClick() {
    ComboTourneyType->setEnabled(CheckTourneyTypeFilter->Checked());
    ApplyFilters();
}

// The buy-in filter has three controls, all following the one box.
void TFormRevivEvazirirMain::CheckBuyInFilterClick() {
    const bool on = CheckBuyInFilter->Checked();
    EditBuyIn1->setEnabled(on);
    EditBuyIn2->setEnabled(on);
    ComboCoin->setEnabled(on);
    ApplyFilters();
}

void TFormRevivEvazirirMain::CheckFromDateFilterClick() {
    DateTimePicker1->setEnabled(CheckFromDateFilter->Checked());
    ApplyFilters();
}

void TFormRevivEvazirirMain::CheckToDateFilterClick() {
    DateTimePicker2->setEnabled(CheckToDateFilter->Checked());
    ApplyFilters();
}

void TFormRevivEvazirirMain::CheckCurrencyFilterClick() {
    ComboCurrency->setEnabled(CheckCurrencyFilter->Checked());
    ApplyFilters();
}

void TFormRevivEvazirirMain::OfferEntryTexts() {
    // The list editors and the entry dialog come after this window at the start.
    if (!FormAdder || !FormAddCurrencyStrings || !FormAddGame) return;
    // master is the saver's full grid, not the filtered view.
    const TStringGrid& master = Saver->StringGrid1;
    // The used texts are counted again only when the master's revision moved since the last count.
    if (master.Revision() != countedRevision_) {
        usedTexts_ = CountUsedTexts(master);
        countedRevision_ = master.Revision();
    }
    // The offered types and currencies come from each list editor's lines together with the
    // counted texts in use.
    const std::vector<AnsiString> types = OfferedItems(FormAdder->Memo1->Lines(), usedTexts_.types);
    const std::vector<AnsiString> currencies =
        OfferedItems(FormAddCurrencyStrings->Memo1->Lines(), usedTexts_.currencies);
    // The main window's boxes and the entry dialog's get the same lists.
    for (TComboBox* box : {ComboTourneyType, FormAddGame->ComboTourneyType}) box->SetItems(types);
    for (TComboBox* box : {ComboCoin, FormAddGame->ComboCoin}) box->SetItems(currencies);
    // An empty item would filter to the entries without a currency, which the list never names.
    std::vector<AnsiString> filterCurrencies = currencies;
    std::erase(filterCurrencies, AnsiString());
    ComboCurrency->SetItems(filterCurrencies);
}

void TFormRevivEvazirirMain::EditBuyIn1Change(TEdit* sender) {
    // A refused text has already been undone, so only an accepted change rebuilds.
    if (CheckBuyInText(sender)) ApplyFilters();
}

void TFormRevivEvazirirMain::ComboTourneyTypeChange() { ApplyFilters(); }

// Looks for the first character a decimal field with the locale's separator does not allow; on
// one, it shows the tip, undoes the edit and clears the undo, so a second refusal cannot step back
// past the last accepted text.
bool TFormRevivEvazirirMain::CheckBuyInText(TEdit* edit) {
    const char separator = CurrentLocale().decimalSeparator;
    if (FirstForbiddenChar(edit->Text(), true, separator) >= 0) {
        Refuse(edit, NumberFieldTip(true, separator));
        edit->Undo();
        edit->ClearUndo();
        return false;
    }
    // Accepted text clears the undo too, so the next Undo returns exactly to it.
    edit->ClearUndo();
    return true;
}

// --- Menus ---

void TFormRevivEvazirirMain::Exit1Click() { close(); }

void TFormRevivEvazirirMain::About1Click() { ShowModal(*FormAbout); }

// --- Data folder ---

namespace {
const QString kReadOnlyTitle = QStringLiteral(" (read-only)");
}

void TFormRevivEvazirirMain::SetDataFolder(const QString& folder, bool defaultFolder) {
    DataFolder = folder;
    // The title is the bare name for the default folder; otherwise it adds the folder's last part,
    // or the whole native path when that part is empty, as for a root; the read-only mark goes
    // last.
    const QString name = QFileInfo(folder).fileName();
    setWindowTitle((defaultFolder ? QStringLiteral("Kelvorn")
                                  : QStringLiteral("Kelvorn - ") +
                                        (name.isEmpty() ? QDir::toNativeSeparators(folder) : name)) +
                   (ReadOnly ? kReadOnlyTitle : QString()));
}

void TFormRevivEvazirirMain::SetReadOnly() {
    // A second call returns at once, so the mark is added to the title only once.
    if (ReadOnly) return;
    ReadOnly = true;
    setWindowTitle(windowTitle() + kReadOnlyTitle);
    // Watching summary folders imports too: nothing of it runs on a folder that cannot change.
    for (QAction* a : {Addtournament1, Importfromcsv1, Importtournamentsummaries1, Watchsummaryfolders1, Modify1, Delete1,
                       Modifytournament1, Deletetournaments1})
        a->setEnabled(false);
}

void TFormRevivEvazirirMain::RefuseChangeWhenReadOnly() const {
    if (!ReadOnly) return;
    // The message names DataFolder, or the working folder when it is empty.
    const QString folder = QDir::toNativeSeparators(DataFolder.isEmpty() ? QDir::currentPath() : DataFolder);
    throw Exception("The data folder " + FromUnicode(folder).value_or(folder.toStdString()) +
                    " is read-only: its entries are shown, but they cannot be changed");
}

void TFormRevivEvazirirMain::OpenDataFolder1Click() {
    QFileDialog dialog(this, QStringLiteral("Open data folder"), DataFolder);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    // Cancel or an empty choice does nothing; the chosen folder is only announced by the signal,
    // and the switch is left to its receivers.
    if (ShowModal(dialog) != ModalResult::OK || dialog.selectedFiles().isEmpty()) return;
    emit DataFolderChosen(dialog.selectedFiles().first());
}

void TFormRevivEvazirirMain::ShowDataFolder1Click() {
    // openUrl returns false when nothing could open the folder, and that becomes an exception.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(DataFolder)))
        throw Exception("No file manager could show the folder " +
                        FromUnicode(QDir::toNativeSeparators(DataFolder)).value_or(DataFolder.toStdString()));
}

void TFormRevivEvazirirMain::Results1Click() { ShowResults(this); }

// The reports copy what the window shows: the filter controls and the statistics labels' texts.
ReportInput TFormRevivEvazirirMain::ShownStatistics() const {
    ReportInput input;
    input.filters = CurrentFilters();
    TLabel* const values[9] = {LabelBuyIns, LabelTotalGains, LabelNetGains, LabelITM,          LabelROI,
                               LabelGames,  LabelHours,      LabelHourly,   LabelITMFromBubble};
    for (int i = 0; i < 9; ++i) {
        // The texts are read from the labels, so the report matches the screen exactly.
        input.labels[i] = values[i]->Caption();
        input.places[i] = PlaceLabel(i + 1)->Caption();
    }
    // The currency the figures are shown in, empty when unconverted.
    input.amountsIn = shownIn_;
    return input;
}

void TFormRevivEvazirirMain::Copystatistics1Click() { PutClipboardText(StatisticsReport(ShownStatistics())); }

void TFormRevivEvazirirMain::Copyalldata1Click() {
    // The statistics part is built here again rather than read back from the clipboard, so that
    // nothing is cut and another program cannot change it in between.
    PutClipboardText(DataReport(StatisticsReport(ShownStatistics()), ViewTable, IncludeRemarks));
}

void TFormRevivEvazirirMain::Copyalldataandremarks1Click() {
    // The flag is set just for this copy; Reset clears it when the scope ends, even if
    // Copyalldata1Click throws.
    IncludeRemarks = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{IncludeRemarks};
    Copyalldata1Click();
}

// --- Context menu ---

void TFormRevivEvazirirMain::OpenContextMenu(const QPoint& posInView, bool fromKeyboard) {
    // If the handler sets handled, no menu opens.
    bool handled = false;
    // (-1, -1) marks a keyboard request for the handler.
    const QPoint mousePos = fromKeyboard ? QPoint(-1, -1) : posInView;
    Guarded([&] { StringGrid1ContextPopup(mousePos, handled); });
    if (handled) return;
    QPoint at = posInView;
    // From the keyboard the menu opens at the centre of the current cell, or at the grid's corner
    // when there is none.
    if (fromKeyboard) {
        const QRect cell = StringGrid1->CurrentCellRect();
        at = cell.isEmpty() ? QPoint(0, 0) : cell.center();
    }
    // The point is in the grid's coordinates and is mapped to the screen for popup.
    PopupMenu1->popup(StringGrid1->mapToGlobal(at));
}

void TFormRevivEvazirirMain::StringGrid1ContextPopup(const QPoint& mousePos, bool& /*handled*/) {
    // From the keyboard the menu is about the current row, so that keyboard users can modify and delete.
    PopupRow = (mousePos == QPoint(-1, -1)) ? StringGrid1->CurrentGridRow() : StringGrid1->GridRowAt(mousePos);
    // Only rows 1 to RowCount - 2 are entries; Modify and Delete stay off elsewhere and in a
    // read-only folder.
    const bool dataRow = PopupRow >= 1 && PopupRow <= ViewTable.RowCount() - 2;
    // The record is kept as well as the row, so PopupEntryRow can find the entry again after the
    // view is rebuilt.
    popupRecord_ = dataRow ? RecordOf(ViewTable, PopupRow) : nullptr;
    Modify1->setEnabled(dataRow && !ReadOnly);
    Delete1->setEnabled(dataRow && !ReadOnly);
}

// Returns where the popup's record sits now: its old row if that still holds it, otherwise the
// first row found holding it, and 0 when there was none or it is gone.
int TFormRevivEvazirirMain::PopupEntryRow() const {
    if (!popupRecord_) return 0;
    if (IsEntryRow(ViewTable, PopupRow) && RecordOf(ViewTable, PopupRow) == popupRecord_) return PopupRow;
    for (int row = 1; row <= ViewTable.RowCount() - 2; ++row)
        if (RecordOf(ViewTable, row) == popupRecord_) return row;
    return 0;
}

// --- Window ---

bool TFormRevivEvazirirMain::eventFilter(QObject* watched, QEvent* e) {
    // The menus' shortcuts come before the focused control's own use of the key: a line edit would
    // otherwise take Ctrl+A and Ctrl+C for itself. The key is claimed at the override stage, so that
    // Qt's own shortcut handling stays out, and its press runs the command.
    if ((e->type() != QEvent::ShortcutOverride && e->type() != QEvent::KeyPress) || !watched->isWidgetType())
        return QMainWindow::eventFilter(watched, e);
    auto* widget = static_cast<QWidget*>(watched);
    // Only keys for widgets of this window count, and not while a popup or a modal dialog is open,
    // so those keep their keys.
    if (widget->window() != this || QApplication::activePopupWidget() || QApplication::activeModalWidget())
        return QMainWindow::eventFilter(watched, e);
    // ShortcutAction decides by the focused widget: the same key can belong to a command in one
    // place and to the field in another.
    QAction* action = ShortcutAction(QKeySequence(static_cast<QKeyEvent*>(e)->keyCombination()), widget);
    if (!action) return QMainWindow::eventFilter(watched, e);
    // A matched key is consumed at both stages; the command runs on the press only, and a disabled
    // command still swallows the key.
    e->accept();
    if (e->type() == QEvent::KeyPress && action->isEnabled()) action->trigger();
    return true;
}

QAction* TFormRevivEvazirirMain::ShortcutAction(const QKeySequence& key, QWidget* focus) const {
    // Ctrl+M and Del act on the selected rows while the grid has the focus; elsewhere the keys are the
    // field's own.
    const bool inGrid = focus == StringGrid1 || StringGrid1->isAncestorOf(focus);
    // Modify and Delete match only while the focus is in the grid or in a child of it.
    if (inGrid)
        for (QAction* a : {Modifytournament1, Deletetournaments1})
            if (a->shortcut() == key) return a;
    // These five commands win over any field.
    for (QAction* a : {Addtournament1, Copystatistics1, Copyalldata1, Results1, About1})
        if (a->shortcut() == key) return a;
    // A field that takes text keeps Ctrl+Z for its own typing.
    if (qobject_cast<QLineEdit*>(focus) || qobject_cast<QAbstractSpinBox*>(focus) ||
        qobject_cast<QPlainTextEdit*>(focus))
        return nullptr;
    // Redo has two key sequences, so the full list is searched.
    for (QAction* a : {Undo1, Redo1})
        if (a->shortcuts().contains(key)) return a;
    return nullptr;
}

void TFormRevivEvazirirMain::closeEvent(QCloseEvent* event) {
    // failed starts true and is cleared only when FormClose returns normally, since a throw skips
    // the assignment.
    bool canClose = true;
    bool failed = true;
    // A quiet close ignores a failing save and closes anyway.
    if (closingQuietly_) {
        try {
            FormClose(canClose);
        } catch (const Exception&) {
        }
        canClose = true;
    } else {
        Guarded([&] {
            FormClose(canClose);
            failed = false;
        });
        // The entries are saved already; only the settings would be lost. Without this way out a field
        // that does not convert, or a folder that cannot be written, keeps the program from closing.
        if (failed)
            canClose = MessageBox({"Close Kelvorn without saving its settings?", "Kelvorn",
                                   MessageBoxRequest::YesNo, MessageBoxRequest::Warning}) == ModalResult::Yes;
    }
    // A refused close keeps the window and the program running.
    if (!canClose) {
        event->ignore();
        return;
    }
    event->accept();
    // Closing the main window ends the application's event loop.
    QCoreApplication::quit();
}

void TFormRevivEvazirirMain::CloseWithoutQuestions() {
    closingQuietly_ = true;
    // When closeEvent refuses, the window is still visible after close(), and the application is
    // then told to quit directly.
    close();
    // A close already under way, waiting for an answer, does not start again: the loops end anyway.
    if (isVisible()) QCoreApplication::quit();
}

void TFormRevivEvazirirMain::FormClose(bool& /*canClose*/) {
    if (!ReadOnly) WriteSettings(); // nothing is written in a read-only folder, so nothing is lost
}

void TFormRevivEvazirirMain::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // Every resize, by the user or by code, passes through FormResize.
    FormResize();
}

void TFormRevivEvazirirMain::FormResize() {
    // resizing_ stops the resize below from entering again, and a minimized window is left alone.
    if (resizing_ || isMinimized()) return;
    const QSize frame = frameGeometry().size(), client = size();
    // On a screen too small for it (or at a large scale factor) the least size yields to the screen.
    const QRect area = AvailableArea(frameGeometry());
    // The minimum is 640 by 480, or the available area when that is smaller: on an area 600 wide
    // the least width is 600.
    const int minWidth = area.isEmpty() ? kMinWidth : std::min(kMinWidth, area.width());
    const int minHeight = area.isEmpty() ? kMinHeight : std::min(kMinHeight, area.height());
    int width = frame.width(), height = frame.height();
    // A frame already large enough is left as it is.
    if (width >= minWidth && height >= minHeight) return;
    resizing_ = true;
    if (width < minWidth) width = minWidth;
    if (height < minHeight) height = minHeight;
    // resize takes the client size, so the decoration is subtracted: a 620 by 460 frame around a
    // 600 by 430 client, raised to 640 by 480, gives a client of 620 by 450.
    resize(width - (frame.width() - client.width()), height - (frame.height() - client.height()));
    resizing_ = false;
}
