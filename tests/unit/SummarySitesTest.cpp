// The readers of Winning Poker Network, 888poker, Unibet, Betfair and iPoker: what each file becomes,
// what they pass over or refuse, and that their entry is the one the dialog makes.
#include "platform/core/Locale.h"
#include "records/Summaries.h"
#include <QFile>
#include <QTimeZone>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

// Loads a fixture whole from the folder the build names in a macro, as raw bytes with no text
// conversion. A missing file adds a non-fatal failure and gives an empty string, so the test that
// asked goes on and fails on its own checks.
std::string Fixture(const std::string& name) {
    QFile file(QString::fromStdString(std::string(KELVORN_SUMMARY_FIXTURES) + "/" + name));
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "no fixture " << name;
        return {};
    }
    return file.readAll().toStdString();
}

std::string BaseName(const std::string& path) {
    // Keeps what follows the last '/', so "wpn/bust.ots" gives "bust.ots"; with no '/' rfind gives
    // npos, npos + 1 wraps to 0 and the whole path stays. Only this base name reaches the reader,
    // which is all it has when it takes a date or a buy-in from the name.
    return path.substr(path.rfind('/') + 1);
}

// The screen names handed to the reader for each network, with unset fields left empty. The second
// list holds two names, so the player must be found among several. The first is written in lower
// case, while the .ots fixture writes its hero as "Copper Finch".
SummaryPlayers Players() {
    SummaryPlayers p;
    p.wpn = {"copper finch"}; // names match without regard to case
    p.unibet = {"someone else", "Lark Ember"};
    return p;
}

// The default is built anew on each call, so every read gets the standard names unless a test
// passes its own.
SummaryRead Read(const std::string& file, const SummaryPlayers& players = Players()) {
    return ReadSummaries(Fixture(file), players, BaseName(file));
}

class SummarySitesTest : public ::testing::Test {
  protected:
    // Pins the decimal separator to '.' and dates to M/d/yyyy, so amounts read back as "104.4"
    // whatever the machine's settings. TearDown puts the saved locale back, even after the last
    // test has changed it again.
    void SetUp() override {
        saved = CurrentLocale();
        SetUserLocale({'.', QStringLiteral("M/d/yyyy")});
    }
    void TearDown() override { SetUserLocale(saved); }
    UserLocale saved;
};

using Outcome = TournamentSummary::Outcome;

// A start the file gives in UTC, as the player's clock shows it.
QDateTime Utc(int y, int mo, int d, int h, int mi, int s) {
    // Builds the instant in UTC and shifts it to the machine's zone, so the expected start holds
    // in any time zone.
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone::utc()).toLocalTime();
}
// A local date and time with no zone shift, for starts written on the player's clock and for file
// names that give only a day, read as midnight.
QDateTime At(int y, int mo, int d, int h, int mi, int s) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

// One expected reading, each field as the text the reader gives: amounts in the locale's form with
// trailing zeros dropped, and the remark opening with the key, then entries, rebuys, add-ons, a
// ticket or bounties after semicolons.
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

