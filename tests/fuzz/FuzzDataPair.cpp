// The data pair loader on any two files, then the filters over what it loaded.
// Input: a 2-byte little-endian length of the text file, the text file, the binary file.
#include "FuzzCommon.h"
#include "analysis/Filters.h"
#include "records/DataFiles.h"
#include "records/EntryTable.h"
#include <cstdint>
#include <cstring>
#include <filesystem>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    UseFuzzLocale();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const size_t split = std::min<size_t>(size - 2, size_t(data[0]) | size_t(data[1]) << 8);
    const std::string_view text(reinterpret_cast<const char*>(data) + 2, split);
    const std::string_view binary(reinterpret_cast<const char*>(data) + 2 + split, size - 2 - split);
    const std::string& folder = ScratchFolder();
    WriteScratch(folder + "/dados.kvr", text);
    WriteScratch(folder + "/dados.kvb", binary);

    TStringGrid master(kColumnCount, 2), view(kColumnCount, 2);
    WriteTitles(master);
    DataFiles files(folder);
    const AnsiString notice = files.LoadData(master);
    const int entries = EntryCount(master);
    if (entries > 0) {
        // What loaded is the start of the binary file, record for record.
        std::string outText, outBinary;
        SerializeEntries(master, outText, outBinary);
        if (outBinary.size() > binary.size() ||
            std::memcmp(outBinary.data(), binary.data(), outBinary.size()) != 0)
            std::abort();
        FilterValues filters;
        filters.fromActive = filters.toActive = true;
        filters.from.date = QDate(1990, 1, 1);
        filters.to.date = QDate(2050, 1, 1);
        ApplyFilters(master, view, filters);
    }
    ReleaseEntries(master);
    // Keep the folder free of the copies that a mismatched pair leaves.
    if (!notice.empty()) {
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (name != "dados.kvr" && name != "dados.kvb") std::filesystem::remove(entry.path());
        }
    }
    return 0;
}
