// A year of heavy play as the sites hand it out: a zip archive of 10,000 tournament summaries, the
// three sites mixed, imported into an empty folder (archive read, each file read by its site's
// reader, each entry checked and built, the entries added and the pair saved), beside the CSV import
// of the same 10,000 entries, in the same run so that their ratio holds on a busy machine.
#include "bench/Measure.h"
#include "platform/core/DateTime.h"
#include "platform/core/Locale.h"
#include "records/Csv.h"
#include "records/DataFiles.h"
#include "records/SummaryImport.h"
#include "tests/unit/ManyMembersZip.h"
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <zip.h>

namespace {
constexpr int kTournaments = 10000;

std::string Ordinal(int n) {
    const int tens = n % 100;
    const char* suffix = tens >= 11 && tens <= 13 ? "th"
                         : n % 10 == 1            ? "st"
                         : n % 10 == 2            ? "nd"
                         : n % 10 == 3            ? "rd"
                                                  : "th";
    return std::to_string(n) + suffix;
}

std::string Stamp(int i) {
    const QDateTime at(QDate(2024, 1, 1).addDays(i % 366), QTime(12 + i % 10, i % 60, 0));
    return at.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")).toStdString();
}

// Made-up tournaments; the place and prize change from one to the next.
std::string Summary(int i, std::string& name) {
    const int players = 18 + i % 300, place = 1 + (i * 7) % players, paid = players / 7;
    const bool cash = place <= paid;
    const int won = cash ? 20 + (paid - place) * 3 : 0;
    const std::string n = std::to_string(50000000 + i);
    switch (i % 3) {
    case 0:
        name = "GG" + n + " - Tournament #" + n + " - Night Owl Turbo 5.5.txt";
        return "Tournament #" + n +
               ", Night Owl Turbo $5.5, Hold'em No Limit\n"
               "Buy-in: $5+$0.5\n" +
               std::to_string(players) +
               " Players\n"
               "Total Prize Pool: $" +
               std::to_string(players * 5) +
               "\n"
               "Tournament started " +
               Stamp(i) + " \n" + Ordinal(place) + " : Hero, $" + std::to_string(won) +
               "\n"
               "You finished the tournament in " +
               Ordinal(place) +
               " place.\n"
               "You received a total of $" +
               std::to_string(won) + ".\n";
    case 1:
        name = "TS" + n + ".txt";
        return "PokerStars Tournament #" + n +
               ", No Limit Hold'em\n"
               "Buy-In: $10.00/$1.00 USD\n" +
               std::to_string(players) +
               " players\n"
               "Total Prize Pool: $" +
               std::to_string(players * 10) +
               ".00 USD\n"
               "Tournament started " +
               Stamp(i) +
               " ET\n"
               "You finished in " +
               Ordinal(place) + " place.\n" +
               (cash ? "You received $" + std::to_string(won) + ".00 (1.00%)\n" : std::string());
    default:
        name = "winamax_" + n + ".txt";
        return "Winamax Poker - Tournament summary : Lunch Break Stack(" + n +
               ")\n"
               "Player : Paper Crane\n"
               "Buy-In : 4.50\xE2\x82\xAC + 0.50\xE2\x82\xAC\n"
               "Registered players : " +
               std::to_string(players) +
               "\n"
               "Prizepool : " +
               std::to_string(players * 4) +
               "\xE2\x82\xAC\n"
               "Tournament started " +
               Stamp(i) +
               " UTC\n"
               "You played 1h 2min 30s \n"
               "You finished in " +
               Ordinal(place) + " place\n" +
               (cash ? "You won " + std::to_string(won) + "\xE2\x82\xAC\n" : std::string());
    }
}

struct Data {
    QTemporaryDir dir;
    std::string zip = dir.filePath(QStringLiteral("summaries.zip")).toStdString();
    std::string csv = dir.filePath(QStringLiteral("entries.csv")).toStdString();
    std::string error;
    Data() {
        SetUserLocale({'.', QStringLiteral("M/d/yyyy")});
        int code = 0;
        zip_t* archive = zip_open(zip.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
        std::vector<std::string> texts(kTournaments);
        for (int i = 0; i < kTournaments; ++i) {
            std::string name;
            texts[size_t(i)] = Summary(i, name);
            zip_file_add(archive, name.c_str(),
                         zip_source_buffer(archive, texts[size_t(i)].data(), texts[size_t(i)].size(), 0), 0);
        }
        zip_close(archive);
        // The CSV file of the very same entries.
        TStringGrid master;
        WriteTitles(master);
        SummaryImport import(master, {});
        import.Read({zip});
        if (import.ToAdd(false) != kTournaments || !import.Refused().empty())
            error = "the summaries did not all import: " + import.Summary(false).substr(0, 300);
        DataFiles files(dir.path().toStdString());
        import.Commit(master, files, false, true);
        ExportCsv(master, csv);
        ReleaseEntries(master);
    }
};

Data& TheData() {
    static Data* data = [] {
        // Never freed, as the records' memory may be gone when statics go; but its files are.
        std::atexit([] { TheData().dir.remove(); });
        return new Data;
    }();
    return *data;
}

// The two imports being compared, each into an empty folder; each returns how many it added.
int ImportCsv(Data& data, TStringGrid& master, DataFiles& files) {
    CsvImport import;
    ImportCsvFile(data.csv, master, import);
    return import.Commit(master, files, true, true);
}
int ImportZip(Data& data, TStringGrid& master, DataFiles& files) {
    SummaryImport import(master, {});
    import.Read({data.zip});
    return import.Commit(master, files, false, true);
}

// The data, or none when it could not be made (the benchmark is then skipped).
Data* Ready(benchmark::State& state) {
    Data& data = TheData();
    if (data.error.empty()) return &data;
    state.SkipWithError(data.error.c_str());
    return nullptr;
}

template <class Import> void Rounds(benchmark::State& state, Import&& import) {
    Data* data = Ready(state);
    if (!data) return;
    long faults = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto target = std::make_unique<QTemporaryDir>();
        TStringGrid master;
        WriteTitles(master);
        DataFiles files(target->path().toStdString());
        const long before = MinorFaults();
        state.ResumeTiming();
        if (import(*data, master, files) != kTournaments) state.SkipWithError("entries were left out");
        state.PauseTiming();
        faults += MinorFaults() - before;
        ReleaseEntries(master);
        target.reset();
        state.ResumeTiming();
    }
    state.counters["faults"] = double(faults) / double(state.iterations());
    state.counters["entries/s"] =
        benchmark::Counter(double(kTournaments) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_ImportCsv(benchmark::State& state) {
    Rounds(state, ImportCsv);
}
void BM_ImportSummaryZip(benchmark::State& state) {
    Rounds(state, ImportZip);
}

// The figure itself: the two imports one after the other in every round, so that both meet the
// machine in the same state (a virtual machine's speed swings by a quarter from one second to the
// next), and the ratio of their times over all rounds.
void BM_ZipOverCsv(benchmark::State& state) {
    Data* data = Ready(state);
    if (!data) return;
    using Clock = std::chrono::steady_clock;
    Clock::duration took[2] = {};
    long faults[2] = {0, 0};
    for (auto _ : state) {
        for (int which = 0; which < 2; ++which) {
            auto target = std::make_unique<QTemporaryDir>();
            TStringGrid master;
            WriteTitles(master);
            DataFiles files(target->path().toStdString());
            const long before = MinorFaults();
            const Clock::time_point start = Clock::now();
            const int added = (which == 0 ? ImportCsv : ImportZip)(*data, master, files);
            took[which] += Clock::now() - start;
            faults[which] += MinorFaults() - before;
            if (added != kTournaments) state.SkipWithError("entries were left out");
            ReleaseEntries(master);
        }
    }
    auto ms = [&](Clock::duration d) {
        return std::chrono::duration<double, std::milli>(d).count() / double(state.iterations());
    };
    state.counters["csv_ms"] = ms(took[0]);
    state.counters["zip_ms"] = ms(took[1]);
    state.counters["zip/csv"] = ms(took[1]) / ms(took[0]);
    state.counters["csv_faults"] = double(faults[0]) / double(state.iterations());
    state.counters["zip_faults"] = double(faults[1]) / double(state.iterations());
}

// What gathering an archive of as many members as a download may hold costs a member: the heap in use
// when its files are handed on (libzip's table of members, their names, the files), over the heap
// before. Empty members, so that the cost is the members' own.
void BM_ArchiveOfManyMembers(benchmark::State& state) {
    const uint32_t members = uint32_t(state.range(0));
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("many.zip")).toStdString();
    {
        QFile file(QString::fromStdString(path));
        const std::string zip = fixtures::ManyMembersZip(members);
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(zip.data(), qint64(zip.size())) != qint64(zip.size()))
            return state.SkipWithError("the archive could not be written");
    }
    size_t held = 0, files = 0;
    for (auto _ : state) {
        const size_t before = HeapInUse();
        GatherSummaryFiles(
            {path},
            [&](const std::vector<SummaryFile>& f) {
                held = HeapInUse() - before;
                files = f.size();
            },
            [&](const std::string&, const AnsiString&) {});
    }
    if (files != members) return state.SkipWithError("members were left out");
    state.counters["bytes/member"] = double(held) / double(members);
}
} // namespace

// In turn, each twice, so that neither has the machine to itself.
BENCHMARK(BM_ImportCsv)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ImportSummaryZip)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ZipOverCsv)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_ImportCsv)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ImportSummaryZip)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ArchiveOfManyMembers)->Arg(200000)->Unit(benchmark::kMillisecond);
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
