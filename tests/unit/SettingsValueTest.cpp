// The settings value: its keys, forms and defaults read from the settings file and written back.
#include "platform/core/DateTime.h"
#include "platform/core/Locale.h"
#include "records/Settings.h"
#include <QDir>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <tuple>
#include <vector>

namespace {
// The exact bytes a first start writes: the Filters, AddTourney and Windows sections in that
// order, CRLF line ends, keys in a fixed order within each section, and both dates as 3/5/2026
// under the M/d/yyyy pattern set in SetUp. The failure cases compare what was written against
// prefixes of this string.
const std::string kFreshFile =
    "[Filters]\r\ntype_filter=0\r\ntype_str=Sit and Go\r\nbuyin_filter=0\r\n"
    "buyin_value=10\r\nbuyin_rake=1\r\nbuyin_currency=US$\r\ndate_from_filter=0\r\n"
    "date_from=3/5/2026\r\ndate_to_filter=0\r\ndate_to=3/5/2026\r\n"
    "[AddTourney]\r\ntype=Sit and Go\r\nbuyin_value=10\r\nbuyin_rake=1\r\n"
    "buyin_currency=US$\r\nentrants=9\r\nitm=3\r\n"
    "[Windows]\r\ntop=10\r\nleft=10\r\nwidth=640\r\nheight=480\r\n";

// Each test gets its own empty temporary directory, so the settings file is missing until Put or
// StoreSettings creates it.
class SettingsValueTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The current locale is kept so TearDown can put it back. The '.' separator is why "1,5"
        // fails as a number, and the M/d/yyyy pattern is why "2/29/2024" parses, "29.02.2024" does
        // not, and dates are written as 3/5/2026.
        saved = CurrentLocale();
        SetUserLocale({'.', QStringLiteral("M/d/yyyy")});
    }
    void TearDown() override { SetUserLocale(saved); }

    std::string Path() const { return dir.path().toStdString() + "/options.ini"; }
    // Binary mode keeps the CRLF line ends exactly as given.
    void Put(const std::string& bytes) const { std::ofstream(Path(), std::ios::binary) << bytes; }
    std::string Bytes() const {
        std::ifstream in(Path(), std::ios::binary);
        // Reads the whole file as raw bytes; a missing file gives an empty string.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // The value of a first start, with both filter dates on 5 March 2026.
    Settings Defaults() const {
        // The file is still missing here, so every field takes its default; the dates are then
        // fixed so the written bytes do not depend on today.
        Settings s = LoadSettings(TIniFile(Path()));
        s.filters.dateFrom = s.filters.dateTo = QDate(2026, 3, 5);
        return s;
    }

    QTemporaryDir dir;
    UserLocale saved;
};

TEST_F(SettingsValueTest, MissingFileGivesEveryDefaultAndWritesTheThreeSectionsInOrder) {
    const Settings s = LoadSettings(TIniFile(Path()));
    const FilterSettings& f = s.filters;
    EXPECT_EQ(std::make_tuple(f.typeFilter, f.buyInFilter, f.dateFromFilter, f.dateToFilter),
              std::make_tuple(false, false, false, false));
    EXPECT_EQ((std::vector<AnsiString>{f.typeStr, f.buyInValue, f.buyInRake, f.buyInCurrency}),
              (std::vector<AnsiString>{"Sit and Go", "10", "1", "US$"}));
    EXPECT_EQ(f.dateFrom, Today());
    EXPECT_EQ(f.dateTo, Today());
    const AddTourneySettings& a = s.addTourney;
    EXPECT_EQ(
        (std::vector<AnsiString>{a.type, a.buyInValue, a.buyInRake, a.buyInCurrency, a.entrants, a.itm}),
        (std::vector<AnsiString>{"Sit and Go", "10", "1", "US$", "9", "3"}));
    EXPECT_EQ(std::make_tuple(s.windows.top, s.windows.left, s.windows.width, s.windows.height),
              std::make_tuple(10, 10, 640, 480));

    TIniFile ini(Path());
    int listsWritten = 0;
    // The callback runs between sections: at that moment only the Filters section has reached the
    // disk, so the file equals kFreshFile up to "[AddTourney]".
    StoreSettings(ini, Defaults(), [&] {
        EXPECT_EQ(Bytes(), kFreshFile.substr(0, kFreshFile.find("[AddTourney]")))
            << "flushed after Filters only";
        ++listsWritten;
    });
    EXPECT_EQ(listsWritten, 1);
    EXPECT_EQ(Bytes(), kFreshFile);
}

