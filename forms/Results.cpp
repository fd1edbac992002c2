/*
 * Shows one window of figures for the main window's current view, in three tabs: a cumulative-net
 * graph, a breakdown table by a chosen grouping, and confidence blocks per currency. Recompute
 * pulls everything from the main window's ViewTable into results_. It runs when the window is
 * shown, and again on each ViewRebuilt while the window is visible. hideEvent drops those figures
 * and stores the window's place, tab and grouping in the file-scope settings, which the ini read
 * and write functions exchange. ShowResults creates the window once and reuses it through
 * openedWindow. An application-wide event filter turns Ctrl+C into a copy of the shown tab and Esc
 * into closing, and redraws the graph when the chart's width changes.
 */
#include "forms/Results.h"
#include "analysis/Conversion.h"
#include "records/Currency.h"
#include "forms/DesignedFont.h"
#include "forms/PokerMain.h"
#include "platform/core/DateTime.h"
#include "platform/core/Locale.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/WindowFrame.h"
#include "records/EntryInput.h"
#include "records/EntryTable.h"
#include "records/ResultsSettings.h"
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QCategoryAxis>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLegendMarker>
#include <QPainter>
#include <QLineSeries>
#include <QPushButton>
#include <QScatterSeries>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolTip>
#include <QValueAxis>

namespace {
// The one window ShowResults reuses; the destructor resets it so a deleted window is never shown
// again.
TFormResults* openedWindow = nullptr;
// Place, size, tab and grouping kept between openings: read from the ini file, updated by
// RememberPlace, and written back by WriteResultsWindowSettings.
ResultsSettings settings;

QString Text(const AnsiString& text) {
    return ToUnicode(text);
}

// Every figure in the window is formatted with this separator, so numbers read as the current
// locale writes them.
char Separator() {
    return CurrentLocale().decimalSeparator;
}

// The name under which a currency is chosen; an entry without one still has its line.
QString CurrencyCaption(const AnsiString& currency) {
    return currency.empty() ? QStringLiteral("(no currency)") : Text(currency);
}

// The date axis counts Julian days.
qreal DayToAxis(int32_t day) {
    // Each conversion of a day to the axis goes through here, and so does PointAt's reverse
    // reading of an x value as a day.
    return qreal(day);
}

// The lines' colours, one per currency under "All currencies"; the first is the single line's.
const QColor kLineColours[] = {QColor(0, 0, 128),   QColor(0, 128, 0),   QColor(128, 0, 128),
                               QColor(200, 110, 0), QColor(0, 128, 128), QColor(90, 90, 90)};

const char* const kEmptyView = "No tournaments in the view.";

// Picks the singular only for exactly 1: Count(1, "entry", "entries") gives "1 entry", while 0 and
// 3 give "0 entries" and "3 entries".
QString Count(int64_t n, const char* one, const char* many) {
    return QStringLiteral("%1 %2").arg(n).arg(QString::fromLatin1(n == 1 ? one : many));
}

// The position is the outer frame's top-left, but the size is the client area's. The constructor
// grows that size by the frame margins again before fitting it.
void RememberPlace(const QWidget& w, int tab, const AnsiString& groupBy) {
    const QRect frame = w.frameGeometry();
    settings.stored = true;
    settings.left = frame.left();
    settings.top = frame.top();
    settings.width = w.width();
    settings.height = w.height();
    settings.tab = tab;
    settings.groupBy = groupBy;
}
} // namespace

// The pages are built before the settings are applied because ComboGroupBy exists only after
// BuildBreakdown. No figures are computed here; that waits for showEvent.
TFormResults::TFormResults(TFormRevivEvazirirMain* main) : QWidget(main, Qt::Window), main_(main) {
    setWindowTitle(QStringLiteral("Results"));
    UseDesignedFont(this);
    // Never larger than the screen's free area, whatever the scale factor.
    setMinimumSize(FittingMinimum(*main, QSize(480, 360)));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 6, 6, 6);
    Tabs = new QTabWidget(this);
    // The page order is the tab index stored in settings.tab and tested by CopyShownTab: 0 graph,
    // 1 breakdown, 2 confidence.
    QWidget* pages[3] = {BuildGraph(), BuildBreakdown(), BuildConfidence()};
    const char* titles[3] = {"&Graph", "&Breakdown", "&Confidence"};
    for (int i = 0; i < 3; ++i) {
        // Each tab is a stack holding the page at index 0 and the empty-view label at index 1,
        // which ShowEmpty switches between.
        Pages[i] = new QStackedWidget;
        Pages[i]->addWidget(pages[i]);
        LabelsEmpty[i] = new QLabel(QString::fromLatin1(kEmptyView));
        LabelsEmpty[i]->setAlignment(Qt::AlignCenter);
        Pages[i]->addWidget(LabelsEmpty[i]);
        Tabs->addTab(Pages[i], QString::fromLatin1(titles[i]));
    }
    column->addWidget(Tabs);

    // Placed where it last was; the first time, over the main window. Its frame is taken to be as thick
    // as the main window's, which the same window manager framed.
    const QPoint place = settings.stored ? QPoint(settings.left, settings.top)
                                         : main->frameGeometry().topLeft() + QPoint(40, 40);
    // The stored width and height are client sizes. They are grown by the frame margins to a
    // frame, fitted, and shrunk back by the same margins. The result is never below minimumSize.
    const QMargins m = FrameMargins(*main);
    const QRect frame = FittedFrame(QRect(place, QSize(settings.width, settings.height).grownBy(m)));
    resize(frame.size().shrunkBy(m).expandedTo(minimumSize()));
    move(frame.topLeft());
    Tabs->setCurrentIndex(settings.tab);
    // The grouping is stored by its caption, so a caption no longer listed falls back to the first
    // grouping.
    const int grouping = ComboGroupBy->findText(Text(settings.groupBy));
    ComboGroupBy->setCurrentIndex(grouping >= 0 ? grouping : 0);

    connect(main, &TFormRevivEvazirirMain::ViewRebuilt, this, [this] {
        // Closed, it computes nothing.
        if (isVisible()) Guarded([&] { Recompute(); });
    });
    // Installed on the whole application so key events aimed at any child control reach
    // eventFilter first; the destructor removes it.
    qApp->installEventFilter(this);
}

