/*
 * Stores a grid of text cells as one vector of rows, plus a hash map for objects outside column 0.
 * A row's texts live in one block from the grid's RowPool: a reference count, each column's end
 * offset, then all the bytes run together; a row with every cell empty holds no block. CopyRow
 * shares a block by raising its count, and any write builds a fresh block and releases the old
 * one. Each change raises the revision and tells the observer, unless it falls inside
 * BeginUpdate/EndUpdate, which reports one reset instead.
 */
#include "platform/core/StringGrid.h"
#include "platform/core/RowMemory.h"
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <new>

// For 3 columns holding "ab", "" and "xyz", ends are {2,2,5}, the bytes are "abxyz", and the
// 16-byte header plus 5 bytes makes a 21-byte block.
struct TStringGrid::Texts {
    uint32_t refs;
    uint32_t ends[1]; // colCount entries, then the bytes

    static size_t HeaderSize(int cols) { return sizeof(uint32_t) * (1 + size_t(cols)); }
    const char* Bytes(int cols) const { return reinterpret_cast<const char*>(this) + HeaderSize(cols); }
};

namespace {
// Column 2 of row 5 gives 5<<32|2. Row-based pruning reads the row back with >>32, and ReorderRows
// reads the column with & 0xffffffff.
int64_t Key(int col, int row) { return int64_t(row) << 32 | uint32_t(col); }
} // namespace

TStringGrid::TStringGrid(int colCount, int rowCount) : colCount_(colCount) { rows_.resize(size_t(rowCount)); }

TStringGrid::~TStringGrid() {
    for (Row& r : rows_) Release(r.texts);
}

// Texts shared with another table may have come from its pool: a block goes back to its own chunk.
void TStringGrid::Release(Texts* t) const {
    // The size is rebuilt from the last end offset, giving the same figure as at allocation, which
    // RowPool::Free needs to tell a chunk block from a heap block.
    if (t && --t->refs == 0) RowPool::Free(t, Texts::HeaderSize(colCount_) + t->ends[colCount_ - 1]);
}

TStringGrid::Texts* TStringGrid::MakeTexts(const std::string_view* texts) const {
    size_t total = 0;
    bool empty = true;
    for (int c = 0; c < colCount_; ++c) {
        total += texts[c].size();
        empty = empty && texts[c].empty();
    }
    // No block at all for an all-empty row; Cell then returns an empty view.
    if (empty) return nullptr;
    // Offsets are 32-bit, so a row's texts together must fit in UINT32_MAX bytes.
    if (total > UINT32_MAX) throw std::bad_alloc();
    size_t header = Texts::HeaderSize(colCount_);
    auto* t = static_cast<Texts*>(pool_.Allocate(header + total));
    if (!t) throw std::bad_alloc();
    t->refs = 1;
    char* out = reinterpret_cast<char*>(t) + header;
    uint32_t end = 0;
    for (int c = 0; c < colCount_; ++c) {
        // memcpy is skipped for empty views, whose data pointer may be null.
        if (!texts[c].empty()) std::memcpy(out + end, texts[c].data(), texts[c].size());
        end += uint32_t(texts[c].size());
        t->ends[c] = end;
    }
    return t;
}

void TStringGrid::SetRowCount(int count) {
    if (count < 0) count = 0;
    int old = RowCount();
    if (count == old) return;
    ++revision_;
    // The revision rises even inside an update; only the observer calls are held back.
    if (observer_ && !updating_) observer_->BeforeRowCountChange(old, count);
    for (int r = count; r < old; ++r) Release(rows_[size_t(r)].texts);
    rows_.resize(size_t(count));
    // Objects of columns other than 0 in rows that were cut off are dropped from the map.
    if (count < old && !otherObjects_.empty()) {
        for (auto it = otherObjects_.begin(); it != otherObjects_.end();)
            it = (int(it->first >> 32) >= count) ? otherObjects_.erase(it) : std::next(it);
    }
    if (observer_ && !updating_) observer_->AfterRowCountChange(old, count);
}

std::string_view TStringGrid::Cell(int col, int row) const {
    assert(col >= 0 && col < colCount_ && row >= 0 && row < RowCount());
    const Texts* t = rows_[size_t(row)].texts;
    if (!t) return {};
    // In the block above, column 2 begins at ends[1] = 2 and runs 5 - 2 = 3 bytes.
    uint32_t begin = col == 0 ? 0 : t->ends[col - 1];
    return std::string_view(t->Bytes(colCount_) + begin, t->ends[col] - begin);
}

void TStringGrid::SetCell(int col, int row, std::string_view text) {
    assert(col >= 0 && col < colCount_ && row >= 0 && row < RowCount());
    std::vector<std::string_view> texts(static_cast<size_t>(colCount_));
    std::string copy(text); // the text may live in the block that is replaced
    // The other cells are read from the old block, so it is released only after MakeTexts has
    // copied them.
    for (int c = 0; c < colCount_; ++c) texts[size_t(c)] = c == col ? std::string_view(copy) : Cell(c, row);
    Texts* fresh = MakeTexts(texts.data());
    Release(rows_[size_t(row)].texts);
    rows_[size_t(row)].texts = fresh;
    Notify(col, row);
}

void TStringGrid::SetRowTexts(int row, const std::string_view* texts) {
    assert(row >= 0 && row < RowCount());
    Texts* fresh = MakeTexts(texts);
    Release(rows_[size_t(row)].texts);
    rows_[size_t(row)].texts = fresh;
    Notify(-1, row);
}

