// Settings files read as the profile functions read them, with a write on top.
// Input: a line giving the section and key to look up, then the file.
#include "FuzzCommon.h"
#include "platform/core/Exception.h"
#include "platform/core/IniFile.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    UseFuzzLocale();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t nl = input.find('\n');
    std::string_view lookup = nl == input.npos ? std::string_view() : input.substr(0, nl);
    const std::string_view file = nl == input.npos ? input : input.substr(nl + 1);
    const size_t eq = lookup.find('=');
    const std::string section(lookup.substr(0, eq)), key(eq == lookup.npos ? "" : lookup.substr(eq + 1));

    const std::string path = ScratchFolder() + "/options.ini";
    WriteScratch(path, file);
    TIniFile ini(path);
    for (const char* s : {"Filters", "AddTourney", "Windows", section.c_str()}) {
        for (const char* k : {"type_str", "buyin_value", "top", key.c_str()}) {
            const AnsiString value = ini.ReadString(s, k, "default");
            if (value.size() > TIniFile::kMaxValueLength) std::abort();
            ini.ReadInteger(s, k, 7);
            ini.ReadBool(s, k, false);
        }
    }
    // A written value reads back as written.
    ini.WriteString("Filters", "type_str", "Sit and Go");
    if (section.find_first_of("[]\r\n") == std::string::npos &&
        key.find_first_of("=\r\n[") == std::string::npos && !section.empty() && !key.empty() &&
        section.front() > ' ' && section.back() > ' ' && key.front() > ' ' && key.back() > ' ' &&
        key.front() != ';') {
        ini.WriteString(section, key, "42");
        if (ini.ReadString(section, key, "") != "42") std::abort();
    }
    return 0;
}
