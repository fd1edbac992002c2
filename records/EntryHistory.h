#pragma once
// The changes made to the master table, kept so that each can be taken back and made again, as far
// back as the program has run. A change is rows out and rows in: an add puts one in, a delete takes
// some out, a modify does both at one row, an import puts many in at the end. The entries a change
// took out are kept with their records, so that undoing it puts the very same entries back.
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
    EntryHistory();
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

  private:
    struct Step;
    std::vector<std::unique_ptr<Step>> done_, undone_;
};