void* TStringGrid::Object(int col, int row) const {
    assert(col >= 0 && col < colCount_ && row >= 0 && row < RowCount());
    if (col == 0) return rows_[size_t(row)].object0;
    auto it = otherObjects_.find(Key(col, row));
    return it == otherObjects_.end() ? nullptr : it->second;
}

void TStringGrid::SetObject(int col, int row, void* object) {
    assert(col >= 0 && col < colCount_ && row >= 0 && row < RowCount());
    if (col == 0) {
        rows_[size_t(row)].object0 = object;
    } else if (object) {
        otherObjects_[Key(col, row)] = object;
    } else {
        otherObjects_.erase(Key(col, row));
    }
}

void TStringGrid::CopyRow(int dstRow, const TStringGrid& src, int srcRow) {
    assert(src.colCount_ == colCount_);
    const Row& from = src.rows_[size_t(srcRow)];
    Row& to = rows_[size_t(dstRow)];
    // The count goes up before the release, so copying a row onto one that shares its block, or
    // onto itself, never frees the block in between.
    if (from.texts) ++from.texts->refs;
    Release(to.texts);
    to.texts = from.texts;
    to.object0 = from.object0;
    // The loop also clears stale map objects of the target row, because SetObject with null erases
    // them.
    if (!otherObjects_.empty() || !src.otherObjects_.empty()) {
        for (int c = 1; c < colCount_; ++c) SetObject(c, dstRow, src.Object(c, srcRow));
    }
    Notify(-1, dstRow);
}

void TStringGrid::TakeRow(int dstRow, TStringGrid& src, int srcRow) {
    assert(src.colCount_ == colCount_ && &src != this);
    Row& from = src.rows_[size_t(srcRow)];
    // With map objects, CopyRow adds a reference and the source then releases its own. Otherwise
    // the Row moves whole and the count does not change. Either way the source row becomes blank
    // below.
    if (!otherObjects_.empty() || !src.otherObjects_.empty()) {
        CopyRow(dstRow, src, srcRow);
        for (int c = 1; c < colCount_; ++c) src.SetObject(c, srcRow, nullptr);
        src.Release(from.texts);
    } else {
        Row& to = rows_[size_t(dstRow)];
        Release(to.texts);
        to = from;
        Notify(-1, dstRow);
    }
    from = Row{};
    src.Notify(-1, srcRow);
}

void TStringGrid::ReorderRows(int first, std::span<const int> from) {
    const size_t n = from.size();
    assert(first >= 0 && first + n <= rows_.size());
    BeginUpdate();
    // The rows are gathered from a copy, reads that do not wait on one another: following the
    // permutation's cycles in place chains every read to the one before, three times slower on a
    // million rows (ListBench).
    const std::vector<Row> taken(rows_.begin() + ptrdiff_t(first), rows_.begin() + ptrdiff_t(first + n));
    // With first=10 and from={12,10,11}, row 10 takes the old row 12, row 11 the old row 10, and
    // row 12 the old row 11, since k = from[i] - first.
    for (size_t i = 0; i < n; ++i) {
        const size_t k = size_t(from[i] - first);
        assert(k < n);
        rows_[first + i] = taken[k];
    }
    if (!otherObjects_.empty()) {
        // Inverts the permutation: in the example, to[2] = 10, so objects of the old row 12 move
        // to row 10.
        std::vector<int> to(n); // where each row went
        for (size_t i = 0; i < n; ++i)
            to[size_t(from[i] - first)] = first + int(i);
        // A new map is built because rewriting keys in place could collide with entries that have
        // not moved yet.
        std::unordered_map<int64_t, void*> moved;
        for (const auto& [key, object] : otherObjects_) {
            const int col = int(key & 0xffffffff), row = int(key >> 32);
            moved[row >= first && size_t(row - first) < n ? Key(col, to[size_t(row - first)]) : key] = object;
        }
        otherObjects_.swap(moved);
    }
    // Inside the update, these only raise the revision; the observer sees one reset at EndUpdate.
    for (size_t i = 0; i < n; ++i)
        Notify(-1, first + int(i));
    EndUpdate();
}

void TStringGrid::ClearRows(int firstRow) {
    // Rows stay in the grid, blank; column 0's object goes with Row{} and the others with the loop
    // below.
    for (int r = firstRow; r < RowCount(); ++r) {
        Row& row = rows_[size_t(r)];
        Release(row.texts);
        row = Row{};
        Notify(-1, r);
    }
    for (auto it = otherObjects_.begin(); it != otherObjects_.end();)
        it = (int(it->first >> 32) >= firstRow) ? otherObjects_.erase(it) : std::next(it);
}

void TStringGrid::BeginUpdate() {
    // A nesting count: only the outermost Begin and End reach the observer.
    if (updating_++ == 0 && observer_) observer_->BeginReset();
}

void TStringGrid::EndUpdate() {
    if (--updating_ == 0 && observer_) observer_->EndReset();
}

void TStringGrid::Notify(int col, int row) {
    ++revision_;
    if (!observer_ || updating_) return;
    observer_->CellChanged(col, row);
}

size_t TStringGrid::MemoryUsage() const {
    // Uses capacity, so reserved room counts too; a block shared with another grid is counted in
    // full by each.
    size_t bytes = rows_.capacity() * sizeof(Row);
    for (const Row& r : rows_)
        if (r.texts) bytes += Texts::HeaderSize(colCount_) + r.texts->ends[colCount_ - 1];
    return bytes;
}
