// The exchange rates in the windows: the download from a local server, the import, and the panel, the
// report and the Results window in one currency.
#include "FormsFixture.h"
#include "forms/Currencies.h"
#include "forms/Results.h"
#include "platform/core/Convert.h"
#include "platform/ui/Clipboard.h"
#include <QActionGroup>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QMenu>
#include <QTableWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <zip.h>

namespace {

// A rates table as the importer expects it: a header, then one line per day, newest first, each
// ending in a comma.
const char* const kRates = "Date,USD,BRL,\n"
                           "2026-12-16,1.1000,6.0000,\n"
                           "2026-12-15,1.0800,5.9000,\n"
                           "2026-12-14,1.0500,5.8000,\n";

// Builds a zip archive in memory holding one file, and returns its bytes.
std::string Zipped(const std::string& name, const std::string& content) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* out = zip_source_buffer_create(nullptr, 0, 0, &error);
    // zip_close frees the source the archive was opened on; the extra reference keeps the finished
    // archive readable after it.
    zip_source_keep(out);
    zip_t* z = zip_open_from_source(out, ZIP_TRUNCATE, &error);
    // The added file's data comes from content without a copy, so content must live until
    // zip_close writes the archive.
    zip_file_add(z, name.c_str(), zip_source_buffer(z, content.data(), content.size(), 0), 0);
    zip_close(z);
    zip_stat_t st;
    zip_source_stat(out, &st);
    // The archive's size, found by zip_source_stat, gives the buffer for reading it whole.
    std::string bytes(size_t(st.size), '\0');
    zip_source_open(out);
    zip_source_read(out, bytes.data(), st.size);
    zip_source_close(out);
    // Drops the reference taken by zip_source_keep.
    zip_source_free(out);
    return bytes;
}

// Answers every request on the loopback address with the next of its answers.
class LocalServer : public QObject {
  public:
    // The status line after "HTTP/1.1 " and the body that follows it.
    struct Answer {
        const char* status;
        std::string body;
    };
    explicit LocalServer(std::vector<Answer> answers) : answers_(std::move(answers)) {
        // Listens on a port the system picks; Url reads it back.
        server_.listen(QHostAddress::LocalHost);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    request_ += socket->readAll();
                    // A request is whole once its headers end in a blank line; until then more
                    // data is awaited.
                    if (!request_.contains("\r\n\r\n")) return;
                    request_.clear();
                    // The answers are used once each, in order; a request beyond the last throws
                    // from at().
                    const Answer a = answers_.at(served_++);
                    // Content-Length and Connection: close tell the client where the body ends and
                    // that the connection goes with it.
                    socket->write(QByteArray("HTTP/1.1 ") + a.status +
                                  "\r\nContent-Length: " + QByteArray::number(qint64(a.body.size())) +
                                  "\r\nConnection: close\r\n\r\n");
                    socket->write(a.body.data(), qint64(a.body.size()));
                    socket->disconnectFromHost();
                });
                // Each socket is deleted once its client has gone.
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString Url() const {
        return QStringLiteral("http://127.0.0.1:%1/eurofxref-hist.zip").arg(server_.serverPort());
    }
    int Served() const { return served_; }

  private:
    QTcpServer server_;
    std::vector<Answer> answers_;
    QByteArray request_;
    int served_ = 0;
};

// One tournament with the given buy-in text and amounts: 10 entrants, placed 1st of 3 in the
// money, 60 minutes, played on the given date.
StoredEntry Stored(const char* buyIn, double value, double rake, double prize, QDate played) {
    return {{"12/14/2026", "Sit and Go", buyIn, "10", "3", "1", "", "", ""},
            {value, rake, prize, 60},
            {DateTimeToFileDate({played, QTime(0, 0)}), 10, 3, 1}};
}

class RatesFormsTest : public FormsTest {
  protected:
    TFormRevivEvazirirMain* Main() { return FormRevivEvazirirMain; }
    // Emitting aboutToShow lets the menu fill its items as if the user opened it; returns the item
    // with the caption, or null if none has it.
    QAction* AmountsChoice(const QString& caption) {
        emit Main()->Showamountsin1->aboutToShow();
        for (QAction* a : Main()->Showamountsin1->actions())
            if (a->text() == caption) return a;
        return nullptr;
    }
};