TFormResults::~TFormResults() {
    qApp->removeEventFilter(this);
    // Only the registered window clears the pointer.
    if (openedWindow == this) openedWindow = nullptr;
}

QWidget* TFormResults::BuildGraph() {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    auto* choices = new QHBoxLayout;
    auto* currencyLabel = new QLabel(QStringLiteral("C&urrency:"), page);
    ComboCurrency = new QComboBox(page);
    ComboCurrency->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    currencyLabel->setBuddy(ComboCurrency);
    auto* axisLabel = new QLabel(QStringLiteral("&Axis:"), page);
    ComboAxis = new QComboBox(page);
    // The order matters: ByDate treats index 1 as the date axis.
    ComboAxis->addItems({QStringLiteral("Tournaments"), QStringLiteral("Date")});
    axisLabel->setBuddy(ComboAxis);
    ButtonSaveImage = new QPushButton(QStringLiteral("&Save image..."), page);
    choices->addWidget(currencyLabel);
    choices->addWidget(ComboCurrency);
    choices->addSpacing(12);
    choices->addWidget(axisLabel);
    choices->addWidget(ComboAxis);
    choices->addStretch(1);
    choices->addWidget(ButtonSaveImage);
    column->addLayout(choices);

    chart_ = new QChart;
    chart_->legend()->setAlignment(Qt::AlignBottom);
    chart_->setMargins(QMargins(4, 4, 4, 4));
    line_ = new QLineSeries;
    line_->setPen(QPen(kLineColours[0], 2));
    downswing_ = new QScatterSeries;
    downswing_->setName(QStringLiteral("Largest downswing: its peak and its trough"));
    downswing_->setColor(QColor(192, 0, 0));
    downswing_->setBorderColor(QColor(192, 0, 0));
    downswing_->setMarkerSize(9);
    chart_->addSeries(line_);
    // Added after line_ so the downswing's legend entry follows the line; LineOf keeps it last for
    // every extra line.
    chart_->addSeries(downswing_);
    ChartView = new QChartView(chart_, page);
    ChartView->setRenderHint(QPainter::Antialiasing, false);
    ChartView->setMinimumHeight(160);
    // The filter sees the view's resizes, so the line can be redrawn with a point count fitting
    // the new width.
    ChartView->installEventFilter(this);
    column->addWidget(ChartView, 1);
    LabelDownswing = new QLabel(page);
    LabelDownswing->setWordWrap(true);
    LabelGraphNote = new QLabel(page);
    LabelGraphNote->setWordWrap(true);
    column->addWidget(LabelDownswing);
    column->addWidget(LabelGraphNote);

    // Changing currency or axis only redraws, since results_ already holds a series per currency.
    connect(ComboCurrency, &QComboBox::currentIndexChanged, this, [this] { Guarded([&] { ShowGraph(); }); });
    connect(ComboAxis, &QComboBox::currentIndexChanged, this, [this] { Guarded([&] { ShowGraph(); }); });
    connect(line_, &QLineSeries::hovered, this,
            [this](const QPointF& p, bool state) { HoverLine(0, p, state); });
    // Clicking a point moves the main window to the entry behind it.
    connect(line_, &QLineSeries::clicked, this, [this](const QPointF& p) { Guarded([&] { GoToPoint(0, p); }); });
    connect(ButtonSaveImage, &QPushButton::clicked, this, [this] {
        Guarded([&] {
            QFileDialog dialog(this, QStringLiteral("Save image"), QString(),
                               QStringLiteral("PNG image (*.png)"));
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setDefaultSuffix(QStringLiteral("png"));
            dialog.setOption(QFileDialog::DontUseNativeDialog);
            // Saves only when the dialog was accepted with a file chosen.
            if (ShowModal(dialog) == ModalResult::OK && !dialog.selectedFiles().isEmpty())
                SaveImage(dialog.selectedFiles().first());
        });
    });
    return page;
}

