#pragma once
// The user's regional settings, read once at start-up. Tests install their own.
#include <QString>

struct UserLocale {
    char decimalSeparator = '.';
    QString shortDatePattern = QStringLiteral("M/d/yyyy"); // a QDate format pattern
};

// The locale in force; the system's until SetUserLocale is called.
const UserLocale& CurrentLocale();
void SetUserLocale(const UserLocale& locale);

// The system locale (LC_ALL, LC_NUMERIC, LC_TIME, LANG), its year widened to four digits.
UserLocale SystemUserLocale();

// A two-digit year reads back in the wrong century: "yy" becomes "yyyy".
QString WidenYear(const QString& pattern);
