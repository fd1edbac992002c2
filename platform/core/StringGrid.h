#pragma once
// A grid of text cells with one attached object per cell: the tables of entries live in two
// of these. A row's texts sit in one shared block, so copying a row into another grid costs
// a reference, not a copy of its texts; a write to a cell gives that row a block of its own.
#include "platform/core/AnsiString.h"
#include "platform/core/RowMemory.h"
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

class TStringGrid {
  public:
    // Told of every change, so that a view can follow the grid.
    class Observer {
      public:
        virtual ~Observer() = default;
        virtual void BeginReset() = 0; // many changes follow; the view rereads all at the end
        virtual void EndReset() = 0;
        virtual void BeforeRowCountChange(int oldCount, int newCount) = 0;
        virtual void AfterRowCountChange(int oldCount, int newCount) = 0;
        virtual void CellChanged(int col, int row) = 0; // col -1: the whole row
    };

    explicit TStringGrid(int colCount = 9, int rowCount = 2);
    ~TStringGrid();
    TStringGrid(const TStringGrid&) = delete;
    TStringGrid& operator=(const TStringGrid&) = delete;

    int ColCount() const { return colCount_; }
    int RowCount() const { return int(rows_.size()); }
    // New rows are blank; rows cut off are forgotten, texts and objects.
    void SetRowCount(int count);
    // Room for `count` rows, so that a table filled a row at a time is not copied as it grows.
    void ReserveRows(int count) { rows_.reserve(size_t(std::max(count, 0))); }

    // Valid until the cell's row is next written.
    std::string_view Cell(int col, int row) const;
    AnsiString Cells(int col, int row) const { return AnsiString(Cell(col, row)); }
    void SetCell(int col, int row, std::string_view text);
    // Writes all ColCount texts of a row at once.
    void SetRowTexts(int row, const std::string_view* texts);

    void* Object(int col, int row) const;
    void SetObject(int col, int row, void* object);

    // The target row takes the source row's texts and attached objects (shared, not copied).
    void CopyRow(int dstRow, const TStringGrid& src, int srcRow);
    // The same, leaving the source row blank: the texts change tables without being touched.
    void TakeRow(int dstRow, TStringGrid& src, int srcRow);
    // Rows `first` on change places in one step: row first + i takes the row that was at from[i], which
    // names every one of those rows once. Their texts and objects move with them, nothing copied.
    void ReorderRows(int first, std::span<const int> from);
    // Empties every text of the rows from `firstRow` on and drops their objects.
    void ClearRows(int firstRow);

    void SetObserver(Observer* observer) { observer_ = observer; }
    // Changes between the two calls reach the observer as one reset.
    void BeginUpdate();
    void EndUpdate();

    // Grows with every change of a text or of the row count: a reader that keeps something worked out
    // from the grid can tell whether it still holds.
    uint64_t Revision() const { return revision_; }

    // Bytes held by the grid for its rows and texts, the shared blocks counted in full.
    size_t MemoryUsage() const;
    // The memory this table's blocks come from; records made for the table may come from it too.
    RowPool& Pool() const { return pool_; }

  private:
    struct Texts; // a reference count, the end offset of each cell, then the bytes
    struct Row {
        Texts* texts = nullptr; // nullptr: all cells empty
        void* object0 = nullptr;
    };

    void Release(Texts* t) const;
    Texts* MakeTexts(const std::string_view* texts) const;
    void Notify(int col, int row);

    mutable RowPool pool_; // the rows' texts
    int colCount_;
    std::vector<Row> rows_;
    std::unordered_map<int64_t, void*> otherObjects_; // objects of columns other than 0: rare
    uint64_t revision_ = 0;
    Observer* observer_ = nullptr;
    int updating_ = 0;
};
