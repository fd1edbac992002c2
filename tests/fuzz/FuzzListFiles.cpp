// The list files: line breaks made CR LF, the text cut into entries, and read back from disk.
#include "FuzzCommon.h"
#include "records/ListFiles.h"
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const AnsiString memo = NormaliseLineBreaks(bytes);
    const std::vector<AnsiString> entries = ListEntries(memo);
    // The entries joined with CR LF give the memo text again, less a final line break.
    std::string joined;
    for (size_t i = 0; i < entries.size(); ++i)
        joined += (i ? "\r\n" : "") + entries[i];
    std::string_view expected(memo);
    if (expected.size() >= 2 && expected.substr(expected.size() - 2) == "\r\n") expected.remove_suffix(2);
    if (joined != expected) std::abort();
    if (NormaliseLineBreaks(memo) != memo) std::abort();

    const std::string path = ScratchFolder() + "/types1.txt";
    WriteScratch(path, bytes);
    AnsiString read;
    if (!ReadListFile(path, read) || read != memo) std::abort();
    return 0;
}
