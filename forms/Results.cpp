#include "forms/Results.h"
#include "forms/DesignedFont.h"
#include "forms/PokerMain.h"
#include "platform/core/DateTime.h"
#include "platform/core/Locale.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/WindowFrame.h"
#include "records/EntryTable.h"
#include "records/ResultsSettings.h"
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QComboBox>
#include <QDateTimeAxis>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QScatterSeries>
#include <QScreen>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolTip>
#include <QValueAxis>

namespace {
TFormResults* openedWindow = nullptr;
ResultsSettings settings;

QString Text(const AnsiString& text) {
    return ToUnicode(text);
}

char Separator() {
    return CurrentLocale().decimalSeparator;
}

// The name under which a currency is chosen; an entry without one still has its line.
QString CurrencyCaption(const AnsiString& currency) {
    return currency.empty() ? QStringLiteral("(no currency)") : Text(currency);
}

// The date axis counts milliseconds; noon keeps a day clear of any time zone's edge.
qreal DayToAxis(int32_t day) {
    return qreal(QDateTime(QDate::fromJulianDay(day), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch());
}

QString Count(int64_t n, const char* one, const char* many) {
    return QStringLiteral("%1 %2").arg(n).arg(QString::fromLatin1(n == 1 ? one : many));
}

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

TFormResults::TFormResults(TFormRevivEvazirirMain* main) : QWidget(main, Qt::Window), main_(main) {
    setWindowTitle(QStringLiteral("Results"));
    UseDesignedFont(this);
    // Never larger than the screen's free area, whatever the scale factor.
    setMinimumSize(FittingMinimum(*main, QSize(480, 360)));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 6, 6, 6);
    Tabs = new QTabWidget(this);
    Tabs->addTab(BuildGraph(), QStringLiteral("&Graph"));
    Tabs->addTab(BuildBreakdown(), QStringLiteral("&Breakdown"));
    Tabs->addTab(BuildConfidence(), QStringLiteral("&Confidence"));
    column->addWidget(Tabs);

    // Placed where it last was; the first time, over the main window. Its frame is taken to be as thick
    // as the main window's, which the same window manager framed.
    const QPoint place = settings.stored ? QPoint(settings.left, settings.top)
                                         : main->frameGeometry().topLeft() + QPoint(40, 40);
    const QMargins m = FrameMargins(*main);
    const QRect frame = FittedFrame(QRect(place, QSize(settings.width, settings.height).grownBy(m)));
    resize(frame.size().shrunkBy(m).expandedTo(minimumSize()));
    move(frame.topLeft());
    Tabs->setCurrentIndex(settings.tab);
    const int grouping = ComboGroupBy->findText(Text(settings.groupBy));
    ComboGroupBy->setCurrentIndex(grouping >= 0 ? grouping : 0);

    connect(main, &TFormRevivEvazirirMain::ViewRebuilt, this, [this] {
        // Closed, it computes nothing.
        if (isVisible()) Guarded([&] { Recompute(); });
    });
    qApp->installEventFilter(this);
}

TFormResults::~TFormResults() {
    qApp->removeEventFilter(this);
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
    chart_->legend()->hide();
    chart_->setMargins(QMargins(4, 4, 4, 4));
    line_ = new QLineSeries;
    line_->setPen(QPen(QColor(0, 0, 128), 2));
    downswing_ = new QScatterSeries;
    downswing_->setColor(QColor(192, 0, 0));
    downswing_->setMarkerSize(9);
    chart_->addSeries(line_);
    chart_->addSeries(downswing_);
    ChartView = new QChartView(chart_, page);
    ChartView->setRenderHint(QPainter::Antialiasing, false);
    ChartView->setMinimumHeight(160);
    ChartView->installEventFilter(this);
    column->addWidget(ChartView, 1);
    LabelDownswing = new QLabel(page);
    LabelDownswing->setWordWrap(true);
    LabelGraphNote = new QLabel(page);
    LabelGraphNote->setWordWrap(true);
    column->addWidget(LabelDownswing);
    column->addWidget(LabelGraphNote);

    connect(ComboCurrency, &QComboBox::currentIndexChanged, this, [this] { Guarded([&] { ShowGraph(); }); });
    connect(ComboAxis, &QComboBox::currentIndexChanged, this, [this] { Guarded([&] { ShowGraph(); }); });
    connect(line_, &QLineSeries::hovered, this,
            [this](const QPointF& p, bool state) { HoverLine(p, state); });
    connect(ButtonSaveImage, &QPushButton::clicked, this, [this] {
        Guarded([&] {
            QFileDialog dialog(this, QStringLiteral("Save image"), QString(),
                               QStringLiteral("PNG image (*.png)"));
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setDefaultSuffix(QStringLiteral("png"));
            dialog.setOption(QFileDialog::DontUseNativeDialog);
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
    TableBreakdown->verticalHeader()->setDefaultSectionSize(TableBreakdown->fontMetrics().height() + 6);
    TableBreakdown->horizontalHeader()->setSectionsClickable(true);
    TableBreakdown->horizontalHeader()->setSortIndicatorShown(false);
    column->addWidget(TableBreakdown, 1);
    LabelBreakdownNote = new QLabel(page);
    LabelBreakdownNote->setWordWrap(true);
    column->addWidget(LabelBreakdownNote);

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
    results_ = ComputeResults(main_->ViewTable, ChosenGrouping());

    // The chooser lists the view's currencies, most entries first; the chosen one stays if it still shows.
    const QString chosen = ComboCurrency->currentText();
    {
        const QSignalBlocker block(ComboCurrency);
        ComboCurrency->clear();
        for (const CurrencyCount& c : results_.currencies)
            ComboCurrency->addItem(CurrencyCaption(c.currency));
        const int again = ComboCurrency->findText(chosen);
        ComboCurrency->setCurrentIndex(again >= 0 ? again : 0);
    }
    ShowGraph();
    ShowBreakdown();
    ShowConfidence();
}

const CumulativeSeries* TFormResults::ChosenSeries() const {
    const int i = ComboCurrency->currentIndex();
    return i >= 0 && i < int(results_.series.size()) ? &results_.series[size_t(i)] : nullptr;
}

bool TFormResults::ByDate() const {
    return ComboAxis->currentIndex() == 1;
}

Grouping TFormResults::ChosenGrouping() const {
    return Grouping(std::max(0, ComboGroupBy->currentIndex()));
}

void TFormResults::ShowGraph() {
    for (QAbstractAxis* axis : chart_->axes()) {
        chart_->removeAxis(axis);
        delete axis;
    }
    QAbstractAxis* x;
    if (ByDate()) {
        auto* dates = new QDateTimeAxis;
        dates->setFormat(CurrentLocale().shortDatePattern);
        dates->setTickCount(5);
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
    const CumulativeSeries* series = ChosenSeries();
    y->setTitleText(series ? QStringLiteral("Net (%1)").arg(CurrencyCaption(series->currency))
                           : QStringLiteral("Net"));
    chart_->addAxis(x, Qt::AlignBottom);
    chart_->addAxis(y, Qt::AlignLeft);
    for (QAbstractSeries* s :
         {static_cast<QAbstractSeries*>(line_), static_cast<QAbstractSeries*>(downswing_)}) {
        s->attachAxis(x);
        s->attachAxis(y);
    }
    DrawLine();

    if (!series || series->points.empty()) {
        LabelDownswing->setText(QString());
    } else {
        LabelDownswing->setText(Text(DownswingText(*series, LargestDownswing(series->points), Separator())));
    }
    LabelGraphNote->setText(series && series->undated ? QStringLiteral("Left out: %1 without a valid date.")
                                                            .arg(Count(series->undated, "entry", "entries"))
                                                      : QString());
}

void TFormResults::DrawLine() {
    const CumulativeSeries* series = ChosenSeries();
    const bool byDate = ByDate();
    QList<QPointF> points, marks;
    // One point per pixel column and end would do; a column more on each side costs nothing.
    drawnColumns_ = std::max(1, ChartView->width());
    double low = 0, high = 0;
    if (series && !series->points.empty()) {
        const auto& all = series->points;
        auto at = [&](int i) {
            return QPointF(byDate ? DayToAxis(all[size_t(i)].day) : qreal(i + 1), all[size_t(i)].cumulative);
        };
        const std::vector<int32_t> kept = DecimatedPoints(all, byDate, drawnColumns_);
        points.reserve(qsizetype(kept.size()));
        for (int32_t i : kept) {
            points.append(at(i));
            low = std::min(low, all[size_t(i)].cumulative);
            high = std::max(high, all[size_t(i)].cumulative);
        }
        const Downswing d = LargestDownswing(all);
        if (d.trough >= 0) {
            marks.append(d.peak >= 0 ? at(d.peak) : QPointF(byDate ? at(0).x() : 0, 0));
            marks.append(at(d.trough));
        }
        const QList<QAbstractAxis*> x = chart_->axes(Qt::Horizontal);
        if (!x.isEmpty()) {
            if (byDate) {
                const QDateTime from = QDateTime::fromMSecsSinceEpoch(qint64(at(0).x()), Qt::UTC).addDays(-1);
                const QDateTime to =
                    QDateTime::fromMSecsSinceEpoch(qint64(at(int(all.size()) - 1).x()), Qt::UTC).addDays(1);
                auto* dates = static_cast<QDateTimeAxis*>(x.first());
                dates->setRange(from, to);
                // A date label is long: as many as the width holds without eliding them.
                dates->setTickCount(std::clamp(drawnColumns_ / 130, 2, 10));
            } else {
                auto* counts = static_cast<QValueAxis*>(x.first());
                counts->setRange(0, qreal(all.size()));
                // Ticks at round counts, the axis ending at the last tournament.
                double step = 1;
                while (all.size() / step > 6)
                    step *= (QString::number(step)[0] == QLatin1Char('2')) ? 2.5 : 2;
                counts->setTickType(QValueAxis::TicksDynamic);
                counts->setTickAnchor(0);
                counts->setTickInterval(step);
            }
        }
    }
    line_->replace(points);
    downswing_->replace(marks);
    const QList<QAbstractAxis*> y = chart_->axes(Qt::Vertical);
    if (!y.isEmpty()) {
        auto* axis = static_cast<QValueAxis*>(y.first());
        const double pad = std::max(1.0, (high - low) * 0.05);
        axis->setRange(low - pad, high + pad);
        axis->applyNiceNumbers();
    }
}

void TFormResults::HoverLine(const QPointF& point, bool state) {
    const CumulativeSeries* series = ChosenSeries();
    if (!state || !series || series->points.empty()) {
        QToolTip::hideText();
        return;
    }
    const auto& all = series->points;
    int i;
    if (ByDate()) {
        const int32_t day =
            int32_t(QDateTime::fromMSecsSinceEpoch(qint64(point.x()), Qt::UTC).date().toJulianDay());
        auto it = std::lower_bound(all.begin(), all.end(), day,
                                   [](const SeriesPoint& p, int32_t d) { return p.day < d; });
        i = int(std::min<ptrdiff_t>(it - all.begin(), ptrdiff_t(all.size()) - 1));
    } else {
        i = std::clamp(int(std::lround(point.x())) - 1, 0, int(all.size()) - 1);
    }
    const SeriesPoint& p = all[size_t(i)];
    const TStringGrid& view = main_->ViewTable;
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
    QToolTip::showText(QCursor::pos(), text, ChartView);
}

void TFormResults::ShowBreakdown() {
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
    TableBreakdown->setUpdatesEnabled(false);
    TableBreakdown->setRowCount(int(shownRows_.size()));
    for (int r = 0; r < int(shownRows_.size()); ++r) {
        const BreakdownRow& row = shownRows_[size_t(r)];
        for (int c = 0; c < BreakdownColumnCount; ++c) {
            auto* item = new QTableWidgetItem(Text(BreakdownCell(row, c, sep)));
            if (c >= BcGames) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (row.total) {
                QFont bold = item->font();
                bold.setBold(true);
                item->setFont(bold);
            }
            if (c == BcNet || c == BcRoi || c == BcHourly)
                if (row.net < 0) item->setForeground(QColor(128, 0, 0));
            TableBreakdown->setItem(r, c, item);
        }
    }
    TableBreakdown->resizeColumnsToContents();
    TableBreakdown->setUpdatesEnabled(true);
}

void TFormResults::SortBy(int column) {
    sortAscending_ = column == sortColumn_ ? !sortAscending_ : true;
    sortColumn_ = column;
    QHeaderView* header = TableBreakdown->horizontalHeader();
    header->setSortIndicatorShown(true);
    header->setSortIndicator(column, sortAscending_ ? Qt::AscendingOrder : Qt::DescendingOrder);
    SortBreakdown(shownRows_, sortColumn_, sortAscending_);
    FillBreakdownTable();
}

void TFormResults::ShowConfidence() {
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

QImage TFormResults::GraphImage() const {
    return ChartView->grab().toImage();
}

void TFormResults::SaveImage(const QString& fileName) {
    if (!GraphImage().save(fileName, "PNG"))
        throw Exception("Unable to write to " + FromUnicode(fileName).value_or(AnsiString("the file")));
}

void TFormResults::CopyShownTab() {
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
    if (watched == ChartView && e->type() == QEvent::Resize && isVisible() &&
        ChartView->width() != drawnColumns_)
        Guarded([&] { DrawLine(); });
    if ((e->type() != QEvent::ShortcutOverride && e->type() != QEvent::KeyPress) || !watched->isWidgetType())
        return QWidget::eventFilter(watched, e);
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->window() != this || QApplication::activePopupWidget() || QApplication::activeModalWidget())
        return QWidget::eventFilter(watched, e);
    // Ctrl+C copies the tab whatever control has the focus (the table would copy one cell); Esc closes.
    const QKeySequence key(static_cast<QKeyEvent*>(e)->keyCombination());
    const bool copy = key == QKeySequence(QStringLiteral("Ctrl+C")),
               escape = key == QKeySequence(Qt::Key_Escape);
    if (!copy && !escape) return QWidget::eventFilter(watched, e);
    e->accept();
    if (e->type() == QEvent::KeyPress) {
        if (copy)
            Guarded([&] { CopyShownTab(); });
        else
            close();
    }
    return true;
}

void TFormResults::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    Guarded([&] { Recompute(); });
}

void TFormResults::hideEvent(QHideEvent* event) {
    RememberPlace(*this, Tabs->currentIndex(), FromUnicode(ComboGroupBy->currentText()).value_or("Type"));
    // Closed, it holds nothing of the view.
    results_ = Results();
    shownRows_.clear();
    shownRows_.shrink_to_fit();
    line_->clear();
    downswing_->clear();
    TableBreakdown->setRowCount(0);
    QWidget::hideEvent(event);
}

void ShowResults(TFormRevivEvazirirMain* main) {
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
    if (openedWindow && openedWindow->isVisible())
        RememberPlace(*openedWindow, openedWindow->Tabs->currentIndex(),
                      FromUnicode(openedWindow->ComboGroupBy->currentText()).value_or("Type"));
    WriteResultsSettings(ini, settings);
}
