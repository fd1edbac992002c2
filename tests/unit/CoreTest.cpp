/*
 * These tests cover the core layer that the rest of the program is built on: ANSI text and
 * Unicode, integers and floats read and written under the user's decimal separator, DOS packed
 * dates, short dates under an installed pattern, the string grid's row copying and moving, file
 * replacement that leaves the old file whole when a step fails, and work split into batches across
 * threads. Tests that install a locale derive from LocaleTest, which puts the previous locale
 * back, and SafeFileTest clears the fault hook after each test so that one test's injected failure
 * cannot reach the next.
 */
#include "platform/core/AnsiString.h"
#include "platform/core/Convert.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exception.h"
#include "platform/core/InBatches.h"
#include "platform/core/Locale.h"
#include "platform/core/SafeFile.h"
#include "platform/core/StringGrid.h"
#include <QLocale>
#include <QTemporaryDir>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <stdexcept>
#include <sys/stat.h>
#include <thread>

TEST(AnsiText, EveryByteRoundTripsThroughUnicode) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(char(b));
    // All 256 byte values go through in a single string, so every byte is checked against its
    // Unicode character.
    QString u = ToUnicode(all);
    // Byte 0x80 becomes the euro sign while 0x81 stays as the same code point, and both come back
    // as their bytes.
    EXPECT_EQ(u[0x80], QChar(0x20AC));
    EXPECT_EQ(u[0x81], QChar(0x81));
    EXPECT_EQ(FromUnicode(u).value(), all);
    // A character that has no byte makes the whole conversion fail, not just that one character.
    EXPECT_FALSE(FromUnicode(QStringLiteral("a\u0101")).has_value());
}

TEST(AnsiText, TrimRemovesBlanksAndControlsOnly) {
    // Spaces, tabs, line breaks and bytes below 32 go from both ends, but inner blanks stay, and
    // high bytes such as 0x80 and 0xA0 are not blanks.
    EXPECT_EQ(Trim(" \t\r\n a b \x01"), "a b");
    EXPECT_EQ(Trim("\x80x\xA0"), "\x80x\xA0");
    EXPECT_EQ(Trim("   "), "");
}

namespace {
// Installs a locale for one test and puts the previous one back.
class LocaleTest : public ::testing::Test {
  protected:
    void SetUp() override { saved = CurrentLocale(); }
    void TearDown() override { SetUserLocale(saved); }
    static void Use(char separator, const char* pattern = "M/d/yyyy") {
        SetUserLocale(UserLocale{separator, QString::fromLatin1(pattern)});
    }
    UserLocale saved;
};

// A call that does not throw gives "(no exception)", so a missing exception shows up as a failed
// text comparison; any exception other than EConvertError passes straight through.
std::string ConvertMessage(const std::function<void()>& convert) {
    try {
        convert();
    } catch (const EConvertError& e) {
        return e.Message();
    }
    return "(no exception)";
}
} // namespace

