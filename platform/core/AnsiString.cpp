/*
 * Converts Windows-1252 bytes to Unicode and back through one table shared by both directions:
 * bytes 0x80 to 0x9F are looked up, every other byte keeps its value, and encoding scans the table
 * for characters outside those ranges.
 */
#include "platform/core/AnsiString.h"
#include <QList>

namespace {
// Unicode code points of the bytes 0x80 to 0x9F; the unassigned ones keep their own value.
constexpr char16_t kHighTable[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char16_t CharOf(unsigned char b) { return (b >= 0x80 && b < 0xA0) ? kHighTable[b - 0x80] : char16_t(b); }
} // namespace

QString ToUnicode(std::string_view bytes) {
    QString out;
    // One character per byte, so the length is known up front and the loop writes in place.
    out.resize(qsizetype(bytes.size()));
    QChar* d = out.data();
    for (size_t i = 0; i < bytes.size(); ++i) d[i] = QChar(CharOf(static_cast<unsigned char>(bytes[i])));
    return out;
}

std::optional<char> AnsiByteOf(char32_t ch) {
    if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF)) return char(ch);
    for (int i = 0; i < 32; ++i)
        if (kHighTable[i] == ch) return char(0x80 + i);
    return std::nullopt;
}

std::optional<AnsiString> FromUnicode(const QString& text) {
    AnsiString out;
    out.reserve(size_t(text.size()));
    // toUcs4 joins surrogate pairs, so a character above U+FFFF reaches AnsiByteOf whole and fails
    // as one.
    for (char32_t ch : text.toUcs4()) {
        auto b = AnsiByteOf(ch);
        if (!b) return std::nullopt;
        out.push_back(*b);
    }
    return out;
}

