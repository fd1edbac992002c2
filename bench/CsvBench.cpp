// The CSV export and import of 1,000,000 entries beside SaveData and LoadData of the same table,
// measured in the same run so that their ratios hold on a busy machine. Every save and export
// syncs its files, as the program's do.
//
// Export: the view's entries to a CSV file, replaced safely. Import: the file read, every line
// checked and built as the add command builds an entry, the entries added to the master table
// and the pair saved; once as the program runs it, and once with the save's syncs left out.
#include "platform/core/Locale.h"
#include "platform/core/SafeFile.h"
#include "records/Csv.h"
#include "records/DataFiles.h"
#include "records/EntryInput.h"
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <functional>
#include <memory>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
const char* const kTypes[] = {"Sit and Go", "Turbo Sit and Go", "Multi-table", "Satellite", "Live"};
const char* const kCurrencies[] = {"US$", "\x80", "US$", "US$"};

// Entries as the add command builds them from typed texts.
void Fill(TStringGrid& master, int n) {
    WriteTitles(master);
    master.BeginUpdate();
    for (int i = 0; i < n; ++i) {
        const int entrants = 9 + i % 180, itm = 1 + entrants / 6, place = 1 + i % entrants;
        EntryInput in;
        in.type = kTypes[i % 5];
        in.buyInValue = std::to_string(1 + i % 100);
        in.buyInRake = std::to_string(i % 10) + ".5";
        in.currency = kCurrencies[i % 4];
        in.entrants = std::to_string(entrants);
        in.itm = std::to_string(itm);
        in.placed = std::to_string(place);
        in.prize = place <= itm ? std::to_string(36 + i % 500) + ".25" : "0";
        in.time = std::to_string(20 + i % 300);
        in.remarks = i % 3 == 0 ? "" : "some remark, " + std::to_string(i);
        in.date = TDateTime{QDate(2000, 1, 1).addDays(i % 9000), QTime(0, 0)};
        const BuiltEntry entry = BuildEntry(in);
        auto record = std::make_unique<EntryRecord>();
        record->amounts = entry.amounts;
        record->counts = entry.counts;
        AppendMasterRow(master, entry.texts, std::move(record));
    }
    master.EndUpdate();
}

struct Data {
    QTemporaryDir dir;
    std::string folder = dir.path().toStdString();
    std::string csv = folder + "/entries.csv";
    TStringGrid master;
    explicit Data(int n) {
        SetUserLocale({'.', QStringLiteral("M/d/yyyy")});
        Fill(master, n);
        DataFiles(folder).SaveData(master);
        ExportCsv(master, csv);
    }
};

Data& DataOf(int n) {
    // Never freed: the records' memory pool may be gone by the time statics are destroyed.
    static Data* data = new Data(n);
    return *data;
}

