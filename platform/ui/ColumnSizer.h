#pragma once
// Sizes the columns of a table view to what they hold: each as wide as its title and the widest of its
// first cells, up to a limit, and the width the view has beyond them shared out among the columns named
// to grow. A width the user gives a column stays the column's own from then on.
#include <QObject>
#include <utility>
#include <vector>

class QTableView;

class TColumnSizer : public QObject {
    Q_OBJECT
  public:
    // The view's columns that take the extra width, each with its share of it.
    TColumnSizer(QTableView& view, std::vector<std::pair<int, int>> growing);

    // Measures the titles and the first cells again. Only widens a column unless `narrowToo`.
    void FitToContents(bool narrowToo);

    // The widths the user gave, 0 for a column sized by its contents.
    const std::vector<int>& UserWidths() const { return user_; }
    void SetUserWidths(const std::vector<int>& widths);

    // The width that a column's title and first cells ask for, limit applied.
    int ContentWidth(int column) const;

    static constexpr int kMeasuredRows = 1000;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Layout();
    void SectionResized(int column, int oldSize, int newSize);
    int Limit() const;

    QTableView& view_;
    QWidget* viewport_; // watched for its size; compared, never called, while the view is destroyed
    std::vector<std::pair<int, int>> growing_;
    std::vector<int> content_, user_;
    int sizing_ = 0; // the widths being set are the program's, not the user's
};
