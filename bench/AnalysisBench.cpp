// Rebuilding the view and its statistics over a lifetime of entries, and what the two tables hold
// in memory per entry.
#include "analysis/Conversion.h"
#include "analysis/Filters.h"
#include "analysis/Statistics.h"
#include "bench/Measure.h"
#include "records/EntryTable.h"
#include "platform/core/RowMemory.h"
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <ctime>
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

// --- The panel in one currency ---

constexpr int kConvertedEntries = 100'000;

// Made-up rates in the bank's form: every weekday from 2010 on, five currencies, one stopped early.
std::string RatesCsv() {
    std::string csv = "Date,USD,BRL,GBP,CAD,RUB,\n";
    for (QDate d(2021, 12, 31); d >= QDate(2010, 1, 1); d = d.addDays(-1)) {
        if (d.dayOfWeek() > 5) continue;
        const double t = double(d.toJulianDay() % 997) / 997;
        csv += d.toString(Qt::ISODate).toStdString() + "," + std::to_string(1.1 + t / 10) + "," +
               std::to_string(5 + t) + "," + std::to_string(0.85 + t / 20) + "," + std::to_string(1.4 + t / 10) +
               "," + (d.year() < 2015 ? std::to_string(60 + t) : std::string("N/A")) + ",\n";
    }
    return csv;
}

// 100,000 entries over 2010 to 2021 in five currencies, neighbours mostly in one.
struct FiveCurrencies {
    FiveCurrencies() : rates(ExchangeRates::Parse(RatesCsv())) {
        WriteTitles(view);
        const char* buyIns[5] = {"10 + 1 US$", "10 + 1 \x80", "50 + 5 R$", "10 + 1 \xA3", "10 + 1 C$"};
        for (int i = 0; i < kConvertedEntries; ++i) {
            const QDate date = QDate(2010, 1, 1).addDays(i / 23);
            const int place = 1 + i % 12;
            AnsiString texts[kColumnCount] = {"", "Sit and Go", buyIns[(i / 7) % 5], "9", "3", "", "", "75", ""};
            auto record = std::make_unique<EntryRecord>();
            record->amounts = {10, 1, place <= 3 ? 36.0 : 0.0, 75};
            record->counts = {DateTimeToFileDate({date}), 9, 3, place};
            AppendMasterRow(view, texts, std::move(record));
        }
    }
    ~FiveCurrencies() { ReleaseEntries(view); }
    TStringGrid view;
    ExchangeRates rates;
    CurrencyCodes codes;
    RowCurrencies rows; // as the main window keeps it while the entries do not change
};

FiveCurrencies& Five() {
    static FiveCurrencies five;
    return five;
}

Statistics AsEntered() { return ComputeStatistics(Five().view); }
Statistics InDollars() {
    Five().rows.Update(Five().view);
    Converter converter(Five().rates, Five().codes, "USD", &Five().rows);
    return FormatStatistics(ConvertedTotals(Five().view, converter), MoneyLabel("USD"));
}

void BM_PanelFigures_AsEntered(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(AsEntered());
    state.counters["entries"] = kConvertedEntries;
}

// This thread's processor time in nanoseconds: on a shared machine the wall clock counts the others.
double ThreadNanoseconds() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

// Every amount converted through the euro at its day's rate. The counter "times_as_entered" compares
// the two in this same run, alternating, on the same tables, in processor time.
void BM_PanelFigures_InOneCurrency(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(InDollars());
    double plain = 0, converted = 0;
    for (int i = 0; i < 200; ++i) {
        const double t0 = ThreadNanoseconds();
        benchmark::DoNotOptimize(AsEntered());
        const double t1 = ThreadNanoseconds();
        benchmark::DoNotOptimize(InDollars());
        const double t2 = ThreadNanoseconds();
        plain += t1 - t0;
        converted += t2 - t1;
    }
    state.counters["times_as_entered"] = converted / plain;
    state.counters["entries"] = kConvertedEntries;
}

// The index of the entries' currencies, read once after every change of the entries.
void BM_PanelFigures_CurrenciesAfterAChange(benchmark::State& state) {
    for (auto _ : state) {
        RowCurrencies rows;
        rows.Update(Five().view);
        benchmark::DoNotOptimize(rows);
    }
}

BENCHMARK(BM_PanelFigures_AsEntered)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PanelFigures_CurrenciesAfterAChange)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PanelFigures_InOneCurrency)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ApplyFiltersAndStatistics_NoFilter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ApplyFiltersAndStatistics_AllFour)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableMemoryPerEntry)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();
