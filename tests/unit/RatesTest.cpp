// Exchange rates in the bank's form, currency codes, and amounts converted into one currency.
#include "analysis/Conversion.h"
#include "analysis/Reports.h"
#include "analysis/Results.h"
#include "platform/core/Convert.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exception.h"
#include "platform/core/SafeFile.h"
#include "records/EntryTable.h"
#include <QDate>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zip.h>

namespace {

// Made-up rates in the bank's layout: newest first, a trailing comma, "N/A". The 8th (a Tuesday) is a
// holiday, the 12th and 13th a weekend; RUB stops after the 11th; BRL has no rate on the 10th.
const char* const kRates = "Date,USD,BRL,RUB,\n"
                           "2026-12-16,1.1000,6.0000,N/A,\n"
                           "2026-12-15,1.0800,5.9000,N/A,\n"
                           "2026-12-14,1.0500,5.8000,N/A,\n"
                           "2026-12-11,1.0400,5.7000,90.0000,\n"
                           "2026-12-10,1.0200,N/A,88.0000,\n"
                           "2026-12-09,1.0000,5.5000,87.0000,\n"
                           "2026-12-07,0.9800,5.4000,86.0000,\n";

// Turns a day of December 2026 into its Julian day number, the day form that EuroRate takes.
// Differences between two results count calendar days: Day(13) - Day(7) is 6.
int32_t Day(int d) {
    return int32_t(QDate(2026, 12, d).toJulianDay());
}

// One tournament row for View. A default-constructed QDate is invalid and stands for a tournament
// with no date.
struct Entry {
    QDate date; // invalid: no date
    const char* buyIn;
    double value, rake, prize;
};

// Builds a TStringGrid the way the conversion code reads it: the title row first, then one master
// row per Entry. Each row owns an EntryRecord that the destructor releases.
class View {
  public:
    explicit View(const std::vector<Entry>& entries) {
        WriteTitles(table);
        for (const Entry& e : entries) {
            auto record = std::make_unique<EntryRecord>();
            // Amounts in order: value, rake, prize, then 60 for every row. The buy-in is value
            // plus rake, as the hand calculations below assume.
            record->amounts = {e.value, e.rake, e.prize, 60};
            // An undated entry is stored as file date 0. The conversion then treats the row as
            // undated and uses the newest rates.
            const int64_t packed = e.date.isValid() ? DateTimeToFileDate({e.date, QTime(0, 0)}) : 0;
            record->counts = {packed, 9, 3, 2};
            AnsiString texts[kColumnCount];
            texts[ColType] = "Sit and Go";
            texts[ColBuyIn] = e.buyIn;
            AppendMasterRow(table, texts, std::move(record));
        }
    }
    ~View() { ReleaseEntries(table); }
    TStringGrid table;
};

// Builds a zip archive in memory from name and content pairs and returns its bytes.
std::string Zip(const std::vector<std::pair<std::string, std::string>>& members) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* out = zip_source_buffer_create(nullptr, 0, 0, &error);
    // zip_open_from_source takes over the source and zip_close frees it. The extra reference keeps
    // the source alive after zip_close so the archive can be read back.
    zip_source_keep(out);
    zip_t* z = zip_open_from_source(out, ZIP_TRUNCATE, &error);
    for (const auto& [name, content] : members)
        zip_file_add(z, name.c_str(), zip_source_buffer(z, content.data(), content.size(), 0), 0);
    // The archive is only written into the buffer source here, so the size and bytes can be read
    // only after this call.
    zip_close(z);
    zip_stat_t st;
    zip_source_stat(out, &st);
    // Sizes the result from the written archive, then reads the whole source into it in one call.
    std::string bytes(size_t(st.size), '\0');
    zip_source_open(out);
    zip_source_read(out, bytes.data(), st.size);
    zip_source_close(out);
    zip_source_free(out);
    return bytes;
}

