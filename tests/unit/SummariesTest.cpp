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
#include <sys/resource.h>

namespace {

// Reads a fixture from the directory given by KELVORN_SUMMARY_FIXTURES as raw bytes, with no
// decoding, so the readers see the file exactly as saved. When it can't be opened, a non-fatal
// failure names the file and an empty string comes back, so the calling test goes on and its own
// expectations fail as well.
std::string Fixture(const std::string& name) {
    QFile file(QString::fromStdString(std::string(KELVORN_SUMMARY_FIXTURES) + "/" + name));
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "no fixture " << name;
        return {};
    }
    return file.readAll().toStdString();
}

// Only the one site's list of screen names is filled; the others stay empty, which is enough
// because only that site's ranking-only files need the player's name to find the player's line.
SummaryPlayers Players() {
    SummaryPlayers p;
    p.pokerstars = {"someone else", "riverquill"}; // names match without regard to case
    return p;
}

// The system's time zone for one test: stamps that name their zone become its local time.
class SystemZone {
  public:
    // Keeps the TZ value from before the change so the destructor can put it back, and the zone
    // then reverts even when an ASSERT leaves the test early.
    explicit SystemZone(const char* zone) {
        if (const char* tz = std::getenv("TZ")) saved_ = tz;
        Set(zone);
    }
    ~SystemZone() { Set(saved_ ? saved_->c_str() : nullptr); }
    // A null zone unsets TZ rather than setting it empty. tzset makes the C library read TZ again,
    // so local-time conversions done afterwards use the new zone rather than the one read earlier.
    static void Set(const char* zone) {
        if (zone)
            setenv("TZ", zone, 1);
        else
            unsetenv("TZ");
        tzset();
    }

  private:
    // Empty when TZ was unset at construction, so the destructor unsets it again instead of
    // leaving an empty value behind.
    std::optional<std::string> saved_;
};

// Every test starts with '.' as the decimal separator and month-first dates, so the amounts in the
// expectations read as written, and runs in the Paris zone. The members are built before SetUp and
// destroyed after TearDown, so the zone covers the whole test. A test that makes its own
// SystemZone overrides it only while that object lives.
class SummariesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        saved = CurrentLocale();
        SetUserLocale({'.', QStringLiteral("M/d/yyyy")});
    }
    // Puts back the locale saved in SetUp, so a test that changes it, as the dialog test does,
    // doesn't leak its separator into later tests.
    void TearDown() override { SetUserLocale(saved); }
    UserLocale saved;
    SystemZone paris{"Europe/Paris"};
};

using Outcome = TournamentSummary::Outcome;

// One fixture's expected fields, all held as the text the summary carries except the start.
// Amounts lose trailing zeros and thousands separators: a received "$1,234.5." becomes prize
// "1234.5". An empty minutes field is "0", and a player outside the money has placesPaid "0" and
// prize "0".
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
    // The site and number, then any "; "-joined notes for entries, rebuys, add-ons, bounties and
    // tickets, in the order the table's rows show.
    const char* remark;
};

// Builds a date and time with no zone given, so it is local time. ExpectFields builds the
// summary's start the same way, so both sides are compared as local.
QDateTime At(int y, int mo, int d, int h, int mi, int s) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

// Rows for the three sites' fixtures. Places paid can be lower than the field's payouts, as in a
// re-entry row where the ranking counts every entry. A row with a prize but placesPaid "0" keeps
// the amount received without counting it as a cash.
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
     "No Limit Hold'em", "300", "27", "US$", "8", "2", "2", "320", "0", "PokerStars #2900100004; 3 entries"},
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
    // Amounts with a decimal comma, as some files write them.
    {"winamax/comma-decimals.txt", SummarySite::Winamax, "400500607", At(2023, 3, 11, 21, 0, 0),
     "Nuit Courte", "2.79", "0.21", "\x80", "50", "3", "3", "6.05", "70",
     "Winamax #400500607; 1 rebuy; 1 add-on; bounties 1.25"},
};

// Unwraps the reader's variant for cases that must read. On a refusal it records the reason as a
// non-fatal failure and returns an empty summary, so a loop over fixtures still checks the rest.
TournamentSummary ReadFinished(const std::string& bytes, const SummaryPlayers& players = Players()) {
    auto result = ReadSummary(bytes, players);
    if (auto* refusal = std::get_if<SummaryRefusal>(&result)) {
        ADD_FAILURE() << "refused: " << refusal->reason;
        return {};
    }
    return std::get<TournamentSummary>(result);
}

