// The summary readers alone: 10,000 summaries of the three sites, mixed, each read into an entry
// input and built as the import builds it. The zip and the import core are measured elsewhere.
// And the import of one file of each site, the test's own, as a folder of them is imported.
#include "platform/core/Locale.h"
#include "records/Summaries.h"
#include "records/SummaryImport.h"
#include <QFile>
#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace {
// Builds count texts, taking the three sites' forms in turn by i % 3. Each has its own tournament
// number, 300,000,000 + i, and a place of 1 + i % 150. For example, i = 151 gives the second form
// at place 2.
std::vector<std::string> MixedSummaries(int count) {
    std::vector<std::string> files;
    files.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(300000000 + i);
        const std::string place = std::to_string(1 + i % 150);
        std::string text;
        switch (i % 3) {
        case 0:
            text = "Tournament #" + n +
                   ", Mystery Storm $10, Hold'em No Limit\nBuy-in: $5+$0.8+$4.2\n180 Players\n"
                   "Total Prize Pool: $1,656\nTournament started 2025/06/04 11:03:33 \n" +
                   place +
                   "th : Hero, $20\n"
                   "You finished the tournament in " +
                   place + "th place.\nYou received a total of $20.\n";
            break;
        case 1: {
            text = "PokerStars Tournament #" + n +
                   ", No Limit Hold'em\nBuy-In: $10.00/$1.00 USD\n150 players\n"
                   "Total Prize Pool: $1500.00 USD\nTournament started 2024/02/12 20:00:00 CET [2024/02/12 "
                   "14:00:00 ET]\n"
                   "Tournament finished 2024/02/12 22:37:31 CET [2024/02/12 16:37:31 ET]\n";
            // The 150 ranking lines, the first 20 with a $30.00 prize, make this the longest of
            // the three texts.
            for (int r = 1; r <= 150; ++r)
                text += "  " + std::to_string(r) + ": player" + std::to_string(r) + " (Portugal)," +
                        (r <= 20 ? " $30.00 (2%)\n" : "\n");
            text += "\nYou finished in " + place + "th place.\n";
            break;
        }
        default:
            text = "Winamax Poker - Tournament summary : Lune Rousse(" + n +
                   ")\nPlayer : Falaise\n"
                   "Buy-In : 4.50\xE2\x82\xAC + 0.50\xE2\x82\xAC\nRegistered players : 150\nPrizepool : "
                   "675\xE2\x82\xAC\n"
                   "Tournament started 2023/03/05 20:00:02 UTC\nYou played 1h 2min 40s\nYou finished in " +
                   place + "th place\n";
        }
        files.push_back(std::move(text));
    }
    return files;
}

void BM_ReadSummaries(benchmark::State& state) {
    SetUserLocale({'.', QStringLiteral("M/d/yyyy")});
    // The texts are built before the rounds, so only reading and building is timed.
    const std::vector<std::string> files = MixedSummaries(int(state.range(0)));
    const SummaryPlayers players;
    // One entry is reused for every file; DoNotOptimize keeps the last one built in each round.
    BuiltEntry entry;
    for (auto _ : state) {
        for (const std::string& file : files) {
            auto result = ReadSummary(file, players);
            // Only results holding a TournamentSummary are built; any other result is passed over.
            if (auto* s = std::get_if<TournamentSummary>(&result)) BuildEntry(SummaryEntryInput(*s), entry);
        }
        benchmark::DoNotOptimize(entry);
    }
    // The items are the summaries read, iterations × range(0), so the output shows summaries per
    // second.
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_ImportOnePerSite(benchmark::State& state) {
    SetUserLocale({'.', QStringLiteral("M/d/yyyy")});
    std::vector<std::pair<std::string, std::string>> files; // source, bytes
    for (const char* name :
         {"ggpoker/cash.txt", "pokerstars/cash.txt", "winamax/cash.txt", "wpn/cash.ots",
          "888poker/20250314 cash.txt", "unibet/cash.txt", "betfair/cash.txt", "ipoker/cash.xml"}) {
        QFile file(QString::fromStdString(std::string(KELVORN_SUMMARY_FIXTURES) + "/" + name));
        // The fixtures are read once before timing, and a single missing one skips the whole
        // benchmark.
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("a fixture is missing");
            return;
        }
        // Each source is named "summaries/" plus the fixture's path under the fixture folder, for
        // example summaries/wpn/cash.ots.
        files.emplace_back(std::string("summaries/") + name, file.readAll().toStdString());
    }
    std::vector<SummaryFile> sources;
    for (const auto& [source, bytes] : files)
        sources.push_back({source, bytes});
    TStringGrid master;
    WriteTitles(master);
    int added = 0;
    for (auto _ : state) {
        // Each round makes a fresh import over the same master. Nothing is committed, and added
        // keeps the last round's count.
        SummaryImport import(master, {});
        import.ReadFiles(sources);
        added = import.ToAdd(true);
    }
    // There are eight files, and one entry is expected from each.
    if (added != int(files.size())) state.SkipWithError("not every site's file imported");
    state.counters["entries"] = added;
    ReleaseEntries(master);
}

// The readers alone on the same eight files, each with its name (888poker's day, a summary's buy-in).
void BM_ReadOnePerSite(benchmark::State& state) {
    SetUserLocale({'.', QStringLiteral("M/d/yyyy")});
    std::vector<std::pair<std::string, std::string>> files; // name, bytes
    for (const char* name :
         {"ggpoker/cash.txt", "pokerstars/cash.txt", "winamax/cash.txt", "wpn/cash.ots",
          "888poker/20250314 cash.txt", "unibet/cash.txt", "betfair/cash.txt", "ipoker/cash.xml"}) {
        QFile file(QString::fromStdString(std::string(KELVORN_SUMMARY_FIXTURES) + "/" + name));
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("a fixture is missing");
            return;
        }
        const std::string path = name;
        // The name drops the site folder, so "888poker/20250314 cash.txt" is read as "20250314
        // cash.txt".
        files.emplace_back(path.substr(path.find('/') + 1), file.readAll().toStdString());
    }
    const SummaryPlayers players;
    size_t read = 0;
    for (auto _ : state) {
        // The count is reset each round, so the check after the loop sees one round's total,
        // expected to be one tournament per file.
        read = 0;
        for (const auto& [name, bytes] : files)
            read += ReadSummaries(bytes, players, name).tournaments.size();
    }
    if (read != files.size()) state.SkipWithError("not every site's file read");
}
} // namespace

// The benchmarks run in the order registered; the eight-file ones report microseconds and the
// 10,000-summary one milliseconds.
BENCHMARK(BM_ReadOnePerSite)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadSummaries)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportOnePerSite)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
