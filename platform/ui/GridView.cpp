/*
 * Shows a TStringGrid in a table view. Grid row 0 becomes the horizontal header and grid rows 1
 * and up become model rows 0 and up, so every conversion between the two adds or subtracts one.
 * StringGridModel registers itself as the grid's observer while it lives and turns the grid's
 * reset, row-count and cell notices into Qt's begin/end and change signals. TGridView owns that
 * model, fixes every row to one height and selects whole rows. It turns Enter, double clicks,
 * context requests and title clicks into its own signals, each emitted inside Guarded so an
 * Exception from a receiver ends in the error box. It also paints a placeholder line while the
 * grid holds no entry.
 */
#include "platform/ui/GridView.h"
#include "platform/ui/Dialogs.h"
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QPainter>
#include <algorithm>
#include <utility>

namespace {
// Shared by the title header and every data row, so the header and the rows line up at one height.
constexpr int kRowHeight = 24;
constexpr int kDefaultColumnWidth = 70;

// The title row is as high as every other row.
class TitleHeader final : public QHeaderView {
  public:
    explicit TitleHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}
    // Keeps the base class's width and forces only the height.
    QSize sizeHint() const override { return {QHeaderView::sizeHint().width(), kRowHeight}; }
};
} // namespace

// ---------------------------------------------------------------------------------------------
// StringGridModel

StringGridModel::StringGridModel(TStringGrid& grid, QObject* parent)
    : QAbstractTableModel(parent), grid_(grid) {
    // The grid keeps this pointer; the destructor clears it so the grid never calls into a
    // destroyed model.
    grid_.SetObserver(this);
}

StringGridModel::~StringGridModel() {
    grid_.SetObserver(nullptr);
}

int StringGridModel::rowCount(const QModelIndex& parent) const {
    // ModelRows drops the title row: a grid of 5 rows gives 4 model rows, and a grid of 0 or 1 row
    // gives none.
    return parent.isValid() ? 0 : ModelRows(grid_.RowCount());
}

int StringGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : grid_.ColCount();
}

QVariant StringGridModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
    // markedRow_ counts grid rows, so model row r matches when r + 1 equals it; the value 0 never
    // matches.
    if (role == Qt::BackgroundRole && index.row() + 1 == markedRow_) return markBrush_;
    if (role != Qt::DisplayRole) return {};
    // Cell takes the column first; the model row is shifted past the title row.
    return ToUnicode(grid_.Cell(index.column(), index.row() + 1));
}

void StringGridModel::SetMarkedRow(int gridRow, const QBrush& brush) {
    // A negative row is stored as 0, which marks none. Both the old and the new row are repainted
    // so the old tint clears: moving the mark from 3 to 7 signals model rows 2 and 6.
    const int was = std::exchange(markedRow_, std::max(gridRow, 0));
    markBrush_ = brush;
    for (int row : {was, markedRow_})
        if (row >= 1 && row - 1 < rowCount() && columnCount() > 0)
            emit dataChanged(index(row - 1, 0), index(row - 1, columnCount() - 1), {Qt::BackgroundRole});
}

QVariant StringGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    // With no rows there is no title row to show.
    if (section < 0 || section >= grid_.ColCount() || grid_.RowCount() == 0) return {};
    return ToUnicode(grid_.Cell(section, 0));
}

Qt::ItemFlags StringGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // Not editable; the view also turns edit triggers off.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

void StringGridModel::BeginReset() {
    beginResetModel();
}

void StringGridModel::EndReset() {
    endResetModel();
}

void StringGridModel::BeforeRowCountChange(int oldCount, int newCount) {
    // Both counts are mapped to model rows before comparing them. A grid going from 1 to 4 rows
    // inserts model rows 0 to 2, while 0 to 1 begins nothing. AfterRowCountChange maps them the
    // same way, so its end call always pairs with this begin.
    int from = ModelRows(oldCount), to = ModelRows(newCount);
    if (to > from) {
        beginInsertRows(QModelIndex(), from, to - 1);
    } else if (to < from) {
        beginRemoveRows(QModelIndex(), to, from - 1);
    }
}

void StringGridModel::AfterRowCountChange(int oldCount, int newCount) {
    int from = ModelRows(oldCount), to = ModelRows(newCount);
    if (to > from) {
        endInsertRows();
    } else if (to < from) {
        endRemoveRows();
    }
    // The title row itself came or went.
    if ((oldCount > 0) != (newCount > 0) && grid_.ColCount() > 0)
        emit headerDataChanged(Qt::Horizontal, 0, grid_.ColCount() - 1);
}

void StringGridModel::CellChanged(int col, int row) {
    // A negative column stands for the whole row; with no columns, last is -1 and nothing is
    // signalled.
    int first = col < 0 ? 0 : col;
    int last = col < 0 ? grid_.ColCount() - 1 : col;
    if (last < first) return;
    // Grid row 0 lives in the header, not among the model's rows.
    if (row == 0) {
        emit headerDataChanged(Qt::Horizontal, first, last);
    } else {
        emit dataChanged(index(row - 1, first), index(row - 1, last), {Qt::DisplayRole});
    }
}

