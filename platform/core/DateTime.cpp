#include "platform/core/DateTime.h"
#include "platform/core/Locale.h"
#include <QLocale>
#include <optional>
#include <unordered_map>
#include <vector>

namespace {
std::function<QDateTime()>& Clock() {
    static std::function<QDateTime()> clock;
    return clock;
}
} // namespace

QDateTime Now() { return Clock() ? Clock()() : QDateTime::currentDateTime(); }
QDate Today() { return Now().date(); }
void SetClock(std::function<QDateTime()> clock) { Clock() = std::move(clock); }

int32_t DateTimeToFileDate(const TDateTime& value) {
    if (!value.date.isValid()) return 0;
    int year = 0, month = 0, day = 0;
    value.date.getDate(&year, &month, &day); // once: each of year(), month() and day() works it out anew
    if (year < 1980 || year > 2107) return 0;
    const QTime t = value.time.isValid() ? value.time : QTime(0, 0);
    uint32_t date = uint32_t((year - 1980) << 9 | month << 5 | day);
    uint32_t time = uint32_t(t.hour() << 11 | t.minute() << 5 | t.second() / 2);
    return int32_t(date << 16 | time);
}

std::optional<TDateTime> FileDateToDateTime(int32_t packed) {
    uint32_t v = uint32_t(packed);
    uint32_t date = v >> 16, time = v & 0xFFFF;
    QDate d(int(date >> 9) + 1980, int(date >> 5 & 15), int(date & 31));
    QTime t(int(time >> 11), int(time >> 5 & 63), int(time & 31) * 2);
    if (!d.isValid() || !t.isValid()) return std::nullopt;
    return TDateTime{d, t};
}

namespace {
// A short date pattern made only of day, month and year numbers and signs between them ("M/d/yyyy",
// "dd.MM.yyyy"), taken apart once, so that a date is written here: through the locale each date
// costs a thousand times more. Any other pattern (names, quoted text, a locale with other digits)
// is left to the locale.
class NumericDatePattern {
  public:
    explicit NumericDatePattern(const QString& pattern) {
        if (QLocale::system().zeroDigit() != QStringLiteral("0")) return;
        for (qsizetype i = 0; i < pattern.size();) {
            const char16_t c = pattern[i].unicode();
            qsizetype run = 1;
            while (i + run < pattern.size() && pattern[i + run] == pattern[i])
                ++run;
            if (c == 'd' && run <= 2) {
                parts_.push_back({run == 1 ? Day : Day2, 0});
            } else if (c == 'M' && run <= 2) {
                parts_.push_back({run == 1 ? Month : Month2, 0});
            } else if (c == 'y' && (run == 2 || run == 4)) {
                parts_.push_back({run == 2 ? Year2 : Year4, 0});
            } else if (c >= 0x20 && c < 0x7F && c != '\'' && !(c >= 'a' && c <= 'z') && !(c >= 'A' && c <= 'Z')) {
                for (qsizetype k = 0; k < run; ++k)
                    parts_.push_back({Sign, char(c)});
            } else {
                parts_.clear();
                return;
            }
            i += run;
        }
        usable_ = !parts_.empty();
    }

    // False when the pattern or the year is not one written here.
    bool Write(const QDate& date, AnsiString& text) const {
        if (!usable_) return false;
        int y = 0, m = 0, d = 0;
        date.getDate(&y, &m, &d);
        if (y < 1000 || y > 9999) return false;
        char out[64];
        size_t n = 0;
        const auto two = [&](int v) {
            out[n++] = char('0' + v / 10);
            out[n++] = char('0' + v % 10);
        };
        const auto one = [&](int v) {
            if (v >= 10) out[n++] = char('0' + v / 10);
            out[n++] = char('0' + v % 10);
        };
        for (const auto& [kind, sign] : parts_) {
            if (n + 4 > sizeof out) return false;
            switch (kind) {
            case Day: one(d); break;
            case Day2: two(d); break;
            case Month: one(m); break;
            case Month2: two(m); break;
            case Year2: two(y % 100); break;
            case Year4:
                two(y / 100);
                two(y % 100);
                break;
            case Sign: out[n++] = sign; break;
            }
        }
        text.assign(out, n);
        return true;
    }

  private:
    enum Kind : uint8_t { Day, Day2, Month, Month2, Year2, Year4, Sign };
    struct Part {
        Kind kind;
        char sign;
    };
    std::vector<Part> parts_;
    bool usable_ = false;
};
} // namespace

AnsiString DateToStr(const QDate& date) {
    // An import builds a million date cells from a few thousand days: each day's text is kept.
    thread_local QString cachedPattern;
    thread_local std::optional<NumericDatePattern> numeric;
    thread_local std::unordered_map<qint64, AnsiString> cache;
    const QString& pattern = CurrentLocale().shortDatePattern;
    if (pattern != cachedPattern || !numeric) {
        cache.clear();
        cachedPattern = pattern;
        numeric.emplace(pattern);
    }
    if (auto it = cache.find(date.toJulianDay()); it != cache.end()) return it->second;
    AnsiString result;
    if (!numeric->Write(date, result))
        result = FromUnicode(QLocale::system().toString(date, pattern)).value_or(AnsiString());
    if (cache.size() >= 100000) cache.clear();
    cache.emplace(date.toJulianDay(), result);
    return result;
}

std::optional<QDate> StrToDate(std::string_view text) {
    const QString shown = ToUnicode(TrimView(text));
    const QString& pattern = CurrentLocale().shortDatePattern;
    QDate d = QLocale::system().toDate(shown, pattern);
    if (d.isValid()) return d;
    // A two-digit year, as written under a locale that shows them: the year within fifty of this one.
    const QString narrow = QString(pattern).replace(QStringLiteral("yyyy"), QStringLiteral("yy"));
    if (narrow == pattern) return std::nullopt;
    d = QLocale::system().toDate(shown, narrow);
    if (!d.isValid()) return std::nullopt;
    const int thisYear = Today().year();
    int year = thisYear / 100 * 100 + d.year() % 100;
    if (year > thisYear + 50) year -= 100;
    if (year <= thisYear - 50) year += 100;
    QDate widened(year, d.month(), d.day());
    if (!widened.isValid()) return std::nullopt;
    return widened;
}