// The three answers are served in order: a good archive, a 404, and an archive cut to 50 bytes.
TEST_F(RatesFormsTest, DownloadPutsTheRatesInPlaceAndAFailureKeepsThem) {
    LocalServer server({{"200 OK", Zipped("eurofxref-hist.csv", kRates)},
                        {"404 Not Found", "no such file"},
                        {"200 OK", Zipped("eurofxref-hist.csv", kRates).substr(0, 50)}});
    // The settings file points the download at the local server.
    WriteFile("options.ini", "[Rates]\r\nurl=" + server.Url().toStdString() + "\r\n");
    Start();
    Main()->Updateexchangerates1->trigger();
    ASSERT_EQ(server.Served(), 1);
    // The archive's one file is written out unchanged.
    EXPECT_EQ(ReadFile("rates.csv"), kRates);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "The exchange rates now run to 2026-12-16.");

    // The 404 is reported with host and status, and the rates in place are kept.
    Main()->Updateexchangerates1->trigger();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(
        messages[1].text,
        "Kelvorn could not reach 127.0.0.1: the server answered 404 Not Found. Its rates run to 2026-12-16.");
    EXPECT_EQ(ReadFile("rates.csv"), kRates);

    // The cut archive is refused, and again the rates in place are kept.
    Main()->Updateexchangerates1->trigger();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_NE(
        messages[2].text.find("was not used. This is not the European Central Bank's history of euro rates: "
                              "a damaged zip archive"),
        std::string::npos)
        << messages[2].text;
    EXPECT_NE(messages[2].text.find("Its rates run to 2026-12-16."), std::string::npos);
    EXPECT_EQ(ReadFile("rates.csv"), kRates);
}

// A refused connection is reported and no rates file is created.
TEST_F(RatesFormsTest, NoServerSaysSoAndNoRatesStayNone) {
    // Listening and closing again leaves a port where, most likely, nothing answers.
    QTcpServer closed; // a port that was free and is free again: nobody answers there
    closed.listen(QHostAddress::LocalHost);
    const quint16 port = closed.serverPort();
    closed.close();
    WriteFile("options.ini", "[Rates]\r\nurl=http://127.0.0.1:" + std::to_string(port) + "/x.zip\r\n");
    Start();
    Main()->Updateexchangerates1->trigger();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text.rfind("Kelvorn could not reach 127.0.0.1: ", 0), 0u) << messages[0].text;
    EXPECT_NE(messages[0].text.find(". It has no rates yet."), std::string::npos) << messages[0].text;
    EXPECT_FALSE(FileExists("rates.csv"));
}

TEST_F(RatesFormsTest, ImportReadsTheCsvAndRefusesAForeignFile) {
    WriteFile("rates.csv", kRates);
    // Holds every day of kRates and one older day after them.
    WriteFile("hist.csv", std::string(kRates) + "2026-12-11,1.0400,5.7000,\n");
    WriteFile("other.csv", "Name,Amount\nAlice,10\n");
    Start();
    for (const char* file : {"other.csv", "hist.csv"}) {
        // Each run picks one file in the file dialog and accepts it; the foreign file comes first.
        modalSteps.push_back([file](QDialog& d) {
            static_cast<QFileDialog&>(d).selectFile(QDir::current().filePath(QString::fromLatin1(file)));
            return ModalResult::OK;
        });
        Main()->Importexchangerates1->trigger();
    }
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_NE(
        messages[0].text.find("other.csv were not imported. This is not the European Central Bank's history"),
        std::string::npos)
        << messages[0].text;
    EXPECT_EQ(messages[1].text, "The exchange rates now run to 2026-12-16.");
    // The accepted file replaces the rates; its newest day is still 16 December, so the message is
    // as before.
    EXPECT_EQ(ReadFile("rates.csv"), std::string(kRates) + "2026-12-11,1.0400,5.7000,\n");
}

