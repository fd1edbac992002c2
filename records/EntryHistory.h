#pragma once
// The changes made to the master table, kept so that each can be taken back and made again: the last
// 100, within 200 MB; the oldest go first. A change is rows out and rows in: an add puts one in, a delete
// takes some out, a modify does both at one row, an import puts many in at the end. The entries a change took
// out are kept with their records, so that undoing it puts the very same entries back.
#include "records/EntryTable.h"
#include <memory>
#include <vector>

// Takes the entries of master rows `out` (ascending) out of the table and puts the rows of `held`
// (rows 0 to n - 1, n the size of `in`) in at rows `in` (ascending, rows of the table that results);
// `held` then holds the entries taken out, in order, records and all. Every MasterRow follows.
void ExchangeRows(TStringGrid& master, const std::vector<int>& out, std::unique_ptr<TStringGrid>& held,
                  const std::vector<int>& in);

// A copy of the entry of master row `r`, texts and a record of its own, in row 0 of a new table.
std::unique_ptr<TStringGrid> CopyOfEntry(const TStringGrid& master, int r);

// "3 tournaments", "1 tournament", "2,000 tournaments".
AnsiString TournamentCount(size_t count);

class EntryHistory {
  public:
    static constexpr size_t kMaxSteps = 100;
    static constexpr size_t kMaxBytes = size_t(200) << 20;

    explicit EntryHistory(size_t maxSteps = kMaxSteps, size_t maxBytes = kMaxBytes);
    ~EntryHistory();
    EntryHistory(const EntryHistory&) = delete;
    EntryHistory& operator=(const EntryHistory&) = delete;

    // A change just made, named for the menu ("delete of 3 tournaments"): the entries in `removed`
    // (rows 0 to n - 1) stood at rows `before` of the table before it; those it put in stand at rows
    // `after` now. Changes undone before it can no longer be made again.
    void Record(AnsiString what, std::vector<int> before, std::unique_ptr<TStringGrid> removed,
                std::vector<int> after);

    bool CanUndo() const { return !done_.empty(); }
    bool CanRedo() const { return !undone_.empty(); }
    const AnsiString& UndoWhat() const; // empty when there is nothing to undo
    const AnsiString& RedoWhat() const;

    // Takes the last change back in the master table, or makes the last change undone again. The
    // entries that leave the table stay alive in the history: a view may show them until rebuilt.
    void Undo(TStringGrid& master);
    void Redo(TStringGrid& master);

    // How many of the oldest changes were let go since the last call, to stay within the bounds; the
    // newest change is always kept, however large. Then the line that tells the player so.
    size_t TakeDropped();
    AnsiString DroppedText(size_t dropped) const;
    size_t Bytes() const { return bytes_; } // what the kept changes hold, roughly

  private:
    struct Step;
    void Bound();
    size_t maxSteps_, maxBytes_;
    std::vector<std::unique_ptr<Step>> done_, undone_;
    size_t bytes_ = 0, dropped_ = 0;
};
