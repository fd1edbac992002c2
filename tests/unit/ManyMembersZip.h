#pragma once
// A zip archive of `count` empty stored members "0.txt", "1.txt", ... written byte by byte: libzip
// takes seconds to write hundreds of thousands of members. Past 65,535 members the counts stand in
// the 64-bit end records, as every zip tool writes them.
#include <cstdint>
#include <string>

namespace fixtures {

inline std::string ManyMembersZip(uint32_t count) {
    auto put = [](std::string& to, uint64_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            to += char(value >> (8 * i) & 0xFF);
    };
    std::string zip, directory;
    for (uint32_t i = 0; i < count; ++i) {
        const std::string name = std::to_string(i) + ".txt";
        const uint64_t at = zip.size();
        // Local header: version 1.0, no flags, stored, 1980-01-01, no CRC or size, the name.
        zip += "PK\3\4";
        put(zip, 10, 2), put(zip, 0, 2), put(zip, 0, 2), put(zip, 0, 2), put(zip, 0x21, 2);
        put(zip, 0, 4), put(zip, 0, 4), put(zip, 0, 4), put(zip, name.size(), 2), put(zip, 0, 2);
        zip += name;
        directory += "PK\1\2";
        put(directory, 20, 2), put(directory, 10, 2), put(directory, 0, 2), put(directory, 0, 2);
        put(directory, 0, 2), put(directory, 0x21, 2), put(directory, 0, 4), put(directory, 0, 4);
        put(directory, 0, 4), put(directory, name.size(), 2), put(directory, 0, 2), put(directory, 0, 2);
        put(directory, 0, 2), put(directory, 0, 2), put(directory, 0, 4), put(directory, at, 4);
        directory += name;
    }
    const uint64_t directoryAt = zip.size(), end64At = directoryAt + directory.size();
    zip += directory;
    const bool wide = count > 0xFFFF;
    if (wide) {
        zip += "PK\6\6";
        put(zip, 44, 8), put(zip, 45, 2), put(zip, 45, 2), put(zip, 0, 4), put(zip, 0, 4);
        put(zip, count, 8), put(zip, count, 8), put(zip, directory.size(), 8), put(zip, directoryAt, 8);
        zip += "PK\6\7";
        put(zip, 0, 4), put(zip, end64At, 8), put(zip, 1, 4);
    }
    zip += "PK\5\6";
    put(zip, 0, 2), put(zip, 0, 2), put(zip, wide ? 0xFFFF : count, 2), put(zip, wide ? 0xFFFF : count, 2);
    put(zip, directory.size(), 4), put(zip, directoryAt, 4), put(zip, 0, 2);
    return zip;
}

} // namespace fixtures
