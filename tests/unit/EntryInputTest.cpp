// The widget-free entry input: its checks, its conversions and the cell texts it builds.
#include "records/EntryInput.h"
#include "platform/core/Locale.h"
#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace {

// Fixes the user's locale for every test, so the expected cell texts such as "3/15/2026" and
// "10.50 + 1  US $" do not depend on the machine's settings.
class EntryInputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        saved = CurrentLocale();
        SetUserLocale({'.', QStringLiteral("M/d/yyyy")});
    }
    // Restores the locale saved in SetUp, also after a test such as
    // NumbersAreReadWithTheUsersDecimalSeparator has switched it to a comma.
    void TearDown() override { SetUserLocale(saved); }

    static EntryInput Typical() {
        EntryInput in;
        in.type = " Sit and Go ";
        in.buyInValue = " 10.50 ";
        in.buyInRake = "1";
        in.currency = " US $";
        in.entrants = "009";
        in.itm = "3";
        in.placed = " 2";
        in.prize = "36.5 ";
        in.time = "75";
        in.remarks = " final table ";
        in.date = TDateTime{QDate(2026, 3, 15), QTime(20, 5, 46)};
        return in;
    }

    // The locale in effect before SetUp, put back by TearDown.
    UserLocale saved;
};

TEST_F(EntryInputTest, CellsKeepTheTypedTextsAndTheNumbersAreConverted) {
    const BuiltEntry e = BuildEntry(Typical());
    // Copies the fixed array of cell texts into a vector, so that one comparison checks all nine
    // cells and prints them all on a mismatch.
    const std::vector<AnsiString> cells(std::begin(e.texts), std::end(e.texts));
    // Type, currency and remarks stay as typed; the numbers of the buy-in, prize and time are trimmed;
    // entrants, places paid and place stay as typed.
    EXPECT_EQ(cells, (std::vector<AnsiString>{"3/15/2026", " Sit and Go ", "10.50 + 1  US $", "009", "3",
                                              " 2", "36.5  US $", "75 mins", " final table "}));
    // The amounts are read from the trimmed texts: " 10.50 " gives 10.5.
    EXPECT_EQ(e.amounts.buyInValue, 10.5);
    EXPECT_EQ(e.amounts.buyInRake, 1.0);
    EXPECT_EQ(e.amounts.prize, 36.5);
    EXPECT_EQ(e.amounts.minutes, 75.0);
    EXPECT_EQ(e.counts.packedDate, DateTimeToFileDate(Typical().date)) << "the time of day is kept";
    // The count is read as a number, so "009" gives 9 while its cell keeps "009".
    EXPECT_EQ(e.counts.entrants, 9);
    EXPECT_EQ(e.counts.itmPlaces, 3);
    EXPECT_EQ(e.counts.placeFinished, 2);
}

// Kept, handed over, or written over the entry built before (as an import builds a million): the
// same entry. Written over, a value that does not convert leaves the entry before as it was.
TEST_F(EntryInputTest, AnInputHandedOverOrWrittenOverAnEntryBuildsTheSameEntryAsOneKept) {
    // Non-ASCII bytes and texts of other lengths than Typical's. Alternating the two inputs makes
    // each build write over an entry whose texts differ in both directions.
    EntryInput euro = Typical();
    euro.type = "Turbo \x80 Sit and Go, long enough to leave the string";
    euro.currency = "\x80";
    euro.remarks = "a remark too long to fit in place \x81";
    // The text "1.2.3" does not convert as a prize, so building from it throws EEntryValueError.
    EntryInput bad = Typical();
    bad.prize = "1.2.3";
    // Compares the texts one by one and the two number blocks byte for byte, so a difference in
    // any amount or count fails.
    auto same = [](const BuiltEntry& a, const BuiltEntry& b) {
        EXPECT_TRUE(std::equal(std::begin(a.texts), std::end(a.texts), std::begin(b.texts)));
        EXPECT_EQ(std::memcmp(&a.amounts, &b.amounts, sizeof a.amounts), 0);
        EXPECT_EQ(std::memcmp(&a.counts, &b.counts, sizeof a.counts), 0);
    };
    // Lives across the loop, so each build into it writes over the entry of the previous input.
    BuiltEntry reused;
    for (const EntryInput& in : {euro, Typical(), euro}) {
        const BuiltEntry kept = BuildEntry(in);
        // Building from a temporary copy of the input must give the same entry as building from
        // the kept one.
        same(kept, BuildEntry(EntryInput(in)));
        BuildEntry(in, reused);
        same(kept, reused);
        // The conversion fails after `reused` already holds a complete entry. The next line checks
        // that the failed build left it exactly as it was.
        EXPECT_THROW(BuildEntry(bad, reused), EEntryValueError);
        same(kept, reused);
    }
}

TEST_F(EntryInputTest, EmptyPrizeIsWrittenAndCountedAsZero) {
    EntryInput in = Typical();
    // Place 7 lies behind the 3 places paid, so an empty prize is expected here.
    in.placed = "7";
    in.currency = "R$";
    for (const char* prize : {"", "  "}) {
        in.prize = prize;
        const BuiltEntry e = BuildEntry(in);
        // A blank prize is written as "0", then a space, then the currency.
        EXPECT_EQ(e.texts[ColPrize], "0 R$");
        EXPECT_EQ(e.amounts.prize, 0.0);
    }
}