// Checks every field of one row, so one call shows each field that differs.
void ExpectFields(const TournamentSummary& s, const Finished& c) {
    EXPECT_EQ(s.outcome, Outcome::Finished);
    EXPECT_EQ(s.site, c.site);
    EXPECT_EQ(s.number, c.number);
    // The start is held as separate date and time; putting them together lets one comparison cover
    // both.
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

// SCOPED_TRACE adds the fixture's name to any failure inside the loop, since the rows share one
// expectation helper.
TEST_F(SummariesTest, EachFinishedTournamentGivesTheFieldsOfItsEntry) {
    for (const Finished& c : kFinished) {
        SCOPED_TRACE(c.file);
        ExpectFields(ReadFinished(Fixture(c.file)), c);
    }
}

// The same file with a byte-order mark, with CR LF line ends, and (where it fits) in Windows-1252.
TEST_F(SummariesTest, EncodingsAndLineEndsReadAlike) {
    // Each fixture is read again as LF-only and as CR LF text. For UTF-8 files it is also read
    // with a byte-order mark and, when it differs, converted to Windows-1252. Every variant must
    // give the same fields.
    for (const Finished& c : kFinished) {
        SCOPED_TRACE(c.file);
        const std::string bytes = Fixture(c.file);
        std::string lf, crlf;
        // Dropping every CR first makes the CR LF copy below independent of the line ends the
        // fixture was saved with.
        for (char ch : bytes)
            if (ch != '\r') lf += ch;
        for (char ch : lf) {
            // A CR goes before each LF, so a file that had mixed ends still yields exactly one CR
            // per line.
            if (ch == '\n') crlf += '\r';
            crlf += ch;
        }
        ExpectFields(ReadFinished(lf), c);
        ExpectFields(ReadFinished(crlf), c);
        // Decoding as UTF-8 and encoding back gives the same bytes only when the file is valid
        // UTF-8. Otherwise invalid bytes come back changed, which marks an 8-bit file.
        const QString unicode = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
        // An 8-bit file can't take a byte-order mark or be converted again, so only the line-end
        // variants apply to it.
        if (unicode.toStdString() != bytes) continue; // the file is in Windows-1252 already
        ExpectFields(ReadFinished("\xEF\xBB\xBF" + bytes), c);
        // FromUnicode gives nothing when a character doesn't fit Windows-1252. A pure ASCII file
        // converts to the same bytes, so it is skipped rather than read a third time alike.
        if (auto ansi = FromUnicode(unicode); ansi && *ansi != bytes) ExpectFields(ReadFinished(*ansi), c);
    }
}

// These buy-ins are not refused: the reader returns a summary marked NotMoney that still carries
// its number, which is why ReadFinished serves here.
TEST_F(SummariesTest, PlayMoneyPointsAndSiteMoneyAreNotMoney) {
    for (const char* file : {"ggpoker/tournament-dollars.txt", "pokerstars/play-money.txt",
                             "pokerstars/fpp.txt", "winamax/play-money.txt"}) {
        SCOPED_TRACE(file);
        const TournamentSummary s = ReadFinished(Fixture(file));
        EXPECT_EQ(s.outcome, Outcome::NotMoney);
        EXPECT_FALSE(s.number.empty());
    }
}

// Unfinished tournaments are likewise read, not refused, and keep their number.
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
    // The 22 characters are the player's name, country and comma in that ranking line. The
    // replacement keeps them and puts "still playing" after the comma, ahead of the rest of the
    // line.
    stars.replace(stars.find("RiverQuill (Portugal),"), 22, "RiverQuill (Portugal), still playing");
    EXPECT_EQ(ReadFinished(stars).outcome, Outcome::NotFinished);
}

// Paid while players above still play: the paid places reach down to the player's, whatever the
// number of payouts listed so far.
TEST_F(SummariesTest, PlacesPaidReachTheLowestPaidPlace) {
    // The three listed payouts become "still playing", and the player's line at place 5 gets a
    // payout. Places paid must then be 5, the player's own place, rather than the 3 payouts the
    // file lists, and the prize is "1" from "$1.00".
    std::string stars = Fixture("pokerstars/ranking-only.txt");
    for (const char* paid : {"$14.85 (50%)", "$8.91 (30%)", "$5.94 (20%)"})
        stars.replace(stars.find(paid), std::strlen(paid), "still playing");
    stars.replace(stars.find("RiverQuill (Portugal),"), 22, "RiverQuill (Portugal), $1.00 (3%)");
    const TournamentSummary s = ReadFinished(stars);
    EXPECT_EQ(s.placesPaid, "5");
    EXPECT_EQ(s.place, "5");
    EXPECT_EQ(s.prize, "1");
}

