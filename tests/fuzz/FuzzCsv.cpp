// Any bytes given to the CSV reader: it refuses or builds entries, never crashes, and everything it
// builds can be added to a master table and written out again.
#include "platform/core/Locale.h"
#include "records/Csv.h"
#include "records/DataFiles.h"
#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool localeSet = [] {
        SetUserLocale({',', QStringLiteral("dd.MM.yyyy")});
        return true;
    }();
    (void)localeSet;
    TStringGrid master(kColumnCount, 2);
    WriteTitles(master);
    {
        CsvImport import;
        ReadCsv(std::string_view(reinterpret_cast<const char*>(data), size), master, import);
        (void)import.Summary(false);
        import.AddTo(master, true);
    }
    std::string text, binary;
    SerializeEntries(master, text, binary);
    (void)CsvOf(master);
    ReleaseEntries(master);
    return 0;
}
