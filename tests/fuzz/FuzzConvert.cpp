// The number and date conversions: integers, floats and their text, packed and short dates.
#include "FuzzCommon.h"
#include "platform/core/Convert.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exception.h"
#include <cmath>
#include <cstdlib>
#include <cstring>

// Set once before any input, so every date below is read and written as M/d/yyyy with a full stop.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    UseFuzzLocale();
    return 0;
}

namespace {
// FloatToStr keeps 15 significant digits, so its text may differ from the value in the last
// places; a relative gap of 1e-14 allows for that but still catches a wrong digit or exponent.
void CheckFloatText(double value, char separator) {
    if (!std::isfinite(value)) return;
    // Every float text the program writes must read back, close to the value.
    const AnsiString text = FloatToStr(value, separator);
    const auto back = TryStrToFloat(text, separator);
    if (!back) std::abort();
    if (*back != value && std::fabs(*back - value) > std::fabs(value) * 1e-14) std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    // A valid integer must survive a print and a second read, and any text that TryStrToInt
    // refuses must make StrToInt throw EConvertError; reaching std::abort means it returned.
    if (auto n = TryStrToInt(text)) {
        if (StrToInt(std::to_string(*n)) != *n) std::abort();
    } else {
        try {
            StrToInt(text);
            std::abort();
        } catch (const EConvertError&) {
        }
    }
    for (char separator : {'.', ','}) {
        if (auto value = TryStrToFloat(text, separator)) CheckFloatText(*value, separator);
    }
    // The first 8 bytes taken as a raw double reach values that text rarely gives, such as
    // denormals and the largest doubles.
    if (size >= 8) {
        double raw;
        std::memcpy(&raw, data, 8);
        CheckFloatText(raw, '.');
        FormatFixed(raw, 2);
    }
    if (size >= 4) {
        int32_t packed;
        std::memcpy(&packed, data, 4);
        // A packed date that unpacks must pack back to the same bits, and its short date text must
        // read back to the same day.
        if (auto when = FileDateToDateTime(packed)) {
            if (DateTimeToFileDate(*when) != packed) std::abort();
            const AnsiString shown = DateToStr(when->date);
            if (StrToDate(shown) != when->date) std::abort();
        }
    }
    if (auto date = StrToDate(text)) {
        if (!date->isValid()) std::abort();
        DateToStr(*date);
    }
    return 0;
}