// Two different refusals: with no names given, the reader asks for one, and with names given but
// none in the ranking, it says the name is absent.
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
    // Every refused case below, except the fixture-based ones, is a small edit of one good file,
    // so each refusal comes from the single change that was made.
    const std::string cash = Fixture("ggpoker/cash.txt");
    // Copies the good file and replaces the first occurrence of `from` with `to`.
    auto edited = [&](const char* from, const char* to) {
        std::string s = cash;
        s.replace(s.find(from), std::strlen(from), to);
        return s;
    };
    struct Case {
        std::string bytes;
        const char* reason;
    };
    // The first string gets its length explicitly so its embedded NUL bytes stay. A UTF-16
    // byte-order mark of either order is refused rather than read. A UTF-8 mark followed by bytes
    // that aren't UTF-8 is refused too, not retried as 8-bit. The cut-short cases end before a
    // needed line, inside the last amount, or inside a ranking line. An amount refusal quotes the
    // whole token, trailing dot included. A date refusal quotes the whole stamp.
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
        {Fixture("pokerstars/cash.txt").substr(0, Fixture("pokerstars/cash.txt").find("  7:") + 8),
         "cut short"},
        {edited("$4.8+$0.45", "$4.8+$0,45"), "an amount that does not read: '$0,45'"},
        {edited("$1,234.5.", "$12,34.5."), "an amount that does not read: '$12,34.5.'"},
        {edited("2025/06/03", "2025/02/30"), "a date that does not exist: '2025/02/30 08:05:09'"},
        {edited("08:05:09", "24:05:09"), "a date that does not exist: '2025/06/03 24:05:09'"},
    };
    // ASSERT leaves the test before std::get runs on the wrong alternative, which would throw.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.substr(0, 80));
        auto result = ReadSummary(c.bytes, Players());
        ASSERT_TRUE(std::holds_alternative<SummaryRefusal>(result));
        EXPECT_EQ(std::get<SummaryRefusal>(result).reason, c.reason);
    }
}

// Characters Windows-1252 cannot hold: their base letter where they have one, else left out.
TEST_F(SummariesTest, NamesAreWrittenInWindows1252) {
    // The name gets three multi-byte UTF-8 characters and a '|'. The first character becomes its
    // base letter O, the four-byte one is dropped along with the doubled blank it leaves, the '|'
    // becomes '/', and the last character, which Windows-1252 holds, becomes a single byte.
    std::string s = Fixture("ggpoker/cash.txt");
    s.replace(s.find("Daily Turbo"), 11, "\xC5\x90sz \xF0\x9F\x8E\x81 Turbo | Daily \xE2\x82\xAC");
    EXPECT_EQ(ReadFinished(s).type, "Osz Turbo / Daily \x80");
    s = Fixture("ggpoker/cash.txt");
    // The 17 characters are the name and the buy-in. With only the buy-in left, the type falls
    // back to the game the heading names.
    s.replace(s.find("Daily Turbo $5.25"), 17, "$5.25");
    EXPECT_EQ(ReadFinished(s).type, "Hold'em No Limit"); // no name but the buy-in: the game
}

// The entry is what the dialog makes for the same values, with the user's decimal separator.
TEST_F(SummariesTest, TheEntryIsTheOneTheDialogMakes) {
    // With ',' as the separator, the summary writes its amounts in the user's form: "21.65" in the
    // file becomes "21,65".
    SetUserLocale({',', QStringLiteral("dd.MM.yyyy")});
    const TournamentSummary s = ReadFinished(Fixture("winamax/bounty.txt"));
    EXPECT_EQ(s.prize, "21,65");
    // CheckEntryInput gives no value when the input passes, the same check the dialog's typed
    // values meet.
    const EntryInput input = SummaryEntryInput(s);
    EXPECT_FALSE(CheckEntryInput(input).has_value());

    // The values a user would type in the dialog for the same tournament, with the start the
    // fixture's row gives.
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
    // Both entries must match in every column's text and byte for byte in their amounts and
    // counts, so an imported entry stores the same numbers as a typed one.
    const BuiltEntry imported = BuildEntry(input), dialog = BuildEntry(typed);
    for (int col = 0; col < kColumnCount; ++col)
        EXPECT_EQ(imported.texts[col], dialog.texts[col]) << col;
    EXPECT_EQ(std::memcmp(&imported.amounts, &dialog.amounts, sizeof imported.amounts), 0);
    EXPECT_EQ(std::memcmp(&imported.counts, &dialog.counts, sizeof imported.counts), 0);

    // Every fixture, read under the comma locale, must pass the check and build without throwing.
    for (const Finished& c : kFinished) {
        SCOPED_TRACE(c.file);
        const EntryInput in = SummaryEntryInput(ReadFinished(Fixture(c.file)));
        EXPECT_FALSE(CheckEntryInput(in).has_value());
        EXPECT_NO_THROW(BuildEntry(in));
    }
}

