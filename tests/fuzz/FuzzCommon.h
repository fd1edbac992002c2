#pragma once
// What every fuzz target shares: a private scratch folder and a fixed locale.
#include "platform/core/Locale.h"
#include "platform/core/SafeFile.h"
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>

// A folder of this process's own, made once and reused by every input.
inline const std::string& ScratchFolder() {
    static const std::string folder = [] {
        std::string pattern = "/tmp/kelvorn-fuzz-XXXXXX";
        if (!mkdtemp(pattern.data())) std::abort();
        return pattern;
    }();
    return folder;
}

inline void WriteScratch(const std::string& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), std::streamsize(bytes.size()));
}

inline void UseFuzzLocale() {
    SetUserLocale(UserLocale{'.', QStringLiteral("M/d/yyyy")});
}
