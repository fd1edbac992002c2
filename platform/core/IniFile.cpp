/*
 * Keeps the settings file as a list of parsed lines that also hold their own text and line break,
 * so UpdateFile writes unknown and unchanged lines back exactly. Reads search the lines in order:
 * FindSection finds the first matching header, SectionEnd the next header, and FindKey the first
 * matching key between the two. A write reparses the one line it changes or inserts a new line,
 * and sets the dirty flag. UpdateFile joins every line's text and break and replaces the file in
 * one piece.
 */
#include "platform/core/IniFile.h"
#include "platform/core/Convert.h"
#include "platform/core/Exception.h"
#include "platform/core/SafeFile.h"
#include <charconv>
#include <unistd.h>

namespace {
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Only ASCII letters fold; any other byte, non-ASCII ones included, must match exactly.
char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    return true;
}
} // namespace

TIniFile::TIniFile(std::string fileName) : fileName_(std::move(fileName)) {
    std::string content;
    // A file that ReadWholeFile reports as absent leaves no lines, so every read returns its
    // default.
    if (!ReadWholeFile(fileName_, content)) return;
    size_t pos = 0;
    while (pos < content.size()) {
        size_t nl = content.find('\n', pos);
        if (nl == std::string::npos) {
            lines_.push_back(Parse(content.substr(pos), ""));
            break;
        }
        // A "\r\n" break keeps its "\r" out of the text: "a=1\r\n" stores text "a=1" and eol
        // "\r\n".
        size_t end = (nl > pos && content[nl - 1] == '\r') ? nl - 1 : nl;
        lines_.push_back(Parse(content.substr(pos, end - pos), content.substr(end, nl + 1 - end)));
        pos = nl + 1;
    }
}

TIniFile::Line TIniFile::Parse(std::string text, std::string eol) {
    Line line;
    std::string_view t = TrimBlanks(text);
    if (!t.empty()) {
        size_t close = t.rfind(']');
        // The last "]" closes the name, so "[a]b]" names "a]b"; "[a" without any "]" is read as a
        // key line.
        if (t.front() == '[' && close != std::string_view::npos && close > 0) {
            line.kind = Line::Section;
            line.name = t.substr(1, close - 1);
        } else {
            // Any other line is a key; one without "=" has no value and reads as missing.
            line.kind = Line::Key;
            // Only the first "=" splits: "k=a=b" gives name "k" and value "a=b".
            size_t eq = t.find('=');
            if (eq == std::string_view::npos) {
                line.name = t;
            } else {
                line.name = TrimBlanks(t.substr(0, eq));
                line.value = TrimBlanks(t.substr(eq + 1));
                line.hasValue = true;
            }
        }
    }
    line.text = std::move(text);
    line.eol = std::move(eol);
    return line;
}

int TIniFile::FindSection(std::string_view section) const {
    for (size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].kind == Line::Section && SameName(lines_[i].name, section)) return int(i);
    return -1;
}

int TIniFile::SectionEnd(int header) const {
    size_t i = size_t(header) + 1;
    while (i < lines_.size() && lines_[i].kind != Line::Section)
        ++i;
    return int(i);
}

int TIniFile::FindKey(int header, std::string_view key) const {
    for (int i = header + 1, end = SectionEnd(header); i < end; ++i)
        if (lines_[size_t(i)].kind == Line::Key && SameName(lines_[size_t(i)].name, key)) return i;
    return -1;
}

AnsiString TIniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const {
    int header = FindSection(TrimBlanks(section));
    int at = header < 0 ? -1 : FindKey(header, TrimBlanks(key));
    if (at < 0 || !lines_[size_t(at)].hasValue) {
        // The profile functions drop a default's trailing blanks.
        while (!defaultValue.empty() && defaultValue.back() == ' ')
            defaultValue.remove_suffix(1);
        // Defaults and values alike are cut to kMaxValueLength bytes.
        return AnsiString(defaultValue.substr(0, kMaxValueLength));
    }
    std::string_view value = lines_[size_t(at)].value;
    // One pair of matching quotes is removed: "x" in double quotes gives x, while a value opened
    // with one kind of quote and closed with the other stays as it is.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return AnsiString(value.substr(0, kMaxValueLength));
}

std::vector<AnsiString> TIniFile::ReadKeys(std::string_view section) const {
    std::vector<AnsiString> keys;
    const int header = FindSection(TrimBlanks(section));
    if (header < 0) return keys;
    for (int i = header + 1, end = SectionEnd(header); i < end; ++i)
        if (lines_[size_t(i)].kind == Line::Key && lines_[size_t(i)].hasValue) keys.push_back(lines_[size_t(i)].name);
    return keys;
}

int TIniFile::ReadInteger(std::string_view section, std::string_view key, int defaultValue) const {
    // The string is read with an empty default, and whatever TryStrToInt does not accept gives
    // defaultValue.
    return TryStrToInt(ReadString(section, key, "")).value_or(defaultValue);
}

bool TIniFile::ReadBool(std::string_view section, std::string_view key, bool defaultValue) const {
    // Any nonzero integer is true; a missing or non-integer value gives the default as 1 or 0.
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    section = TrimBlanks(section);
    key = TrimBlanks(key);
    dirty_ = true;
    int header = FindSection(section);
    if (header < 0) {
        // A last line without a break gets one first, or the new header would be joined onto its
        // end.
        if (!lines_.empty() && lines_.back().eol.empty()) lines_.back().eol = "\r\n";
        lines_.push_back(Parse("[" + std::string(section) + "]", "\r\n"));
        lines_.push_back(Parse(std::string(key) + "=" + std::string(value), "\r\n"));
        return;
    }
    int at = FindKey(header, key);
    if (at >= 0) {
        Line& line = lines_[size_t(at)];
        // The name keeps its spelling in the file, so writing "KEY" over "key" leaves "key=...";
        // the old line break is kept.
        line = Parse(line.name + "=" + std::string(value), std::move(line.eol));
        return;
    }
    // After the section's last line that is not blank, so that blank lines keep separating it
    // from the next section.
    int last = header;
    // Header at 0, a key at 1, a blank at 2 and the next header at 3 give last = 1, so the new key
    // goes in at 2, before the blank.
    for (int i = header + 1, end = SectionEnd(header); i < end; ++i)
        if (lines_[size_t(i)].kind != Line::Blank) last = i;
    // As for a new section, a line without a break must get one before a line follows it.
    if (lines_[size_t(last)].eol.empty()) lines_[size_t(last)].eol = "\r\n";
    lines_.insert(lines_.begin() + last + 1, Parse(std::string(key) + "=" + std::string(value), "\r\n"));
}

void TIniFile::WriteInteger(std::string_view section, std::string_view key, int value) {
    char buf[16];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    WriteString(section, key, std::string_view(buf, size_t(r.ptr - buf)));
}

void TIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

void TIniFile::UpdateFile() {
    if (!dirty_) return;
    std::string content;
    for (const Line& line : lines_)
        content += line.text + line.eol;
    const AnsiString failure = "Unable to write to " + fileName_;
    // A read-only file is refused, not replaced behind the user's back.
    if (access(fileName_.c_str(), F_OK) == 0 && access(fileName_.c_str(), W_OK) != 0)
        throw Exception(failure);
    try {
        ReplaceFile(fileName_, content);
    } catch (const Exception&) {
        // Every failure is raised again with the fixed message; dirty_ stays true, so a later
        // UpdateFile tries again.
        throw Exception(failure);
    }
    dirty_ = false;
}