// A copy of a fixture with each `from` replaced by its `to`.
std::string Edited(const std::string& name,
                   std::initializer_list<std::pair<const char*, const char*>> edits) {
    // Edits apply in the given order, each to the first occurrence, so a later edit sees the text
    // earlier ones wrote. Text that isn't found is reported and skipped rather than silently left
    // as is.
    std::string s = Fixture(name);
    for (auto [from, to] : edits) {
        const size_t at = s.find(from);
        if (at == std::string::npos) {
            ADD_FAILURE() << "no '" << from << "' in " << name;
            continue;
        }
        s.replace(at, std::strlen(from), to);
    }
    return s;
}

// An e-mailed history in quoted-printable Windows-1252: its heading names the player for the
// rankings below; each tournament is read alone, a refused one named with its place.
TEST_F(SummariesTest, ReadsEveryTournamentOfAnEmailedHistory) {
    // No names are given: the heading of the mail names the player. Tournaments keep their place
    // in the file, so the refused one is "tournament 2" even though only the first and third are
    // returned.
    const SummaryRead read =
        ReadSummaries(Fixture("pokerstars/history.eml"), SummaryPlayers{}, "history.eml");
    EXPECT_FALSE(read.notSummary);
    ASSERT_EQ(read.tournaments.size(), 2u);
    const TournamentSummary& won = read.tournaments[0];
    EXPECT_EQ(won.outcome, Outcome::Finished);
    EXPECT_EQ(won.number, "2900200001");
    EXPECT_EQ(QDateTime(won.start.date, won.start.time), At(2024, 3, 2, 20, 0, 0));
    EXPECT_EQ(won.currency, "\x80");
    EXPECT_EQ(won.place, "1");
    EXPECT_EQ(won.placesPaid, "2");
    EXPECT_EQ(won.prize, "18.9");
    // The winner's time ends with the tournament, so it is counted even where the time of
    // elimination isn't given.
    EXPECT_EQ(won.minutes, "70"); // the winner's time runs to the end
    EXPECT_EQ(read.tournaments[1].number, "2900200003");
    EXPECT_EQ(read.tournaments[1].outcome, Outcome::NotMoney); // play chips, passed over
    ASSERT_EQ(read.refused.size(), 1u);
    // The literal is split because a hex escape goes on over every hex digit that follows it:
    // "\x804" would be one escape, not the byte followed by '4'.
    EXPECT_EQ(read.refused[0].reason, "tournament 2 (#2900200002): an amount that does not read: '\x80"
                                      "4.50/\x80"
                                      "0,50 EUR'");
}

// The transfer encodings and charsets mail programs save, and a text part beside an HTML one.
TEST_F(SummariesTest, MailEncodingsReadAlike) {
    // The same summary in four mails. The quoted-printable text writes each multi-byte character
    // as =XX escapes and breaks the stamp line with a soft "=\r\n", which the decoder must join
    // back before the stamp is read.
    const std::string summary = "Winamax Poker - Tournament summary : Expresso(400500602)\r\n"
                                "Buy-In : 4.65\xE2\x82\xAC + 0.35\xE2\x82\xAC\r\nRegistered players : 3\r\n"
                                "Tournament started 2023/03/06 00:44:12 UTC\r\nYou played 3min 40s\r\n"
                                "You finished in 1st place\r\nYou won 20\xE2\x82\xAC\r\n";
    const std::string qpUtf8 = "Winamax Poker - Tournament summary : Expresso(400500602)\r\n"
                               "Buy-In : 4.65=E2=82=AC + 0.35=E2=82=AC\r\nRegistered players : 3\r\n"
                               "Tournament started 2023/03/06 00:44:12 =\r\nUTC\r\nYou played 3min 40s\r\n"
                               "You finished in 1st place\r\nYou won 20=E2=82=AC\r\n";
    const std::string head =
        "From: Winamax <noreply@example.invalid>\r\nSubject: Expresso\r\nMIME-Version: 1.0\r\n";
    const std::string base64 = QByteArray::fromStdString(summary).toBase64().toStdString();
    std::string ansi = summary;
    // Each three-byte sequence becomes the single byte the summary's currency holds. Searching
    // from the start again ends because every replacement removes one sequence.
    for (size_t at; (at = ansi.find("\xE2\x82\xAC")) != std::string::npos;)
        ansi.replace(at, 3, "\x80");
    // Quoted-printable UTF-8, base64 with a quoted charset, 8-bit Windows-1252 with no transfer
    // encoding, and a multipart mail whose HTML part must not add a second tournament or a
    // refusal.
    const std::string mails[] = {
        head +
            "Content-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n" +
            qpUtf8,
        head + "Content-Type: text/plain; charset=\"utf-8\"\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
            base64 + "\r\n",
        head + "Content-Type: text/plain; charset=windows-1252\r\n\r\n" + ansi,
        head +
            "Content-Type: multipart/alternative; boundary=\"==b1\"\r\n\r\nThis is a MIME "
            "message.\r\n--==b1\r\n"
            "Content-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n" +
            qpUtf8 + "--==b1\r\nContent-Type: text/html\r\n\r\n<p>Tournament #1</p>\r\n--==b1--\r\n",
    };
    // Each mail yields the one tournament with the same buy-in, currency and prize, so the
    // decoding path doesn't change what is read.
    for (const std::string& mail : mails) {
        SCOPED_TRACE(mail.substr(0, 200));
        const SummaryRead read = ReadSummaries(mail, Players(), "mail.eml");
        ASSERT_EQ(read.tournaments.size(), 1u);
        EXPECT_TRUE(read.refused.empty());
        const TournamentSummary& s = read.tournaments[0];
        EXPECT_EQ(s.number, "400500602");
        EXPECT_EQ(s.buyIn, "4.65");
        EXPECT_EQ(s.currency, "\x80");
        EXPECT_EQ(s.prize, "20");
    }
}

