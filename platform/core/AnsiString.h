#pragma once
// Texts are byte strings in Windows-1252, as in every file the program reads and writes.
// They become Unicode only where a widget shows or takes them.
#include <QString>
#include <optional>
#include <string>
#include <string_view>

using AnsiString = std::string;

// Every byte maps to one character; the five bytes that Windows-1252 leaves unassigned
// map to the C1 control with the same value, so every byte round-trips.
QString ToUnicode(std::string_view bytes);

// The character's byte, or nothing when Windows-1252 cannot hold it.
std::optional<char> AnsiByteOf(char32_t ch);

// The whole text in Windows-1252, or nothing when any character cannot be held.
std::optional<AnsiString> FromUnicode(const QString& text);

// Removes the leading and trailing bytes whose value is 32 or less.
// Inline: it runs for nearly every cell read or written.
inline std::string_view TrimView(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && static_cast<unsigned char>(text[b]) <= 32) ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= 32) --e;
    return text.substr(b, e - b);
}
inline AnsiString Trim(std::string_view text) { return AnsiString(TrimView(text)); }
