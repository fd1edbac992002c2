#pragma once
// The list files "types1.txt" (tournament types) and "types2.txt" (currency strings): the
// exact text of their editors, one entry per line, lines separated by CR LF.
#include "platform/core/AnsiString.h"
#include <string>
#include <string_view>
#include <vector>

// The lists in force when their file is missing.
extern const char* const kDesignedTypesText;
extern const char* const kDesignedCurrenciesText;

// CR LF, LF alone and CR alone all become CR LF.
AnsiString NormaliseLineBreaks(std::string_view bytes);

// The lines of a CR LF text: a final line break starts no further entry, but an empty line
// before it is an entry of its own.
std::vector<AnsiString> ListEntries(std::string_view memoText);

// The file's whole content with its line breaks normalised, or false when it is missing.
// Raises EFileError 'Cannot open file "<full path>". <reason>' when it cannot be read.
bool ReadListFile(const std::string& path, AnsiString& memoText);

// Creates or replaces the file with the text's bytes as they are.
// Raises EFileError 'Cannot create file "<full path>". <reason>' when it cannot.
void WriteListFile(const std::string& path, std::string_view memoText);