// ---------------------------------------------------------------------------------------------
// TGridView

TGridView::TGridView(TStringGrid& grid, QWidget* parent)
    : QTableView(parent), model_(new StringGridModel(grid, this)) {
    // Replaces the stock header so the title row keeps kRowHeight.
    setHorizontalHeader(new TitleHeader(this));
    setModel(model_);

    setEditTriggers(NoEditTriggers);
    setSelectionBehavior(SelectRows);
    setSelectionMode(ExtendedSelection); // whole rows; Shift and Ctrl select several
    setTabKeyNavigation(false);            // Tab leaves the grid for the next control
    setWordWrap(false);
    setTextElideMode(Qt::ElideNone);
    setShowGrid(true);
    setCornerButtonEnabled(false);
    setHorizontalScrollMode(ScrollPerPixel);
    setVerticalScrollMode(ScrollPerItem);

    // One fixed height for every row keeps a million rows cheap to lay out and scroll.
    QHeaderView* rows = verticalHeader();
    rows->hide();
    // Lets the fixed row height go below the style's minimum section size.
    rows->setMinimumSectionSize(1);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(kRowHeight);

    QHeaderView* titles = horizontalHeader();
    titles->setSectionResizeMode(QHeaderView::Interactive);
    titles->setSectionsMovable(false);
    titles->setSectionsClickable(false);
    titles->setHighlightSections(false);
    titles->setStretchLastSection(false);
    titles->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    titles->setDefaultSectionSize(kDefaultColumnWidth);
    titles->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(titles, &QHeaderView::customContextMenuRequested, this, [this, titles](const QPoint& pos) {
        // The header reports in its viewport's coordinates, while receivers expect the view's own.
        QPoint inView = titles->viewport()->mapTo(this, pos); // the request came through its viewport
        Guarded([&] { emit ContextPopup(inView, false); });
    });
}

void TGridView::SetColumnWidths(const std::vector<int>& widths) {
    // Surplus widths are ignored, and columns without a width keep theirs.
    int count = std::min(int(widths.size()), model_->columnCount());
    for (int col = 0; col < count; ++col)
        setColumnWidth(col, widths[size_t(col)]);
}

int TGridView::GridRowAt(const QPoint& posInView) const {
    const QHeaderView* titles = horizontalHeader();
    // The header is tested first: a point on a title gives 0, and one on the empty header area
    // past the last column gives -1.
    if (titles->isVisible() && titles->geometry().contains(posInView)) {
        QPoint inHeader = titles->mapFrom(this, posInView);
        return titles->logicalIndexAt(inHeader.x()) >= 0 ? 0 : -1;
    }
    QPoint inViewport = viewport()->mapFrom(this, posInView);
    // Points on the scroll bars or the frame lie outside the viewport.
    if (!viewport()->rect().contains(inViewport)) return -1;
    int row = rowAt(inViewport.y());
    int col = columnAt(inViewport.x());
    // A column is needed too, so blank space right of the last column gives -1.
    return row >= 0 && col >= 0 ? row + 1 : -1;
}

int TGridView::CurrentGridRow() const {
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() + 1 : -1;
}

std::vector<int> TGridView::SelectedGridRows() const {
    // From the ranges, not one index per cell: a million selected rows stay cheap.
    const int rows = model_->rowCount();
    // One flag per model row, so overlapping ranges from Ctrl-selections count once. The second
    // loop yields the rows in order: ranges 1..3 and 2..5 give grid rows 2 to 6.
    std::vector<char> selected(size_t(rows), 0);
    for (const QItemSelectionRange& range : selectionModel()->selection())
        for (int row = std::max(range.top(), 0); row <= range.bottom() && row < rows; ++row) selected[size_t(row)] = 1;
    std::vector<int> gridRows;
    for (int row = 0; row < rows; ++row)
        if (selected[size_t(row)]) gridRows.push_back(row + 1);
    return gridRows;
}

void TGridView::SelectGridRow(int gridRow) {
    // Keeps the current column so horizontal scrolling stays put; row 0 or one past the end gives
    // an invalid index and nothing happens.
    const QModelIndex index = model_->index(gridRow - 1, std::max(currentIndex().column(), 0));
    if (!index.isValid()) return;
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
}

QRect TGridView::CurrentCellRect() {
    const QModelIndex current = currentIndex();
    if (!current.isValid()) return {};
    // Scrolled first so visualRect describes a cell on screen.
    scrollTo(current);
    // Clipped to the viewport for a cell that is only partly shown, then shifted by the viewport's
    // offset below the header.
    const QRect cell = visualRect(current).intersected(viewport()->rect());
    return cell.translated(viewport()->mapTo(this, QPoint(0, 0)));
}