QWidget* TFormResults::BuildBreakdown() {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("Grou&p by:"), page);
    ComboGroupBy = new QComboBox(page);
    // ChosenGrouping casts the combo index straight to Grouping, so these items must follow the
    // enum's order.
    for (const char* name : GroupingNames)
        ComboGroupBy->addItem(QString::fromLatin1(name));
    label->setBuddy(ComboGroupBy);
    row->addWidget(label);
    row->addWidget(ComboGroupBy);
    row->addStretch(1);
    column->addLayout(row);

    TableBreakdown = new QTableWidget(0, BreakdownColumnCount, page);
    QStringList titles;
    for (const char* title : BreakdownTitles)
        titles << QString::fromLatin1(title);
    TableBreakdown->setHorizontalHeaderLabels(titles);
    TableBreakdown->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TableBreakdown->setSelectionBehavior(QAbstractItemView::SelectRows);
    TableBreakdown->verticalHeader()->hide();
    // Row height is the font's height plus 6. TableTotals copies it, so both tables' rows match
    // and the totals' fixed height can be computed from it.
    TableBreakdown->verticalHeader()->setDefaultSectionSize(TableBreakdown->fontMetrics().height() + 6);
    // Header clicks drive SortBy; the indicator stays hidden until the first sort.
    TableBreakdown->horizontalHeader()->setSectionsClickable(true);
    TableBreakdown->horizontalHeader()->setSortIndicatorShown(false);
    column->addWidget(TableBreakdown, 1);
    // The Total rows stand under the groups whatever the scrolling, in the groups' columns.
    TableTotals = new QTableWidget(0, BreakdownColumnCount, page);
    TableTotals->setObjectName(QStringLiteral("TableTotals"));
    TableTotals->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TableTotals->setSelectionBehavior(QAbstractItemView::SelectRows);
    TableTotals->verticalHeader()->hide();
    TableTotals->horizontalHeader()->hide();
    TableTotals->verticalHeader()->setDefaultSectionSize(TableBreakdown->verticalHeader()->defaultSectionSize());
    // No scroll bars of its own: it follows TableBreakdown's horizontal scroll through the
    // connection below, and FillBreakdownTable fixes its height to its rows.
    TableTotals->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TableTotals->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TableTotals->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    TableTotals->setFocusPolicy(Qt::NoFocus);
    column->addWidget(TableTotals, 0);
    // Column widths are mirrored so each total stays under its group column after a user resize.
    connect(TableBreakdown->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int c, int, int width) { TableTotals->setColumnWidth(c, width); });
    connect(TableBreakdown->horizontalScrollBar(), &QScrollBar::valueChanged, TableTotals->horizontalScrollBar(),
            &QScrollBar::setValue);
    // The row number counts group rows only, which is how FilterToRow looks the row up.
    connect(TableBreakdown, &QTableWidget::cellDoubleClicked, this,
            [this](int r, int) { Guarded([&] { FilterToRow(r); }); });
    LabelBreakdownNote = new QLabel(page);
    LabelBreakdownNote->setWordWrap(true);
    column->addWidget(LabelBreakdownNote);

    // A new grouping recomputes only the breakdown. When the window is hidden nothing runs, since
    // showEvent's Recompute reads the grouping anyway.
    connect(ComboGroupBy, &QComboBox::currentIndexChanged, this, [this] {
        Guarded([&] {
            if (isVisible()) {
                results_.breakdown = ComputeBreakdown(main_->ViewTable, ChosenGrouping());
                ShowBreakdown();
            }
        });
    });
    connect(TableBreakdown->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { Guarded([&] { SortBy(column); }); });
    return page;
}

QWidget* TFormResults::BuildConfidence() {
    // The confidence blocks sit in a scroll area. The layout starts with a single stretch, which
    // ShowConfidence keeps last so the blocks stack from the top.
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    ConfidencePage = new QWidget;
    ConfidenceBlocks = new QVBoxLayout(ConfidencePage);
    ConfidenceBlocks->addStretch(1);
    scroll->setWidget(ConfidencePage);
    return scroll;
}

// --- Figures ---

void TFormResults::Recompute() {
    // In the currency the main window shows, when it shows one: one line, one block.
    const std::unique_ptr<Converter> converter = main_->MakeConverter();
    // results_ is replaced whole. converted_ records that a converter was used, which tells
    // FilterToRow that the rows mix currencies.
    results_ = ComputeResults(main_->ViewTable, ChosenGrouping(), converter.get());
    converted_ = converter != nullptr;

    // The chooser lists the view's currencies, most entries first, then all of them at once; the chosen
    // one stays if it still shows.
    const QString chosen = ComboCurrency->currentText();
    {
        // Blocked so clearing and refilling the combo does not redraw the graph at each step;
        // ShowGraph runs once below.
        const QSignalBlocker block(ComboCurrency);
        ComboCurrency->clear();
        for (const CurrencyCount& c : results_.currencies)
            ComboCurrency->addItem(CurrencyCaption(c.currency));
        // ChosenSeries and AllCurrenciesIndex read a combo index as a series index, so
        // results_.series is taken to follow results_.currencies one to one. That puts "All
        // currencies" at index series.size().
        if (!results_.currencies.empty()) ComboCurrency->addItem(QStringLiteral("All currencies"));
        const int again = ComboCurrency->findText(chosen);
        // If the old choice is gone, the first currency is chosen, the one with most entries. On
        // an empty combo the index stays -1 and ChosenSeries returns nullptr.
        ComboCurrency->setCurrentIndex(again >= 0 ? again : 0);
    }
    // The pages are still filled below, so an empty view leaves no old figures behind the label.
    ShowEmpty(results_.currencies.empty());
    ShowGraph();
    ShowBreakdown();
    ShowConfidence();
}

void TFormResults::ShowEmpty(bool empty) {
    for (QStackedWidget* page : Pages)
        page->setCurrentIndex(empty ? 1 : 0);
}

int TFormResults::AllCurrenciesIndex() const {
    // With 3 series, "All currencies" is index 3. Without series it is -1, and ShownSeries then
    // finds no series to show.
    return results_.series.empty() ? -1 : int(results_.series.size());
}

const CumulativeSeries* TFormResults::ChosenSeries() const {
    const int i = ComboCurrency->currentIndex();
    // nullptr for the "All currencies" item or an empty combo.
    return i >= 0 && i < int(results_.series.size()) ? &results_.series[size_t(i)] : nullptr;
}