// Summaries pasted one after another, behind a stray control character and blanks.
TEST_F(SummariesTest, PastedSummariesGiveOneEntryEach) {
    // The seven-byte prefix carries a NUL and another control character, and gets its length given
    // so the NUL stays. No line end is added between the last two summaries, so a heading can
    // follow the previous summary directly.
    const std::string pasted = std::string("\0\x1A \r\n\t\n", 7) + Fixture("ggpoker/cash.txt") + "\n" +
                               Fixture("winamax/cash.txt") + Fixture("pokerstars/cash.txt");
    // Summaries come back in the order they were pasted.
    const SummaryRead read = ReadSummaries(pasted, Players());
    EXPECT_TRUE(read.refused.empty());
    ASSERT_EQ(read.tournaments.size(), 3u);
    EXPECT_EQ(read.tournaments[0].remark, "GGPoker #300100002");
    EXPECT_EQ(read.tournaments[1].remark, "Winamax #400500602");
    EXPECT_EQ(read.tournaments[2].remark, "PokerStars #2900100002");
    for (const TournamentSummary& s : read.tournaments)
        EXPECT_EQ(s.outcome, Outcome::Finished);
    // A refused one is named by its place and number, whatever its name holds.
    const SummaryRead some =
        ReadSummaries(Fixture("ggpoker/cash.txt") +
                          Edited("winamax/cash.txt", {{"Expresso(", "Event #12 (6-max) ("},
                                                      {"Registered players : 3", "Registered players : x"}}),
                      Players());
    ASSERT_EQ(some.tournaments.size(), 1u);
    ASSERT_EQ(some.refused.size(), 1u);
    EXPECT_EQ(some.refused[0].reason, "tournament 2 (#400500602): an amount that does not read: 'x'");
}

// Files that aren't summaries set notSummary and leave both lists empty. handHistory tells hand
// histories apart from any other text.
TEST_F(SummariesTest, HandHistoriesAndOtherFilesAreNoSummaries) {
    struct Case {
        const char* file;
        bool handHistory;
    };
    for (const Case& c : {Case{"other/gg-hand.txt", true}, Case{"other/stars-hand.txt", true},
                          Case{"other/letter.txt", false}}) {
        SCOPED_TRACE(c.file);
        const SummaryRead read = ReadSummaries(Fixture(c.file), Players());
        EXPECT_TRUE(read.notSummary);
        EXPECT_EQ(read.handHistory, c.handHistory);
        EXPECT_TRUE(read.tournaments.empty());
        EXPECT_TRUE(read.refused.empty());
    }
}

// A ranking shorter than the field, a last line without its line end and old Mac line ends are
// complete files.
TEST_F(SummariesTest, CompleteFilesAreNotCutShort) {
    // The field is written with a thousands separator and must read as "9612". Removing the
    // received line leaves the prize at "0".
    std::string large =
        Edited("pokerstars/cash.txt", {{"12 players", "9,612 players"},
                                       {"You finished in 2nd place", "You finished in 8574th place"},
                                       {"You received $36.00 (30%)\n", ""}});
    // Erases the player's ranking line up to the start of the next line, so the ranking is shorter
    // than the field and lacks the player, and the file must still count as complete.
    large.erase(large.find("  2: RiverQuill"), large.find("  3:") - large.find("  2: RiverQuill"));
    TournamentSummary s = ReadFinished(large);
    EXPECT_EQ(s.entrants, "9612");
    EXPECT_EQ(s.place, "8574");
    EXPECT_EQ(s.prize, "0");

    std::string noEnd = Fixture("ggpoker/cash.txt");
    // The last line then ends without a line end and must still read.
    while (noEnd.back() == '\n' || noEnd.back() == '\r')
        noEnd.pop_back();
    EXPECT_EQ(ReadFinished(noEnd).prize, "1234.5");
    // A partial line after the known lines doesn't make the file cut short, because the received
    // amount before it is whole. A cut inside that amount, as in the refused cases, does.
    noEnd += "\nThank you for playi"; // a line the reader does not know
    EXPECT_EQ(ReadFinished(noEnd).prize, "1234.5");

    std::string mac = Fixture("winamax/bounty.txt");
    // Every LF becomes CR, so the reader has to split lines on a lone CR.
    for (char& c : mac)
        if (c == '\n') c = '\r';
    EXPECT_EQ(ReadFinished(mac).prize, "21.65");
}