void TGridView::SetMarkedRow(int gridRow) {
    // A tint of the selection colour, light enough for the text and unlike the selection itself.
    const QColor base = palette().color(QPalette::Base), highlight = palette().color(QPalette::Highlight);
    // Two parts base to one part highlight: a white base with a highlight channel of 0 gives 170.
    const auto mix = [](int a, int b) { return (a * 2 + b) / 3; };
    const QColor tint(mix(base.red(), highlight.red()), mix(base.green(), highlight.green()),
                      mix(base.blue(), highlight.blue()));
    model_->SetMarkedRow(gridRow, tint);
}

void TGridView::SetSortableTitles() {
    QHeaderView* titles = horizontalHeader();
    titles->setSectionsClickable(true);
    titles->setSortIndicatorShown(true);
    titles->setSortIndicatorClearable(true); // the third click goes back to no order
    // Starts with no arrow.
    titles->setSortIndicator(-1, Qt::AscendingOrder);
    connect(titles, &QHeaderView::sortIndicatorChanged, this, [this](int column, Qt::SortOrder order) {
        // A cleared indicator arrives as column -1 and is reported as not descending.
        Guarded([&] { emit SortClicked(column, column >= 0 && order == Qt::DescendingOrder); });
    });
}

void TGridView::ShowSortOrder(int column, bool descending) {
    QHeaderView* titles = horizontalHeader();
    // Blocks sortIndicatorChanged so setting the arrow from code emits no SortClicked.
    const QSignalBlocker quiet(titles);
    titles->setSortIndicator(column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    titles->viewport()->update();
}

bool TGridView::viewportEvent(QEvent* event) {
    // Mouse and menu-key requests over the cells arrive here. Returning true consumes the event,
    // so contextMenuEvent does not emit a second popup.
    if (event->type() == QEvent::ContextMenu) {
        auto* request = static_cast<QContextMenuEvent*>(event);
        request->accept();
        bool fromKeyboard = request->reason() == QContextMenuEvent::Keyboard;
        QPoint inView = fromKeyboard ? QPoint(-1, -1) : viewport()->mapTo(this, request->pos());
        Guarded([&] { emit ContextPopup(inView, fromKeyboard); });
        return true;
    }
    return QTableView::viewportEvent(event);
}

void TGridView::contextMenuEvent(QContextMenuEvent* event) {
    // Only keyboard requests come here; the mouse's arrive through the viewport or the header.
    if (event->reason() != QContextMenuEvent::Keyboard) {
        // Ignored so that it goes on to the parent widget.
        event->ignore();
        return;
    }
    event->accept();
    Guarded([&] { emit ContextPopup(QPoint(-1, -1), true); });
}

void TGridView::keyPressEvent(QKeyEvent* event) {
    // Only a bare Enter activates; with modifiers the key goes to the base class.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        event->accept();
        // Without a current cell the key is consumed and nothing is emitted.
        if (currentIndex().isValid()) Guarded([&] { emit RowActivated(CurrentGridRow()); });
        return;
    }
    // The menu key arrives as a context-menu event of its own; Shift+F10 does not.
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
        event->accept();
        Guarded([&] { emit ContextPopup(QPoint(-1, -1), true); });
        return;
    }
    QTableView::keyPressEvent(event);
}

// The right button selects the row under it, unless that row is selected already (one of several
// that the context menu is then about); it starts no drag.
void TGridView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        event->accept();
        // Mouse events arrive in viewport coordinates, which indexAt expects.
        const QModelIndex index = indexAt(event->position().toPoint());
        // A row already selected is left alone, so a multiple selection survives for the menu.
        if (index.isValid() && !selectionModel()->isRowSelected(index.row(), QModelIndex()))
            selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        return;
    }
    QTableView::mousePressEvent(event);
}

void TGridView::mouseReleaseEvent(QMouseEvent* event) {
    // Swallowed so the base class makes no selection change on a right release.
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QTableView::mouseReleaseEvent(event);
}

void TGridView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
    // The base class acts first, then the row is reported in grid numbering, as Enter reports it.
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && index.isValid()) Guarded([&] { emit RowActivated(index.row() + 1); });
}

void TGridView::SetEmptyText(const QString& text) {
    emptyText_ = text;
    // Repaints so the line appears or vanishes at once.
    viewport()->update();
}

// Two rows are the title and the blank row, so no entry exists; an empty grid counts too.
bool TGridView::ShowsEmptyText() const { return !emptyText_.isEmpty() && model_->Grid().RowCount() <= 2; }

void TGridView::paintEvent(QPaintEvent* event) {
    QTableView::paintEvent(event);
    if (!ShowsEmptyText()) return;
    // Below the blank row, across the width that the viewport shows, wrapped where it is narrow.
    QPainter painter(viewport());
    // Starts 12 pixels below the blank row, and at least 12 from the top when that row has
    // scrolled away. The width never falls below 40, so the text still wraps in a narrow viewport.
    const int top = rowViewportPosition(0) + rowHeight(0) + 12;
    const QRect area(12, std::max(top, 12), std::max(viewport()->width() - 24, 40), viewport()->height());
    painter.setPen(palette().color(QPalette::PlaceholderText));
    painter.drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, emptyText_);
}