// Several series under "All currencies", otherwise one or none. The pointers point into
// results_.series and hold only until results_ is replaced.
std::vector<const CumulativeSeries*> TFormResults::ShownSeries() const {
    std::vector<const CumulativeSeries*> shown;
    if (ComboCurrency->currentIndex() == AllCurrenciesIndex()) {
        for (const CumulativeSeries& s : results_.series)
            shown.push_back(&s);
    } else if (const CumulativeSeries* s = ChosenSeries()) {
        shown.push_back(s);
    }
    return shown;
}

QLineSeries* TFormResults::LineOf(int line) {
    if (line == 0) return line_;
    while (int(moreLines_.size()) < line) {
        const int index = int(moreLines_.size()) + 1;
        auto* more = new QLineSeries;
        more->setPen(QPen(kLineColours[size_t(index) % std::size(kLineColours)], 2));
        chart_->addSeries(more);
        // The downswing's marks stay last in the legend, after every line.
        chart_->removeSeries(downswing_);
        chart_->addSeries(downswing_);
        // Each line captures its own index so hover and click know which shown series they
        // concern.
        connect(more, &QLineSeries::hovered, this,
                [this, index](const QPointF& p, bool state) { HoverLine(index, p, state); });
        connect(more, &QLineSeries::clicked, this,
                [this, index](const QPointF& p) { Guarded([&] { GoToPoint(index, p); }); });
        moreLines_.push_back(more);
    }
    return moreLines_[size_t(line - 1)];
}

bool TFormResults::ByDate() const {
    return ComboAxis->currentIndex() == 1;
}

Grouping TFormResults::ChosenGrouping() const {
    // The max makes an empty combo (-1) count as the first grouping.
    return Grouping(std::max(0, ComboGroupBy->currentIndex()));
}

void TFormResults::ShowGraph() {
    // The axes are rebuilt on each call because the x axis changes type between a category axis
    // for dates and a value axis for counts. Old axes are deleted after removal.
    for (QAbstractAxis* axis : chart_->axes()) {
        chart_->removeAxis(axis);
        delete axis;
    }
    const std::vector<const CumulativeSeries*> shown = ShownSeries();
    QAbstractAxis* x;
    if (ByDate()) {
        auto* dates = new QCategoryAxis;
        // Date labels stand at their ticks' values rather than between them.
        dates->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        x = dates;
    } else {
        auto* counts = new QValueAxis;
        counts->setLabelFormat(QStringLiteral("%d"));
        counts->setTickCount(6);
        x = counts;
    }
    x->setTitleText(ByDate() ? QStringLiteral("Date") : QStringLiteral("Tournaments"));
    auto* y = new QValueAxis;
    y->setLabelFormat(QStringLiteral("%.0f"));
    if (shown.size() > 1)
        y->setTitleText(QStringLiteral("Net (each line in its own currency)"));
    else
        y->setTitleText(shown.empty() ? QStringLiteral("Net")
                                      : QStringLiteral("Net (%1)").arg(CurrencyCaption(shown[0]->currency)));
    chart_->addAxis(x, Qt::AlignBottom);
    chart_->addAxis(y, Qt::AlignLeft);
    const int lines = std::max(int(shown.size()), int(moreLines_.size()) + 1);
    for (int i = 0; i < lines; ++i) {
        QLineSeries* line = LineOf(i);
        line->attachAxis(x);
        line->attachAxis(y);
        // Only the lines in use are in the legend.
        line->setVisible(i < int(shown.size()));
        line->setName(i < int(shown.size()) ? CurrencyCaption(shown[size_t(i)]->currency) : QString());
    }
    downswing_->attachAxis(x);
    downswing_->attachAxis(y);
    // DrawLine runs after the axes are added because it finds them through chart_->axes().
    DrawLine();

    QStringList downswings;
    int64_t undated = 0;
    for (const CumulativeSeries* series : shown) {
        // Entries without a valid date have no point on the graph; they are only counted for the
        // note.
        undated += series->undated;
        if (!series->points.empty())
            downswings << Text(DownswingText(*series, LargestDownswing(series->points), Separator())) +
                              (shown.size() > 1 ? QStringLiteral(" (%1)").arg(CurrencyCaption(series->currency))
                                                : QString());
    }
    LabelDownswing->setText(downswings.join(QLatin1Char('\n')));
    LabelGraphNote->setText(undated ? QStringLiteral("Left out: %1 without a valid date.")
                                          .arg(Count(undated, "entry", "entries"))
                                    : QString());
}

