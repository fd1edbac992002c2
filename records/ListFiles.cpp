/*
 * Reads and writes the two list files as text whose lines break with CR LF, and splits such text
 * into entries. ReadListFile normalises every line break on the way in, and WriteListFile writes
 * the bytes as they are. Both reword a file error with the path while keeping its error code.
 */
#include "records/ListFiles.h"
#include "platform/core/Exception.h"
#include "platform/core/SafeFile.h"

// Each entry ends with CR LF, so ListEntries yields exactly the three types.
const char* const kDesignedTypesText = "Sit and Go\r\nOnline tournament\r\nLive tournament\r\n";
// Ends with an empty line, so its last entry is an empty text.
const char* const kDesignedCurrenciesText = "US$\r\nR$\r\n\x80\r\n\r\n";

AnsiString NormaliseLineBreaks(std::string_view bytes) {
    AnsiString out;
    // The extra sixteenth is room for the LFs that lone CRs and LFs gain.
    out.reserve(bytes.size() + bytes.size() / 16);
    for (size_t i = 0; i < bytes.size(); ++i) {
        char c = bytes[i];
        if (c == '\r') {
            // A CR LF pair becomes one break, not two: "a\rb\n\r\n" gives "a\r\nb\r\n\r\n".
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
            out += "\r\n";
        } else if (c == '\n') {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

// "a\r\n\r\n" gives "a" and ""; an empty text gives no entries.
std::vector<AnsiString> ListEntries(std::string_view memoText) {
    std::vector<AnsiString> entries;
    size_t pos = 0;
    while (pos < memoText.size()) {
        size_t br = memoText.find("\r\n", pos);
        if (br == std::string_view::npos) {
            entries.emplace_back(memoText.substr(pos));
            break;
        }
        entries.emplace_back(memoText.substr(pos, br - pos));
        pos = br + 2;
    }
    return entries;
}

bool ReadListFile(const std::string& path, AnsiString& memoText) {
    std::string content;
    try {
        // False means the file is missing; a read failure raises instead.
        if (!ReadWholeFile(path, content)) return false;
    } catch (const EFileError& e) {
        throw EFileError(CannotOpenFileMessage(path, SystemErrorText(e.ErrorCode())), e.ErrorCode());
    }
    memoText = NormaliseLineBreaks(content);
    return true;
}

void WriteListFile(const std::string& path, std::string_view memoText) {
    try {
        ReplaceFile(path, memoText);
    } catch (const EFileError& e) {
        throw EFileError(CannotCreateFileMessage(path, SystemErrorText(e.ErrorCode())), e.ErrorCode());
    }
}
