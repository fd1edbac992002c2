// Loading and saving the data files at 1,000 to 1,000,000 entries, and the heap that the
// master table takes.
//
// The save is measured three ways: SaveData as the program runs it (with both files synced
// to disk), SaveNoSync (the same SaveData with the syncs left out, which is what the save
// costs the program apart from the disk), and Serialize (the bytes alone, built in memory).
// The files are in the page cache when LoadData reads them, as at any start-up soon after
// a save. LoadData fills a table in memory fresh from the system, as at start-up, where the
// page faults of the table's ~200 MB at a million entries are a large part of the cost; the
// WarmHeap variant reuses memory that an earlier load left to malloc, leaving the parse alone.
// Two more take their jobs in turn beside the plainest work on the same bytes: SaveData beside
// writing and fsyncing both files, LoadData beside reading both files.
#include "records/DataFiles.h"
#include "bench/Measure.h"
#include "platform/core/SafeFile.h"
#include <QDir>
#include <QTemporaryDir>
#include "platform/core/RowMemory.h"
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <malloc.h>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {
const char* const kTypes[] = {"Sit and Go", "Turbo Sit and Go", "Multi-table", "Satellite", "Live"};
const char* const kCurrencies[] = {"US$", "\x80", "US$", "US$"};

// A master table of `n` entries whose texts look like the player's own.
void Fill(TStringGrid& master, int n) {
    WriteTitles(master);
    master.BeginUpdate();
    for (int i = 0; i < n; ++i) {
        const std::string cur = kCurrencies[i % 4];
        const int entrants = 9 + i % 180, itm = 1 + entrants / 6, place = 1 + i % entrants;
        AnsiString texts[kColumnCount] = {std::to_string(1 + i % 12) + "/" + std::to_string(1 + i % 28) +
                                              "/" + std::to_string(2000 + i % 20),
                                          kTypes[i % 5],
                                          std::to_string(1 + i % 100) + " + " + std::to_string(i % 10) + " " +
                                              cur,
                                          std::to_string(entrants),
                                          std::to_string(itm),
                                          std::to_string(place),
                                          std::to_string(place <= itm ? 36 + i % 500 : 0) + " " + cur,
                                          std::to_string(20 + i % 300) + " mins",
                                          i % 3 == 0 ? "" : "some remark " + std::to_string(i)};
        auto record = std::make_unique<EntryRecord>();
        record->amounts = {double(1 + i % 100), double(i % 10), place <= itm ? 36.5 + i % 500 : 0.0,
                           double(20 + i % 300)};
        record->counts = {int64_t(887160832) + i, entrants, itm, place};
        AppendMasterRow(master, texts, std::move(record));
    }
    master.EndUpdate();
}

// One folder with a master table and the pair of data files saved from it.
struct Data {
    QTemporaryDir dir;
    std::string folder = dir.path().toStdString();
    TStringGrid master;
    explicit Data(int n) {
        Fill(master, n);
        DataFiles(folder).SaveData(master);
    }
    ~Data() { ReleaseEntries(master); }
};

Data& DataOf(int n) {
    static std::map<int, std::unique_ptr<Data>> cache;
    auto& d = cache[n];
    if (!d) d = std::make_unique<Data>(n);
    return *d;
}

void LoadRepeatedly(benchmark::State& state, bool freshMemory) {
    const int n = int(state.range(0));
    Data& data = DataOf(n);
    double heapPerEntry = 0, gridPerEntry = 0, faults = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (freshMemory) malloc_trim(0);
        auto master = std::make_unique<TStringGrid>();
        WriteTitles(*master);
        DataFiles files(data.folder);
        const size_t before = HeapInUse();
        const long faultsBefore = MinorFaults();
        state.ResumeTiming();

        AnsiString message = files.LoadData(*master);

        state.PauseTiming();
        if (!message.empty() || EntryCount(*master) != n) state.SkipWithError("the files did not load");
        faults += double(MinorFaults() - faultsBefore);
        heapPerEntry = double(HeapInUse() - before) / n;
        gridPerEntry = double(master->MemoryUsage() + size_t(n) * sizeof(EntryRecord)) / n;
        ReleaseEntries(*master);
        master.reset();
        state.ResumeTiming();
    }
    state.counters["entries/s"] =
        benchmark::Counter(double(n) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["heap_B/entry"] = heapPerEntry;
    state.counters["grid_B/entry"] = gridPerEntry;
    state.counters["faults"] = faults / double(state.iterations());
}

void BM_LoadData(benchmark::State& state) {
    LoadRepeatedly(state, true);
}

void BM_LoadDataWarmHeap(benchmark::State& state) {
    // Keeps freed memory in the process from here on, so this one runs last.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    {
        TStringGrid master;
        WriteTitles(master);
        DataFiles(DataOf(int(state.range(0))).folder).LoadData(master);
        ReleaseEntries(master);
    }
    LoadRepeatedly(state, false);
}