// Split from ShowGraph so a resize redraws points and ranges without rebuilding axes.
// drawnColumns_ is the width last drawn for, which eventFilter compares against.
void TFormResults::DrawLine() {
    const std::vector<const CumulativeSeries*> shown = ShownSeries();
    const bool byDate = ByDate();
    // One point per pixel column and end would do; a column more on each side costs nothing.
    drawnColumns_ = std::max(1, ChartView->width());
    // Both bounds start at 0, so the y range always includes the zero line where every line
    // starts.
    double low = 0, high = 0;
    // These bounds are set only by series with points. When there are none, most stays 0 and the x
    // axis is left untouched.
    int32_t firstDay = INT32_MAX, lastDay = INT32_MIN;
    size_t most = 0;
    QList<QPointF> marks;
    for (size_t s = 0; s < shown.size(); ++s) {
        const auto& all = shown[s]->points;
        QList<QPointF> points;
        if (!all.empty()) {
            auto at = [&](int i) {
                // Points are plotted by date or by 1-based tournament number, so the first
                // tournament stands at 1 and the start at 0.
                return QPointF(byDate ? DayToAxis(all[size_t(i)].day) : qreal(i + 1), all[size_t(i)].cumulative);
            };
            // Every line starts at 0 before its first tournament.
            const QPointF start(byDate ? DayToAxis(all.front().day - 1) : 0, 0);
            // DecimatedPoints returns the indices to draw. low and high are taken over the kept
            // points only.
            const std::vector<int32_t> kept = DecimatedPoints(all, byDate, drawnColumns_);
            points.reserve(qsizetype(kept.size()) + 1);
            points.append(start);
            for (int32_t i : kept) {
                points.append(at(i));
                low = std::min(low, all[size_t(i)].cumulative);
                high = std::max(high, all[size_t(i)].cumulative);
            }
            const Downswing d = LargestDownswing(all);
            // A negative trough means no downswing to mark. A negative peak means the peak is the
            // starting 0, so the start point is marked.
            if (d.trough >= 0) {
                marks.append(d.peak >= 0 ? at(d.peak) : start);
                marks.append(at(d.trough));
            }
            firstDay = std::min(firstDay, all.front().day);
            lastDay = std::max(lastDay, all.back().day);
            most = std::max(most, all.size());
        }
        LineOf(int(s))->replace(points);
    }
    for (size_t s = shown.size(); s <= moreLines_.size(); ++s)
        LineOf(int(s))->clear();
    downswing_->replace(marks);
    downswing_->setVisible(!marks.isEmpty());

    const QList<QAbstractAxis*> x = chart_->axes(Qt::Horizontal);
    if (!x.isEmpty() && most > 0) {
        if (byDate) {
            // The first horizontal axis is the one ShowGraph just made for the same ByDate choice,
            // which makes the cast's type match.
            auto* dates = static_cast<QCategoryAxis*>(x.first());
            // The previous ticks are removed before new ones are appended.
            for (const QString& label : dates->categoriesLabels())
                dates->remove(label);
            // One day of room on each side, the left one holding the start point.
            const qreal from = DayToAxis(firstDay - 1), to = DayToAxis(lastDay + 1);
            dates->setStartValue(from);
            // A date label is long: as many as the width holds without eliding them, on calendar
            // boundaries.
            for (const DateTick& tick : DateTicks(firstDay - 1, lastDay + 1, std::clamp(drawnColumns_ / 110, 2, 12)))
                dates->append(Text(tick.label), DayToAxis(tick.day));
            dates->setRange(from, to);
        } else {
            auto* counts = static_cast<QValueAxis*>(x.first());
            counts->setRange(0, qreal(most));
            // Ticks at round counts, the axis ending at the last tournament.
            double step = 1;
            // Steps go 1, 2, 5, 10, 20, 50 and so on, each multiplied by 2.5 after a leading 2 and
            // by 2 otherwise. For 45 tournaments: 45, 22.5 and 9 are all over 6, so the step ends
            // at 10.
            while (double(most) / step > 6)
                step *= (QString::number(step)[0] == QLatin1Char('2')) ? 2.5 : 2;
            counts->setTickType(QValueAxis::TicksDynamic);
            counts->setTickAnchor(0);
            counts->setTickInterval(step);
        }
    }
    const QList<QAbstractAxis*> y = chart_->axes(Qt::Vertical);
    if (!y.isEmpty()) {
        auto* axis = static_cast<QValueAxis*>(y.first());
        // A 5% pad, at least 1, so a flat line at 0 still gets a range of -1 to 1. With low -200
        // and high 800 the pad is 50.
        const double pad = std::max(1.0, (high - low) * 0.05);
        axis->setRange(low - pad, high + pad);
        axis->applyNiceNumbers();
    }
}

// Maps a chart x back to an index in the series' points. By date it finds the first point on or
// after the rounded day, the first of several on one day, and any day past the end gives the last
// point. By count it takes the rounded x minus 1, clamped. Callers make sure the points are not
// empty.
int TFormResults::PointAt(const CumulativeSeries& series, const QPointF& point) const {
    const auto& all = series.points;
    if (ByDate()) {
        const int32_t day = int32_t(std::lround(point.x()));
        auto it = std::lower_bound(all.begin(), all.end(), day,
                                   [](const SeriesPoint& p, int32_t d) { return p.day < d; });
        return int(std::min<ptrdiff_t>(it - all.begin(), ptrdiff_t(all.size()) - 1));
    }
    return std::clamp(int(std::lround(point.x())) - 1, 0, int(all.size()) - 1);
}

void TFormResults::HoverLine(int line, const QPointF& point, bool state) {
    const std::vector<const CumulativeSeries*> shown = ShownSeries();
    // Hidden on leaving a line, for a line not in use, or for a series without points.
    if (!state || line >= int(shown.size()) || shown[size_t(line)]->points.empty()) {
        QToolTip::hideText();
        return;
    }
    const CumulativeSeries* series = shown[size_t(line)];
    const int i = PointAt(*series, point);
    const SeriesPoint& p = series->points[size_t(i)];
    const TStringGrid& view = main_->ViewTable;
    // The point's row is a row of the main window's ViewTable, from which the type, buy-in and
    // place are read.
    const EntryRecord& e = *RecordOf(view, p.row);
    const char sep = Separator();
    const QString text =
        QStringLiteral(
            "Tournament %1\nDate: %2\nType: %3\nBuy-in: %4\nPlace: %5\nPrize: %6\nCumulative net: %7 %8")
            .arg(i + 1)
            .arg(Text(DateToStr(QDate::fromJulianDay(p.day))))
            .arg(Text(Trim(view.Cell(ColType, p.row))))
            .arg(Text(Trim(view.Cell(ColBuyIn, p.row))))
            .arg(e.counts.placeFinished)
            .arg(Text(FixedText(e.amounts.prize, 2, sep)))
            .arg(Text(FixedText(p.cumulative, 2, sep)))
            .arg(Text(series->currency));
    // The tooltip is shown at the cursor rather than at the point.
    QToolTip::showText(QCursor::pos(), text, ChartView);
}

