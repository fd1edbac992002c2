#pragma once
// Date-time values as the pickers hold them, the packed DOS date-time, the short date text.
#include "platform/core/AnsiString.h"
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <cstdint>
#include <functional>
#include <optional>

struct TDateTime {
    QDate date;
    QTime time{0, 0};
    bool operator==(const TDateTime&) const = default;
};

// The clock; tests set their own "now".
QDateTime Now();
QDate Today();
void SetClock(std::function<QDateTime()> clock); // an empty function restores the system clock

// The 32-bit DOS date-time; 0 for a year outside 1980 to 2107.
int32_t DateTimeToFileDate(const TDateTime& value);
// The date-time that a packed value stands for, or nothing when it names no valid date.
std::optional<TDateTime> FileDateToDateTime(int32_t packed);

// The short date text of the user's locale.
AnsiString DateToStr(const QDate& date);
// A date in the user's short date pattern, or nothing.
std::optional<QDate> StrToDate(std::string_view text);
