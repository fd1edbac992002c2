// Rebuilding the view and its statistics over a lifetime of entries, and what the two tables hold
// in memory per entry.
#include "analysis/Filters.h"
#include "analysis/Statistics.h"
#include "bench/Measure.h"
#include "records/EntryTable.h"
#include "platform/core/RowMemory.h"
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <string>

namespace {
constexpr int kEntries = 1'000'000;

// Entries spread over 2006 to 2016, every one of them of the filtered type and buy-in.
void Fill(TStringGrid& master, int entries) {
    WriteTitles(master);
    for (int i = 0; i < entries; ++i) {
        const QDate date = QDate(2006, 1, 1).addDays(i % 4000);
        const int place = 1 + i % 12;
        AnsiString texts[kColumnCount] = {date.toString(QStringLiteral("M/d/yyyy")).toStdString(),
                                          "Sit and Go",
                                          "10 + 1 US$",
                                          "9",
                                          "3",
                                          std::to_string(place),
                                          place <= 3 ? "36 US$" : "0 US$",
                                          "75",
                                          i % 5 ? "" : "final table"};
        auto record = std::make_unique<EntryRecord>();
        record->amounts = {10, 1, place <= 3 ? 36.0 : 0.0, 75};
        record->counts = {DateTimeToFileDate({date}), 9, 3, place};
        AppendMasterRow(master, texts, std::move(record));
    }
}

FilterValues AllFourPassingEverything() {
    return FilterValues{true,
                        true,
                        true,
                        true,
                        "Sit and Go",
                        "10",
                        "1",
                        "US$",
                        TDateTime{QDate(2006, 1, 1), QTime(20, 5, 47)},
                        TDateTime{QDate(2020, 1, 1)},
                        false,
                        ""};
}

struct Tables {
    Tables() {
        WriteTitles(view);
        Fill(master, kEntries);
    }
    ~Tables() { ReleaseEntries(master); }
    TStringGrid master, view;
};

Tables& Shared() {
    static Tables tables;
    return tables;
}

void Rebuild(benchmark::State& state, const FilterValues& filters) {
    Tables& t = Shared();
    for (auto _ : state) {
        ApplyFilters(t.master, t.view, filters);
        Statistics s = ComputeStatistics(t.view);
        benchmark::DoNotOptimize(s);
    }
    if (EntryCount(t.view) != kEntries) state.SkipWithError("not every entry passed");
    state.counters["entries"] = double(EntryCount(t.view));
}

void BM_ApplyFiltersAndStatistics_NoFilter(benchmark::State& state) {
    Rebuild(state, FilterValues{});
}
void BM_ApplyFiltersAndStatistics_AllFour(benchmark::State& state) {
    Rebuild(state, AllFourPassingEverything());
}

void BM_TableMemoryPerEntry(benchmark::State& state) {
    for (auto _ : state) {
        const size_t before = HeapInUse();
        size_t master = 0, both = 0;
        {
            Tables t;
            master = HeapInUse() - before;
            ApplyFilters(t.master, t.view, AllFourPassingEverything());
            both = HeapInUse() - before;
        }
        state.counters["master_bytes_per_entry"] = double(master) / kEntries;
        state.counters["master_and_view_bytes_per_entry"] = double(both) / kEntries;
    }
}
} // namespace

BENCHMARK(BM_ApplyFiltersAndStatistics_NoFilter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ApplyFiltersAndStatistics_AllFour)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableMemoryPerEntry)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();
