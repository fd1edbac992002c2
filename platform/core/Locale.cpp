/*
 * Keeps one locale for the whole process, built from the system's on first use unless
 * SetUserLocale installed another first. The system settings are not read again after that.
 */
#include "platform/core/Locale.h"
#include "platform/core/AnsiString.h"
#include <QLocale>
#include <optional>

namespace {
std::optional<UserLocale>& Installed() {
    static std::optional<UserLocale> locale;
    return locale;
}
} // namespace

QString WidenYear(const QString& pattern) {
    QString out;
    for (qsizetype i = 0; i < pattern.size();) {
        if (pattern[i] == QLatin1Char('\'')) { // quoted text stays as it is
            // A quote that is never closed runs to the end of the pattern.
            qsizetype j = pattern.indexOf(QLatin1Char('\''), i + 1);
            j = (j < 0) ? pattern.size() : j + 1;
            out += pattern.mid(i, j - i);
            i = j;
            continue;
        }
        if (pattern[i] == QLatin1Char('y')) {
            qsizetype j = i;
            while (j < pattern.size() && pattern[j] == QLatin1Char('y')) ++j;
            // Runs shorter than four widen: "d/M/yy" gives "d/M/yyyy", and a lone "y" also becomes
            // "yyyy"; runs of four or more stay.
            out += (j - i < 4) ? QStringLiteral("yyyy") : pattern.mid(i, j - i);
            i = j;
            continue;
        }
        out += pattern[i++];
    }
    return out;
}

UserLocale SystemUserLocale() {
    QLocale system = QLocale::system();
    UserLocale locale;
    QString point = system.decimalPoint();
    // Only a one-character separator that AnsiByteOf maps to a byte replaces the default '.'.
    if (point.size() == 1) {
        if (auto b = AnsiByteOf(point[0].unicode())) locale.decimalSeparator = *b;
    }
    locale.shortDatePattern = WidenYear(system.dateFormat(QLocale::ShortFormat));
    return locale;
}

const UserLocale& CurrentLocale() {
    auto& locale = Installed();
    if (!locale) locale = SystemUserLocale();
    return *locale;
}

void SetUserLocale(const UserLocale& locale) { Installed() = locale; }
