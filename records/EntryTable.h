#pragma once
// The shape of the two tables and the operations on their rows.
#include "records/EntryRecord.h"
#include <memory>

constexpr int kColumnCount = 9;
enum Column { ColDate, ColType, ColBuyIn, ColEntrants, ColITM, ColPlaced, ColPrize, ColTime, ColRemarks };
extern const char* const kColumnTitles[kColumnCount];

inline int EntryCount(const TStringGrid& table) { return table.RowCount() - 2; }
inline bool IsEntryRow(const TStringGrid& table, int row) { return row >= 1 && row <= table.RowCount() - 2; }

void WriteTitles(TStringGrid& table);

// Turns the blank last row into an entry row with `texts` and `record`, which the master
// table then owns; returns the row.
int AppendMasterRow(TStringGrid& master, const AnsiString (&texts)[kColumnCount],
                    std::unique_ptr<EntryRecord> record);

// Removes the entry of master row r: the rows below move up and their MasterRow follows.
// The removed record is handed back; a view may still show it until it is rebuilt.
std::unique_ptr<EntryRecord> DeleteGridRow(TStringGrid& master, int r);

// The master row of the entry that `row` of either table shows.
inline int FindMasterRow(const TStringGrid& table, int row) { return RecordOf(table, row)->masterRow; }

// Frees every record of the master table and leaves it without entries (titles kept).
void ReleaseEntries(TStringGrid& master);
