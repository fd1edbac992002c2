#pragma once
// Entries as CSV, for spreadsheets and other trackers: UTF-8 without a byte-order mark, fields
// quoted where needed with quotes doubled inside, lines ending in CR LF, one heading line.
// Writing lives in CsvWriter.cpp, reading in CsvReader.cpp; what an imported line becomes is the
// import core's (ImportCore.h).
#include "platform/core/StringGrid.h"
#include "records/EntryTable.h"
#include "records/ImportCore.h"
#include <cstdint>
#include <functional>
#include <string>

extern const char* const CsvHeading; // without its line end

// The CSV of the entry rows of either table, in table order, heading first.
std::string CsvOf(const TStringGrid& table);
// Calls `sink` with the CSV in pieces of about a megabyte, so that a large table needs no second
// copy of itself in memory.
void WriteCsv(const TStringGrid& table, const std::function<void(std::string_view)>& sink);
// Whether a text field is written with an apostrophe in front, so that a spreadsheet does not take
// it for a formula: a text that starts with "=", "+", "-", "@", a tab or a CR after its leading
// apostrophes. The import drops one leading apostrophe from such a field, so texts come back byte
// for byte, apostrophes of their own included.
bool CsvFormulaGuarded(std::string_view text);
// Writes the CSV of `table` into what `path` names (platform/core/NamedFile): a file is replaced
// safely. Raises Exception naming the file and the reason.
void ExportCsv(const TStringGrid& table, const std::string& path);

// A checked CSV file: the entries it holds, built as the add command builds them, and the lines
// that were refused (the heading's as line 1). Nothing reaches the master table until AddTo.
using CsvImport = EntryImport;
using CsvRefusal = ImportRefusal;
using CsvProgress = ImportProgress; // done and total in bytes

// Checks every line of `content` and builds the accepted entries into `result`; `master` is only
// read, for the entries already here. Returns false when `progress` cancelled, and then leaves
// `result` empty.
bool ReadCsv(std::string_view content, const TStringGrid& master, CsvImport& result,
             const CsvProgress& progress = {});
// The same for a file, read a window at a time. Raises EFileError when it cannot be read, or when
// another program cuts it short while it is read.
bool ImportCsvFile(const std::string& path, const TStringGrid& master, CsvImport& result,
                   const CsvProgress& progress = {});

// For tests: the bytes read at a time (0: the usual size).
void SetCsvReadWindow(size_t window);