// Stamps that name their zone become the player's local date and time, summer time included; a
// stamp without a zone stays as written.
TEST_F(SummariesTest, StampsBecomeThePlayersLocalTime) {
    // Paris is two hours ahead of UTC in summer and one in winter, and Sao Paulo is three behind.
    // So 22:30 UTC becomes 00:30 the next day in Paris and 19:30 in Sao Paulo. A stamp of 20:00 in
    // New York is 01:00 UTC before its change to summer time, giving 02:00 the next day in Paris,
    // and 00:00 UTC after the change, giving 01:00.
    struct Case {
        const char* file;
        const char* from;
        const char* to;
        QDateTime paris, saoPaulo;
    };
    // For the bracketed stamp, the site's time in brackets is used: 18:00 in New York in summer is
    // 22:00 UTC, giving 00:00 in Paris and 19:00 in Sao Paulo.
    const Case cases[] = {
        {"winamax/cash.txt", "2023/03/06 00:44:12 UTC", "2023/03/31 22:30:00 UTC", At(2023, 4, 1, 0, 30, 0),
         At(2023, 3, 31, 19, 30, 0)},
        // Either side of the change to summer time in New York (10 March 2024).
        {"pokerstars/cash.txt", "2024/02/12 20:00:00 ET", "2024/03/09 20:00:00 ET", At(2024, 3, 10, 2, 0, 0),
         At(2024, 3, 9, 22, 0, 0)},
        {"pokerstars/cash.txt", "2024/02/12 20:00:00 ET", "2024/03/10 20:00:00 ET", At(2024, 3, 11, 1, 0, 0),
         At(2024, 3, 10, 21, 0, 0)},
        {"pokerstars/cash.txt", "2024/02/12 20:00:00 ET", "- 2007/08/13 - 08:15:00 (ET)",
         At(2007, 8, 13, 14, 15, 0), At(2007, 8, 13, 9, 15, 0)},
        // The player's zone first, then the site's.
        {"pokerstars/cash.txt", "2024/02/12 20:00:00 ET", "2020/05/06 2:00:00 CUST [2020/05/05 18:00:00 ET]",
         At(2020, 5, 6, 0, 0, 0), At(2020, 5, 5, 19, 0, 0)},
        {"pokerstars/cash.txt", "2024/02/12 20:00:00 ET", "2024/07/01 20:00:00 CEST",
         At(2024, 7, 1, 20, 0, 0), At(2024, 7, 1, 15, 0, 0)},
        {"ggpoker/cash.txt", "2025/06/03 08:05:09", "2025/06/03 08:05:09", At(2025, 6, 3, 8, 5, 9),
         At(2025, 6, 3, 8, 5, 9)},
    };
    // The inner SystemZone replaces the fixture's Paris zone for one pass. Its destructor puts
    // Paris back, so the second pass starts from the zone the fixture set.
    for (const char* zone : {"Europe/Paris", "America/Sao_Paulo"}) {
        SystemZone system(zone);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(zone) + ": " + c.to);
            const TournamentSummary s = ReadFinished(Edited(c.file, {{c.from, c.to}}));
            // The zone's first letter picks the expected column: 'E' for the Paris zone, otherwise
            // Sao Paulo.
            EXPECT_EQ(QDateTime(s.start.date, s.start.time), zone[0] == 'E' ? c.paris : c.saoPaulo);
        }
    }
}

