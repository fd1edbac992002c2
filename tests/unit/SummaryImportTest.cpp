// Gathering summary files from folders and archives, and the import that never takes a tournament twice.
#include "records/SummaryImport.h"
#include "SummaryFixtures.h"
#include "platform/core/Locale.h"
#include "records/DataFiles.h"
#include "platform/core/SafeFile.h"
#include "records/SummarySettings.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {
using fixtures::MakeZip;

class SummaryImportTest : public ::testing::Test {
  protected:
    void SetUp() override {
        saved = CurrentLocale();
        SetUserLocale({'.', QStringLiteral("M/d/yyyy")});
        WriteTitles(master);
    }
    void TearDown() override {
        ReleaseEntries(master);
        SetUserLocale(saved);
    }

    std::string Path(const std::string& name) const {
        return dir.filePath(QString::fromStdString(name)).toStdString();
    }
    void Write(const std::string& name, const std::string& bytes) {
        QDir().mkpath(QFileInfo(QString::fromStdString(Path(name))).path());
        QFile f(QString::fromStdString(Path(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), qint64(bytes.size()));
    }

    struct Gathered {
        std::vector<std::string> files;   // sources, relative to the test's folder
        std::vector<std::string> refused; // "source: reason"
    };
    Gathered Gather(const std::vector<std::string>& names, const SummaryFileLimits& limits = {}) {
        Gathered g;
        std::vector<std::string> paths;
        for (const std::string& n : names)
            paths.push_back(Path(n));
        const std::string prefix = dir.path().toStdString() + "/";
        auto relative = [&](const std::string& s) {
            return s.starts_with(prefix) ? s.substr(prefix.size()) : s;
        };
        GatherSummaryFiles(
            paths,
            [&](const std::vector<SummaryFile>& files) {
                for (const SummaryFile& f : files)
                    g.files.push_back(relative(f.source));
            },
            [&](const std::string& source, const AnsiString& reason) {
                g.refused.push_back(relative(source) + ": " + reason);
            },
            limits);
        return g;
    }

    // Imports the paths and saves, as the command does; returns how many were added.
    int ImportAll(const std::vector<std::string>& names, SummaryImportOptions options = {}) {
        SummaryImport import(master, std::move(options), dir.path().toStdString());
        std::vector<std::string> paths;
        for (const std::string& n : names)
            paths.push_back(Path(n));
        import.Read(paths);
        lastSummary = import.Summary(false);
        DataFiles files(dir.path().toStdString());
        return import.Commit(master, files, false, true);
    }

    QTemporaryDir dir;
    UserLocale saved;
    TStringGrid master{kColumnCount, 2};
    AnsiString lastSummary;
};

// An archive of thousands is unpacked and read on every processor: what it gives is what one would
// give, in the archive's order; a damaged member in any part refuses it whole, naming the first.
TEST_F(SummaryImportTest, ReadsAnArchiveOfThousandsInTheArchivesOrder) {
    std::vector<std::pair<std::string, std::string>> members;
    for (int i = 0; i < 4500; ++i)
        members.emplace_back(
            "GG" + std::to_string(i) + ".txt",
            fixtures::GGPoker(std::to_string(700000 + i), 1 + i % 24, i % 24 < 3 ? "$18" : "$0"));
    members[4000].second = fixtures::GGPoker("700010", 5, "$0"); // the tournament of GG10.txt again
    members[4100].second =
        fixtures::GGPoker("0700011", 12, "$0"); // GG11.txt again, its number written longer
    members[4200].second = "a note, not a summary";
    members[4300].second = fixtures::GGPoker("700012", 13, "$0", "\r\n"); // GG12.txt again, as it stands
    MakeZip(Path("year.zip"), members, {"GG7.txt", "GG3001.txt"});        // two of them stored, not packed

    SummaryImport import(master, {});
    import.Read({Path("year.zip")});
    // A note in a download is passed over; two reads of one tournament that differ are both named.
    EXPECT_EQ(import.ToAdd(true), 4496);
    EXPECT_EQ(import.Twice(), 2);
    EXPECT_EQ(import.PassedOver(), 1);
    EXPECT_TRUE(import.Refused().empty());
    EXPECT_NE(import.Summary(true).find("\n1 tournament found twice with different results: kept year.zip: "
                                        "GG10.txt, left year.zip: GG4000.txt.\n"),
              std::string::npos)
        << import.Summary(true);
    for (const auto& [entry, number] : {std::pair{0, 700000},
                                        {7, 700007},
                                        {2249, 702249},
                                        {2250, 702250},
                                        {3001, 703001},
                                        {3999, 703999},
                                        {4000, 704001},
                                        {4098, 704099},
                                        {4099, 704101},
                                        {4198, 704201},
                                        {4297, 704301},
                                        {4495, 704499}})
        EXPECT_EQ(import.Entries().Cell(ColRemarks, entry), "GGPoker #" + std::to_string(number)) << entry;

    QFile year(QString::fromStdString(Path("year.zip")));
    ASSERT_TRUE(year.open(QIODevice::ReadOnly));
    std::string bytes = year.readAll().toStdString();
    // Some of a member's packed bytes written over: its local header is where its name first stands.
    auto damage = [&](const std::string& name) {
        const size_t at = bytes.find(name);
        ASSERT_NE(at, std::string::npos);
        const size_t extra = uint8_t(bytes[at - 2]) | uint8_t(bytes[at - 1]) << 8;
        for (size_t i = 8; i < 16; ++i)
            bytes[at + name.size() + extra + i] ^= char(0x5A);
    };
    damage("GG3900.txt");
    damage("GG1500.txt");
    Write("damaged.zip", bytes);
    const Gathered g = Gather({"damaged.zip"});
    EXPECT_TRUE(g.files.empty());
    ASSERT_EQ(g.refused.size(), 1u);
    EXPECT_TRUE(g.refused[0].starts_with("damaged.zip: a damaged zip archive (GG1500.txt: ")) << g.refused[0];
}

TEST_F(SummaryImportTest, NeverImportsATournamentTwice) {
    // Overlapping downloads: the same tournament in the archive and beside it; one still running.
    MakeZip(Path("june.zip"), {{"GG 1.txt", fixtures::GGPoker("90000101", 3, "$18")},
                               {"GG 2.txt", fixtures::GGPoker("90000102", 9, "$0", "\r\n")},
                               {"GG 3.txt", fixtures::GGPokerDay2("90000103")}});
    Write("GG 1 again.txt", fixtures::GGPoker("90000101", 3, "$18"));
    EXPECT_EQ(ImportAll({"june.zip", "GG 1 again.txt"}), 2);
    EXPECT_EQ(lastSummary,
              "2 entries to add:\n  2 from GGPoker\n1 tournament skipped: found twice in these files.\n"
              "1 tournament skipped: not finished yet.");
    ASSERT_EQ(master.RowCount(), 4);
    EXPECT_EQ(master.Cells(ColRemarks, 1), "GGPoker #90000101");

    // The same archive again adds nothing; a tournament whose number only begins the same is new.
    MakeZip(Path("more.zip"), {{"GG 4.txt", fixtures::GGPoker("9000010", 5, "$0")}});
    EXPECT_EQ(ImportAll({"june.zip", "more.zip"}), 1);
    EXPECT_EQ(lastSummary,
              "1 entry to add:\n  1 from GGPoker\n2 tournaments skipped: already here (GGPoker "
              "#90000101 in the entry of 6/1/2025 \"GGPoker #90000101\"; GGPoker #90000102 in the entry "
              "of 6/1/2025 \"GGPoker #90000102\").\n1 tournament skipped: not finished yet.");
    EXPECT_EQ(ImportAll({"june.zip", "more.zip"}), 0);
    EXPECT_EQ(master.RowCount(), 5);
}

TEST_F(SummaryImportTest, SkipsAnEntryWithTheSameDateTypeBuyInPlaceAndPrizeTypedByHand) {
    EntryInput typed{"Night Owl Turbo",
                     "5",
                     "0.5",
                     "US$",
                     "24",
                     "3",
                     "3",
                     "18",
                     "0",
                     "typed by hand",
                     {QDate(2025, 6, 1), QTime(18, 30)}};
    const BuiltEntry built = BuildEntry(typed);
    auto record = std::make_unique<EntryRecord>();
    record->amounts = built.amounts;
    record->counts = built.counts;
    AppendMasterRow(master, built.texts, std::move(record));
    Write("GG.txt", fixtures::GGPoker("90000101", 3, "$18"));
    EXPECT_EQ(ImportAll({"GG.txt"}), 0);
    EXPECT_EQ(lastSummary, "No entries to add.\n1 tournament matches an entry already here (same date, type, "
                           "buy-in, place and prize) and will be skipped.");
}

// Inside a folder what is no summary is passed over; named one by one it is refused. Either way the
// files that read are imported, and only an all-or-nothing import stops at a refusal.
TEST_F(SummaryImportTest, PassesOverWhatIsNoSummaryInAFolderAndRefusesItNamedOneByOne) {
    Write("a/GG.txt", fixtures::GGPoker("90000101", 3, "$18"));
    Write("a/hand.txt", "Poker Hand #HD1: Hold'em No Limit ($0.01/$0.02) - 2025/06/01 18:30:00\n");
    Write("b/GG.txt", fixtures::GGPoker("90000102", 3, "$18"));
    Write("b/note.txt", "shopping list\n");
    SummaryImport import(master, {});
    import.Read({Path("a"), Path("b/note.txt"), Path("b/GG.txt")});
    EXPECT_EQ(import.PassedOver(), 1);
    ASSERT_EQ(import.Refused().size(), 1u);
    EXPECT_EQ(SummaryImport::RefusalLine(import.Refused()[0]),
              Path("b/note.txt") + ": not a tournament summary");
    DataFiles files(dir.path().toStdString());
    EXPECT_EQ(import.Commit(master, files, false, true), 0) << "all or nothing";
    EXPECT_EQ(EntryCount(master), 0);
    EXPECT_EQ(import.Commit(master, files, false, false), 2);
    EXPECT_EQ(EntryCount(master), 2);
    // What was counted went with the entries.
    EXPECT_EQ(import.ToAdd("GGPoker", true), 0);
    EXPECT_EQ(import.StatusText(true), "");
}

TEST_F(SummaryImportTest, FindsThePlayerByTheScreenNamesAndGivesOneTypeForAll) {
    Write("stars.txt", fixtures::PokerStarsRanking("3300001"));
    Write("wina.txt", fixtures::Winamax("4400001"));
    SummaryImportOptions options;
    options.players.pokerstars = {"velvet otter"};
    options.type = "Online tournament";
    EXPECT_EQ(ImportAll({"stars.txt", "wina.txt"}, options), 2);
    EXPECT_EQ(lastSummary, "2 entries to add:\n  1 from PokerStars\n  1 from Winamax");
    ASSERT_EQ(master.RowCount(), 4);
    EXPECT_EQ(master.Cells(ColType, 1), "Online tournament");
    EXPECT_EQ(master.Cells(ColType, 2), "Online tournament");
    // In the order of their dates, whatever the order of the files.
    EXPECT_EQ(master.Cells(ColRemarks, 1).substr(0, 16), "Winamax #4400001");
    EXPECT_EQ(master.Cells(ColPlaced, 2), "2");
}

// The data folder's list of imported tournaments: a deleted tournament stays away, in this import
// and in a later one that reads the list afresh, until the player asks for it again.
TEST_F(SummaryImportTest, ADeletedTournamentStaysDeletedUntilAskedForAgain) {
    Write("GG1.txt", fixtures::GGPoker("90000101", 3, "$18"));
    Write("GG2.txt", fixtures::GGPoker("90000102", 9, "$0"));
    ASSERT_EQ(ImportAll({"GG1.txt", "GG2.txt"}), 2);
    DeleteGridRow(master, 1); // the entry of 90000101
    ASSERT_EQ(master.Cells(ColRemarks, 1), "GGPoker #90000102");

    const std::string folder = dir.path().toStdString();
    SummaryImport import(master, {}, folder);
    import.Read({Path("GG1.txt"), Path("GG2.txt")});
    EXPECT_EQ(import.ToAdd(true), 0);
    EXPECT_EQ(import.Deleted(), 1);
    EXPECT_NE(import.Summary(true).find("\n1 tournament skipped: deleted here before."), std::string::npos)
        << import.Summary(true);
    import.SetAgain(true);
    EXPECT_EQ(import.ToAdd(true), 1);
    EXPECT_EQ(import.Deleted(), 0);
    DataFiles files(folder);
    EXPECT_EQ(import.Commit(master, files, true, false), 1);
    EXPECT_EQ(master.Cells(ColRemarks, 2), "GGPoker #90000101");
    EXPECT_EQ(ImportAll({"GG1.txt", "GG2.txt"}), 0);
}

// A summary saved while the tournament ran, then the final one: the entry follows while nobody
// changed it, as one change that keeps the entry it replaced; an entry the player changed stays.
TEST_F(SummaryImportTest, AFullerSummaryUpdatesAnEntryNobodyChanged) {
    Write("early/GG.txt", fixtures::GGPoker("90000101", 3, "$0"));
    Write("final/GG.txt", fixtures::GGPoker("90000101", 3, "$18"));
    Write("other/GG.txt", fixtures::GGPoker("90000102", 5, "$0"));
    ASSERT_EQ(ImportAll({"early", "other"}), 2);
    ASSERT_EQ(master.Cells(ColPrize, 1), "0 US$");

    const std::string folder = dir.path().toStdString();
    SummaryImport import(master, {}, folder);
    import.Read({Path("final"), Path("other")});
    EXPECT_EQ(import.Updates(), 1);
    EXPECT_EQ(import.AlreadyHere(), 1);
    EXPECT_EQ(import.StatusText(false), "Updated 1 tournament from GGPoker");
    DataFiles files(folder);
    EXPECT_EQ(import.Commit(master, files, false, false), 1);
    EXPECT_EQ(EntryCount(master), 2);
    EXPECT_EQ(master.Cells(ColPrize, 1), "18 US$");
    EXPECT_EQ(RecordOf(master, 1)->amounts.prize, 18);
    EXPECT_EQ(import.UpdatedRows(), std::vector<int>{1});
    const std::unique_ptr<TStringGrid> replaced = import.TakeReplaced();
    ASSERT_TRUE(replaced);
    EXPECT_EQ(replaced->Cells(ColPrize, 0), "0 US$");
    delete RecordOf(*replaced, 0);

    // Saved, and known to the next import: the early file again changes nothing back.
    TStringGrid loaded(kColumnCount, 2);
    WriteTitles(loaded);
    DataFiles reread(folder);
    ASSERT_EQ(reread.LoadData(loaded), "");
    EXPECT_EQ(loaded.Cells(ColPrize, 1), "18 US$");
    ReleaseEntries(loaded);
    EXPECT_EQ(ImportAll({"early"}), 0);
    EXPECT_EQ(master.Cells(ColPrize, 1), "18 US$");

    master.SetCell(ColType, 1, "Night Owl (my note)"); // the player's own change
    Write("later/GG.txt", fixtures::GGPoker("90000101", 2, "$30"));
    EXPECT_EQ(ImportAll({"later"}), 0);
    EXPECT_EQ(master.Cells(ColPlaced, 1), "3");
}

// A folder imported before the list existed: its remarks start the list, so that an entry deleted
// after that stays deleted.
TEST_F(SummaryImportTest, AFolderWithoutAListStartsItFromItsRemarks) {
    Write("GG1.txt", fixtures::GGPoker("90000101", 3, "$18"));
    SummaryImport earlier(master, {});
    earlier.Read({Path("GG1.txt")});
    DataFiles files(dir.path().toStdString());
    ASSERT_EQ(earlier.Commit(master, files, false, false), 1);
    const std::string list = ImportedTournaments::PathIn(dir.path().toStdString());
    ASSERT_FALSE(QFile::exists(QString::fromStdString(list)));

    EXPECT_EQ(ImportAll({"GG1.txt"}), 0); // nothing to add, but the list is written
    std::string content;
    ASSERT_TRUE(ReadWholeFile(list, content));
    EXPECT_EQ(content.substr(content.find('\n') + 18), "GGPoker #90000101\n");
    DeleteGridRow(master, 1);
    EXPECT_EQ(ImportAll({"GG1.txt"}), 0);
    EXPECT_NE(lastSummary.find("deleted here before"), std::string::npos) << lastSummary;
}

TEST(ImportedTournamentsTest, ReadsBackWhatItWroteAndPassesOverLinesThatDoNotRead) {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    TStringGrid none(kColumnCount, 2);
    ImportedTournaments list;
    list.Load(folder, none);
    EXPECT_FALSE(list.Changed());
    list.Set("GGPoker #1", 0x0123456789abcdefull);
    list.Set("Americas Cardroom #22", 7);
    list.Set("broken\n#3", 9); // never written: it would break its line
    list.Save(folder);
    std::string content;
    ASSERT_TRUE(ReadWholeFile(ImportedTournaments::PathIn(folder), content));
    content += "not a line of the list\nzz23456789abcdef GGPoker #4\n";
    ReplaceFile(ImportedTournaments::PathIn(folder), content);
    ImportedTournaments again;
    again.Load(folder, none);
    EXPECT_EQ(again.Size(), 2u);
    ASSERT_TRUE(again.Find("GGPoker #1"));
    EXPECT_EQ(*again.Find("GGPoker #1"), 0x0123456789abcdefull);
    ASSERT_TRUE(again.Find("Americas Cardroom #22"));
    EXPECT_EQ(*again.Find("Americas Cardroom #22"), 7u);
    EXPECT_FALSE(again.Changed());
}

#ifdef KELVORN_SUMMARY_FIXTURES
// Every fixture of the readers' tests in one archive, as a site's download would hand them out.
TEST_F(SummaryImportTest, ASecondImportOfTheSameArchiveAddsNothing) {
    std::vector<std::pair<std::string, std::string>> members;
    for (const char* site : {"ggpoker", "pokerstars", "winamax"}) {
        const QDir folder(QStringLiteral(KELVORN_SUMMARY_FIXTURES "/") + QLatin1String(site));
        for (const QString& name : folder.entryList(QDir::Files, QDir::Name)) {
            QFile f(folder.filePath(name));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            members.emplace_back(std::string(site) + "/" + name.toStdString(), f.readAll().toStdString());
        }
    }
    ASSERT_GT(members.size(), 20u);
    MakeZip(Path("all.zip"), members);
    SummaryImportOptions options;
    options.players.pokerstars = {"RiverQuill"};

    SummaryImport first(master, options);
    first.Read({Path("all.zip")});
    // The e-mailed history holds one tournament that does not read, on purpose; the others go on.
    ASSERT_EQ(first.Refused().size(), 1u) << first.Summary(false);
    EXPECT_NE(first.Refused()[0].reason.find("tournament 2 (#2900200002): "), std::string::npos);
    const int added = first.ToAdd(false), notFinished = first.NotFinished();
    EXPECT_GT(added, 10);
    EXPECT_GT(notFinished, 0);
    EXPECT_GT(first.NotMoney(), 0);
    for (SummarySite site : {SummarySite::GGPoker, SummarySite::PokerStars, SummarySite::Winamax})
        EXPECT_GT(first.ToAdd(SiteName(site), false), 0) << SiteName(site);
    DataFiles files(dir.path().toStdString());
    EXPECT_EQ(first.Commit(master, files, false, false), added);

    SummaryImport second(master, options);
    second.Read({Path("all.zip")});
    EXPECT_EQ(second.ToAdd(true), 0);
    EXPECT_EQ(second.AlreadyHere(), added);
    EXPECT_EQ(second.NotFinished(), notFinished);
    EXPECT_EQ(second.Commit(master, files, true, true), 0);
    EXPECT_EQ(EntryCount(master), added);
}
#endif

TEST(SummaryKeyOfRemark, TakesTheKeyAtTheStartFollowedByItsEndASemicolonOrABlank) {
    const std::pair<const char*, const char*> cases[] = {
        {"GGPoker #206881959; 2 entries", "GGPoker #206881959"},
        {"PokerStars #1646040883", "PokerStars #1646040883"},
        {"Winamax #0123456 entered with a ticket", "Winamax #123456"}, // numbers compared as numbers
        {"Americas Cardroom #000", "Americas Cardroom #0"},
        {"GGPoker #300100777x", ""}, // typed: names no tournament
        {"Winamax #", ""},
        {"GGPoker 206881959", ""},
        {"note; GGPoker #206881959", ""},
    };
    for (const auto& [remark, key] : cases)
        EXPECT_EQ(SummaryKeyOfRemark(remark), key) << remark;
}

TEST(SummarySettingsTest, KeepsNamesPerSiteAndTheFolderListInSectionsOfTheirOwn) {
    QTemporaryDir dir;
    const std::string file = dir.filePath(QStringLiteral("options.ini")).toStdString();
    {
        TIniFile ini(file);
        ini.WriteString("Filters", "type_filter", "1");
        SummarySettings s;
        s.players.pokerstars = {"Velvet Otter", "Second Name"};
        s.folders = {"/home/p/GG", "/home/p/Stars", "/home/p/Old"};
        WriteSummarySettings(ini, s);
        ini.UpdateFile();
    }
    {
        TIniFile ini(file);
        SummarySettings s = ReadSummarySettings(ini);
        EXPECT_EQ(s.players.pokerstars, (std::vector<std::string>{"Velvet Otter", "Second Name"}));
        EXPECT_TRUE(s.players.ggpoker.empty());
        EXPECT_EQ(s.folders.size(), 3u);
        s.folders.pop_back(); // a shorter list leaves no folder of the longer one behind
        WriteSummarySettings(ini, s);
        ini.UpdateFile();
    }
    TIniFile ini(file);
    EXPECT_EQ(ReadSummarySettings(ini).folders, (std::vector<std::string>{"/home/p/GG", "/home/p/Stars"}));
    EXPECT_EQ(ini.ReadString("Filters", "type_filter", ""), "1");
    EXPECT_EQ(ini.ReadString("SummaryPlayers", "pokerstars", ""), "Velvet Otter, Second Name");
}
} // namespace
