// The tournament summary readers: what each site's file becomes, the files they refuse, and that
// the entry they make is the entry the dialog makes.
#include "records/Summaries.h"
#include "platform/core/Locale.h"
#include <QFile>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <gtest/gtest.h>
#include <string>

namespace {

std::string Fixture(const std::string& name) {
    QFile file(QString::fromStdString(std::string(KELVORN_SUMMARY_FIXTURES) + "/" + name));
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "no fixture " << name;
        return {};
    }
    return file.readAll().toStdString();
}

SummaryPlayers Players() {
    SummaryPlayers p;
    p.pokerstars = {"someone else", "riverquill"}; // names match without regard to case
    return p;
}

// The system's time zone for one test: stamps that name their zone become its local time.
class SystemZone {
  public:
    explicit SystemZone(const char* zone) {
        if (const char* tz = std::getenv("TZ")) saved_ = tz;
        Set(zone);
    }
    ~SystemZone() { Set(saved_ ? saved_->c_str() : nullptr); }
    static void Set(const char* zone) {
        if (zone)
            setenv("TZ", zone, 1);
        else
            unsetenv("TZ");
        tzset();
    }

  private:
    std::optional<std::string> saved_;
};

class SummariesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        saved = CurrentLocale();
        SetUserLocale({'.', QStringLiteral("M/d/yyyy")});
    }
    void TearDown() override { SetUserLocale(saved); }
    UserLocale saved;
    SystemZone paris{"Europe/Paris"};
};

using Outcome = TournamentSummary::Outcome;

struct Finished {
    const char* file;
    SummarySite site;
    const char* number;
    QDateTime start;
    const char* type;
    const char* buyIn;
    const char* rake;
    const char* currency; // Windows-1252
    const char* entrants;
    const char* placesPaid;
    const char* place;
    const char* prize;
    const char* minutes;
    const char* remark;
};

QDateTime At(int y, int mo, int d, int h, int mi, int s) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

