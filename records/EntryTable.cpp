/*
 * Column titles and the row operations of the master table. Row 0 holds the titles, rows 1 to
 * RowCount - 2 hold entries, and the last row is blank. Each entry row owns the EntryRecord in its
 * column 0, whose masterRow must equal its row.
 */
#include "records/EntryTable.h"

const char* const kColumnTitles[kColumnCount] = {"Date",   "Type",  "Buy-in", "Entrants", "ITM",
                                                 "Placed", "Prize", "Time",   "Remarks"};

void WriteTitles(TStringGrid& table) {
    std::string_view titles[kColumnCount];
    for (int c = 0; c < kColumnCount; ++c)
        titles[c] = kColumnTitles[c];
    table.SetRowTexts(0, titles);
}

int AppendMasterRow(TStringGrid& master, const AnsiString (&texts)[kColumnCount],
                    std::unique_ptr<EntryRecord> record) {
    master.SetRowCount(master.RowCount() + 1);
    // The blank row becomes the entry, and the added row is the new blank one.
    int r = master.RowCount() - 2;
    std::string_view views[kColumnCount];
    for (int c = 0; c < kColumnCount; ++c)
        views[c] = texts[c];
    master.SetRowTexts(r, views);
    record->masterRow = r;
    master.SetObject(0, r, record.release());
    return r;
}

std::unique_ptr<EntryRecord> DeleteGridRow(TStringGrid& master, int r) {
    // Taken before the rows below shift over it.
    std::unique_ptr<EntryRecord> removed(RecordOf(master, r));
    master.BeginUpdate();
    for (int i = r + 1; i < master.RowCount(); ++i) master.CopyRow(i - 1, master, i);
    master.SetRowCount(master.RowCount() - 1);
    for (int i = r; i <= master.RowCount() - 2; ++i) RecordOf(master, i)->masterRow = i;
    master.EndUpdate();
    return removed;
}

void ReleaseEntries(TStringGrid& master) {
    for (int r = 1; r <= master.RowCount() - 2; ++r) delete RecordOf(master, r);
    master.BeginUpdate();
    // Two rows, titles and blank row, make EntryCount 0.
    master.SetRowCount(1);
    master.SetRowCount(2);
    master.EndUpdate();
}