// A missing rate, "N/A", a day before the first quote or an unknown code all give nullopt rather
// than a number. Gaps fall back to the last bank day on or before the asked day.
TEST(RatesTest, TheLastBankDayOnOrBeforeTheDayGivesTheRate) {
    const ExchangeRates rates = ExchangeRates::Parse(kRates);
    EXPECT_EQ(rates.LastDayText(), "2026-12-16");
    struct Case {
        const char* code;
        int day;
        std::optional<double> rate;
    } cases[] = {
        {"USD", 14, 1.05},         // a bank day
        {"USD", 12, 1.04},         // Saturday: Friday's
        {"USD", 13, 1.04},         // Sunday: Friday's
        {"USD", 8, 0.98},          // a holiday: the day before
        {"USD", 20, 1.10},         // after the newest: the newest
        {"USD", 6, std::nullopt},  // before the first bank day
        {"BRL", 10, std::nullopt}, // N/A
        {"RUB", 11, 90.0},         // its last quote
        {"RUB", 14, std::nullopt}, // the bank stopped quoting it
        {"EUR", 1, 1.0},           // the euro itself, any day
        {"CHF", 14, std::nullopt}, // not in the file
    };
    for (const Case& c : cases)
        EXPECT_EQ(rates.EuroRate(c.code, Day(c.day)), c.rate) << c.code << " on the " << c.day;
    // Gives one value per calendar day from the first quote to the last, with gaps filled the same
    // way EuroRate fills them.
    const std::vector<double> daily = rates.DailyRates("USD");
    ASSERT_EQ(daily.size(), 10u); // the 7th to the 16th
    // Index Day(13) - Day(7) = 6 is Sunday the 13th, which carries Friday's 1.04.
    EXPECT_EQ(daily[size_t(Day(13) - Day(7))], 1.04);
}

// Every refusal must be an Exception whose message has the general phrase plus the specific
// reason. Lowercase codes, negative rates and repeated days count as damage.
TEST(RatesTest, ForeignOrDamagedFilesAreRefusedWithTheirReason) {
    struct Case {
        std::string text, reason;
    } cases[] = {
        {"", "it is empty."},
        {"Name,Amount\nAlice,10\n", "its first line is no heading"},
        {"Date,USD,\n", "it holds no day's rates."},
        {"Date,USD,BRL,\n2026-12-16,1.1,\n", "line 2 has 1 rates for 2 currencies."},
        {"Date,USD,\n16/12/2026,1.1,\n", "line 2 starts with no date."},
        {"Date,USD,\n2026-12-16,abc,\n", "line 2 has no rate in \"abc\"."},
        {"Date,USD,\n2026-12-16,-1,\n", "no rate in \"-1\""},
        {"Date,USD,\n2026-12-16,1.1,\n2026-12-16,1.2,\n", "the day 2026-12-16 stands twice."},
        {"Date,usd,\n2026-12-16,1.1,\n", "names no currency code \"usd\""},
    };
    for (const Case& c : cases) {
        try {
            ExchangeRates::Parse(c.text);
            // Reached only if Parse returned instead of throwing, so an accepted bad file fails
            // the test.
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const Exception& e) {
            EXPECT_NE(e.Message().find("not the European Central Bank's history"), std::string::npos);
            EXPECT_NE(e.Message().find(c.reason), std::string::npos) << e.Message();
        }
    }
    // CR LF line ends and a byte order mark read as well.
    std::string crlf = "\xEF\xBB\xBF";
    // Rebuilds kRates with CR LF line ends behind the byte order mark. The rates must parse to the
    // same values.
    for (const char* p = kRates; *p; ++p)
        crlf += *p == '\n' ? std::string("\r\n") : std::string(1, *p);
    EXPECT_EQ(ExchangeRates::Parse(crlf).EuroRate("BRL", Day(16)), 6.0);
}

// An empty folder loads nothing. InstallRates takes the zip's single CSV, stores it byte for byte
// as rates.csv and returns the parsed rates.
TEST(RatesTest, TheZipsCsvIsInstalledAndARefusedFileKeepsTheOldRates) {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    EXPECT_FALSE(LoadRates(folder));
    EXPECT_EQ(InstallRates(folder, Zip({{"eurofxref-hist.csv", kRates}})).LastDayText(), "2026-12-16");
    std::string kept;
    ASSERT_TRUE(ReadWholeFile(folder + "/rates.csv", kept));
    EXPECT_EQ(kept, kRates); // the bank's own bytes
    // The first 60 bytes of a good archive make a truncated zip.
    const std::string damaged = Zip({{"eurofxref-hist.csv", kRates}}).substr(0, 60);
    // Four refusals: a truncated zip, a zip with no CSV, a file that is not a zip, and a zip with
    // two CSVs. Each must throw and leave the stored rates.csv untouched.
    for (const std::string& bad : {damaged, Zip({{"readme.txt", "x"}}), std::string("Name,Amount\n"),
                                   Zip({{"a.csv", kRates}, {"b.csv", kRates}})}) {
        EXPECT_THROW(InstallRates(folder, bad), Exception);
        std::string after;
        ReadWholeFile(folder + "/rates.csv", after);
        EXPECT_EQ(after, kRates);
    }
    // A damaged rates file in the folder is named with its reason.
    ReplaceFile(folder + "/rates.csv", "Date,USD,\n2026-12-16,x,\n");
    try {
        LoadRates(folder);
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_NE(e.Message().find("rates.csv cannot be used"), std::string::npos) << e.Message();
    }
}