// From the start to the player's elimination where the file gives it, else nothing; the winner's
// runs to the end.
TEST_F(SummariesTest, MinutesAreThePlayersOwnTime) {
    struct Case {
        std::string bytes;
        const char* minutes;
    };
    // Minutes round to the nearest minute: from 20:00:00 to 21:05:30 is 65.5, giving 66, and from
    // 2:00:00 to 2:54:01 gives 54. An elimination named only by hand number gives no time, hence
    // "0", and a played time of 3min 40s gives "4".
    const Case cases[] = {
        {Edited("pokerstars/cash.txt",
                {{"(eliminated at hand #240001112222)", "(eliminated at 2024/02/12 21:05:30 ET)"}}),
         "66"},
        {Edited("pokerstars/cash.txt",
                {{"Tournament started 2024/02/12 20:00:00 ET",
                  "Tournament started 2020/05/06 2:00:00 CUST [2020/05/05 18:00:00 ET]"},
                 {"You finished in 2nd place (eliminated at hand #240001112222).",
                  "You finished the tournament (eliminated at 2020/05/06 2:54:01 CUST [2020/05/05 18:54:01 "
                  "ET])"}}),
         "54"},
        {Fixture("pokerstars/cash.txt"), "0"}, // a 2nd place: the end of the tournament is not the player's
        {Fixture("winamax/bounty.txt"), "125"},
        {Fixture("ggpoker/cash.txt"), "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.substr(0, 60));
        EXPECT_EQ(ReadFinished(c.bytes).minutes, std::string(c.minutes));
    }
}

// The ticket's worth becomes the prize, with a note in the remark.
TEST_F(SummariesTest, TicketsInAndOut) {
    // A satellite's target given as value and fee is a ticket worth both.
    TournamentSummary s = ReadFinished(Edited("pokerstars/satellite.txt", {{"Buy-In: \xC2\xA3"
                                                                            "215.00 GBP",
                                                                            "Buy-In: \xC2\xA3"
                                                                            "200.00/15.00 GBP"}}));
    EXPECT_EQ(s.prize, "215");
    EXPECT_EQ(s.remark, "PokerStars #2900100006; ticket 215.00");
    // No target line, the ticket's worth in the ranking.
    s = ReadFinished(Edited("pokerstars/satellite.txt",
                            {{"Target Tournament #2900000100 Buy-In: \xC2\xA3"
                              "215.00 GBP\n",
                              ""},
                             {"RiverQuill (Portugal), Harbour Cup ticket", "RiverQuill (Portugal), \xC2\xA3"
                                                                           "215.00 Harbour Cup Ticket"}}));
    EXPECT_EQ(s.prize, "215");
    EXPECT_EQ(s.remark, "PokerStars #2900100006; ticket 215.00");
    // Entered with a ticket, no amount.
    s = ReadFinished(
        Edited("winamax/cash.txt", {{"4.65\xE2\x82\xAC + 0.35\xE2\x82\xAC", "Ticket uniquement"}}));
    // A ticket entry costs nothing in cash, yet keeps the currency the site's amounts are in.
    EXPECT_EQ(s.buyIn, "0");
    EXPECT_EQ(s.rake, "0");
    EXPECT_EQ(s.currency, "\x80");
    EXPECT_EQ(s.remark, "Winamax #400500602; entered with a ticket");
}

// Rebuys and add-ons on lines of their own add up.
TEST_F(SummariesTest, RebuysAndAddOnsOnLinesOfTheirOwnAddUp) {
    // Rebuys of 6.60 and add-ons of 2.20 on two lines are the same 8.80 as the single line. The
    // buy-in and rake stay the tournament's own, and only the counts reach the remark, "1 addons"
    // made singular.
    const TournamentSummary s = ReadFinished(
        Edited("pokerstars/rebuy-addon.txt", {{"You made 3 rebuys and 1 addons for a total of USD 8.80.",
                                               "You made 3 rebuys for a total of USD 6.60.\n"
                                               "You made 1 addons for a total of USD 2.20."}}));
    EXPECT_EQ(s.buyIn, "10");
    EXPECT_EQ(s.rake, "1");
    EXPECT_EQ(s.remark, "PokerStars #2900100005; 3 rebuys; 1 add-on");
}

// Points, StarsCoin and play chips are passed over whether or not the player's name is in the file.
TEST_F(SummariesTest, NotMoneyIsDecidedBeforeThePlayerIsLookedFor) {
    // With no names given, a money buy-in in this file is refused for want of a screen name. These
    // buy-ins instead give a NotMoney summary, so the kind of buy-in is settled before the name is
    // needed.
    for (const char* buyIn : {"Buy-In: 100/10 SC", "Buy-In: 21250/3750", "Buy-In: 55 FPP"}) {
        SCOPED_TRACE(buyIn);
        auto result = ReadSummary(Edited("pokerstars/ranking-only.txt", {{"Buy-In: $3.30/$0.30 USD", buyIn}}),
                                  SummaryPlayers{});
        ASSERT_TRUE(std::holds_alternative<TournamentSummary>(result));
        EXPECT_EQ(std::get<TournamentSummary>(result).outcome, Outcome::NotMoney);
    }
}

// GGPoker gives one amount for the place prize and the bounties: the winner, and an amount within
// the top tenth of the field, are in the money; bounties alone further down are not.
TEST_F(SummariesTest, GGPokerBountyFinishesInTheMoney) {
    struct Case {
        const char* place;
        const char* received;
        const char* placesPaid;
    };
    // In a field of 100 the top tenth is ten places. The winner is paid with "1", and 10th is paid
    // with "10". 11th with the same amount counts as bounties alone, so "0". 15th is paid with
    // "15" for an amount too large to be bounties.
    for (const Case& c : {Case{"1st", "$30", "1"}, Case{"10th", "$12.5", "10"}, Case{"11th", "$12.5", "0"},
                          Case{"15th", "$450", "15"}}) {
        SCOPED_TRACE(c.place);
        const std::string place = std::string(c.place) + " : Hero, " + c.received;
        const std::string finished = std::string("You finished the tournament in ") + c.place + " place.";
        const std::string total = std::string("You received a total of ") + c.received + ".";
        // The field, the ranking line, the finishing line and the total are all edited together,
        // so the file stays consistent for each place.
        const TournamentSummary s = ReadFinished(Edited(
            "ggpoker/bounty-winner.txt", {{"18 Players", "100 Players"},
                                          {"1st : Hero, $112.3", place.c_str()},
                                          {"You finished the tournament in 1st place.", finished.c_str()},
                                          {"You received a total of $112.3.", total.c_str()}}));
        EXPECT_EQ(s.placesPaid, std::string(c.placesPaid));
    }
}

// Values no real tournament has are refused with their reason, quoted in the program's code page.
TEST_F(SummariesTest, ImpossibleValuesAreRefused) {
    struct Case {
        std::string bytes;
        const char* reason;
    };
    // A 21-digit number and 10001 re-entries don't read. 1700 hours is 1700 × 60 = 102000 minutes,
    // quoted in minutes. A place of 0, a field of 0 and a place below the field are refused. The
    // semicolon amount is quoted with the currency as the single byte the program's code page
    // uses.
    const Case cases[] = {
        {Edited("ggpoker/cash.txt", {{"#300100002", "#123456789012345678901"}}),
         "an amount that does not read: '123456789012345678901'"},
        {Edited("pokerstars/reentry.txt", {{"You made 2 re-entries", "You made 10001 re-entries"}}),
         "an amount that does not read: '10001'"},
        {Edited("winamax/cash.txt", {{"You played 3min 40s", "You played 1700h 0min 0s"}}),
         "an amount that does not read: '102000 minutes'"},
        {Edited("ggpoker/cash.txt", {{"14th : Hero", "0th : Hero"}, {"in 14th place", "in 0th place"}}),
         "a place of 0"},
        {Edited("winamax/cash.txt", {{"Registered players : 3", "Registered players : 0"}}), "0 players"},
        {Edited("ggpoker/cash.txt", {{"1,210 Players", "12 Players"}}), "place 14 in a field of 12"},
        {Edited("winamax/cash.txt",
                {{"4.65\xE2\x82\xAC + 0.35\xE2\x82\xAC", "4;65\xE2\x82\xAC + 0;35\xE2\x82\xAC"}}),
         "an amount that does not read: '4;65\x80 + 0;35\x80'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        auto result = ReadSummary(c.bytes, Players());
        ASSERT_TRUE(std::holds_alternative<SummaryRefusal>(result));
        EXPECT_EQ(std::get<SummaryRefusal>(result).reason, c.reason);
    }
    // Winamax numbers of any length read; control characters inside a name become blanks.
    TournamentSummary s = ReadFinished(Edited("winamax/cash.txt", {{"(400500602)", "(1234567890123)"}}));
    EXPECT_EQ(s.remark, "Winamax #1234567890123");
    // Each control character becomes a blank, and the run of blanks collapses into the single
    // space the expectation shows.
    s = ReadFinished(Edited("ggpoker/cash.txt", {{"Daily Turbo", "Daily\x0B\x1B\aTurbo"}}));
    EXPECT_EQ(s.type, "Daily Turbo");
}

// A summary's heading followed by nothing but line ends: read in memory in proportion to the file
// (lines are walked as views, never kept one by one), here within four times its size.
TEST_F(SummariesTest, LineEndsCostNoMemoryEach) {
    // 8 << 20 is 8,388,608 bytes, a heading followed by more than eight million line ends. The
    // file must be refused as cut short, since nothing follows the heading.
    const size_t size = 8u << 20;
    std::string bytes = "Tournament #300100002, Daily Turbo $5.25, Hold'em No Limit\n";
    bytes.resize(size, '\n');
    // ru_maxrss is the peak size of the process, so the difference bounds how far reading this one
    // file raised the peak: at most 4 × 8 MiB, 32 MiB.
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    const SummaryRead read = ReadSummaries(bytes, Players());
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    ASSERT_EQ(read.refused.size(), 1u);
    EXPECT_EQ(read.refused[0].reason, "cut short");
    // ru_maxrss is in kilobytes: the peak grew by at most four times the file.
    EXPECT_LE(size_t(after.ru_maxrss - before.ru_maxrss) * 1024, 4 * size);
}

} // namespace