const SummarySite kWpn = SummarySite::WinningPokerNetwork;
// Read by two tests: the first compares these texts under a '.' separator, and the last swaps '.'
// for ',' and builds both entries. In satellite rows the prize equals the ticket ("22"), while the
// remark keeps it with two decimals ("ticket 22.00").
const Finished kFinished[] = {
    {"wpn/cash.ots", kWpn, "61200001", Utc(2025, 4, 5, 18, 0, 0), "Saturday Starter", "10", "1", "US$", "174",
     "4", "4", "104.4", "222", "AmericasCardroom #61200001"},
    // No hero in the file: the screen names given for the network find the player.
    {"wpn/bust.ots", kWpn, "61200002", Utc(2025, 4, 6, 1, 15, 0), "Turbo Deepstack", "5", "0.5", "US$", "150",
     "0", "97", "0", "47", "BlackChipPoker #61200002"},
    {"wpn/reentry.ots", kWpn, "61200003", Utc(2025, 4, 9, 23, 0, 0), "Mid-Week Grind", "40", "4", "US$",
     "240", "9", "9", "61.25", "330", "AmericasCardroom #61200003; 2 entries"},
    {"wpn/rebuy-addon.ots", kWpn, "61200004", Utc(2025, 4, 12, 16, 0, 0), "Rebuy Rumble", "20", "0.5", "US$",
     "88", "0", "30", "0", "110", "AmericasCardroom #61200004; 2 rebuys; 1 add-on"},
    // The prize may be bounties alone: not counted in the money.
    {"wpn/bounty.ots", kWpn, "61200005", Utc(2025, 4, 13, 20, 0, 0), "Bounty Hunter", "10", "1", "US$", "300",
     "0", "41", "37.5", "125", "AmericasCardroom #61200005"},
    {"wpn/satellite.ots", kWpn, "61200006", Utc(2025, 4, 14, 19, 0, 0), "Step to Sunday Special", "2", "0.2",
     "US$", "11", "2", "2", "22", "49", "AmericasCardroom #61200006; ticket 22.00"},
    // The buy-in and the name from the file's name.
    {"wpn/Night Owl NL Hold'em $3.00 + $0.30.ots", kWpn, "61200009", Utc(2025, 4, 17, 3, 30, 0),
     "Night Owl NL Hold'em", "3", "0.3", "US$", "96", "12", "12", "7.2", "0", "AmericasCardroom #61200009"},

    // The day from the file's name.
    {"888poker/20250314 cash.txt", SummarySite::Poker888, "77100001", At(2025, 3, 14, 0, 0, 0), "Poker", "5",
     "0.5", "US$", "180", "6", "6", "21.6", "0", "888poker #77100001"},
    {"888poker/2025-03-15 euro.txt", SummarySite::Poker888, "77100002", At(2025, 3, 15, 0, 0, 0), "Poker",
     "4.5", "0.5", "\x80", "6", "2", "2", "13.5", "0", "888poker #77100002"},
    {"888poker/20250316 out-of-money.txt", SummarySite::Poker888, "77100003", At(2025, 3, 16, 0, 0, 0),
     "Poker", "3", "0.3", "US$", "315", "0", "120", "0", "0", "888poker #77100003"},
    {"888poker/20250317 rebuy-addon.txt", SummarySite::Poker888, "77100004", At(2025, 3, 17, 0, 0, 0),
     "Poker", "12.6", "0.35", "US$", "400", "0", "40", "0", "0", "888poker #77100004; 2 rebuys; 1 add-on"},
    {"888poker/20250318 satellite.txt", SummarySite::Poker888, "77100005", At(2025, 3, 18, 0, 0, 0), "Poker",
     "1", "0.1", "US$", "9", "1", "1", "5.5", "0", "888poker #77100005; ticket 5.50"},
    {"888poker/20250319 freeroll.txt", SummarySite::Poker888, "77100006", At(2025, 3, 19, 0, 0, 0), "Poker",
     "0", "0", "US$", "2000", "14", "14", "0.25", "0", "888poker #77100006"},

    {"unibet/cash.txt", SummarySite::Unibet, "52100001", Utc(2025, 2, 20, 19, 30, 0), "No Limit Holdem",
     "4.65", "0.35", "\x80", "6", "2", "2", "9.3", "0", "Unibet #52100001"},
    {"unibet/out-of-money.txt", SummarySite::Unibet, "52100002", Utc(2025, 2, 21, 21, 5, 10),
     "Pot Limit Omaha", "9.3", "0.7", "\x80", "3", "1", "3", "0", "0", "Unibet #52100002"},
    {"unibet/ranking-only.txt", SummarySite::Unibet, "52100003", Utc(2025, 2, 22, 8, 0, 0), "No Limit Holdem",
     "1.86", "0.14", "\x80", "4", "1", "1", "7.44", "0", "Unibet #52100003"},
    {"unibet/satellite.txt", SummarySite::Unibet, "52100004", Utc(2025, 2, 23, 17, 45, 0), "No Limit Holdem",
     "2.79", "0.21", "\x80", "10", "2", "1", "25", "0", "Unibet #52100004; ticket 25.00"},

    {"betfair/cash.txt", SummarySite::Betfair, "4100200001", Utc(2025, 1, 18, 20, 10, 0), "No Limit Hold'em",
     "1.84", "0.16", "US$", "6", "2", "1", "7.18", "32", "Betfair #4100200001"},
    {"betfair/out-of-money.txt", SummarySite::Betfair, "4100200002", Utc(2025, 1, 19, 21, 0, 0),
     "Pot Limit Omaha", "4.6", "0.4", "US$", "3", "1", "3", "0", "0", "Betfair #4100200002"},
    {"betfair/satellite.txt", SummarySite::Betfair, "4100200003", Utc(2025, 1, 20, 18, 30, 0),
     "No Limit Hold'em", "0.92", "0.08", "US$", "3", "1", "1", "2.2", "7",
     "Betfair #4100200003; ticket 2.20"},
    {"betfair/reentry-bounty.txt", SummarySite::Betfair, "4100200004", Utc(2025, 1, 21, 19, 0, 0),
     "No Limit Hold'em", "10", "1", "US$", "5", "2", "2", "7", "0",
     "Betfair #4100200004; 2 entries; bounties 2.50"},

    // The start as the file writes it; no count of players: the place is the least there were.
    {"ipoker/cash.xml", SummarySite::IPoker, "88100001", At(2025, 1, 11, 20, 0, 5), "Evening Turbo", "10",
     "1", "US$", "3", "3", "3", "41", "83", "iPoker #88100001"},
    {"ipoker/out-of-money.xml", SummarySite::IPoker, "88100002", At(2025, 1, 12, 18, 30, 0), "Sunday Warm-Up",
     "4.5", "0.5", "\x80", "57", "0", "57", "0", "47", "Harbour Poker #88100002"},
    {"ipoker/italian.xml", SummarySite::IPoker, "88100004", At(2025, 1, 14, 21, 30, 0), "NLH Sprint 6 Gioc.",
     "0.46", "0.04", "\x80", "2", "2", "2", "1.2", "0", "iPoker #88100004"},
};