void BM_SaveData(benchmark::State& state) {
    const int n = int(state.range(0));
    Data& data = DataOf(n);
    DataFiles files(data.folder);
    for (auto _ : state)
        files.SaveData(data.master);
    state.counters["entries/s"] =
        benchmark::Counter(double(n) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_SaveNoSync(benchmark::State& state) {
    const int n = int(state.range(0));
    Data& data = DataOf(n);
    DataFiles files(data.folder + "/nosync");
    QDir().mkpath(QString::fromStdString(data.folder + "/nosync"));
    SetFileSyncForMeasurements(false);
    for (auto _ : state) files.SaveData(data.master);
    SetFileSyncForMeasurements(true);
    state.counters["entries/s"] =
        benchmark::Counter(double(n) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_Serialize(benchmark::State& state) {
    const int n = int(state.range(0));
    Data& data = DataOf(n);
    std::string text, binary;
    for (auto _ : state) {
        SerializeEntries(data.master, text, binary);
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["entries/s"] =
        benchmark::Counter(double(n) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["text_B/entry"] = double(text.size()) / n;
}

// The same jobs in turn, round after round, so that a machine busy for a while weighs on both
// alike: each one's mean time and the second's as a multiple of the first's.
using Clock = std::chrono::steady_clock;
template <class Base, class Measured>
void InTurn(benchmark::State& state, Base&& base, Measured&& measured, const char* baseName,
            const char* measuredName) {
    const auto ms = [](auto&& job) {
        const auto start = Clock::now();
        job();
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    };
    base(); // the first round of each pays for memory and files the system has not handed out yet
    measured();
    double baseSum = 0, measuredSum = 0;
    for (auto _ : state) {
        baseSum += ms(base);
        measuredSum += ms(measured);
    }
    state.counters[baseName] = baseSum / double(state.iterations());
    state.counters[measuredName] = measuredSum / double(state.iterations());
    state.counters["times"] = measuredSum / baseSum;
}

void WriteAndSync(const std::string& path, const std::string& bytes) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) throw std::runtime_error("cannot create " + path);
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) throw std::runtime_error("cannot write " + path);
        done += size_t(n);
    }
    if (fsync(fd) != 0 || close(fd) != 0) throw std::runtime_error("cannot sync " + path);
}

size_t ReadAll(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("cannot open " + path);
    static std::string piece(size_t(1) << 20, '\0');
    size_t total = 0;
    while (const ssize_t n = read(fd, piece.data(), piece.size())) {
        if (n < 0) throw std::runtime_error("cannot read " + path);
        total += size_t(n);
    }
    close(fd);
    return total;
}

// SaveData, syncs and all, beside the plainest write of the same bytes: write and fsync each file.
void BM_SaveDataOverWriteAndSync(benchmark::State& state) {
    Data& data = DataOf(int(state.range(0)));
    std::string text, binary;
    SerializeEntries(data.master, text, binary);
    const std::string plain = data.folder + "/plain";
    QDir().mkpath(QString::fromStdString(plain));
    DataFiles files(data.folder);
    InTurn(
        state,
        [&] {
            WriteAndSync(plain + "/dados.kvr", text);
            WriteAndSync(plain + "/dados.kvb", binary);
        },
        [&] { files.SaveData(data.master); }, "write_fsync_ms", "save_ms");
}

// LoadData into a fresh table beside reading both files' bytes and nothing more.
void BM_LoadDataOverReadingBothFiles(benchmark::State& state) {
    const int n = int(state.range(0));
    Data& data = DataOf(n);
    InTurn(
        state,
        [&] {
            benchmark::DoNotOptimize(ReadAll(data.folder + "/dados.kvr") + ReadAll(data.folder + "/dados.kvb"));
        },
        [&] {
            TStringGrid master;
            WriteTitles(master);
            if (!DataFiles(data.folder).LoadData(master).empty() || EntryCount(master) != n)
                state.SkipWithError("the files did not load");
            ReleaseEntries(master);
        },
        "read_ms", "load_ms");
}

#define SIZES Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_LoadData)->SIZES->MinTime(2);
BENCHMARK(BM_SaveData)->SIZES;
BENCHMARK(BM_SaveNoSync)->SIZES;
BENCHMARK(BM_Serialize)->SIZES;
BENCHMARK(BM_SaveDataOverWriteAndSync)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LoadDataOverReadingBothFiles)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LoadDataWarmHeap)->SIZES->MinTime(2);
} // namespace

BENCHMARK_MAIN();