void TFormResults::GoToPoint(int line, const QPointF& point) {
    const std::vector<const CumulativeSeries*> shown = ShownSeries();
    if (line >= int(shown.size()) || shown[size_t(line)]->points.empty()) return;
    const SeriesPoint& p = shown[size_t(line)]->points[size_t(PointAt(*shown[size_t(line)], point))];
    main_->GoToViewRow(p.row);
}

void TFormResults::ShowBreakdown() {
    // A copy of the computed rows, re-sorted by the last chosen column so a sort survives each
    // recompute.
    shownRows_ = results_.breakdown.rows;
    if (sortColumn_ >= 0) SortBreakdown(shownRows_, sortColumn_, sortAscending_);
    FillBreakdownTable();
    const int64_t undated = results_.breakdown.undated;
    LabelBreakdownNote->setText(undated ? QStringLiteral("Left out of the groups: %1 without a valid date "
                                                         "(counted in the Total rows).")
                                              .arg(Count(undated, "entry", "entries"))
                                        : QString());
}

void TFormResults::FillBreakdownTable() {
    const char sep = Separator();
    const bool weekday = ChosenGrouping() == Grouping::Weekday;
    // Total rows go to TableTotals and the others to TableBreakdown, each table numbering its own
    // rows in shownRows_ order.
    int groups = 0, totals = 0;
    for (const BreakdownRow& row : shownRows_)
        ++(row.total ? totals : groups);
    TableBreakdown->setUpdatesEnabled(false);
    TableBreakdown->setRowCount(groups);
    TableTotals->setRowCount(totals);
    int g = 0, t = 0;
    for (const BreakdownRow& row : shownRows_) {
        QTableWidget* table = row.total ? TableTotals : TableBreakdown;
        const int r = row.total ? t++ : g++;
        for (int c = 0; c < BreakdownColumnCount; ++c) {
            auto* item = new QTableWidgetItem(Text(BreakdownCell(row, c, sep)));
            // Columns from BcGames on are right-aligned.
            if (c >= BcGames) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (row.total) {
                QFont bold = item->font();
                bold.setBold(true);
                item->setFont(bold);
            } else {
                // The weekday tooltip matches FilterToRow, which refuses a weekday group.
                item->setToolTip(weekday ? QStringLiteral("A weekday cannot be set as a filter of the main window.")
                                         : QStringLiteral("Double-click to show these tournaments in the main window."));
            }
            // Net, ROI and hourly are dark red when the row's net is negative.
            if (c == BcNet || c == BcRoi || c == BcHourly)
                if (row.net < 0) item->setForeground(QColor(128, 0, 0));
            table->setItem(r, c, item);
        }
    }
    // Every column as wide as its widest cell, the Total rows' included.
    TableBreakdown->resizeColumnsToContents();
    TableTotals->resizeColumnsToContents();
    for (int c = 0; c < BreakdownColumnCount; ++c) {
        const int width = std::max(TableBreakdown->columnWidth(c), TableTotals->columnWidth(c));
        TableBreakdown->setColumnWidth(c, width);
        TableTotals->setColumnWidth(c, width);
    }
    // The height is the rows plus the frame on both sides: 2 totals of 22-pixel rows with a
    // 1-pixel frame give 46.
    const int frame = 2 * TableTotals->frameWidth();
    TableTotals->setFixedHeight(totals * TableTotals->verticalHeader()->defaultSectionSize() + frame);
    TableTotals->setVisible(totals > 0);
    TableBreakdown->setUpdatesEnabled(true);
}

// tableRow counts group rows in shownRows_ order, the order FillBreakdownTable filled them in, so
// a sorted table maps back correctly. Returns false when the group cannot become a filter.
bool TFormResults::FilterToRow(int tableRow) {
    std::vector<const BreakdownRow*> groups;
    for (const BreakdownRow& row : shownRows_)
        if (!row.total) groups.push_back(&row);
    if (tableRow < 0 || tableRow >= int(groups.size())) return false;
    const BreakdownRow& row = *groups[size_t(tableRow)];
    GroupFilter filter;
    filter.currency = row.currency;
    // Converted, the rows hold every currency: only a buy-in names the one it was entered in.
    if (converted_)
        filter.currency = ChosenGrouping() == Grouping::BuyIn ? AnsiString(CurrencyOfBuyIn(row.group)) : AnsiString();
    switch (ChosenGrouping()) {
    case Grouping::Type:
        filter.type = row.group;
        break;
    case Grouping::BuyIn: {
        // "value + rake currency", as the buy-in cell reads.
        const size_t plus = row.group.find(" + ");
        if (plus == AnsiString::npos) return false;
        AnsiString rake = row.group.substr(plus + 3);
        // The rake must be longer than the currency, so a rake that is only the currency is not
        // emptied.
        if (!filter.currency.empty() && rake.size() > filter.currency.size() &&
            rake.compare(rake.size() - filter.currency.size(), filter.currency.size(), filter.currency) == 0)
            rake.resize(rake.size() - filter.currency.size());
        filter.buyIn = std::array<AnsiString, 2>{Trim(row.group.substr(0, plus)), Trim(rake)};
        break;
    }
    case Grouping::Month:
    case Grouping::Year: {
        // atoi reads the leading year digits. For a month the month is read from the sixth
        // character, after a four-digit year and one separator.
        const int year = std::atoi(row.group.c_str());
        const int month = ChosenGrouping() == Grouping::Month ? std::atoi(row.group.c_str() + 5) : 0;
        // A group with no readable year gives no filter.
        if (year <= 0) return false;
        const QDate from(year, month ? month : 1, 1);
        filter.from = from;
        // A month ends the day before the next month's first, whatever its length. A year ends on
        // its last day of December.
        filter.to = month ? from.addMonths(1).addDays(-1) : QDate(year, 12, 31);
        break;
    }
    case Grouping::Weekday:
        return false;
    }
    main_->FilterToGroup(filter);
    return true;
}