const Finished kFinished[] = {
    {"ggpoker/out-of-money.txt", SummarySite::GGPoker, "300100001", At(2025, 6, 2, 19, 30, 0),
     "Sunset Classic", "18.4", "1.6", "US$", "240", "0", "131", "0", "0", "GGPoker #300100001"},
    {"ggpoker/cash.txt", SummarySite::GGPoker, "300100002", At(2025, 6, 3, 8, 5, 9), "Daily Turbo", "4.8",
     "0.45", "US$", "1210", "14", "14", "1234.5", "0", "GGPoker #300100002"},
    // The amount received may be bounties alone: not counted in the money.
    {"ggpoker/bounty-reentry.txt", SummarySite::GGPoker, "300100003", At(2025, 6, 4, 11, 3, 33),
     "Mystery Storm", "18.4", "1.6", "US$", "18", "0", "3", "20", "0", "GGPoker #300100003; 2 entries"},
    // More than every bounty of the tournament together: surely a place prize.
    {"ggpoker/bounty-winner.txt", SummarySite::GGPoker, "300100004", At(2025, 6, 5, 11, 3, 33),
     "Mystery Storm", "9.2", "0.8", "US$", "18", "1", "1", "112.3", "0", "GGPoker #300100004"},
    {"ggpoker/satellite.txt", SummarySite::GGPoker, "300100005", At(2025, 6, 6, 21, 0, 0),
     "Satellite to Summit Main", "2", "0.2", "US$", "60", "4", "4", "55", "0",
     "GGPoker #300100005; ticket 55.00"},
    {"ggpoker/freeroll.txt", SummarySite::GGPoker, "300100006", At(2025, 6, 7, 12, 0, 0), "Welcome Freeroll",
     "0", "0", "US$", "500", "9", "9", "1.5", "0", "GGPoker #300100006"},
    {"ggpoker/spin.txt", SummarySite::GGPoker, "300100007", At(2025, 6, 8, 14, 40, 55), "Spin Twister #3",
     "0.25", "0", "US$", "3", "0", "2", "0", "0", "GGPoker #300100007"},

    {"pokerstars/ranking-only.txt", SummarySite::PokerStars, "2900100001", At(2024, 2, 11, 21, 14, 3),
     "No Limit Hold'em", "3.3", "0.3", "US$", "9", "3", "5", "0", "0", "PokerStars #2900100001"},
    {"pokerstars/cash.txt", SummarySite::PokerStars, "2900100002", At(2024, 2, 13, 2, 0, 0),
     "No Limit Hold'em", "10", "1", "US$", "12", "3", "2", "36", "0", "PokerStars #2900100002"},
    {"pokerstars/bounty.txt", SummarySite::PokerStars, "2900100003", At(2024, 2, 14, 1, 0, 0),
     "Pot Limit Omaha", "10", "1", "US$", "10", "3", "4", "15", "0",
     "PokerStars #2900100003; bounties 15.00"},
    // Three entries: the ranking counts each of them.
    {"pokerstars/reentry.txt", SummarySite::PokerStars, "2900100004", At(2024, 2, 15, 0, 0, 0),
     "No Limit Hold'em", "300", "27", "US$", "8", "2", "2", "320", "0",
     "PokerStars #2900100004; 3 entries"},
    {"pokerstars/rebuy-addon.txt", SummarySite::PokerStars, "2900100005", At(2024, 2, 17, 2, 0, 0),
     "No Limit Hold'em", "10", "1", "US$", "4", "1", "2", "0", "0",
     "PokerStars #2900100005; 3 rebuys; 1 add-on"},
    {"pokerstars/satellite.txt", SummarySite::PokerStars, "2900100006", At(2024, 2, 17, 19, 30, 0),
     "Super Satellite", "20", "2", "\xA3", "22", "3", "2", "215", "0",
     "PokerStars #2900100006; ticket 215.00"},
    {"pokerstars/freeroll.txt", SummarySite::PokerStars, "2900100007", At(2024, 2, 18, 23, 0, 0), "Freeroll",
     "0", "0", "US$", "3", "2", "2", "2", "0", "PokerStars #2900100007"},
    {"pokerstars/emailed-cp1252.txt", SummarySite::PokerStars, "2900100011", At(2024, 2, 22, 22, 17, 47),
     "No Limit Hold'em", "0.9", "0.1", "\x80", "6", "1", "1", "3.6", "0", "PokerStars #2900100011"},

    {"winamax/out-of-money.txt", SummarySite::Winamax, "400500601", At(2023, 3, 5, 21, 0, 2), "Lune Rousse",
     "4.5", "0.5", "\x80", "120", "0", "71", "0", "63", "Winamax #400500601"},
    {"winamax/cash.txt", SummarySite::Winamax, "400500602", At(2023, 3, 6, 1, 44, 12), "Expresso", "4.65",
     "0.35", "\x80", "3", "1", "1", "20", "4", "Winamax #400500602"},
    {"winamax/bounty.txt", SummarySite::Winamax, "400500603", At(2023, 3, 7, 22, 0, 0), "Chasseur KO", "9",
     "1", "\x80", "80", "6", "6", "21.65", "125", "Winamax #400500603; bounties 9.25"},
    {"winamax/rebuy-addon.txt", SummarySite::Winamax, "400500604", At(2023, 3, 8, 21, 0, 0),
     "W SERIES Event 7", "36", "4", "\x80", "300", "0", "120", "0", "45",
     "Winamax #400500604; 2 rebuys; 1 add-on"},
    {"winamax/satellite.txt", SummarySite::Winamax, "400500605", At(2023, 3, 9, 20, 0, 0),
     "Qualif Grand Prix", "1.8", "0.2", "\x80", "40", "2", "2", "36", "60",
     "Winamax #400500605; ticket 36.00"},
    {"winamax/freeroll.txt", SummarySite::Winamax, "400500606", At(2023, 3, 10, 3, 25, 29),
     "Freeroll D\xE9"
     "couverte",
     "0", "0", "\x80", "10", "2", "2", "1.5", "9", "Winamax #400500606"},
};

TournamentSummary ReadFinished(const std::string& bytes, const SummaryPlayers& players = Players()) {
    auto result = ReadSummary(bytes, players);
    if (auto* refusal = std::get_if<SummaryRefusal>(&result)) {
        ADD_FAILURE() << "refused: " << refusal->reason;
        return {};
    }
    return std::get<TournamentSummary>(result);
}

void ExpectFields(const TournamentSummary& s, const Finished& c) {
    EXPECT_EQ(s.outcome, Outcome::Finished);
    EXPECT_EQ(s.site, c.site);
    EXPECT_EQ(s.number, c.number);
    EXPECT_EQ(QDateTime(s.start.date, s.start.time), c.start);
    EXPECT_EQ(s.type, c.type);
    EXPECT_EQ(s.buyIn, c.buyIn);
    EXPECT_EQ(s.rake, c.rake);
    EXPECT_EQ(s.currency, c.currency);
    EXPECT_EQ(s.entrants, c.entrants);
    EXPECT_EQ(s.placesPaid, c.placesPaid);
    EXPECT_EQ(s.place, c.place);
    EXPECT_EQ(s.prize, c.prize);
    EXPECT_EQ(s.minutes, c.minutes);
    EXPECT_EQ(s.remark, c.remark);
}