// Expects exactly one tournament and no refusal. Each refusal is reported with its reason, but the
// read still goes on. On any other count it returns a default summary, so the caller's field
// checks fail instead of reading an empty vector.
TournamentSummary ReadFinished(const Finished& c) {
    SummaryRead read = Read(c.file);
    for (const SummaryRefusal& r : read.refused)
        ADD_FAILURE() << "refused: " << r.reason;
    if (read.tournaments.size() != 1) {
        ADD_FAILURE() << read.tournaments.size() << " tournaments";
        return {};
    }
    return read.tournaments.front();
}

TEST_F(SummarySitesTest, EachFinishedTournamentGivesTheFieldsOfItsEntry) {
    for (const Finished& c : kFinished) {
        SCOPED_TRACE(c.file);
        const TournamentSummary s = ReadFinished(c);
        EXPECT_EQ(s.outcome, Outcome::Finished);
        EXPECT_EQ(s.site, c.site);
        EXPECT_EQ(s.number, c.number);
        // Rebuilt as a local QDateTime, so it compares as an instant with the table's Utc() or
        // At() value.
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
        // The remark's key is the one the import remembers the tournament by.
        EXPECT_EQ(s.remark.substr(0, SummaryKey(s).size()), SummaryKey(s));
    }
}

// These files are not refused: each still gives one tournament with its number, and only the
// outcome marks it as play money or not yet finished.
TEST_F(SummarySitesTest, PlayMoneyAndTournamentsStillOnAreToldApart) {
    struct Case {
        const char* file;
        Outcome outcome;
    };
    for (const Case& c :
         {Case{"wpn/play-money.ots", Outcome::NotMoney}, Case{"wpn/not-finished.ots", Outcome::NotFinished},
          Case{"888poker/20250320 play-money.txt", Outcome::NotMoney},
          Case{"unibet/still-playing.txt", Outcome::NotFinished},
          Case{"betfair/play-money.txt", Outcome::NotMoney},
          Case{"betfair/still-playing.txt", Outcome::NotFinished},
          Case{"ipoker/play-money.xml", Outcome::NotMoney},
          // A hand history written while the tournament was on: no place yet.
          Case{"ipoker/not-finished.xml", Outcome::NotFinished}}) {
        SCOPED_TRACE(c.file);
        const SummaryRead read = Read(c.file);
        ASSERT_EQ(read.tournaments.size(), 1u);
        EXPECT_EQ(read.tournaments[0].outcome, c.outcome);
        EXPECT_FALSE(read.tournaments[0].number.empty());
    }
}