// Texts missing from the built-in table get an empty code, and so does lowercase "usd", so the
// matching is exact.
TEST(RatesTest, CurrencyTextsHaveTheirCodesAndThePlayersChoicesComeFirst) {
    const std::pair<const char*, const char*> table[] = {
        {"US$", "USD"}, {"$", "USD"},       {"\x80", "EUR"}, {"R$", "BRL"},  {"\xA3", "GBP"},
        {"C$", "CAD"},  {"A$", "AUD"},      {"INR", "INR"},  {"CHF", "CHF"}, {"SEK", "SEK"},
        {"T$", ""},     {"Play money", ""}, {"", ""},        {"usd", ""}};
    for (const auto& [text, code] : table)
        EXPECT_EQ(DefaultCurrencyCode(text), code) << text;

    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/options.ini";
    // The Filters section is there to prove that writing the currency codes leaves other sections
    // alone.
    ReplaceFile(path,
                "[Filters]\r\ntype_filter=0\r\n[CurrencyCodes]\r\nPlay money=\r\nFun=USD\r\nUS$=bad\r\n");
    CurrencyCodes codes = ReadCurrencyCodes(TIniFile(path));
    EXPECT_EQ(codes.CodeOf("Fun"), "USD");
    EXPECT_EQ(codes.CodeOf("Play money"), "");
    // The stored invalid code overrides the built-in USD for "US$" and reads back as no code.
    EXPECT_EQ(codes.CodeOf("US$"), ""); // no code is none
    // "R$" has no stored entry, so the built-in table answers.
    EXPECT_EQ(codes.CodeOf("R$"), "BRL");
    codes.Choose("T$", "USD");
    // Choosing the table's own code removes the stored "bad" override, so after the round trip
    // "US$" is USD again.
    codes.Choose("US$", "USD"); // the table's own: no longer a choice
    TIniFile ini(path);
    WriteCurrencyCodes(ini, codes);
    ini.UpdateFile();
    const CurrencyCodes again = ReadCurrencyCodes(TIniFile(path));
    EXPECT_EQ(again.CodeOf("T$"), "USD");
    EXPECT_EQ(again.CodeOf("US$"), "USD");
    EXPECT_EQ(again.CodeOf("Fun"), "USD");
    EXPECT_EQ(TIniFile(path).ReadString("Filters", "type_filter", "?"), "0");
}

// Each test gets freshly parsed rates and an empty set of player choices, so codes answers from
// the built-in table.
class ConversionTest : public ::testing::Test {
  protected:
    ExchangeRates rates = ExchangeRates::Parse(kRates);
    CurrencyCodes codes;
};

// A dollar amount is divided by the day's USD rate and multiplied by the day's BRL rate. Reais
// pass through unchanged. Saturday the 12th uses Friday's 1.04 and 5.7.
TEST_F(ConversionTest, DollarsToReaisGoThroughTheEuroAsAHandCalculation) {
    View view({{QDate(2026, 12, 14), "10 + 1 US$", 10, 1, 36},
               {QDate(2026, 12, 12), "100 + 9 US$", 100, 9, 0},
               {QDate(2026, 12, 9), "50 + 5 R$", 50, 5, 200}});
    Converter converter(rates, codes, "BRL");
    const StatTotals t = ConvertedTotals(view.table, converter);
    // Buy-ins: 11 / 1.05 * 5.8 + 109 / 1.04 * 5.7 + 55 = 60.7619... + 597.4038... + 55
    const double buyIns = 11 / 1.05 * 5.8 + (109 / 1.04 * 5.7 + 55);
    EXPECT_EQ(FormatFixed(t.buyIns, 2), FormatFixed(buyIns, 2));
    EXPECT_EQ(FormatFixed(t.buyIns, 2), "713.17");
    // The gains are the prizes: 36 / 1.05 * 5.8 = 198.857..., plus 200 reais.
    EXPECT_EQ(FormatFixed(t.gains, 2), FormatFixed(36 / 1.05 * 5.8 + 200, 2)); // 398.86
    EXPECT_EQ(t.games, 3);
    EXPECT_EQ(converter.LeftOutCount(), 0);
    EXPECT_EQ(converter.Explanation(),
              "In R$, at the European Central Bank's rate of each tournament's day (rates to 2026-12-16).");
    EXPECT_EQ(FormatStatistics(t, MoneyLabel("BRL")).buyIns.text, "(R$ 713.17)");
}