// Choosing a currency converts the panel, the report and the Results window at each day's rate,
// and leaving out what has no rate is said on the panel.
TEST_F(RatesFormsTest, ThePanelTheReportAndTheResultsShowOneCurrency) {
    WriteFile("rates.csv", kRates);
    // As entered, buy-ins are 11 + 55 + 1 = 67.
    WriteEntries({Stored("10 + 1 US$", 10, 1, 36, QDate(2026, 12, 14)),
                  Stored("50 + 5 R$", 50, 5, 0, QDate(2026, 12, 15)),
                  Stored("1 + 0 Play money", 1, 0, 0, QDate(2026, 12, 15))});
    Start();
    TFormRevivEvazirirMain* m = Main();
    // As entered: the panel adds the currencies as it always did.
    EXPECT_EQ(m->LabelBuyIns->Caption(), "($ 67.00)");
    EXPECT_EQ(m->Label13->Caption(), "Hourly $:");

    QAction* eur = AmountsChoice(QStringLiteral("EUR"));
    ASSERT_NE(eur, nullptr);
    eur->trigger();
    EXPECT_EQ(m->AmountsIn, "EUR");
    // 11 / 1.05 + 55 / 5.9 = 10.476... + 9.322...
    EXPECT_EQ(m->LabelBuyIns->Caption(), "(\x80 19.80)");
    // A's prize 36 at 1.05 on 14 December is 34.29.
    EXPECT_EQ(m->LabelTotalGains->Caption(), "\x80 34.29");
    EXPECT_EQ(m->Label13->Caption(), "Hourly \x80:");
    // The play money entry has no rate, so only 2 games count.
    EXPECT_EQ(m->LabelGames->Caption(), "2");
    EXPECT_EQ(m->LabelMixedCurrencies->Caption(),
              "In \x80, at the European Central Bank's rate of each tournament's day (rates to 2026-12-16). "
              "1 tournament left out: 'Play money' has no rate.");

    m->Copystatistics1->trigger();
    const AnsiString report = GetClipboardText();
    EXPECT_NE(report.find("\r\nAmounts in: EUR\r\n\r\nTotal Buy-Ins: (\x80 19.80)\r\n"), std::string::npos)
        << report;

    m->Results1->trigger();
    TFormResults* w = ResultsWindow();
    ASSERT_NE(w, nullptr);
    // Only the chosen currency and the choice of all of them are offered.
    ASSERT_EQ(w->ComboCurrency->count(), 2);
    EXPECT_EQ(w->ComboCurrency->itemText(0), "EUR");
    EXPECT_EQ(w->ComboCurrency->itemText(1), "All currencies");

    // The player names the play money's currency: it converts too.
    modalSteps.push_back([](QDialog& d) {
        auto& dialog = static_cast<TFormCurrencies&>(d);
        for (int r = 0; r < dialog.Table->rowCount(); ++r)
            if (dialog.Table->item(r, 0)->text() == QStringLiteral("Play money"))
                dialog.Table->item(r, 1)->setText(QStringLiteral("usd"));
        return ModalResult::OK;
    });
    m->Currencies1->trigger();
    EXPECT_EQ(m->Codes.CodeOf("Play money"), "USD");
    // Now that Play money has a code, it converts too, and all 3 games count.
    EXPECT_EQ(m->LabelGames->Caption(), "3");

    // Back to each currency as entered: the panel and the report as before.
    AmountsChoice(QStringLiteral("Each currency as entered"))->trigger();
    EXPECT_EQ(m->LabelBuyIns->Caption(), "($ 67.00)");
    EXPECT_EQ(m->Label13->Caption(), "Hourly $:");
    m->Copystatistics1->trigger();
    EXPECT_EQ(GetClipboardText().find("Amounts in"), std::string::npos);
    // The Results window's currency list changes with the choice, from 2 items to 4.
    EXPECT_EQ(w->ComboCurrency->count(), 4);
}

// The amounts currency and the currency codes are read from the settings file at start and are
// still there after closing.
TEST_F(RatesFormsTest, TheChoicesAreKeptInTheSettingsFile) {
    WriteFile("rates.csv", kRates);
    WriteFile("options.ini", "[Rates]\r\namounts_in=USD\r\n[CurrencyCodes]\r\nFun=BRL\r\n");
    WriteEntries({Stored("10 + 1 Fun", 10, 1, 0, QDate(2026, 12, 14))});
    Start();
    EXPECT_EQ(Main()->AmountsIn, "USD");
    // 11 reais at 5.8 to the euro and 1.05 dollars to the euro.
    EXPECT_EQ(Main()->LabelBuyIns->Caption(), "($ " + FormatFixed(11 / 5.8 * 1.05, 2) + ")");
    // Closing the window writes the settings out again.
    Main()->close();
    const std::string ini = ReadFile("options.ini");
    EXPECT_NE(ini.find("amounts_in=USD"), std::string::npos);
    EXPECT_NE(ini.find("Fun=BRL"), std::string::npos);
}
// The menus' access keys stay distinct with the rate commands added, and the new items sit where
// the window places them.
TEST_F(RatesFormsTest, TheNewItemsComeLastWithAccessKeysOfTheirOwn) {
    Start();
    for (QMenu* menu : {Main()->File1, Main()->View1}) {
        QStringList keys;
        for (QAction* a : menu->actions()) {
            const qsizetype amp = a->text().indexOf(QLatin1Char('&'));
            // The letter after & is the access key, compared without regard to case.
            if (amp >= 0) keys << a->text().mid(amp + 1, 1).toUpper();
        }
        QStringList unique = keys;
        unique.removeDuplicates();
        EXPECT_EQ(keys, unique) << menu->title().toStdString();
    }
    const QList<QAction*> file = Main()->File1->actions();
    EXPECT_EQ(file.back(), Main()->Exit1);
    // Import exchange rates is third from last in the File menu, and Exit is last.
    EXPECT_EQ(file[file.size() - 3], Main()->Importexchangerates1);
    EXPECT_EQ(Main()->View1->actions().first(), Main()->Results1);
    // The currency menu starts with the choice to show each amount as entered, and that choice is
    // ticked by default.
    EXPECT_EQ(Main()->Showamountsin1->actions().first()->text(), "Each currency as entered");
    EXPECT_TRUE(Main()->Showamountsin1->actions().first()->isChecked());
}
} // namespace
