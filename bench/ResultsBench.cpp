// The results window over a lifetime of entries: its three tabs' figures and the graph's painting,
// each beside the main window's own rebuild of the view in the same run, and the memory it adds
// while open.
#include "analysis/Filters.h"
#include "analysis/Results.h"
#include "analysis/Statistics.h"
#include "bench/Measure.h"
#include "app/Startup.h"
#include "forms/Backer.h"
#include "forms/PokerMain.h"
#include "forms/Results.h"
#include "platform/core/RowMemory.h"
#include "platform/core/SafeFile.h"
#include "records/DataFiles.h"
#include "records/EntryTable.h"
#include <QApplication>
#include <QChartView>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <malloc.h>

namespace {
constexpr int Entries = 1'000'000;

// Entries over 2006 to 2016, seven in ten in US$ and the rest in R$, of three types.
void WriteEntries(const QString& folder) {
    TStringGrid master(kColumnCount, 2);
    WriteTitles(master);
    const char* const types[3] = {"Sit and Go", "Online tournament", "Live tournament"};
    for (int i = 0; i < Entries; ++i) {
        const QDate date = QDate(2006, 1, 1).addDays(i / 250);
        const bool us = i % 10 < 7;
        const int place = 1 + (i * 7) % 12;
        const double prize = place <= 3 ? 36.0 - 6 * place : 0;
        AnsiString texts[kColumnCount] = {date.toString(QStringLiteral("M/d/yyyy")).toStdString(),
                                         types[i % 3],
                                         us ? "10 + 1 US$" : "20 + 2 R$",
                                         "9",
                                         "3",
                                         std::to_string(place),
                                         "0",
                                         "75 mins",
                                         ""};
        auto record = std::make_unique<EntryRecord>();
        record->amounts = {us ? 10.0 : 20.0, us ? 1.0 : 2.0, prize, 75};
        record->counts = {DateTimeToFileDate({date}), 9, 3, place};
        AppendMasterRow(master, texts, std::move(record));
    }
    std::string text, binary;
    SerializeEntries(master, text, binary);
    ReleaseEntries(master);
    ReplaceFile((folder + "/dados.kvr").toStdString(), text);
    ReplaceFile((folder + "/dados.kvb").toStdString(), binary);
}

// The program's windows over the entries, made once for every benchmark.
struct Program {
    Program() {
        WriteEntries(folder.path());
        previous = QDir::currentPath();
        QDir::setCurrent(folder.path());
        CreateForms();
        QApplication::processEvents();
    }
    ~Program() {
        DestroyForms();
        QDir::setCurrent(previous);
    }
    QTemporaryDir folder;
    QString previous;
};

Program& Shared() {
    static Program program;
    return program;
}

TStringGrid& View() {
    return FormRevivEvazirirMain->ViewTable;
}

void CheckView(benchmark::State& state) {
    if (EntryCount(View()) != Entries) state.SkipWithError("the view does not hold every entry");
    state.counters["entries"] = double(EntryCount(View()));
}

// The reference: the view rebuilt and its statistics, as the functions below the main window do it.
void BM_ApplyFiltersAndStatistics(benchmark::State& state) {
    Shared();
    for (auto _ : state) {
        ApplyFilters(Saver->StringGrid1, View(), FormRevivEvazirirMain->CurrentFilters());
        Statistics s = ComputeStatistics(View());
        benchmark::DoNotOptimize(s);
    }
    CheckView(state);
}

// The main window's whole rebuild (the grid told, the labels written, the currency line), results closed.
void BM_MainWindowRebuild_ResultsClosed(benchmark::State& state) {
    Shared();
    for (auto _ : state)
        FormRevivEvazirirMain->ApplyFilters();
    CheckView(state);
}

// The main window's line about mixed currencies, on its own.
void BM_MixedCurrenciesLine(benchmark::State& state) {
    Shared();
    for (auto _ : state)
        benchmark::DoNotOptimize(MixedCurrenciesText(View()));
    CheckView(state);
}

// All three tabs' figures, as the window computes them at each rebuild.
void BM_ComputeAllThreeTabs(benchmark::State& state) {
    Shared();
    const Grouping grouping = Grouping(state.range(0));
    for (auto _ : state) {
        Results r = ComputeResults(View(), grouping);
        benchmark::DoNotOptimize(r);
    }
    CheckView(state);
    state.SetLabel(GroupingNames[int(grouping)]);
}

// The graph drawn again and painted, at the window's size: the line thinned to the pixel columns, the
// axes, the downswing, and the chart painted into an image.
void BM_PaintGraph(benchmark::State& state) {
    Shared();
    ShowResults(FormRevivEvazirirMain);
    TFormResults* w = ResultsWindow();
    w->resize(int(state.range(0)), int(state.range(1)));
    w->ComboAxis->setCurrentIndex(int(state.range(2)));
    if (state.range(3)) w->ComboCurrency->setCurrentIndex(w->AllCurrenciesIndex());
    QApplication::processEvents();
    for (auto _ : state) {
        w->ShowGraph();
        benchmark::DoNotOptimize(w->GraphImage());
    }
    state.counters["series_points"] =
        double(w->Figures().series.empty() ? 0 : w->Figures().series[0].points.size());
    w->close();
    CheckView(state);
}

// What the window holds while open beyond what it holds closed, per entry of the view.
void BM_WindowMemoryPerEntry(benchmark::State& state) {
    Shared();
    ShowResults(FormRevivEvazirirMain); // made once, so that only what opening it adds is counted
    ResultsWindow()->close();
    QApplication::processEvents();
    for (auto _ : state) {
        const size_t closed = HeapInUse();
        ShowResults(FormRevivEvazirirMain);
        QApplication::processEvents();
        const size_t open = HeapInUse();
        ResultsWindow()->close();
        QApplication::processEvents();
        const size_t closedAgain = HeapInUse();
        state.counters["open_bytes_per_entry"] = (double(open) - double(closed)) / Entries;
        state.counters["left_after_close_bytes_per_entry"] = (double(closedAgain) - double(closed)) / Entries;
    }
    CheckView(state);
}
} // namespace

BENCHMARK(BM_ApplyFiltersAndStatistics)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MainWindowRebuild_ResultsClosed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MixedCurrenciesLine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComputeAllThreeTabs)
    ->Arg(int(Grouping::Type))
    ->Arg(int(Grouping::Month))
    ->Unit(benchmark::kMillisecond);
// Width, height, the date axis, "All currencies".
BENCHMARK(BM_PaintGraph)
    ->Args({640, 480, 0, 0})
    ->Args({1600, 1000, 1, 0})
    ->Args({1600, 1000, 1, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowMemoryPerEntry)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
