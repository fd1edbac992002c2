// Any bytes given to the CSV reader: it refuses or builds entries, never crashes, and everything it
// builds can be added to a master table and written out again. Read in small windows, it finds
// exactly what one reading from start to end finds.
#include "platform/core/Locale.h"
#include "records/Csv.h"
#include "records/DataFiles.h"
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {
std::string Outcome(const CsvImport& import) {
    std::string all = import.Summary(true);
    for (const CsvRefusal& r : import.Refused())
        all += "\n" + std::to_string(r.source.line) + ": " + r.reason;
    for (int e = 0; e < import.EntryCount(); ++e) {
        all += "\n";
        for (int c = 0; c < kColumnCount; ++c)
            all.append(import.Cell(c, e)).append("|");
    }
    return all;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool localeSet = [] {
        SetUserLocale({',', QStringLiteral("dd.MM.yyyy")});
        return true;
    }();
    (void)localeSet;
    const std::string_view content(reinterpret_cast<const char*>(data), size);
    TStringGrid master(kColumnCount, 2);
    WriteTitles(master);
    {
        SetCsvReadWindow(1 + size % 48);
        CsvImport inParts;
        ReadCsv(content, master, inParts);
        SetCsvReadWindow(0);
        CsvImport import;
        ReadCsv(content, master, import);
        if (Outcome(inParts) != Outcome(import)) std::abort();
        (void)import.Summary(false);
        import.AddTo(master, true);
    }
    std::string text, binary;
    SerializeEntries(master, text, binary);
    (void)CsvOf(master);
    ReleaseEntries(master);
    return 0;
}