TEST(Convert, StrToIntTakesSigned32BitDecimalsOnly) {
    // Only leading spaces are skipped, not tabs or trailing blanks; one sign is allowed; the value
    // must fit in 32 bits exactly, so INT32_MIN reads but one below it does not.
    const std::pair<const char*, std::optional<int32_t>> cases[] = {
        {"0", 0},
        {"42", 42},
        {"  42", 42}, // leading blanks only
        {"+7", 7},
        {"-0", 0},
        {"0009", 9},
        {"2147483647", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"", std::nullopt},
        {" ", std::nullopt},
        {"42 ", std::nullopt},
        {"\t42", std::nullopt},
        {"1.0", std::nullopt},
        {"1e3", std::nullopt},
        {"--1", std::nullopt},
        {"+", std::nullopt},
        {"yes", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(TryStrToInt(text), expected) << '"' << text << '"';
    EXPECT_EQ(StrToInt("-12"), -12);
    // The message quotes the text exactly as it was given, even when it is empty.
    EXPECT_EQ(ConvertMessage([] { StrToInt(""); }), "'' is not a valid integer value");
    EXPECT_EQ(ConvertMessage([] { StrToInt("12a"); }), "'12a' is not a valid integer value");
}

TEST_F(LocaleTest, StrToFloatReadsTheUsersDecimalSeparator) {
    Use('.');
    // Blanks are allowed at both ends, a bare point or exponent is not, an underflow reads as zero
    // while an overflow gives no number, and inf, nan and hex are refused.
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"10", 10.0},
        {"10.5", 10.5},
        {" 2.5 ", 2.5},
        {"-0.75", -0.75},
        {"+3", 3.0},
        {".5", 0.5},
        {"5.", 5.0},
        {"010", 10.0},
        {"1E20", 1e20},
        {"1.5e+3", 1500.0},
        {"5e-5", 5e-5},
        {"1e-400", 0.0},         // too small: zero
        {"1e400", std::nullopt}, // too large: no number
        {"123456789e305", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"1,5", std::nullopt},
        {"1.2.3", std::nullopt},
        {".", std::nullopt},
        {"-", std::nullopt},
        {"e5", std::nullopt},
        {"1e", std::nullopt},
        {"1 2", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"0x10", std::nullopt},
        // The float text of the largest double rounds above it and reads back as it.
        {"1.79769313486232E308", std::numeric_limits<double>::max()},
        {"-1.79769313486232e308", -std::numeric_limits<double>::max()},
        {"1.7976931348623157e308", std::numeric_limits<double>::max()},
        {"1.79769313486233E308", std::nullopt},
        {"179769313486232e294", std::numeric_limits<double>::max()},
    };
    // The separator is taken from the locale that is installed at that moment, which Use set to a
    // full stop just before.
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(TryStrToFloat(text, CurrentLocale().decimalSeparator), expected) << '"' << text << '"';
    EXPECT_EQ(StrToFloat("2.5"), 2.5);
    EXPECT_EQ(ConvertMessage([] { StrToFloat("1,5"); }), "'1,5' is not a valid floating point value");
    EXPECT_EQ(ConvertMessage([] { StrToFloat(""); }), "'' is not a valid floating point value");

    // Once a comma is the separator, a full stop is refused, so a file that was written under
    // another locale does not read silently as the wrong amount.
    Use(',');
    EXPECT_EQ(StrToFloat("1,5"), 1.5);
    EXPECT_EQ(StrToFloat("-0,25E2"), -25.0);
    EXPECT_EQ(ConvertMessage([] { StrToFloat("10.50"); }), "'10.50' is not a valid floating point value");
}