TEST_F(SummariesTest, EachFinishedTournamentGivesTheFieldsOfItsEntry) {
    for (const Finished& c : kFinished) {
        SCOPED_TRACE(c.file);
        ExpectFields(ReadFinished(Fixture(c.file)), c);
    }
}

// The same file with a byte-order mark, with CR LF line ends, and (where it fits) in Windows-1252.
TEST_F(SummariesTest, EncodingsAndLineEndsReadAlike) {
    for (const Finished& c : kFinished) {
        SCOPED_TRACE(c.file);
        const std::string bytes = Fixture(c.file);
        std::string lf, crlf;
        for (char ch : bytes)
            if (ch != '\r') lf += ch;
        for (char ch : lf) {
            if (ch == '\n') crlf += '\r';
            crlf += ch;
        }
        ExpectFields(ReadFinished(lf), c);
        ExpectFields(ReadFinished(crlf), c);
        const QString unicode = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
        if (unicode.toStdString() != bytes) continue; // the file is in Windows-1252 already
        ExpectFields(ReadFinished("\xEF\xBB\xBF" + bytes), c);
        if (auto ansi = FromUnicode(unicode); ansi && *ansi != bytes) ExpectFields(ReadFinished(*ansi), c);
    }
}

TEST_F(SummariesTest, PlayMoneyPointsAndSiteMoneyAreNotMoney) {
    for (const char* file : {"ggpoker/tournament-dollars.txt", "pokerstars/play-money.txt",
                             "pokerstars/fpp.txt", "winamax/play-money.txt"}) {
        SCOPED_TRACE(file);
        const TournamentSummary s = ReadFinished(Fixture(file));
        EXPECT_EQ(s.outcome, Outcome::NotMoney);
        EXPECT_FALSE(s.number.empty());
    }
}

TEST_F(SummariesTest, TournamentsStillRunningAreNotFinished) {
    for (const char* file :
         {"ggpoker/day2.txt", "pokerstars/still-playing.txt", "winamax/not-finished.txt"}) {
        SCOPED_TRACE(file);
        const TournamentSummary s = ReadFinished(Fixture(file));
        EXPECT_EQ(s.outcome, Outcome::NotFinished);
        EXPECT_FALSE(s.number.empty());
    }
    // The player's own line of the ranking says so.
    std::string stars = Fixture("pokerstars/ranking-only.txt");
    stars.replace(stars.find("RiverQuill (Portugal),"), 22, "RiverQuill (Portugal), still playing");
    EXPECT_EQ(ReadFinished(stars).outcome, Outcome::NotFinished);
}

// Paid while players above still play: the paid places reach down to the player's, whatever the
// number of payouts listed so far.
TEST_F(SummariesTest, PlacesPaidReachTheLowestPaidPlace) {
    std::string stars = Fixture("pokerstars/ranking-only.txt");
    for (const char* paid : {"$14.85 (50%)", "$8.91 (30%)", "$5.94 (20%)"})
        stars.replace(stars.find(paid), std::strlen(paid), "still playing");
    stars.replace(stars.find("RiverQuill (Portugal),"), 22, "RiverQuill (Portugal), $1.00 (3%)");
    const TournamentSummary s = ReadFinished(stars);
    EXPECT_EQ(s.placesPaid, "5");
    EXPECT_EQ(s.place, "5");
    EXPECT_EQ(s.prize, "1");
}

TEST_F(SummariesTest, ARankingWithoutThePlayersNameIsRefused) {
    auto result = ReadSummary(Fixture("pokerstars/ranking-only.txt"), SummaryPlayers{});
    ASSERT_TRUE(std::holds_alternative<SummaryRefusal>(result));
    EXPECT_EQ(std::get<SummaryRefusal>(result).reason,
              "PokerStars: give your screen name (this file names you only in its ranking)");
    SummaryPlayers others;
    others.pokerstars = {"someone else"};
    result = ReadSummary(Fixture("pokerstars/ranking-only.txt"), others);
    ASSERT_TRUE(std::holds_alternative<SummaryRefusal>(result));
    EXPECT_EQ(std::get<SummaryRefusal>(result).reason, "the player's screen name is not in the file");
}

