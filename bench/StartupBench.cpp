// How long the program takes from start to a painted main window with a lifetime of entries, and how
// long the grid takes to show the last rows after a jump from the top.
#include "app/Startup.h"
#include "forms/PokerMain.h"
#include "platform/core/SafeFile.h"
#include "platform/core/Locale.h"
#include "records/DataFiles.h"
#include <QApplication>
#include <QDir>
#include <QScrollBar>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdlib>

namespace {
// A folder with `entries` entries in its data files.
void WriteEntries(const QString& folder, int entries) {
    TStringGrid master(kColumnCount, 2);
    WriteTitles(master);
    for (int i = 0; i < entries; ++i) {
        AnsiString texts[kColumnCount] = {"7/1/2006", "Sit and Go", "10 + 1 US$",
                                          "9",        "3",          std::to_string(1 + i % 9),
                                          "36 US$",   "75 mins",    i % 3 ? "" : "final table"};
        auto record = std::make_unique<EntryRecord>();
        record->amounts = {10, 1, double(i % 4 == 0 ? 36 : 0), 75};
        record->counts = {int64_t(13537) << 16, 9, 3, 1 + i % 9};
        AppendMasterRow(master, texts, std::move(record));
    }
    std::string text, binary;
    SerializeEntries(master, text, binary);
    ReleaseEntries(master);
    ReplaceFile((folder + "/dados.kvr").toStdString(), text);
    ReplaceFile((folder + "/dados.kvb").toStdString(), binary);
}

void BM_StartToPaintedWindow(benchmark::State& state) {
    QTemporaryDir folder;
    WriteEntries(folder.path(), int(state.range(0)));
    const QString previous = QDir::currentPath();
    QDir::setCurrent(folder.path());
    for (auto _ : state) {
        CreateForms();
        QApplication::processEvents();
        benchmark::DoNotOptimize(FormRevivEvazirirMain->grab()); // painted, as on screen
        state.PauseTiming();
        DestroyForms();
        state.ResumeTiming();
    }
    QDir::setCurrent(previous);
    state.counters["entries"] = double(state.range(0));
}
BENCHMARK(BM_StartToPaintedWindow)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Ctrl+End in the grid: from the first row to the last, painted.
void BM_GridJumpTopToBottom(benchmark::State& state) {
    QTemporaryDir folder;
    WriteEntries(folder.path(), int(state.range(0)));
    const QString previous = QDir::currentPath();
    QDir::setCurrent(folder.path());
    CreateForms();
    QScrollBar* bar = FormRevivEvazirirMain->StringGrid1->verticalScrollBar();
    for (auto _ : state) {
        bar->setValue(bar->maximum());
        benchmark::DoNotOptimize(FormRevivEvazirirMain->StringGrid1->grab()); // painted, as on screen
        state.PauseTiming();
        bar->setValue(0);
        FormRevivEvazirirMain->StringGrid1->grab();
        state.ResumeTiming();
    }
    DestroyForms();
    QDir::setCurrent(previous);
}
BENCHMARK(BM_GridJumpTopToBottom)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(20);
} // namespace

int main(int argc, char** argv) {
    if (!getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    SetUserLocale(UserLocale{'.', QStringLiteral("M/d/yyyy")});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