TEST_F(EntryInputTest, NumbersAreReadWithTheUsersDecimalSeparator) {
    // A comma as decimal separator and a day-first date format, overriding what SetUp chose.
    SetUserLocale({',', QStringLiteral("dd.MM.yyyy")});
    EntryInput in = Typical();
    in.buyInValue = "2,50";
    in.prize = "36,5";
    const BuiltEntry e = BuildEntry(in);
    EXPECT_EQ(e.amounts.buyInValue, 2.5);
    EXPECT_EQ(e.amounts.prize, 36.5);
    // The cell keeps the comma as typed; only the number read from it depends on the separator.
    EXPECT_EQ(e.texts[ColBuyIn], "2,50 + 1  US $");
    // The date cell follows the user's format: 2026-03-15 becomes "15.03.2026".
    EXPECT_EQ(e.texts[ColDate], "15.03.2026");

    // Under a comma separator a point is not accepted, so the buy-in no longer converts.
    in.buyInValue = "2.50";
    EXPECT_THROW(BuildEntry(in), EEntryValueError);
}

// Each value in turn is the first that does not convert, all later ones failing too: the error names
// the first in conversion order, with the platform's message for its trimmed text.
TEST_F(EntryInputTest, FirstValueThatDoesNotConvertIsReportedWithItsField) {
    // One field in conversion order: a member pointer to its text in EntryInput, the field the
    // error must name, and the expected message.
    struct Step {
        AnsiString EntryInput::*text;
        EntryField field;
        const char* message;
    };
    // Conversion order: the four floating point values first, then the three integers.
    const Step order[] = {
        {&EntryInput::buyInValue, EntryField::BuyInValue, "'x1' is not a valid floating point value"},
        {&EntryInput::buyInRake, EntryField::BuyInRake, "'x1' is not a valid floating point value"},
        {&EntryInput::prize, EntryField::Prize, "'x1' is not a valid floating point value"},
        {&EntryInput::time, EntryField::Time, "'x1' is not a valid floating point value"},
        {&EntryInput::entrants, EntryField::Entrants, "'x1' is not a valid integer value"},
        {&EntryInput::itm, EntryField::ITM, "'x1' is not a valid integer value"},
        {&EntryInput::placed, EntryField::Placed, "'x1' is not a valid integer value"},
    };
    // For first = 4, for example, entrants, itm and placed are all set to " x1 ", and the error
    // must name Entrants. The message quotes "x1" without its spaces.
    for (size_t first = 0; first < std::size(order); ++first) {
        SCOPED_TRACE(FieldName(order[first].field));
        EntryInput in = Typical();
        for (size_t i = first; i < std::size(order); ++i)
            in.*order[i].text = " x1 ";
        try {
            BuildEntry(in);
            ADD_FAILURE() << "converted";
        } catch (const EEntryValueError& e) {
            EXPECT_EQ(e.Field(), order[first].field);
            EXPECT_EQ(e.Message(), order[first].message);
        }
    }
    EntryInput in = Typical();
    // Larger than the largest 32-bit int, 2147483647, so the count does not convert.
    in.entrants = "12345678901"; // past 32 bits
    EXPECT_THROW(BuildEntry(in), EEntryValueError);
}

// One check case: a name for the trace, a change applied to Typical(), the field of the expected
// problem, and its message.
struct CheckCase {
    const char* name;
    void (*change)(EntryInput&);
    std::optional<EntryField> field; // the problem's field, or none
    const char* message;
};