void TFormResults::SortBy(int column) {
    // Clicking the sorted column again flips the order; a new column starts ascending.
    sortAscending_ = column == sortColumn_ ? !sortAscending_ : true;
    sortColumn_ = column;
    QHeaderView* header = TableBreakdown->horizontalHeader();
    header->setSortIndicatorShown(true);
    header->setSortIndicator(column, sortAscending_ ? Qt::AscendingOrder : Qt::DescendingOrder);
    SortBreakdown(shownRows_, sortColumn_, sortAscending_);
    FillBreakdownTable();
}

void TFormResults::ShowConfidence() {
    // Deletes every block but the final stretch. insertWidget at rising positions then keeps the
    // new blocks in order above it.
    while (ConfidenceBlocks->count() > 1) {
        QLayoutItem* item = ConfidenceBlocks->takeAt(0);
        delete item->widget();
        delete item;
    }
    const char sep = Separator();
    int at = 0;
    for (const Confidence& c : results_.confidence) {
        auto* box = new QGroupBox(CurrencyCaption(c.currency), ConfidencePage);
        auto* form = new QFormLayout(box);
        form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
        const auto lines = ConfidenceLines(c, sep);
        // The currency is the box's title and the summary stands under the figures.
        for (size_t i = 1; i + 1 < lines.size(); ++i) {
            auto* value = new QLabel(Text(lines[i].second), box);
            value->setTextInteractionFlags(Qt::TextSelectableByMouse);
            form->addRow(Text(lines[i].first) + QLatin1Char(':'), value);
        }
        auto* sentence = new QLabel(Text(lines.back().second), box);
        sentence->setWordWrap(true);
        form->addRow(sentence);
        ConfidenceBlocks->insertWidget(at++, box);
    }
}

// --- Copy, image ---

QImage TFormResults::ChartImage() const {
    // grab renders the view as it is on screen, at its current size.
    return ChartView->grab().toImage();
}

