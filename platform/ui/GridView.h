#pragma once
// The grid: a table view over a TStringGrid. Grid row 0 is the title row and shows as the
// header; every other grid row, the blank last one included, is a row of the model.
#include "platform/core/StringGrid.h"
#include <QAbstractTableModel>
#include <QBrush>
#include <QPoint>
#include <QTableView>
#include <vector>

class StringGridModel : public QAbstractTableModel, public TStringGrid::Observer {
    Q_OBJECT
  public:
    explicit StringGridModel(TStringGrid& grid, QObject* parent = nullptr);
    ~StringGridModel() override;

    TStringGrid& Grid() { return grid_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // One grid row shown on a background of its own (`brush`); 0 or less marks none.
    void SetMarkedRow(int gridRow, const QBrush& brush);
    int MarkedRow() const { return markedRow_; }

  private:
    void BeginReset() override;
    void EndReset() override;
    void BeforeRowCountChange(int oldCount, int newCount) override;
    void AfterRowCountChange(int oldCount, int newCount) override;
    void CellChanged(int col, int row) override;

    static int ModelRows(int gridRows) { return gridRows > 1 ? gridRows - 1 : 0; }

    TStringGrid& grid_;
    int markedRow_ = 0;
    QBrush markBrush_;
};

class TGridView : public QTableView {
    Q_OBJECT
  public:
    explicit TGridView(TStringGrid& grid, QWidget* parent = nullptr);

    TStringGrid& Grid() { return model_->Grid(); }
    StringGridModel* Model() { return model_; }

    void SetColumnWidths(const std::vector<int>& widths);

    // The grid row under a point in the view's own coordinates: 0 on the title row, -1 where
    // there is no cell.
    int GridRowAt(const QPoint& posInView) const;
    // The grid row of the current cell, or -1 when there is none.
    int CurrentGridRow() const;
    // The selected grid rows, top to bottom.
    std::vector<int> SelectedGridRows() const;
    // Makes a grid row current and the only one selected, and shows it.
    void SelectGridRow(int gridRow);
    // The current cell's rectangle in the view's own coordinates, scrolled into view first; an
    // empty one when there is no current cell.
    QRect CurrentCellRect();

    // Marks one grid row, on a tint of the selection colour; 0 or less marks none.
    void SetMarkedRow(int gridRow);

    // The titles sort: each click on one cycles ascending, descending and back to none, with an arrow
    // on the title (SortClicked tells of it). ShowSortOrder sets the arrow without telling.
    void SetSortableTitles();
    void ShowSortOrder(int column, bool descending); // column -1: no arrow
    // A line shown below the blank row while the grid holds no entry; empty shows nothing.
    void SetEmptyText(const QString& text);
    const QString& EmptyText() const { return emptyText_; }
    // Whether the line is shown now: there is one, and the grid has no row but the blank one.
    bool ShowsEmptyText() const;

  signals:
    // The user asks for the context menu, with the mouse (the point in the view's own
    // coordinates) or from the keyboard (the point (-1, -1)). The receiver opens its menu.
    void ContextPopup(QPoint posInView, bool fromKeyboard);
    // A click on a title asked for this order; column -1 for none.
    void SortClicked(int column, bool descending);
    // Enter or a double click on a row.
    void RowActivated(int gridRow);

  protected:
    bool viewportEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    StringGridModel* model_;
    QString emptyText_;
};