TEST_F(SettingsValueTest, ValuesAreReadInTheirFormsAndNumbersNormalisedWhenWritten) {
    // The lowercase section name and the uppercase key are still found, so lookup ignores case;
    // keys left out, such as date_from_filter and height, keep their defaults.
    Put("[filters]\r\nTYPE_FILTER=-1\r\ntype_str=\r\nbuyin_filter=yes\r\nbuyin_value= 010.50 \r\n"
        "date_from=2/29/2024\r\ndate_to=29.02.2024\r\ndate_to_filter=2\r\n"
        "[AddTourney]\r\nentrants=0009\r\nitm= 12 \r\n[Windows]\r\ntop=-20\r\nleft=x\r\nwidth=\r\n");
    Settings s = LoadSettings(TIniFile(Path()));
    EXPECT_EQ(s.filters.typeFilter, true) << "any integer but 0";
    EXPECT_EQ(s.filters.typeStr, "") << "present but empty is not the default";
    EXPECT_EQ(s.filters.buyInFilter, false) << "no integer: the default";
    EXPECT_EQ(s.filters.buyInValue, "010.50") << "read back unconverted, as the profile reads it";
    EXPECT_EQ(s.filters.dateFrom, QDate(2024, 2, 29));
    EXPECT_EQ(s.filters.dateTo, Today()) << "no date under the current pattern";
    EXPECT_EQ(s.filters.dateToFilter, true);
    EXPECT_EQ(s.addTourney.entrants, "0009");
    // Surrounding spaces are dropped when read, as " 12 " shows, while leading zeros and trailing
    // decimal zeros stay until the value is written.
    EXPECT_EQ(s.addTourney.itm, "12");
    // "x" and an empty width are not integers, so left and width fall back to 10 and 640; the
    // negative top is kept as read.
    EXPECT_EQ(std::make_tuple(s.windows.top, s.windows.left, s.windows.width, s.windows.height),
              std::make_tuple(-20, 10, 640, 480));

    TIniFile ini(Path());
    // Writing converts each number and writes the converted value: "010.50" comes back as 10.5 and
    // "0009" as 9.
    StoreSettings(ini, s);
    const Settings back = LoadSettings(TIniFile(Path()));
    EXPECT_EQ(back.filters.buyInValue, "10.5");
    EXPECT_EQ(back.addTourney.entrants, "9");
    EXPECT_EQ(back.addTourney.itm, "12");
    EXPECT_EQ(back.filters.typeFilter, true);
    EXPECT_EQ(back.filters.dateFrom, QDate(2024, 2, 29));
}

// A value that does not convert stops the writing at its key; the message names the setting.
struct FailureCase {
    void (*spoil)(Settings&);
    const char* message;
    const char* lastKeyWritten; // the key before the failing one
};

// Each case is run on its own. The quoted text in the message is the trimmed value, so " " shows
// as ''. "12345678901" is all digits but is still rejected as an integer. For the entry dialog's
// rake, the expected tail starts at the section header, which shows that the header and the keys
// before rake reached the file.
const FailureCase kFailures[] = {
    {[](Settings& s) { s.filters.buyInValue = " "; },
     "'' is not a valid floating point value (the Buy-in filter's value).", "buyin_filter=0\r\n"},
    {[](Settings& s) { s.filters.buyInRake = "1.2.3"; },
     "'1.2.3' is not a valid floating point value (the Buy-in filter's rake).", "buyin_value=10\r\n"},
    {[](Settings& s) { s.addTourney.buyInValue = "1,5"; },
     "'1,5' is not a valid floating point value (the entry dialog's Buy-in).", "type=Sit and Go\r\n"},
    {[](Settings& s) { s.addTourney.buyInRake = "x"; },
     "'x' is not a valid floating point value (the entry dialog's Rake).",
     "[AddTourney]\r\ntype=Sit and Go\r\nbuyin_value=10\r\n"},
    {[](Settings& s) { s.addTourney.entrants = "12345678901"; },
     "'12345678901' is not a valid integer value (the entry dialog's Entrants).", "buyin_currency=US$\r\n"},
    {[](Settings& s) { s.addTourney.itm = "3.0"; },
     "'3.0' is not a valid integer value (the entry dialog's In the money).", "entrants=9\r\n"},
};

TEST_F(SettingsValueTest, ValueThatDoesNotConvertStopsAtItsKeyAndNamesTheSetting) {
    for (const FailureCase& c : kFailures) {
        SCOPED_TRACE(c.message);
        // Each case starts with no file, so Defaults loads only defaults and the file holds only
        // what this case wrote; the result of remove is ignored when there is no file.
        std::remove(Path().c_str());
        Settings s = Defaults();
        c.spoil(s);
        TIniFile ini(Path());
        bool listsWritten = false;
        try {
            // The throw stops StoreSettings before the point where it calls back, so the flag
            // stays false; returning normally is itself a failure.
            StoreSettings(ini, s, [&] { listsWritten = true; });
            ADD_FAILURE() << "written";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
        EXPECT_FALSE(listsWritten);
        // The keys before the failing one reached the file, and nothing after it.
        const std::string written = Bytes();
        // Guards the substr below. Together, the next two checks make the file a prefix of
        // kFreshFile that ends exactly at the key before the failing one.
        ASSERT_GE(written.size(), std::string(c.lastKeyWritten).size());
        EXPECT_EQ(written.substr(written.size() - std::string(c.lastKeyWritten).size()), c.lastKeyWritten);
        EXPECT_EQ(kFreshFile.substr(0, written.size()), written);
    }
}

// A relative name is resolved against the current directory; with a system error code, the reason
// is that code's system text, here "Is a directory" for EISDIR.
TEST(CannotStartMessage, NamesTheFullPathAndTheReasonAndSaysKelvornWillClose) {
    const std::string cwd = QDir::currentPath().toStdString();
    EXPECT_EQ(CannotStartMessage("./options.ini", EFileError("Cannot open", EISDIR)),
              "Kelvorn cannot start: \"" + cwd +
                  "/options.ini\" cannot be read: Is a directory. Kelvorn will close.");
    // Without a system error the file error's own text is the reason.
    EXPECT_EQ(CannotStartMessage("types1.txt", EFileError("short read")),
              "Kelvorn cannot start: \"" + cwd +
                  "/types1.txt\" cannot be read: short read. Kelvorn will close.");
}
} // namespace