QImage TFormResults::GraphImage() const {
    const QImage chart = ChartImage();
    const std::vector<const CumulativeSeries*> shown = ShownSeries();
    // The title, the filters in words, and a line of figures per currency drawn.
    QStringList lines;
    lines << (shown.size() == 1 ? QStringLiteral("Cumulative net, %1").arg(CurrencyCaption(shown[0]->currency))
                                : QStringLiteral("Cumulative net, all currencies"));
    // The main window's active filters are written above the chart, so the image says which view
    // it shows.
    const FilterValues f = main_->CurrentFilters();
    QStringList filters;
    if (f.typeActive) filters << QStringLiteral("type %1").arg(Text(f.typeText));
    if (f.buyInActive) filters << QStringLiteral("buy-in %1").arg(Text(BuyInText(f.buyInValue, f.buyInRake, f.currency)));
    if (f.currencyActive) filters << QStringLiteral("currency %1").arg(Text(f.currencyText));
    if (f.fromActive) filters << QStringLiteral("from %1").arg(Text(DateToStr(f.from.date)));
    if (f.toActive) filters << QStringLiteral("to %1").arg(Text(DateToStr(f.to.date)));
    lines << (filters.isEmpty() ? QStringLiteral("All tournaments (no filter)")
                                : QStringLiteral("Filters: ") + filters.join(QStringLiteral(", ")));
    const char sep = Separator();
    for (const CumulativeSeries* series : shown) {
        // ROI is found by matching the currency among the confidence results. Without a match or a
        // ROI, the line has no ROI part.
        const auto conf = std::find_if(results_.confidence.begin(), results_.confidence.end(),
                                       [&](const Confidence& c) { return c.currency == series->currency; });
        const double net = series->points.empty() ? 0 : series->points.back().cumulative;
        QString line = QStringLiteral("%1, net %2 %3")
                           .arg(Count(int64_t(series->points.size()) + series->undated, "tournament", "tournaments"))
                           .arg(Text(FixedText(net, 2, sep)))
                           .arg(CurrencyCaption(series->currency));
        if (conf != results_.confidence.end() && conf->roi)
            line += QStringLiteral(", ROI %1 %").arg(Text(FixedText(*conf->roi * 100, 1, sep)));
        if (!series->points.empty())
            line += QStringLiteral(", largest downswing %1")
                        .arg(Text(FixedText(LargestDownswing(series->points).amount, 2, sep)));
        lines << line;
    }
    QFont titleFont = font();
    titleFont.setBold(true);
    // A font set in pixels has no point size, so its pixel size is scaled by 13/10 instead: 13
    // pixels become 16.
    if (titleFont.pointSizeF() > 0)
        titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    else
        titleFont.setPixelSize(titleFont.pixelSize() * 13 / 10);
    const QFontMetrics titleMetrics(titleFont), metrics(font());
    const int margin = 8;
    // The text band is the margin, the title line, one line per other line, and half a margin:
    // with margin 8, a 20-pixel title and three 16-pixel lines it is 8 + 20 + 48 + 4 = 80.
    const int top = margin + titleMetrics.height() + (int(lines.size()) - 1) * metrics.height() + margin / 2;
    QImage image(chart.width(), chart.height() + top, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    painter.setFont(titleFont);
    // Each line steps by its ascent before drawing and its descent after, stacking the lines
    // without extra leading.
    int y = margin + titleMetrics.ascent();
    painter.drawText(margin, y, lines[0]);
    y += titleMetrics.descent();
    painter.setFont(font());
    for (int i = 1; i < lines.size(); ++i) {
        y += metrics.ascent();
        painter.drawText(margin, y, lines[i]);
        y += metrics.descent();
    }
    painter.drawImage(0, top, chart);
    return image;
}


void TFormResults::SaveImage(const QString& fileName) {
    // Throws when the PNG cannot be written, naming the file, or "the file" when its name cannot
    // be converted.
    if (!GraphImage().save(fileName, "PNG"))
        throw Exception("Unable to write to " + FromUnicode(fileName).value_or(AnsiString("the file")));
}

void TFormResults::CopyShownTab() {
    // The tab indices follow the constructor's page order: the graph is copied as an image, the
    // other tabs as text.
    switch (Tabs->currentIndex()) {
    case 0:
        QGuiApplication::clipboard()->setImage(GraphImage());
        break;
    case 1:
        PutClipboardText(BreakdownCopyText(shownRows_, Separator()));
        break;
    default:
        PutClipboardText(ConfidenceCopyText(results_.confidence, Separator()));
        break;
    }
}

// --- Window ---

bool TFormResults::eventFilter(QObject* watched, QEvent* e) {
    // Only a change of width redraws, since the point count depends on the width alone.
    if (watched == ChartView && e->type() == QEvent::Resize && isVisible() &&
        ChartView->width() != drawnColumns_)
        Guarded([&] { DrawLine(); });
    if ((e->type() != QEvent::ShortcutOverride && e->type() != QEvent::KeyPress) || !watched->isWidgetType())
        return QWidget::eventFilter(watched, e);
    auto* widget = static_cast<QWidget*>(watched);
    // Acts only on keys inside this window, and not while a popup or modal dialog is open, so
    // those keep their own Esc and Ctrl+C.
    if (widget->window() != this || QApplication::activePopupWidget() || QApplication::activeModalWidget())
        return QWidget::eventFilter(watched, e);
    // Ctrl+C copies the tab whatever control has the focus (the table would copy one cell); Esc closes.
    const QKeySequence key(static_cast<QKeyEvent*>(e)->keyCombination());
    const bool copy = key == QKeySequence(QStringLiteral("Ctrl+C")),
               escape = key == QKeySequence(Qt::Key_Escape);
    if (!copy && !escape) return QWidget::eventFilter(watched, e);
    // Accepting the ShortcutOverride keeps the key from being taken as a shortcut, so it arrives
    // as a KeyPress. Acting only on the KeyPress makes one keystroke act once.
    e->accept();
    if (e->type() == QEvent::KeyPress) {
        if (copy)
            Guarded([&] { CopyShownTab(); });
        else
            close();
    }
    // Returning true stops the event from reaching the focused control.
    return true;
}

void TFormResults::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Recomputed on every show, since a hidden window holds no figures.
    Guarded([&] { Recompute(); });
}

void TFormResults::hideEvent(QHideEvent* event) {
    // The place is stored before the figures are dropped. "Type" is the fallback when the caption
    // cannot be converted.
    RememberPlace(*this, Tabs->currentIndex(), FromUnicode(ComboGroupBy->currentText()).value_or("Type"));
    // Closed, it holds nothing of the view.
    results_ = Results();
    shownRows_.clear();
    shownRows_.shrink_to_fit();
    line_->clear();
    for (QLineSeries* more : moreLines_)
        more->clear();
    downswing_->clear();
    TableBreakdown->setRowCount(0);
    TableTotals->setRowCount(0);
    QWidget::hideEvent(event);
}

void ShowResults(TFormRevivEvazirirMain* main) {
    // The window is created once and kept. Showing, raising and activating it brings an existing
    // one forward as well.
    if (!openedWindow) openedWindow = new TFormResults(main);
    openedWindow->show();
    openedWindow->raise();
    openedWindow->activateWindow();
}

TFormResults* ResultsWindow() {
    return openedWindow;
}

void ReadResultsWindowSettings(const TIniFile& ini) {
    settings = ReadResultsSettings(ini);
}

void WriteResultsWindowSettings(TIniFile& ini) {
    // Only a visible window's current place is taken; a hidden one already stored its place in
    // hideEvent.
    if (openedWindow && openedWindow->isVisible())
        RememberPlace(*openedWindow, openedWindow->Tabs->currentIndex(),
                      FromUnicode(openedWindow->ComboGroupBy->currentText()).value_or("Type"));
    WriteResultsSettings(ini, settings);
}