// A later file of the same tournament, with its place, imports it under the same key.
TEST_F(SummarySitesTest, AnIPokerFileWithThePlaceFinishesTheTournament) {
    // Fills the empty place and win elements of the unfinished file; 15 and 11 are the lengths of
    // "<place></place>" and "<win></win>". "$30.80" must read back as "30.8". Although the name is
    // now "later.xml", the key must match the first read, so it rests on the content alone.
    std::string later = Fixture("ipoker/not-finished.xml");
    later.replace(later.find("<place></place>"), 15, "<place>18</place>");
    later.replace(later.find("<win></win>"), 11, "<win>$30.80</win>");
    const SummaryRead before = Read("ipoker/not-finished.xml");
    const SummaryRead after = ReadSummaries(later, Players(), "later.xml");
    ASSERT_EQ(after.tournaments.size(), 1u);
    EXPECT_EQ(after.tournaments[0].outcome, Outcome::Finished);
    EXPECT_EQ(after.tournaments[0].place, "18");
    EXPECT_EQ(after.tournaments[0].prize, "30.8");
    EXPECT_EQ(SummaryKey(after.tournaments[0]), SummaryKey(before.tournaments.at(0)));
}

// An XML cash-game history and the opening lines of a text hand both set notSummary and
// handHistory, and give neither tournaments nor refusals, so such files are skipped without a
// message.
TEST_F(SummarySitesTest, HandHistoriesArePassedOver) {
    for (const std::string& bytes :
         {Fixture("ipoker/cash-game.xml"),
          std::string("#Game No : 9100000077\n***** 888poker Hand History for Game "
                      "9100000077 *****\n$0.01/$0.02 Blinds No Limit Holdem\n")}) {
        const SummaryRead read = ReadSummaries(bytes, Players(), "hands.txt");
        EXPECT_TRUE(read.notSummary);
        EXPECT_TRUE(read.handHistory);
        EXPECT_TRUE(read.tournaments.empty());
        EXPECT_TRUE(read.refused.empty());
    }
    // XML and JSON of other programs are no summary either.
    for (const char* bytes :
         {"<?xml version=\"1.0\"?>\n<plist><dict/></plist>\n", "{\"spec_version\": 3}\n"}) {
        const SummaryRead read = ReadSummaries(bytes, Players(), "other");
        EXPECT_TRUE(read.tournaments.empty());
        // Other programs' files may be passed over or refused, but none may give a tournament.
        EXPECT_TRUE(read.notSummary || !read.refused.empty()) << bytes;
    }
}

// Each edit of a good file, and the reason it is refused for.
TEST_F(SummarySitesTest, BadFilesAreRefusedWithTheirReason) {
    // Replaces the first occurrence of from. If from is absent, find gives npos and
    // std::string::replace throws std::out_of_range, which fails the test at that case.
    auto edited = [](const char* file, const char* from, const char* to) {
        std::string s = Fixture(file);
        s.replace(s.find(from), std::strlen(from), to);
        return s;
    };
    const std::string ots = Fixture("wpn/cash.ots"), xml = Fixture("ipoker/cash.xml");
    struct Case {
        std::string bytes;
        const char* fileName;
        const char* reason;
    };
    // Each case carries the name the reader sees, because some reasons hang on it. The dated
    // fixture passed as "summary.txt" has no date to take, and the price-named .ots file passed as
    // "Night Owl.ots" has no buy-in. An empty reason, as for the broken closing tag, asks only
    // that some reason be given.
    const Case cases[] = {
        {Fixture("888poker/20250321 french.txt"), "20250321 french.txt",
         "a summary in a language Kelvorn does not read"},
        {edited("888poker/20250314 cash.txt", "Buy-In: $5 + $0.50", "Buy-In: Gratis"), "20250314.txt",
         "a summary in a language Kelvorn does not read"},
        {Fixture("888poker/20250314 cash.txt"), "summary.txt", "no date in the file or its name"},
        {Fixture("wpn/Night Owl NL Hold'em $3.00 + $0.30.ots"), "Night Owl.ots",
         "no buy-in in the file or its name"},
        {edited("888poker/20250314 cash.txt", "$21.60", "$21,6,0"), "20250314.txt",
         "an amount that does not read: '$21,6,0'"},
        {ots.substr(0, ots.size() / 2), "cash.ots", "cut short"},
        // The file's own hero wins over the names given.
        {edited("wpn/cash.ots", "\"hero_player_name\": \"Copper Finch\"",
                "\"hero_player_name\": \"Slate Owl\""),
         "cash.ots", "the player's screen name is not in the file"},
        {edited("wpn/cash.ots", "2025-04-05T18:00:00Z", "2025-02-30T18:00:00Z"), "cash.ots",
         "a date that does not exist: '2025-02-30T18:00:00Z'"},
        {edited("wpn/cash.ots", "\"buyin_amount\": 10.0", "\"buyin_amount\": \"ten\""), "cash.ots",
         "an amount that does not read: 'buyin_amount: ten'"},
        {xml.substr(0, xml.find("<tournamentname>")), "cash.xml", "cut short"},
        {edited("ipoker/cash.xml", "<buyin>$10+$1</buyin>", "<buyin>$10+$1x</buyin>"), "cash.xml",
         "an amount that does not read: '$10+$1x'"},
        {edited("ipoker/cash.xml", "2025-01-11 20:00:05", "2025-13-11 20:00:05"), "cash.xml",
         "a date that does not exist: '2025-13-11 20:00:05'"},
        {edited("ipoker/cash.xml", "</tablename>", "</table>"), "cash.xml", ""},
    };
    // Only the first network's list is set, to the fixture's own hero, so the edited hero is still
    // refused. Every other network has no names to fall back on.
    SummaryPlayers nobody;
    nobody.wpn = {"Copper Finch"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.substr(0, 120));
        const SummaryRead read = ReadSummaries(c.bytes, nobody, c.fileName);
        EXPECT_TRUE(read.tournaments.empty());
        // ASSERT ends the test at the first case without exactly one refusal, since refused[0] is
        // read next.
        ASSERT_EQ(read.refused.size(), 1u);
        // An empty expected text skips the exact comparison; a non-empty reason is still required
        // below.
        if (*c.reason) {
            EXPECT_EQ(read.refused[0].reason, c.reason);
        }
        EXPECT_FALSE(read.refused[0].reason.empty());
    }
    // A ranking that does not hold the player's name: that is what is said.
    const SummaryRead unibet = ReadSummaries(Fixture("unibet/ranking-only.txt"), SummaryPlayers{}, "u.txt");
    ASSERT_EQ(unibet.refused.size(), 1u);
    EXPECT_EQ(unibet.refused[0].reason,
              "Unibet: give your screen name (this file names you only in its ranking)");
    // This file names no hero, so with no names given at all the reader can only refuse it.
    const SummaryRead wpn = ReadSummaries(Fixture("wpn/bust.ots"), SummaryPlayers{}, "bust.ots");
    ASSERT_EQ(wpn.refused.size(), 1u);
    EXPECT_EQ(wpn.refused[0].reason,
              "Winning Poker Network: give your screen name (this file does not name you)");
}

