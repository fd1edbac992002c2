// A start on a pair whose binary file is a large sparse file with records beyond the lines: the
// load keeps a copy once, and every later start compares the file with that copy. Before the
// comparison read only the stretches that hold data, a 32 GB sparse file read 64 GB at each start
// (some 11 s); it now reads the data alone.
#include "platform/core/DateTime.h"
#include "platform/core/SafeFile.h"
#include "records/DataFiles.h"
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <fstream>
#include <unistd.h>

namespace {
void BM_StartWithKeptSparseCopy(benchmark::State& state) {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    std::ofstream(folder + "/dados.kvr", std::ios::binary) << "1/1/2006|a|b|c|d|e|f|g|h|\r\n";
    {
        std::ofstream binary(folder + "/dados.kvb", std::ios::binary);
        binary << std::string(64 * 2, '\1');
    }
    if (truncate((folder + "/dados.kvb").c_str(), off_t(state.range(0)) << 30) != 0) {
        state.SkipWithError("cannot make the sparse file");
        return;
    }
    SetFileSyncForMeasurements(false);
    auto start = [&] {
        TStringGrid master;
        WriteTitles(master);
        DataFiles files(folder);
        benchmark::DoNotOptimize(files.LoadData(master));
        ReleaseEntries(master);
    };
    start(); // keeps the copies
    for (auto _ : state)
        start();
    SetFileSyncForMeasurements(true);
}
} // namespace

BENCHMARK(BM_StartWithKeptSparseCopy)->Arg(1)->Arg(32)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