// Each edit of a good file, and the reason it is refused for.
TEST_F(SummariesTest, BadFilesAreRefusedWithTheirReason) {
    const std::string cash = Fixture("ggpoker/cash.txt");
    auto edited = [&](const char* from, const char* to) {
        std::string s = cash;
        s.replace(s.find(from), std::strlen(from), to);
        return s;
    };
    struct Case {
        std::string bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"", "empty file"},
        {" \r\n\n\t\n", "empty file"},
        {std::string("\xFF\xFET\0o\0u\0r\0", 10), "unknown encoding"},
        {"\xFE\xFF"
         "Tournament #1",
         "unknown encoding"},
        {"\xEF\xBB\xBF"
         "Tournament #1, \xE9",
         "unknown encoding"},
        {"Tournament #1, W\x81rfel\n", "unknown encoding"},
        {Fixture("other/gg-hand.txt"), "not a tournament summary"},
        {Fixture("other/stars-hand.txt"), "not a tournament summary"},
        {Fixture("other/letter.txt"), "not a tournament summary"},
        {"Winamax Poker - Tournament summary : no number here\n", "not a tournament summary"},
        {cash.substr(0, cash.find("14th")), "cut short"},
        {cash.substr(0, cash.find("Tournament started")), "cut short"},
        {cash.substr(0, cash.size() - 5), "cut short"}, // "You received a total of $1,23"
        // Ends inside a ranking line.
        {Fixture("pokerstars/cash.txt").substr(0, Fixture("pokerstars/cash.txt").find("  7:") + 8), "cut short"},
        {edited("$4.8+$0.45", "$4.8+$0,45"), "an amount that does not read: '$0,45'"},
        {edited("$1,234.5.", "$12,34.5."), "an amount that does not read: '$12,34.5.'"},
        {edited("2025/06/03", "2025/02/30"), "a date that does not exist: '2025/02/30 08:05:09'"},
        {edited("08:05:09", "24:05:09"), "a date that does not exist: '2025/06/03 24:05:09'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.substr(0, 80));
        auto result = ReadSummary(c.bytes, Players());
        ASSERT_TRUE(std::holds_alternative<SummaryRefusal>(result));
        EXPECT_EQ(std::get<SummaryRefusal>(result).reason, c.reason);
    }
}

// Characters Windows-1252 cannot hold: their base letter where they have one, else left out.
TEST_F(SummariesTest, NamesAreWrittenInWindows1252) {
    std::string s = Fixture("ggpoker/cash.txt");
    s.replace(s.find("Daily Turbo"), 11, "\xC5\x90sz \xF0\x9F\x8E\x81 Turbo | Daily \xE2\x82\xAC");
    EXPECT_EQ(ReadFinished(s).type, "Osz Turbo / Daily \x80");
    s = Fixture("ggpoker/cash.txt");
    s.replace(s.find("Daily Turbo $5.25"), 17, "$5.25");
    EXPECT_EQ(ReadFinished(s).type, "Hold'em No Limit"); // no name but the buy-in: the game
}

// The entry is what the dialog makes for the same values, with the user's decimal separator.
TEST_F(SummariesTest, TheEntryIsTheOneTheDialogMakes) {
    SetUserLocale({',', QStringLiteral("dd.MM.yyyy")});
    const TournamentSummary s = ReadFinished(Fixture("winamax/bounty.txt"));
    EXPECT_EQ(s.prize, "21,65");
    const EntryInput input = SummaryEntryInput(s);
    EXPECT_FALSE(CheckEntryInput(input).has_value());

    EntryInput typed;
    typed.type = "Chasseur KO";
    typed.buyInValue = "9";
    typed.buyInRake = "1";
    typed.currency = "\x80";
    typed.entrants = "80";
    typed.itm = "6";
    typed.placed = "6";
    typed.prize = "21,65";
    typed.time = "125";
    typed.remarks = "Winamax #400500603; bounties 9.25";
    typed.date = TDateTime{QDate(2023, 3, 7), QTime(22, 0, 0)};
    const BuiltEntry imported = BuildEntry(input), dialog = BuildEntry(typed);
    for (int col = 0; col < kColumnCount; ++col)
        EXPECT_EQ(imported.texts[col], dialog.texts[col]) << col;
    EXPECT_EQ(std::memcmp(&imported.amounts, &dialog.amounts, sizeof imported.amounts), 0);
    EXPECT_EQ(std::memcmp(&imported.counts, &dialog.counts, sizeof imported.counts), 0);

    for (const Finished& c : kFinished) {
        SCOPED_TRACE(c.file);
        const EntryInput in = SummaryEntryInput(ReadFinished(Fixture(c.file)));
        EXPECT_FALSE(CheckEntryInput(in).has_value());
        EXPECT_NO_THROW(BuildEntry(in));
    }
}

} // namespace