// Most cases also break checks that come later, so each one shows which problem is reported first.
// The order runs: place, prize, time, bar in type, bar in currency.
const CheckCase kCheckCases[] = {
    {"complete", [](EntryInput&) {}, std::nullopt, ""},
    {"no place, and nothing else either",
     [](EntryInput& in) {
         // A blank place is reported even though prize, time and type are wrong too.
         in.placed = " ";
         in.prize = "";
         in.time = "";
         in.type = "a|b";
     },
     EntryField::Placed, "Please fill the place you finished the tournament."},
    {"no prize in the money",
     [](EntryInput& in) {
         // Place 2 is within the 3 places paid, so the prize is needed. It is reported before the
         // missing time.
         in.prize = " ";
         in.time = "";
     },
     EntryField::Prize, "Please fill the prize money you won."},
    {"no prize on the last paid place",
     [](EntryInput& in) {
         // Place 3 equals the 3 places paid, so it still counts as in the money.
         in.placed = "3";
         in.prize = "";
     },
     EntryField::Prize, "Please fill the prize money you won."},
    {"no prize out of the money",
     [](EntryInput& in) {
         // Place 4 lies behind the 3 places paid, so no prize is asked for.
         in.placed = "4";
         in.prize = "";
     },
     std::nullopt, ""},
    {"no time",
     [](EntryInput& in) {
         // A tab alone counts as blank. The missing time is reported before the bar in the type.
         in.time = "\t";
         in.type = "a|b";
     },
     EntryField::Time, "Please fill the approximate time you played at the tournament"},
    {"a bar in the type",
     [](EntryInput& in) {
         // The bar in the type is reported before the bar in the currency.
         in.type = "a|b";
         in.currency = "|";
     },
     EntryField::Type,
     "The tournament type cannot contain the character \"|\": it separates the fields of the data file."},
    {"a bar in the currency", [](EntryInput& in) { in.currency = "US|$"; }, EntryField::Currency,
     "The currency cannot contain the character \"|\": it separates the fields of the data file."},
    {"a bar in the remarks is kept", [](EntryInput& in) { in.remarks = "a|b"; }, std::nullopt, ""},
    {"a place behind the whole field, before a missing prize and time",
     [](EntryInput& in) {
         // The entrants are trimmed to 850. Place 900 is larger, and this is reported before the
         // missing prize and time.
         in.entrants = " 850 ";
         in.placed = "900";
         in.itm = "950";
         in.prize = "";
         in.time = "";
     },
     EntryField::Placed, "The place cannot be greater than the number of entrants."},
    {"the last place of the field",
     [](EntryInput& in) {
         // Compared as numbers, "009" equals 9 entrants, which is allowed.
         in.entrants = "9";
         in.placed = "009";
     },
     std::nullopt, ""},
    {"no entrants known: any place",
     [](EntryInput& in) {
         // Zero entrants means the field size is unknown, so no place is too large.
         in.entrants = "0";
         in.placed = "900";
     },
     std::nullopt, ""},
    {"entrants that are no number are left to the conversion",
     [](EntryInput& in) {
         // When the entrants do not read as a number, the place check is skipped; BuildEntry
         // reports it later.
         in.entrants = "9x";
         in.placed = "900";
     },
     std::nullopt, ""},
    // Bounds that every way in shares: a hostile file must not make a text of its own size, and the
    // packed date holds only these years.
    {"a type of 65,536 bytes", [](EntryInput& in) { in.type.assign(65536, 't'); }, std::nullopt, ""},
    {"a type above 65,536 bytes", [](EntryInput& in) { in.type.assign(65537, 't'); }, EntryField::Type,
     "a text longer than 65,536 characters"},
    {"a currency above 65,536 bytes", [](EntryInput& in) { in.currency.assign(65537, 'c'); },
     EntryField::Currency, "a text longer than 65,536 characters"},
    {"a remark above 65,536 bytes", [](EntryInput& in) { in.remarks.assign(100000, 'r'); }, EntryField::Remarks,
     "a text longer than 65,536 characters"},
    {"1980 and 2107 are stored", [](EntryInput& in) { in.date.date = QDate(1980, 1, 1); }, std::nullopt, ""},
    {"2107 is stored", [](EntryInput& in) { in.date.date = QDate(2107, 12, 31); }, std::nullopt, ""},
    {"a date before 1980", [](EntryInput& in) { in.date.date = QDate(1979, 12, 31); }, EntryField::Date,
     "the date 1979-12-31 lies outside 1980 to 2107"},
    {"a date after 2107", [](EntryInput& in) { in.date.date = QDate(2150, 3, 1); }, EntryField::Date,
     "the date 2150-03-01 lies outside 1980 to 2107"},
    {"no date at all", [](EntryInput& in) { in.date.date = QDate(); }, std::nullopt, ""},
};

TEST_F(EntryInputTest, CheckReturnsTheFirstProblemInTheDialogsOrder) {
    for (const CheckCase& c : kCheckCases) {
        SCOPED_TRACE(c.name);
        EntryInput in = Typical();
        c.change(in);
        const std::optional<EntryProblem> problem = CheckEntryInput(in);
        // Stops the case when presence differs, so *c.field below is read only when a problem is
        // expected.
        ASSERT_EQ(problem.has_value(), c.field.has_value());
        if (!problem) continue;
        EXPECT_EQ(problem->field, *c.field);
        EXPECT_EQ(problem->message, c.message);
    }
}

// With no prize, the check must read the place and the places paid as numbers to tell whether the
// player was in the money. When one of them is not a number, it throws instead of returning a
// problem.
TEST_F(EntryInputTest, CheckOfAMissingPrizeRaisesForAPlaceOrPlacesPaidThatIsNoNumber) {
    EntryInput in = Typical();
    in.prize = "";
    in.placed = "2nd";
    try {
        CheckEntryInput(in);
        ADD_FAILURE() << "no error";
    } catch (const EEntryValueError& e) {
        EXPECT_EQ(e.Field(), EntryField::Placed);
        EXPECT_EQ(e.Message(), "'2nd' is not a valid integer value");
    }
    in.placed = "2";
    // Places paid left empty also fails to read as a number.
    in.itm = "";
    EXPECT_THROW(CheckEntryInput(in), EEntryValueError);
    // With a prize given, the place is not read, so "2nd" passes the check.
    in.prize = "5"; // with a prize, the numbers are left to the conversion
    in.placed = "2nd";
    EXPECT_EQ(CheckEntryInput(in).has_value(), false);
}

} // namespace
