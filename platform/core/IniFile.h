#pragma once
// A settings file in the INI layout, read and written as the Windows profile functions do:
// names match without regard to case, values are read trimmed and without enclosing quotes,
// and a write touches only its own line, so lines this program does not know stay as they are.
// The file is read whole at construction; writes change memory until UpdateFile.
#include "platform/core/AnsiString.h"
#include <string>
#include <string_view>
#include <vector>

class TIniFile {
  public:
    // A missing file reads as empty; one that exists but cannot be read raises EFileError.
    explicit TIniFile(std::string fileName);

    const std::string& FileName() const { return fileName_; }

    // The default for a missing section or key, or a key line without "=";
    // a present key with an empty value gives "".
    AnsiString ReadString(std::string_view section, std::string_view key,
                          std::string_view defaultValue) const;
    // A value that is no integer gives the default.
    int ReadInteger(std::string_view section, std::string_view key, int defaultValue) const;
    bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;
    // The names of the keys of a section that have a value, in file order.
    std::vector<AnsiString> ReadKeys(std::string_view section) const;

    // Replaces the key's value, or adds the key at the end of its section, adding the
    // section at the end of the file when it is missing.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, int value);
    void WriteBool(std::string_view section, std::string_view key, bool value);

    bool Modified() const { return dirty_; }
    // Writes the file if anything was written since it was read or last updated.
    // Raises Exception "Unable to write to <file name>" when it cannot.
    void UpdateFile();

    // The longest value that a read returns.
    static constexpr size_t kMaxValueLength = 2047;

  private:
    struct Line {
        enum Kind { Blank, Section, Key } kind = Blank;
        std::string text; // without its line break
        std::string eol;  // "\r\n", "\n", or "" for a last line without one
        std::string name; // the section's or key's name, as it stands in the file
        bool hasValue = false;
        std::string value; // trimmed, quotes still on
    };

    static Line Parse(std::string text, std::string eol);
    // The line of the section's header, or -1.
    int FindSection(std::string_view section) const;
    // The key's line within the section that starts at `header`, or -1.
    int FindKey(int header, std::string_view key) const;
    int SectionEnd(int header) const; // the next header's line, or the line count

    std::string fileName_;
    std::vector<Line> lines_;
    bool dirty_ = false;
};
