#pragma once
// Number conversion with the platform's messages. Nothing here goes through the C library's
// locale, which the toolkit switches to the environment's.
#include "platform/core/AnsiString.h"
#include <cstdint>
#include <optional>

// A signed 32-bit integer: optional blanks, an optional sign, decimal digits.
// Raises EConvertError "'<text>' is not a valid integer value".
int32_t StrToInt(std::string_view text);
std::optional<int32_t> TryStrToInt(std::string_view text);

// A 64-bit float read with the user's decimal separator (digits, at most one separator,
// an optional exponent). Raises EConvertError "'<text>' is not a valid floating point value".
double StrToFloat(std::string_view text);
std::optional<double> TryStrToFloat(std::string_view text, char decimalSeparator);

// The shortest general text of a float: 15 significant digits, the user's separator.
AnsiString FloatToStr(double value);
AnsiString FloatToStr(double value, char decimalSeparator);

// An integer with its thousands grouped, for sentences: "2,000", "-1,234,567".
AnsiString Grouped(int64_t n, char separator = ',');

// printf("%.Nf") with a full stop, whatever the locale.
AnsiString FormatFixed(double value, int decimals);
