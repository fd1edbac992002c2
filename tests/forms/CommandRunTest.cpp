// The commands of the command line, run in-process on a folder of their own: what they print and
// what they leave in the folder.
#include "app/Commands.h"
#include "platform/core/Locale.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>

namespace {
// Every CSV in these tests starts with this heading and uses CR LF line ends, and a filtered
// export must give it back byte for byte.
const std::string kHeading = "date,type,buyin,rake,currency,entrants,places_paid,place,prize,minutes,remark\r\n";

class CommandRunTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Fixes the decimal point and the M/d/yyyy short date, so the dates and numbers the
        // commands read and print do not depend on the machine's locale; TearDown puts the saved
        // locale back after each test.
        saved = CurrentLocale();
        SetUserLocale({'.', QStringLiteral("M/d/yyyy")});
    }
    void TearDown() override { SetUserLocale(saved); }

    QString Path(const char* name) const { return folder.filePath(QString::fromLatin1(name)); }
    void Write(const char* name, const std::string& bytes) {
        QFile f(Path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), qint64(bytes.size()));
    }
    std::string Read(const char* name) const {
        QFile f(Path(name));
        // A missing file reads as an empty string, so an expectation of "" also passes when the
        // command never created the file.
        if (!f.open(QIODevice::ReadOnly)) return {};
        return f.readAll().toStdString();
    }

    // Runs `kelvorn <command> --data <folder> <the rest>`; what it printed lands in `out` and `err`.
    int Run(QStringList arguments) {
        // The data option goes right after the command name, so `arguments` must hold at least the
        // command; when only the command is given, the folder ends the list.
        arguments.insert(1, QStringLiteral("--data"));
        arguments.insert(2, folder.path());
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        // Capturing starts just before the call and is read back right after it, so `out` and
        // `err` hold only what this one call printed, and each Run overwrites them.
        const int code = RunCommand(arguments);
        out = ::testing::internal::GetCapturedStdout();
        err = ::testing::internal::GetCapturedStderr();
        return code;
    }

    // Builds `count` valid CSV lines in which the day and the place both cycle through 1 to 9
    // while the minutes run 60, 61, 62 and so on, so no two lines are equal. Lines(3) is exactly
    // the first three lines of any longer call.
    static std::string Lines(int count, const char* currency = "US$") {
        std::string lines;
        for (int i = 0; i < count; ++i)
            lines += "2024-03-0" + std::to_string(1 + i % 9) + ",STT,10,1," + currency + ",9,3," +
                     std::to_string(1 + i % 9) + ",20," + std::to_string(60 + i) + ",\r\n";
        return lines;
    }

    QTemporaryDir folder;
    UserLocale saved;
    std::string out, err;
};

TEST_F(CommandRunTest, ImportSaysWhatItAddedOnceItIsSaved) {
    Write("big.csv", kHeading + Lines(2000));
    // 2000 lines, each stored as one 64-byte record in dados.kvb; the count in the message carries
    // a thousands separator.
    ASSERT_EQ(Run({"import", Path("big.csv")}), 0) << err;
    EXPECT_EQ(err, "Added 2,000 entries.\n");
    EXPECT_EQ(Read("dados.kvb").size(), 2000u * 64);

    // The same lines again, left out as entries already here, and one more.
    Write("again.csv", kHeading + Lines(3) + "2025-01-01,MTT,5,0.5,US$,90,9,4,12,100,\r\n");
    // Lines(3) repeats the first three lines imported above, so with --skip-matching only the MTT
    // line is added and the file grows by exactly one record.
    ASSERT_EQ(Run({"import", "--skip-matching", Path("again.csv")}), 0) << err;
    EXPECT_EQ(err, "Added 1 entry. Skipped 3 lines that match entries already here.\n");
    EXPECT_EQ(Read("dados.kvb").size(), 2001u * 64);

    Write("empty.csv", kHeading);
    // A file that holds only the heading is still accepted with exit code 0, and the message says
    // no entries were added.
    ASSERT_EQ(Run({"import", Path("empty.csv")}), 0) << err;
    EXPECT_EQ(err, "No entries were added.\n");
}