TEST_F(LocaleTest, FloatToStrGivesTheShortestGeneralText) {
    Use('.');
    // The text uses 15 significant digits and switches to an exponent when the exponent is below
    // -4 or is 15 or more: 0.0001 stays fixed but 5e-5 gives "5E-5", and 123456789012345 stays
    // plain but 1e15 gives "1E15"; an exponent has no plus sign and no leading zeros.
    const std::pair<double, const char*> cases[] = {
        {10, "10"},
        {2.5, "2.5"},
        {0.75, "0.75"},
        {36.5, "36.5"},
        {10.50, "10.5"},
        {0, "0"},
        {-0.0, "0"},
        {0.1 + 0.2, "0.3"},
        {1e20, "1E20"},
        {5e-5, "5E-5"},
        {0.0001, "0.0001"},
        {-0.0001, "-0.0001"},
        {-1.5e-7, "-1.5E-7"},
        {1e15, "1E15"},
        {999999999999999.9, "1E15"}, // rounds up into the next power of ten
        {123456789012345, "123456789012345"},
        {1234567890123456789.0, "1.23456789012346E18"},
        {1.7976931348623157e308, "1.79769313486232E308"},
        // 16 and 17 significant digits round to 15, also across a power of ten.
        {0.1 + 0.7, "0.8"},
        {1.0 / 3, "0.333333333333333"},
        {123456789012345.67, "123456789012346"},
        {9.999999999999999e-5, "0.0001"},
        {-2.0000000000000004, "-2"},
        // Below the smallest normal double an ulp spans more than one 15th digit.
        {2.2250738585072014e-308, "2.2250738585072E-308"},
        {5e-324, "4.94065645841247E-324"},
        {-1.2345e-320, "-1.23467004895728E-320"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(FloatToStr(value), text) << text;

    Use(',');
    EXPECT_EQ(FloatToStr(2.5), "2,5");
    EXPECT_EQ(FloatToStr(1.25e20), "1,25E20");
    EXPECT_EQ(FloatToStr(-0.0001), "-0,0001");
    EXPECT_EQ(FloatToStr(2.5, '.'), "2.5");
    // Each extreme must read back; the largest double's text rounds above it, and the
    // TryStrToFloat cases show that such text still reads as the largest double.
    for (double extreme : {std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
                           std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::min()})
        EXPECT_TRUE(TryStrToFloat(FloatToStr(extreme, '.'), '.')) << FloatToStr(extreme, '.');
}

// FloatToStr makes its digits a quicker way than the C library's general format with 15 digits;
// both must give the same text for any double.
TEST(FloatToStrDigits, MatchTheGeneralFormatWith15Digits) {
    // This turns to_chars output into FloatToStr's form: "1e+20" becomes "1E20" and "5e-05"
    // becomes "5E-5", with the sign of a negative exponent kept and its leading zeros dropped down
    // to one digit.
    auto general = [](double value) {
        char buf[64];
        const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
        std::string out;
        for (const char* p = buf; p < r.ptr; ++p) {
            if (*p == 'e') {
                out += 'E';
                if (p[1] == '+')
                    ++p;
                else if (p[1] == '-')
                    out += *++p;
                while (p + 2 < r.ptr && p[1] == '0')
                    ++p; // no leading zeros in the exponent
            } else {
                out += *p;
            }
        }
        return out;
    };
    // A fixed seed makes any failure happen again, and the value is printed as a hex float so it
    // is exact.
    std::mt19937_64 random(20261217);
    std::uniform_int_distribution<int64_t> cents(-100'000'000'000, 100'000'000'000);
    std::uniform_int_distribution<int> power(-30, 30);
    for (int i = 0; i < 200'000; ++i) {
        double value;
        // Cases 0 and 1 give amounts and scaled amounts; cases 2 and 3 fall to the default and use
        // random bit patterns, where the continue skips infinities, NaN and zero and moves on to
        // the next loop turn.
        switch (i % 4) {
        case 0:
            value = double(cents(random)) / 100;
            break; // amounts as typed
        case 1:
            value = double(cents(random)) * std::pow(10.0, power(random));
            break;
        default: {
            const uint64_t bits = random(); // any double, denormals included
            std::memcpy(&value, &bits, sizeof value);
            if (!std::isfinite(value) || value == 0) continue;
        }
        }
        // Zero is skipped because amounts can give -0, which FloatToStr writes as "0" while
        // to_chars writes "-0".
        if (value == 0) continue;
        ASSERT_EQ(FloatToStr(value, '.'), general(value)) << std::hexfloat << value;
    }
}

// Short decimals are read by a quicker way than from_chars; both must give the same double.
TEST(TryStrToFloatDigits, MatchFromChars) {
    // Beside and across the quick way's bounds: 15, 16 and 17 digits, zeros, signs, exponents,
    // another separator.
    const std::pair<const char*, const char*> tricky[] = {
        {"-0", "-0"},
        {"+0.000", "0"},
        {"999999999999999", "999999999999999"},
        {"9999999999999999", "9999999999999999"},
        {"0.12345678901234567", "0.12345678901234567"},
        {"1234567890123456.7", "1234567890123456.7"},
        {"0.000000000000001", "1e-15"},
        {"-1.5e300", "-1.5e300"},
        {"2.5E-310", "2.5e-310"},
        {"12,34", "12.34"},
    };
    for (const auto& [text, plain] : tricky) {
        double expected = 0;
        // The plain text uses a full stop and has no plus sign, which is the form from_chars
        // reads, so it serves as the reference.
        std::from_chars(plain, plain + std::strlen(plain), expected);
        const char separator = std::strchr(text, ',') ? ',' : '.';
        const std::optional<double> read = TryStrToFloat(text, separator);
        ASSERT_TRUE(read.has_value()) << text;
        // The bits are compared rather than the values, so "-0" must give a negative zero and not
        // just a zero.
        EXPECT_EQ(std::memcmp(&*read, &expected, sizeof expected), 0) << text;
    }

    std::mt19937_64 random(17122026);
    for (int i = 0; i < 200'000; ++i) {
        const char* const signs[] = {"", "", "-", "+"};
        std::string text = signs[random() % 4];
        // The point anywhere, before the first digit and after the last too, or none.
        const int digits = 1 + int(random() % 18), point = int(random() % uint64_t(digits + 2));
        for (int d = 0; d < digits; ++d) {
            if (d == point) text += '.';
            text += char('0' + random() % 10);
        }
        if (point == digits) text += '.';
        double expected = 0;
        const size_t plus = text[0] == '+'; // from_chars takes no plus sign
        std::from_chars(text.data() + plus, text.data() + text.size(), expected);
        const std::optional<double> read = TryStrToFloat(text, '.');
        ASSERT_TRUE(read.has_value()) << text;
        ASSERT_EQ(std::memcmp(&*read, &expected, sizeof expected), 0) << text; // -0 too
    }
}

// A comma is installed, yet the text always has a full stop. An exact tie goes to the even digit
// (0.125 gives "0.12" and -7.25 gives "-7.2"), and a carry can add a digit (99.995 gives
// "100.00").
TEST_F(LocaleTest, FormatFixedAlwaysUsesAFullStop) {
    Use(',');
    const std::tuple<double, int, const char*> cases[] = {
        {2.5, 2, "2.50"},
        {0.125, 2, "0.12"},
        {-1.005, 2, "-1.00"},
        {1234567.891, 1, "1234567.9"},
        {1e20, 0, "100000000000000000000"},
        {0, 0, "0"},
        {-7.25, 1, "-7.2"},
        {99.995, 2, "100.00"},
    };
    for (const auto& [value, decimals, text] : cases)
        EXPECT_EQ(FormatFixed(value, decimals), text) << text;
}

// The DOS layout puts year-1980 in bits 25 to 31, the month in 21 to 24, the day in 16 to 20, the
// hour in 11 to 15, the minute in 5 to 10 and seconds/2 in 0 to 4. For example, 1 Jan 1980 is
// 1<<21 plus 1<<16, which is 2162688. Dates before 1980 or after 2107, and invalid dates, pack to
// 0.
TEST(PackedDate, DateTimesPackIntoDosDateTimes) {
    struct Case {
        QDate date;
        QTime time;
        int32_t packed;
    };
    const Case cases[] = {
        {QDate(1979, 12, 31), QTime(23, 59, 59), 0},
        {QDate(1980, 1, 1), QTime(0, 0), 2162688},
        {QDate(2024, 3, 15), QTime(13, 45, 31), 0x586F6DAF}, // odd seconds round down
        {QDate(2043, 12, 31), QTime(23, 59, 58), 0x7F9FBF7D},
        {QDate(2044, 1, 1), QTime(0, 0), int32_t(0x80210000u)},
        {QDate(2107, 12, 31), QTime(23, 59, 58), int32_t(0xFF9FBF7Du)},
        {QDate(2108, 1, 1), QTime(0, 0), 0},
        {QDate(), QTime(0, 0), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DateTimeToFileDate(TDateTime{c.date, c.time}), c.packed) << c.date.toString().toStdString();
    // From 2044 on, the year sets bit 31, so the int32 is negative: 0x80210000 is -2145320960.
    EXPECT_EQ(DateTimeToFileDate(TDateTime{QDate(2044, 1, 1), QTime(0, 0)}), -2145320960);
}

TEST(PackedDate, UnpackingRoundTripsAndRejectsInvalidFields) {
    // Only even seconds are used here, because packing keeps seconds in two-second steps; the
    // packed 13:45:31 below comes back as 13:45:30.
    for (const TDateTime& v :
         {TDateTime{QDate(1980, 1, 1), QTime(0, 0)}, TDateTime{QDate(2000, 2, 29), QTime(12, 30, 58)},
          TDateTime{QDate(2044, 1, 1), QTime(0, 0, 2)}, TDateTime{QDate(2107, 12, 31), QTime(23, 59, 58)}})
        EXPECT_EQ(FileDateToDateTime(DateTimeToFileDate(v)), v) << v.date.toString().toStdString();
    EXPECT_EQ(FileDateToDateTime(0x586F6DAF), (TDateTime{QDate(2024, 3, 15), QTime(13, 45, 30)}));

    const int32_t invalid[] = {
        0,          // month 0, day 0: "no date"
        0x00200000, // day 0
        0x01A10000, // month 13
        0x005E0000, // 30 February 1980
        0x0021C000, // hour 24
        0x00210780, // minute 60
        0x0021001E, // 60 seconds
    };
    for (int32_t packed : invalid)
        EXPECT_EQ(FileDateToDateTime(packed), std::nullopt) << std::hex << packed;
}

// Only a bare yy is widened to yyyy; text inside quotes stays as it is.
TEST(DatePattern, TwoDigitYearsAreWidened) {
    const std::pair<const char*, const char*> cases[] = {
        {"M/d/yy", "M/d/yyyy"},
        {"dd.MM.yyyy", "dd.MM.yyyy"},
        {"yy-MM-dd", "yyyy-MM-dd"},
        {"d 'yy' yy", "d 'yy' yyyy"}, // quoted text is no year
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(WidenYear(QString::fromLatin1(in)).toStdString(), out) << in;
}

TEST_F(LocaleTest, ShortDatesFollowTheInstalledPattern) {
    Use('.', "dd.MM.yyyy");
    EXPECT_EQ(DateToStr(QDate(2024, 3, 5)), "05.03.2024");
    EXPECT_EQ(StrToDate("05.03.2024"), QDate(2024, 3, 5));
    EXPECT_EQ(StrToDate(" 05.03.2024 "), QDate(2024, 3, 5));
    EXPECT_EQ(StrToDate("31.02.2024"), std::nullopt);
    // A date is read only by the installed pattern, so a date that is valid under another pattern
    // is refused.
    EXPECT_EQ(StrToDate("3/5/2024"), std::nullopt); // written under another pattern
    EXPECT_EQ(StrToDate(""), std::nullopt);

    Use('.', "M/d/yyyy");
    EXPECT_EQ(DateToStr(QDate(2024, 3, 5)), "3/5/2024");
    EXPECT_EQ(StrToDate("3/5/2024"), QDate(2024, 3, 5));
    EXPECT_EQ(StrToDate("05.03.2024"), std::nullopt);
}

// Whatever the pattern, a date's text is the locale's, the first time and when it is kept.
TEST_F(LocaleTest, ShortDatesAreTheTextTheLocaleWrites) {
    const char* const patterns[] = {"M/d/yyyy", "dd.MM.yyyy", "d/M/yy",        "yyyy-MM-dd", "d.M.yyyy.",
                                    "yy MM dd", "dd MMM yyyy", "d 'de' M yyyy", "ddd d/M/yyyy", "yyy/M/d"};
    const QDate dates[] = {QDate(2024, 3, 5),    QDate(1999, 12, 31), QDate(2000, 1, 1), QDate(1980, 10, 10),
                           QDate(2107, 12, 31), QDate(999, 5, 6),    QDate(10000, 1, 2)};
    for (const char* pattern : patterns) {
        Use('.', pattern);
        for (const QDate& date : dates) {
            // The expected text comes from QLocale with the same pattern; value_or("?") turns text
            // that has no ANSI bytes into a mismatch instead of a crash.
            const QString expected = QLocale::system().toString(date, QString::fromLatin1(pattern));
            for (int again = 0; again < 2; ++again)
                EXPECT_EQ(DateToStr(date), FromUnicode(expected).value_or("?"))
                    << pattern << " " << date.toJulianDay() << " " << again;
        }
    }
}

// Settings written where the short date showed a two-digit year read back in the right century.
TEST_F(LocaleTest, TwoDigitYearsReadBackWithinFiftyYears) {
    // With the clock fixed at 17 Dec 2026, a two-digit year falls within fifty years of it: 76 is
    // 2076 and 77 is 1977. 2/29/23 is refused because 2023 is not a leap year.
    SetClock([] { return QDateTime(QDate(2026, 12, 17), QTime(12, 0)); });
    Use('.', "M/d/yyyy");
    EXPECT_EQ(StrToDate("3/5/24"), QDate(2024, 3, 5));
    EXPECT_EQ(StrToDate("7/1/06"), QDate(2006, 7, 1));
    EXPECT_EQ(StrToDate("7/1/76"), QDate(2076, 7, 1));
    EXPECT_EQ(StrToDate("7/1/77"), QDate(1977, 7, 1));
    EXPECT_EQ(StrToDate("2/29/23"), std::nullopt);
    SetClock({});
}

TEST(StringGrid, CopiedRowsShareTextsUntilEitherSideWrites) {
    TStringGrid master, view;
    int record = 0, other = 0;
    master.SetCell(0, 1, "2024-03-05");
    master.SetCell(8, 1, "remark");
    master.SetObject(0, 1, &record);
    master.SetObject(4, 1, &other);
    // CopyRow shares the texts and the objects of every column, so both grids point at the same
    // records.
    view.CopyRow(1, master, 1);
    EXPECT_EQ(view.Cells(8, 1), "remark");
    EXPECT_EQ(view.Object(0, 1), &record);
    EXPECT_EQ(view.Object(4, 1), &other);

    // A write on either side leaves the other grid's text as it was.
    view.SetCell(8, 1, "changed");
    EXPECT_EQ(master.Cells(8, 1), "remark");
    EXPECT_EQ(view.Cells(0, 1), "2024-03-05");
    master.SetCell(0, 1, "x");
    EXPECT_EQ(view.Cells(0, 1), "2024-03-05");
    EXPECT_EQ(view.Cells(8, 1), "changed");

    // The text comes from the row that is being written, so it must stay valid while that row's
    // shared texts are separated.
    master.SetCell(0, 1, master.Cell(8, 1)); // a text taken from the very row being written
    EXPECT_EQ(master.Cells(0, 1), "remark");
}

// The run without the second object shows that a row with an object in one column moves as fully
// as a row with objects in two.
TEST(StringGrid, ATakenRowMovesItsTextsAndObjectsAndLeavesTheSourceBlank) {
    int record = 0, other = 0;
    for (bool withOther : {false, true}) {
        TStringGrid from, to;
        from.SetCell(0, 1, "2024-03-05");
        from.SetCell(8, 1, "remark");
        from.SetObject(0, 1, &record);
        if (withOther) from.SetObject(4, 1, &other);
        to.SetCell(2, 1, "overwritten");
        // The target row's old texts are dropped: the cell that held "overwritten" is empty
        // afterwards.
        to.TakeRow(1, from, 1);
        EXPECT_EQ(to.Cells(0, 1), "2024-03-05");
        EXPECT_EQ(to.Cells(8, 1), "remark");
        EXPECT_EQ(to.Cells(2, 1), "");
        EXPECT_EQ(to.Object(0, 1), &record);
        EXPECT_EQ(to.Object(4, 1), withOther ? &other : nullptr);
        for (int c = 0; c < 9; ++c) {
            EXPECT_EQ(from.Cells(c, 1), "");
            EXPECT_EQ(from.Object(c, 1), nullptr);
        }
        from.SetCell(8, 1, "new"); // the texts are the target's alone now
        EXPECT_EQ(to.Cells(8, 1), "remark");
    }
}

TEST(StringGrid, ReorderedRowsTakeTheirTextsAndObjectsAlong) {
    // Six objects for seven rows: row 6 shares row 0's object, so the check on place 2 also tells
    // which row landed there.
    int objects[6] = {};
    TStringGrid grid(9, 7);
    for (int r = 0; r < 7; ++r) {
        grid.SetCell(0, r, "row " + std::to_string(r));
        grid.SetObject(0, r, &objects[r % 6]);
    }
    grid.SetObject(4, 2, &objects[5]); // an object of another column goes with its row
    // Two cycles (1 3 5 and 2 6 4) among rows 1 to 6; row 0 stays.
    const std::vector<int> from = {3, 6, 5, 2, 1, 4};
    const uint64_t revision = grid.Revision();
    // Place 1+i receives the old row from[i]; a higher Revision tells views that the order
    // changed.
    grid.ReorderRows(1, from);
    EXPECT_GT(grid.Revision(), revision);
    EXPECT_EQ(grid.Cells(0, 0), "row 0");
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(grid.Cells(0, 1 + i), "row " + std::to_string(from[size_t(i)]));
        EXPECT_EQ(grid.Object(0, 1 + i), &objects[from[size_t(i)] % 6]);
    }
    // from[3] is 2, so place 4 gets row 2 together with its column-4 object.
    EXPECT_EQ(grid.Object(4, 4), &objects[5]) << "row 2 went to place 4";
    EXPECT_EQ(grid.Object(4, 2), nullptr);
}

TEST(StringGrid, RowsCutOffComeBackBlank) {
    TStringGrid grid(9, 4);
    int a = 0, b = 0;
    grid.SetCell(3, 3, "text");
    grid.SetObject(0, 3, &a);
    grid.SetObject(2, 3, &b);
    grid.SetCell(1, 1, "kept");
    // Cutting to 3 rows and growing back to 5 shows that a dropped row does not come back with its
    // old text or objects.
    grid.SetRowCount(3);
    EXPECT_EQ(grid.RowCount(), 3);
    grid.SetRowCount(5);
    EXPECT_EQ(grid.RowCount(), 5);
    EXPECT_EQ(grid.Cells(3, 3), "");
    EXPECT_EQ(grid.Object(0, 3), nullptr);
    EXPECT_EQ(grid.Object(2, 3), nullptr);
    EXPECT_EQ(grid.Cells(1, 1), "kept");

    grid.SetObject(0, 2, &a);
    grid.SetObject(5, 2, &b);
    grid.SetCell(0, 2, "x");
    // Row 2 loses its texts and the objects of every column, while row 1 above it keeps its text.
    grid.ClearRows(2);
    EXPECT_EQ(grid.Cells(0, 2), "");
    EXPECT_EQ(grid.Object(0, 2), nullptr);
    EXPECT_EQ(grid.Object(5, 2), nullptr);
    EXPECT_EQ(grid.Cells(1, 1), "kept");
}

namespace {
class SafeFileTest : public ::testing::Test {
  protected:
    // A hook that throws would make file calls in later tests fail, so it is removed after each
    // test.
    void TearDown() override { SetFileFaultHook(nullptr); }
    std::string Path() const { return dir.path().toStdString() + "/data.kvr"; }
    void Put(const std::string& bytes) const { std::ofstream(Path(), std::ios::binary) << bytes; }
    std::string Bytes() const {
        std::string content;
        ReadWholeFile(Path(), content);
        return content;
    }
    // It counts every entry in the folder, so a temporary file left behind by a failed save shows
    // up as a second file.
    size_t FilesInFolder() const {
        return size_t(std::distance(std::filesystem::directory_iterator(dir.path().toStdString()),
                                    std::filesystem::directory_iterator()));
    }
    QTemporaryDir dir;
};
} // namespace

TEST_F(SafeFileTest, AFailedSaveLeavesTheOldFileWholeAndNoTemporaryFile) {
    // The hook receives the step name followed by the path; a throw at prepare or at commit must
    // both leave "old" as the only file.
    for (const char* step : {"prepare ", "commit "}) {
        Put("old");
        SetFileFaultHook([&](const std::string& at) {
            if (at == step + Path()) throw EFileError("disk failed");
        });
        EXPECT_THROW(ReplaceFile(Path(), "new content"), EFileError) << step;
        EXPECT_EQ(Bytes(), "old") << step;
        EXPECT_EQ(FilesInFolder(), 1u) << step;
    }
    SetFileFaultHook(nullptr);
    ReplaceFile(Path(), "new content");
    EXPECT_EQ(Bytes(), "new content");
    EXPECT_EQ(FilesInFolder(), 1u);
}

// A file of many megabytes goes out in many writes: every byte lands in order, and a write that
// fails part way fails the save and leaves the old file.
TEST_F(SafeFileTest, ALargeFileKeepsEveryByteAndAWriteFailingPartWayLeavesTheOldFile) {
    // Each 1 MiB piece gets its last byte set to 'a'+i%26, so a lost or reordered piece shows up
    // at a known place.
    std::string piece(size_t(1) << 20, 'x');
    const auto write = [&] {
        SafeFileWriter writer(Path());
        writer.Create();
        for (int i = 0; i < 40; ++i) {
            piece.back() = char('a' + i % 26);
            writer.Write(piece);
        }
        writer.Write("end");
        writer.Finish();
        writer.Commit();
    };
    for (bool fail : {false, true}) {
        Put("old");
        int writes = 0;
        SetFileFaultHook([&](const std::string& at) {
            // The hook counts every write to the file; on the failing run the 20th write throws
            // EIO part way through the content.
            if (at == "write " + Path() && ++writes == 20 && fail) throw EFileError("disk failed", EIO);
        });
        if (fail) {
            EXPECT_THROW(write(), EFileError);
            EXPECT_EQ(Bytes(), "old");
            EXPECT_EQ(FilesInFolder(), 1u);
        } else {
            write();
            const std::string bytes = Bytes();
            // 40 pieces of 1,048,576 bytes plus the 3 bytes of "end".
            ASSERT_EQ(bytes.size(), 40 * piece.size() + 3);
            for (int i = 0; i < 40; ++i)
                EXPECT_EQ(bytes[(size_t(i) + 1) * piece.size() - 1], char('a' + i % 26)) << i;
            EXPECT_EQ(bytes.substr(bytes.size() - 3), "end");
        }
        // Twenty or more writes even without a failure shows that the data really does go out in
        // many writes.
        EXPECT_GE(writes, 20) << fail;
        SetFileFaultHook(nullptr);
    }
}

TEST_F(SafeFileTest, ReplacingKeepsTheFilesPermissions) {
    Put("old");
    ASSERT_EQ(chmod(Path().c_str(), 0640), 0);
    ReplaceFile(Path(), "new");
    // The save goes through a new file, so the test checks that the old file's mode of 0640 is
    // carried over.
    struct stat st {};
    ASSERT_EQ(stat(Path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    std::filesystem::remove(Path()); // a new file gets the usual mode, not mkstemp's 0600
    // With umask 022 a new file gets 0666 & ~022, which is 0644.
    const mode_t mask = umask(022);
    ReplaceFile(Path(), "new");
    umask(mask);
    ASSERT_EQ(stat(Path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
}

TEST_F(SafeFileTest, ReadWholeFileTellsMissingFromUnreadable) {
    // The stale text checks that a missing file also empties the output, not just returns false.
    std::string content = "stale";
    EXPECT_EQ(ReadWholeFile(Path(), content), false);
    EXPECT_EQ(content, "");
    // A NUL byte and a high byte check that the read is binary and does not stop at NUL.
    Put(std::string("a\0b\x80", 4));
    EXPECT_EQ(ReadWholeFile(Path(), content), true);
    EXPECT_EQ(content, std::string("a\0b\x80", 4));
    std::filesystem::remove(Path());
    // A folder at the path can exist but cannot be read, so the read throws with EISDIR instead of
    // returning false.
    std::filesystem::create_directory(Path());
    try {
        ReadWholeFile(Path(), content);
        FAIL() << "no exception";
    } catch (const EFileError& e) {
        EXPECT_EQ(e.ErrorCode(), EISDIR);
    }
}

TEST(InOrder, WorksOnEveryItemOnceAndTakesEveryBatchInOrderAfterItsWork) {
    // 0, 1, one full batch of 64, one batch and one more item, and a large count with a short last
    // batch.
    for (size_t count : {size_t(0), size_t(1), size_t(64), size_t(65), size_t(10001)}) {
        SCOPED_TRACE(count);
        // The counters are atomic because the work callback runs on several threads at once.
        std::vector<std::atomic<int>> worked(count);
        std::vector<size_t> taken;
        InOrder(
            count, 64,
            [&](size_t begin, size_t end) {
                ASSERT_LE(end - begin, 64u);
                // Every tenth batch yields, so later batches can finish first, and the taking must
                // still go in order.
                if (begin % 640 == 0) std::this_thread::yield(); // some batches finish out of turn
                for (size_t i = begin; i < end; ++i) ++worked[i];
            },
            [&](size_t begin, size_t end) {
                for (size_t i = begin; i < end; ++i) {
                    EXPECT_EQ(worked[i], 1) << i; // worked on before it is taken
                    taken.push_back(i);
                }
            });
        ASSERT_EQ(taken.size(), count);
        for (size_t i = 0; i < count; ++i)
            ASSERT_EQ(taken[i], i);
        std::atomic<size_t> all = 0;
        // A second pass with InBatches must reach every item exactly once more, so each counter
        // ends at 2.
        InBatches(count, 7, [&](size_t begin, size_t end) {
            for (size_t i = begin; i < end; ++i) all += ++worked[i] == 2;
        });
        EXPECT_EQ(all, count);
    }
}

TEST(InOrder, AFailureInTheWorkOrTheTakingIsRaisedOnceEveryThreadHasEnded) {
    for (bool inTake : {false, true}) {
        std::atomic<size_t> busy = 0, taken = 0;
        // The batch that starts at 640 is the eleventh, so ten batches come before it.
        auto fail = [&](size_t begin) {
            if (begin == 640) throw std::runtime_error("batch 10");
        };
        EXPECT_THROW(InOrder(
                         10000, 64,
                         [&](size_t begin, size_t) {
                             ++busy;
                             if (!inTake) fail(begin);
                             --busy;
                         },
                         [&](size_t begin, size_t) {
                             if (inTake) fail(begin);
                             ++taken;
                         }),
                     std::runtime_error);
        // The failing batch never decrements busy, so 1 is left when the failure is in the work;
        // no other batch may still be running once the call has thrown.
        EXPECT_EQ(busy, inTake ? 0u : 1u); // no work goes on after the call
        if (inTake)
            EXPECT_EQ(taken, 10u); // those before
        else
            EXPECT_LE(taken, 10u); // nothing after the failure
    }
    // InBatches also passes the failure of a batch on to its caller.
    EXPECT_THROW(InBatches(100, 10, [](size_t begin, size_t) {
                     if (begin == 50) throw std::runtime_error("batch 5");
                 }),
                 std::runtime_error);
}