void Rate(benchmark::State& state) {
    state.counters["entries/s"] =
        benchmark::Counter(double(state.range(0)) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_SaveData(benchmark::State& state) {
    Data& data = DataOf(int(state.range(0)));
    DataFiles files(data.folder);
    for (auto _ : state)
        files.SaveData(data.master);
    Rate(state);
}

void BM_ExportCsv(benchmark::State& state) {
    Data& data = DataOf(int(state.range(0)));
    for (auto _ : state)
        ExportCsv(data.master, data.csv);
    Rate(state);
}

// What a round does not measure (making a folder, freeing the entries) lies between `stop` and
// `go`: Google Benchmark's clock, or the stopwatch of the benchmarks that take two jobs in turn.
struct Pauses {
    std::function<void()> stop, go;
};
Pauses NoPauses() {
    return {[] {}, [] {}};
}
Pauses PausesOf(benchmark::State& state) {
    return {[&] { state.PauseTiming(); }, [&] { state.ResumeTiming(); }};
}

// Each benchmark runs its work once before it measures: the first round of a process pays for
// memory that the system has not handed out yet, which would weigh on a benchmark of few rounds
// (an import) far more than on one of many (a load).
void Rounds(benchmark::State& state, const std::function<void(const Pauses&)>& round) {
    round(NoPauses());
    const Pauses pauses = PausesOf(state);
    for (auto _ : state)
        round(pauses);
    Rate(state);
}

void LoadOnce(benchmark::State& state, Data& data, const Pauses& pauses) {
    TStringGrid master;
    WriteTitles(master);
    if (!DataFiles(data.folder).LoadData(master).empty()) state.SkipWithError("the files did not load");
    pauses.stop();
    ReleaseEntries(master);
    pauses.go();
}

void BM_LoadData(benchmark::State& state) {
    Data& data = DataOf(int(state.range(0)));
    Rounds(state, [&](const Pauses& pauses) { LoadOnce(state, data, pauses); });
}

// A million entries brought into an empty folder, as a player brings a whole history along.
void ImportOnce(benchmark::State& state, Data& data, const Pauses& pauses) {
    pauses.stop();
    auto target = std::make_unique<QTemporaryDir>();
    pauses.go();
    TStringGrid master;
    WriteTitles(master);
    {
        CsvImport import;
        ImportCsvFile(data.csv, master, import);
        if (import.AddTo(master, true) != EntryCount(data.master)) state.SkipWithError("lines were refused");
    }
    DataFiles(target->path().toStdString()).SaveData(master);
    pauses.stop();
    ReleaseEntries(master);
    target.reset();
    pauses.go();
}

void BM_ImportCsv(benchmark::State& state) {
    Data& data = DataOf(int(state.range(0)));
    Rounds(state, [&](const Pauses& pauses) { ImportOnce(state, data, pauses); });
}

// The same import with the save's syncs left out: what it costs the program apart from the disk,
// which LoadData, reading files in the page cache, does not wait for either.
void BM_ImportCsvNoSync(benchmark::State& state) {
    Data& data = DataOf(int(state.range(0)));
    SetFileSyncForMeasurements(false);
    Rounds(state, [&](const Pauses& pauses) { ImportOnce(state, data, pauses); });
    SetFileSyncForMeasurements(true);
}

// The import's share before the save: the file read, every line checked and built.
void BM_ReadCsv(benchmark::State& state) {
    Data& data = DataOf(int(state.range(0)));
    TStringGrid master;
    WriteTitles(master);
    Rounds(state, [&](const Pauses& pauses) {
        auto import = std::make_unique<CsvImport>();
        ImportCsvFile(data.csv, master, *import);
        if (import->EntryCount() != EntryCount(data.master)) state.SkipWithError("lines were refused");
        pauses.stop();
        import.reset();
        pauses.go();
    });
}

// The import and LoadData of the same table in turn, round after round, so that a machine that is
// busy for a while weighs on both alike: their times and the import's as a multiple of the load's.
// The same for the export and SaveData. A stopwatch of our own times each job of a round.
using Job = std::function<void(const Pauses&)>;

double Milliseconds(const Job& job) {
    using Clock = std::chrono::steady_clock;
    double ms = 0;
    auto start = Clock::now();
    job({[&] { ms += std::chrono::duration<double, std::milli>(Clock::now() - start).count(); },
         [&] { start = Clock::now(); }});
    return ms; // every job ends with its pause, freeing what it made
}

void InTurn(benchmark::State& state, const Job& base, const Job& measured, const char* baseName,
            const char* measuredName) {
    double baseSum = 0, measuredSum = 0;
    base(NoPauses()); // the rounds before, as above
    measured(NoPauses());
    for (auto _ : state) {
        baseSum += Milliseconds(base);
        measuredSum += Milliseconds(measured);
    }
    const auto rounds = double(state.iterations());
    state.counters[baseName] = baseSum / rounds;
    state.counters[measuredName] = measuredSum / rounds;
    state.counters["times"] = measuredSum / baseSum;
}

void BM_ImportOverLoadData(benchmark::State& state) {
    Data& data = DataOf(int(state.range(0)));
    InTurn(
        state, [&](const Pauses& pauses) { LoadOnce(state, data, pauses); },
        [&](const Pauses& pauses) { ImportOnce(state, data, pauses); }, "load_ms", "import_ms");
}

void BM_ExportOverSaveData(benchmark::State& state) {
    Data& data = DataOf(int(state.range(0)));
    DataFiles files(data.folder);
    // Neither leaves anything to free: each ends with an empty pause for the stopwatch.
    const auto save = [&](const Pauses& pauses) {
        files.SaveData(data.master);
        pauses.stop();
    };
    const auto exportCsv = [&](const Pauses& pauses) {
        ExportCsv(data.master, data.csv);
        pauses.stop();
    };
    InTurn(state, save, exportCsv, "save_ms", "export_ms");
}

// The same file imported by the sqlite3 program into a new database file (the comparison the
// import is held to), beside our import of it, in turn.
void BM_ImportOverSqlite(benchmark::State& state) {
    Data& data = DataOf(int(state.range(0)));
    int round = 0;
    const auto sqlite = [&](const Pauses& pauses) {
        const std::string db = data.folder + "/sqlite-" + std::to_string(round++) + ".db";
        const std::string import = ".import " + data.csv + " t";
        const char* argv[] = {"sqlite3", db.c_str(), ".mode csv", import.c_str(), nullptr};
        pid_t child = 0;
        if (posix_spawnp(&child, "sqlite3", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
            state.SkipWithError("sqlite3 did not start");
        int status = 0;
        waitpid(child, &status, 0);
        pauses.stop();
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("sqlite3 failed");
        unlink(db.c_str());
        pauses.go();
    };
    InTurn(
        state, sqlite, [&](const Pauses& pauses) { ImportOnce(state, data, pauses); }, "sqlite3_ms",
        "import_ms");
}

#define MILLION Arg(1000000)->Unit(benchmark::kMillisecond)->MinTime(1)->MeasureProcessCPUTime()->UseRealTime()
BENCHMARK(BM_SaveData)->MILLION;
BENCHMARK(BM_ExportCsv)->MILLION;
BENCHMARK(BM_LoadData)->MILLION;
BENCHMARK(BM_ImportCsv)->MILLION;
BENCHMARK(BM_ImportCsvNoSync)->MILLION;
BENCHMARK(BM_ReadCsv)->MILLION;
BENCHMARK(BM_ImportOverLoadData)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ExportOverSaveData)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ImportOverSqlite)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5);
} // namespace

BENCHMARK_MAIN();