TEST_F(CommandRunTest, RefusedImportTellsTheLineAndAddsNothing) {
    Write("bad.csv", kHeading + Lines(1) + "2024-04-02,STT,10,1,US$,850,90,900,0,60,\r\n");
    EXPECT_EQ(Run({"import", Path("bad.csv")}), 1);
    EXPECT_NE(err.find("line 3: The place cannot be greater than the number of entrants."), std::string::npos)
        << err;
    EXPECT_NE(err.find("Nothing was imported."), std::string::npos) << err;
    EXPECT_EQ(err.find("Added"), std::string::npos) << err;
    // The first line was valid, yet the whole import is refused: no text file was written at all.
    EXPECT_FALSE(QFile::exists(Path("dados.kvr")));
}
TEST_F(CommandRunTest, ReportAndFilteredExportFollowTheCurrencyFilterAndReportTakesOneOfItsOwn) {
    Write("in.csv", kHeading + Lines(2) + "2024-05-01,MTT,5,0.5,\xE2\x82\xAC,90,9,4,12,100,\r\n");
    ASSERT_EQ(Run({"import", Path("in.csv")}), 0) << err;

    // The line of each filter, then the figures: games played tells which entries were counted.
    const auto games = [&] {
        const size_t at = out.find("Games played: ");
        // 14 is the length of "Games played: ". The value runs from there to the end of that line,
        // and an empty string means the line was not printed.
        return at == std::string::npos ? std::string() : out.substr(at + 14, out.find('\n', at) - at - 14);
    };
    ASSERT_EQ(Run({"report"}), 0) << err;
    // With no options.ini no filter is ticked, so all three entries are counted.
    EXPECT_EQ(games(), "3");
    EXPECT_EQ(out.find("Currency"), std::string::npos) << "no line for a filter that is not ticked";

    // Ticks the currency filter for US$. Both the report and the filtered export read it from the
    // folder.
    Write("options.ini", "[CurrencyFilter]\r\ncurrency_filter=1\r\ncurrency=US$\r\n");
    ASSERT_EQ(Run({"report"}), 0) << err;
    EXPECT_EQ(games(), "2");
    EXPECT_NE(out.find("\nCurrency: US$\n"), std::string::npos) << out;
    // "-" sends the export to stdout, and the two US$ entries come back exactly as they were
    // imported.
    ASSERT_EQ(Run({"export", "--filtered", "-"}), 0) << err;
    EXPECT_EQ(out, kHeading + Lines(2));

    // --currency overrides the ticked filter only for this run of the report. It takes its value
    // either as the next argument or after "=".
    ASSERT_EQ(Run({"report", "--currency", "\u20AC"}), 0) << err;
    EXPECT_EQ(games(), "1");
    EXPECT_NE(out.find("\nCurrency: \xE2\x82\xAC\n"), std::string::npos) << out;
    ASSERT_EQ(Run({"report", "--currency=R$"}), 0) << err;
    EXPECT_EQ(games(), "0");
    // Exit code 2 marks a usage error: here the value is missing, and in the next call the export
    // is given an option it does not take.
    EXPECT_EQ(Run({"report", "--currency"}), 2);
    EXPECT_NE(err.find("The option --currency needs a currency."), std::string::npos) << err;
    EXPECT_EQ(Run({"export", "--currency", "R$", "-"}), 2) << "only the report takes it";
}
TEST_F(CommandRunTest, UpdateRatesFromAFileAndAReportInOneCurrency) {
    // Made-up rates in the bank's form, and two entries: 10 + 1 US$ and 50 + 5 R$ on the 14th.
    const std::string rates = "Date,USD,BRL,\n2026-12-16,1.1000,6.0000,\n2026-12-14,1.0500,5.8000,\n";
    Write("hist.csv", rates);
    Write("foreign.csv", "Name,Amount\nAlice,10\n");
    Write("in.csv", kHeading + "2026-12-14,STT,10,1,US$,9,3,1,36,60,\r\n2026-12-14,STT,50,5,R$,9,3,5,0,60,\r\n");
    ASSERT_EQ(Run({"import", Path("in.csv")}), 0) << err;

    // Before any update-rates the folder has no rates, so a converted report fails and prints
    // nothing to stdout.
    EXPECT_EQ(Run({"report", "--in", "EUR"}), 2);
    EXPECT_NE(err.find("There are no exchange rates in "), std::string::npos) << err;
    EXPECT_NE(err.find("run kelvorn update-rates first."), std::string::npos) << err;
    EXPECT_EQ(out, "");

    // A CSV of another shape is refused and creates no rates.csv (Read gives "" for a missing
    // file). The same refusal after a good update leaves that file as it was.
    EXPECT_EQ(Run({"update-rates", Path("foreign.csv")}), 2);
    EXPECT_NE(err.find("not the European Central Bank's history"), std::string::npos) << err;
    EXPECT_EQ(Read("rates.csv"), "");
    ASSERT_EQ(Run({"update-rates", Path("hist.csv")}), 0) << err;
    EXPECT_EQ(err, "The exchange rates now run to 2026-12-16.\n");
    // The accepted history is stored byte for byte.
    EXPECT_EQ(Read("rates.csv"), rates);
    EXPECT_EQ(Run({"update-rates", Path("foreign.csv")}), 2);
    EXPECT_EQ(Read("rates.csv"), rates);

    // The currency code is also taken in lower case. Each entry uses the rate of its own date,
    // 1.05 for US$ and 5.8 for R$.
    ASSERT_EQ(Run({"report", "--in", "eur"}), 0) << err;
    // 11 / 1.05 + 55 / 5.8 = 10.476... + 9.482...
    EXPECT_NE(out.find("\nAmounts in: EUR\n\nTotal Buy-Ins: (\xE2\x82\xAC 19.96)\n"), std::string::npos) << out;
    EXPECT_EQ(Run({"report", "--in", "CHF"}), 2);
    EXPECT_EQ(err, "The exchange rates have no rate for CHF.\n");
    // Without --in nothing is converted: 10 + 1 and 50 + 5 are added as plain numbers, giving 66.
    ASSERT_EQ(Run({"report"}), 0);
    EXPECT_EQ(out.find("Amounts in"), std::string::npos);
    EXPECT_NE(out.find("Total Buy-Ins: ($ 66.00)"), std::string::npos) << out;
}
} // namespace