// The entry is what the dialog makes for the same values, with the user's decimal separator.
TEST_F(SummarySitesTest, TheEntryIsTheOneTheDialogMakes) {
    // A ',' separator and a day-first date format, so both the reading and the dialog path must
    // follow the user's settings rather than '.'.
    SetUserLocale({',', QStringLiteral("dd.MM.yyyy")});
    // Swapping every '.' is enough here because no expected amount has a thousands separator:
    // "104.4" becomes "104,4".
    auto comma = [](std::string s) {
        std::replace(s.begin(), s.end(), '.', ',');
        return s;
    };
    for (const Finished& c : kFinished) {
        SCOPED_TRACE(c.file);
        const TournamentSummary s = ReadFinished(c);
        EXPECT_EQ(s.prize, comma(c.prize));
        const EntryInput input = SummaryEntryInput(s);
        EXPECT_FALSE(CheckEntryInput(input).has_value());

        // What a user would type in the dialog for the same tournament: amounts with the comma,
        // places paid in itm, the place in placed, and the start split into date and time.
        EntryInput typed;
        typed.type = c.type;
        typed.buyInValue = comma(c.buyIn);
        typed.buyInRake = comma(c.rake);
        typed.currency = c.currency;
        typed.entrants = c.entrants;
        typed.itm = c.placesPaid;
        typed.placed = c.place;
        typed.prize = comma(c.prize);
        typed.time = c.minutes;
        typed.remarks = c.remark;
        typed.date = TDateTime{c.start.date(), c.start.time()};
        // Both inputs go through the same builder, and every column text must match. memcmp
        // compares the stored bytes of amounts and counts, so even 0.0 against -0.0 would count as
        // different.
        const BuiltEntry imported = BuildEntry(input), dialog = BuildEntry(typed);
        for (int col = 0; col < kColumnCount; ++col)
            EXPECT_EQ(imported.texts[col], dialog.texts[col]) << col;
        EXPECT_EQ(std::memcmp(&imported.amounts, &dialog.amounts, sizeof imported.amounts), 0);
        EXPECT_EQ(std::memcmp(&imported.counts, &dialog.counts, sizeof imported.counts), 0);
    }
}

} // namespace
