#include "platform/ui/ColumnSizer.h"
#include <QEvent>
#include <QHeaderView>
#include <QStyle>
#include <QTableView>
#include <algorithm>

TColumnSizer::TColumnSizer(QTableView& view, std::vector<std::pair<int, int>> growing)
    : QObject(&view), view_(view), growing_(std::move(growing)) {
    const int columns = view.model() ? view.model()->columnCount() : 0;
    content_.assign(size_t(columns), 0);
    user_.assign(size_t(columns), 0);
    viewport_ = view.viewport();
    viewport_->installEventFilter(this);
    connect(view.horizontalHeader(), &QHeaderView::sectionResized, this, &TColumnSizer::SectionResized);
}

int TColumnSizer::Limit() const {
    // Some forty characters: a long remark or type does not push the other columns out of sight.
    return std::max(160, view_.fontMetrics().averageCharWidth() * 40);
}

int TColumnSizer::ContentWidth(int column) const {
    return content_[size_t(column)];
}

void TColumnSizer::FitToContents(bool narrowToo) {
    const QAbstractItemModel* model = view_.model();
    if (!model) return;
    const QFontMetrics metrics = view_.fontMetrics();
    // The margins the style draws a cell's text within, and the grid line.
    const int margin = 2 * (view_.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view_) + 1) + 1;
    const int rows = std::min(model->rowCount(), kMeasuredRows);
    const int limit = Limit();
    for (int c = 0; c < int(content_.size()); ++c) {
        int width = view_.horizontalHeader()->sectionSizeHint(c);
        for (int r = 0; r < rows; ++r)
            width = std::max(width, metrics.horizontalAdvance(model->data(model->index(r, c)).toString()) + margin);
        width = std::min(width, limit);
        content_[size_t(c)] = narrowToo ? width : std::max(width, content_[size_t(c)]);
    }
    Layout();
}

void TColumnSizer::SetUserWidths(const std::vector<int>& widths) {
    for (size_t c = 0; c < user_.size() && c < widths.size(); ++c)
        user_[c] = std::max(widths[c], 0);
    Layout();
}

void TColumnSizer::Layout() {
    std::vector<int> widths(content_.size());
    int total = 0;
    for (size_t c = 0; c < widths.size(); ++c) {
        widths[c] = user_[c] > 0 ? user_[c] : content_[c];
        total += widths[c];
    }
    // The room left of the view, shared out by weight among the growing columns the user left alone.
    int shares = 0;
    for (const auto& [column, share] : growing_)
        if (user_[size_t(column)] == 0) shares += share;
    const int extra = view_.viewport()->width() - total;
    if (extra > 0 && shares > 0) {
        int given = 0, sharesLeft = shares;
        for (const auto& [column, share] : growing_) {
            if (user_[size_t(column)] != 0) continue;
            sharesLeft -= share;
            const int part = sharesLeft == 0 ? extra - given : extra * share / shares;
            widths[size_t(column)] += part;
            given += part;
        }
    }
    ++sizing_;
    for (size_t c = 0; c < widths.size(); ++c)
        if (widths[c] > 0 && view_.columnWidth(int(c)) != widths[c]) view_.setColumnWidth(int(c), widths[c]);
    --sizing_;
}

void TColumnSizer::SectionResized(int column, int /*oldSize*/, int newSize) {
    if (sizing_ || column < 0 || column >= int(user_.size())) return;
    user_[size_t(column)] = std::max(newSize, 1);
    Layout(); // the growing columns take up what is left
}

bool TColumnSizer::eventFilter(QObject* watched, QEvent* event) {
    // The view may be half destroyed when its viewport's last events arrive: compare, call nothing.
    if (event->type() == QEvent::Resize && watched == viewport_) Layout();
    return false;
}