// Only two rows convert: 90 roubles on the 11th at 90 give 1 euro, and the undated 11 dollars at
// the newest 1.1 give 10.
TEST_F(ConversionTest, WhatCannotBeConvertedIsLeftOutAndCounted) {
    View view({{QDate(2026, 12, 11), "1 + 0 RUB", 90, 0, 0}, // converted: 1 euro
               {QDate(2026, 12, 14), "1 + 0 RUB", 90, 0, 0}, // stopped
               {QDate(2026, 12, 10), "5 + 0 R$", 5, 0, 0},   // N/A that day
               {QDate(2026, 12, 1), "5 + 0 US$", 5, 0, 0},   // before the first bank day
               {QDate(), "11 + 0 US$", 11, 0, 0},            // undated: the newest rates
               {QDate(2026, 12, 14), "1 + 0 Play money", 1, 0, 0},
               {QDate(2026, 12, 15), "2 + 0 Play money", 2, 0, 0}});
    Converter converter(rates, codes, "EUR");
    const StatTotals t = ConvertedTotals(view.table, converter);
    EXPECT_EQ(t.games, 2);
    EXPECT_DOUBLE_EQ(t.buyIns, 90 / 90.0 + 11 / 1.1);
    // The five left out are the RUB row on the 14th, the R$ row on the N/A day, the dollar row
    // before the first quote and both play money rows.
    EXPECT_EQ(converter.LeftOutCount(), 5);
    // The explanation gives one clause per currency text, in the order the rows appear.
    EXPECT_EQ(converter.Explanation(),
              "In \x80, at the European Central Bank's rate of each tournament's day (rates to 2026-12-16). "
              "5 tournaments left out: 'RUB' has no rate on the day of 1 of them; 'R$' has no rate; "
              "'US$' has no rate on the day of 1 of them; 'Play money' has no rate.");

    // The player gives the play money a code: it converts.
    codes.Choose("Play money", "USD");
    Converter again(rates, codes, "EUR");
    EXPECT_EQ(ConvertedTotals(view.table, again).games, 4);
}

// With a converter the results merge into one USD currency. The play money row is left out, so two
// entries remain.
TEST_F(ConversionTest, TheResultsGiveOneCurrencyAndTheReportSaysSo) {
    View view({{QDate(2026, 12, 14), "10 + 1 US$", 10, 1, 36},
               {QDate(2026, 12, 9), "50 + 5 R$", 50, 5, 200},
               {QDate(2026, 12, 14), "1 + 0 Play money", 1, 0, 0}});
    Converter converter(rates, codes, "USD");
    const Results r = ComputeResults(view.table, Grouping::Type, &converter);
    ASSERT_EQ(r.currencies.size(), 1u);
    EXPECT_EQ(r.currencies[0].currency, "USD");
    EXPECT_EQ(r.currencies[0].entries, 2);
    ASSERT_EQ(r.series.size(), 1u);
    ASSERT_EQ(r.series[0].points.size(), 2u);
    // Points are ordered by date, so row 2 (the 9th) comes first, before row 0 (the 14th).
    EXPECT_EQ(r.series[0].points[0].row, 2); // the 9th first
    // Reais on the 9th become euros at 5.5 and then dollars at 1.0, so the net is (200 - 55) /
    // 5.5.
    const double reais = 200 / 5.5 - 55 / 5.5;
    EXPECT_NEAR(r.series[0].points[0].cumulative, reais, 1e-9);
    EXPECT_DOUBLE_EQ(r.series[0].points[1].cumulative - r.series[0].points[0].cumulative,
                     36 - 11); // as entered
    ASSERT_EQ(r.confidence.size(), 1u);
    EXPECT_EQ(r.confidence[0].n, 2);
    EXPECT_EQ(r.breakdown.rows.back().currency, "USD");
    EXPECT_EQ(converter.LeftOutCount(), 1);

    // The report gets the "Amounts in" line only when amountsIn is set. A default ReportInput has
    // none.
    ReportInput input;
    input.amountsIn = "USD";
    const AnsiString report = StatisticsReport(input);
    EXPECT_NE(report.find("\r\n\r\nAmounts in: USD\r\n\r\nTotal Buy-Ins: "), std::string::npos) << report;
    EXPECT_EQ(StatisticsReport(ReportInput()).find("Amounts in"), std::string::npos);
}

} // namespace
