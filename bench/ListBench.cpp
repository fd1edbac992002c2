// The main window's list with a lifetime of entries: a sort by each column beside ApplyFilters with the
// statistics, selecting every row and opening the delete question, and an undo of a delete beside one
// SaveData.
#include "analysis/Filters.h"
#include "analysis/Statistics.h"
#include "analysis/ViewOrder.h"
#include "bench/Measure.h"
#include "app/Startup.h"
#include "forms/Backer.h"
#include "forms/PokerMain.h"
#include "platform/core/DateTime.h"
#include "platform/core/Locale.h"
#include "platform/core/SafeFile.h"
#include "platform/ui/Dialogs.h"
#include "records/DataFiles.h"
#include <QApplication>
#include <QItemSelection>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>

namespace {
constexpr int kEntries = 1000000;

const char* const kTypes[] = {"Sit and Go", "Online tournament", "Live tournament", "NLHE MTT", "Sit & Go 9-max"};

// A history of `entries` entries, one to a few a day, with varied amounts, types and remarks.
void FillMaster(TStringGrid& master, int entries) {
    WriteTitles(master);
    master.ReserveRows(entries + 2);
    // 999,999 × 7919 is about 7.9 billion, well past the 2,147,483,647 an int holds.
    for (int64_t i = 0; i < entries; ++i) { // 64 bits: i * 7919 passes the int's range
        // Dividing 7919 by 13 leaves 2, so the product is a multiple of 13 only when i is. One
        // entry in 13 gets (i * 31) % 500: i = 13 gives 403, and i = 0 gives 0.
        const int prize = int((i * 7919) % 13 == 0 ? (i * 31) % 500 : 0);
        // Buy-ins run 1 to 50, places 1 to 90 (never above the 90 written in the row) and minutes
        // 20 to 319.
        const int buyIn = int(1 + (i * 13) % 50), placed = int(1 + (i * 17) % 90), minutes = int(20 + (i * 11) % 300);
        // The last of a million entries lands 999,999 / 30 = 33,333 days after 1 July 2006.
        const QDate date = QDate(2006, 7, 1).addDays(i / 30); // thirty a day, within the packed dates' years
        // The type is picked by (i * 7) % 5; as 7 and 5 share no factor, i = 0 to 4 give 0, 2, 4,
        // 1, 3. The remark is empty for two entries in three, and reads "table N" with N below
        // 5000 only when i is a multiple of 3.
        AnsiString texts[kColumnCount] = {date.toString(QStringLiteral("M/d/yyyy")).toStdString(),
                                          kTypes[(i * 7) % 5],
                                          std::to_string(buyIn) + " + 1 US$",
                                          "90",
                                          "9",
                                          std::to_string(placed),
                                          std::to_string(prize) + " US$",
                                          std::to_string(minutes) + " mins",
                                          i % 3 ? AnsiString() : "table " + std::to_string((i * 37) % 5000)};
        // The record repeats the row's numbers in binary: buy-in, a fee of 1, prize and minutes,
        // then the date as a file date, 90, 9 and the place. AppendMasterRow takes it over.
        auto record = std::make_unique<EntryRecord>();
        record->amounts = {double(buyIn), 1, double(prize), double(minutes)};
        record->counts = {DateTimeToFileDate({date}), 90, 9, placed};
        AppendMasterRow(master, texts, std::move(record));
    }
}

void WriteEntries(const QString& folder, int entries) {
    TStringGrid master(kColumnCount, 2);
    FillMaster(master, entries);
    std::string text, binary;
    // The grid becomes both files' contents in memory, and its entries are released before either
    // file is replaced.
    SerializeEntries(master, text, binary);
    ReleaseEntries(master);
    ReplaceFile((folder + "/dados.kvr").toStdString(), text);
    ReplaceFile((folder + "/dados.kvb").toStdString(), binary);
}

// The master holds the million entries, and the view holds only its titles until a benchmark's
// ApplyFilters fills it. Only the master's entries are released.
struct Tables {
    TStringGrid master{kColumnCount, 2}, view{kColumnCount, 2};
    Tables() {
        FillMaster(master, kEntries);
        WriteTitles(view);
    }
    ~Tables() { ReleaseEntries(master); }
};
// Built on first call and kept to the end of the run, so both list benchmarks share one fill of a
// million entries, and the view keeps whatever order the last one left.
Tables& SharedTables() {
    static Tables tables;
    return tables;
}

void BM_ApplyFiltersAndStatistics(benchmark::State& state) {
    Tables& t = SharedTables();
    const long faults = MinorFaults();
    for (auto _ : state) {
        ApplyFilters(t.master, t.view, FilterValues{});
        benchmark::DoNotOptimize(ComputeStatistics(t.view));
    }
    state.counters["faults"] = double(MinorFaults() - faults) / double(state.iterations());
}
BENCHMARK(BM_ApplyFiltersAndStatistics)->Unit(benchmark::kMillisecond)->Iterations(5);

// A click on a column's title: from file order (the first click), from the order of another column
// (the rows scattered in memory), and the second click on the same title (the other way).
enum Click { FromFileOrder, FromAnotherColumn, SecondClick };
const char* const kClickNames[] = {"from file order", "from another column", "second click"};

void BM_SortByColumn(benchmark::State& state) {
    Tables& t = SharedTables();
    // The view is rebuilt from the master before the rounds, because the shared view may still be
    // sorted from an earlier run.
    ApplyFilters(t.master, t.view, FilterValues{});
    const int column = int(state.range(0));
    const Click click = Click(state.range(1));
    // Example: sorting column 3 from another column starts from column 8, while column 8 itself
    // starts from column 1. A second click starts from the same column with the flag clear and
    // sorts with it set.
    const ViewOrder before = click == FromFileOrder       ? ViewOrder{}
                             : click == FromAnotherColumn ? ViewOrder{column == 8 ? 1 : 8, false}
                                                          : ViewOrder{column, false};
    const ViewOrder order{column, click == SecondClick};
    long faults = 0;
    for (auto _ : state) {
        // Only the second SortView is timed. The setup sort and the fault reads sit in paused
        // time, so the faults counted are the timed sort's alone.
        state.PauseTiming();
        SortView(t.view, before);
        const long start = MinorFaults();
        state.ResumeTiming();
        SortView(t.view, order);
        state.PauseTiming();
        faults += MinorFaults() - start;
        state.ResumeTiming();
    }
    state.counters["faults"] = double(faults) / double(state.iterations());
    // kClickNames is indexed by the Click value, so it must keep the enum's order.
    state.SetLabel(std::string(kColumnTitles[column]) + ", " + kClickNames[click]);
}
// Nine columns, 0 to 8, times three clicks gives 27 runs of four rounds each.
BENCHMARK(BM_SortByColumn)
    ->ArgsProduct({benchmark::CreateDenseRange(0, 8, 1), {FromFileOrder, FromAnotherColumn, SecondClick}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(4);

// The window on a folder of a million entries, for the benchmarks that work through it.
struct Window {
    QTemporaryDir folder;
    // This initialiser runs before the constructor's body changes the current directory.
    QString previous = QDir::currentPath();
    Window() {
        WriteEntries(folder.path(), kEntries);
        // The forms are made with the new folder as the current directory, after its files are
        // written. processEvents then runs what the start queued.
        QDir::setCurrent(folder.path());
        CreateForms();
        QApplication::processEvents();
    }
    ~Window() {
        // The forms go before the directory is restored; the temporary folder goes afterwards,
        // with the members.
        DestroyForms();
        QDir::setCurrent(previous);
    }
};

void BM_SelectAllAndOpenDeleteQuestion(benchmark::State& state) {
    Window window;
    // Every question is answered No, so nothing is deleted and each round selects the same full
    // list.
    SetMessageBoxHandler([](const MessageBoxRequest&) { return ModalResult::No; });
    TGridView* grid = FormRevivEvazirirMain->StringGrid1;
    for (auto _ : state) {
        grid->selectAll();
        FormRevivEvazirirMain->Deletetournaments1Click();
        state.PauseTiming();
        grid->clearSelection();
        state.ResumeTiming();
    }
    SetMessageBoxHandler({});
}
BENCHMARK(BM_SelectAllAndOpenDeleteQuestion)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SaveData(benchmark::State& state) {
    Window window;
    for (auto _ : state) Saver->Data.SaveData(Saver->StringGrid1);
}
BENCHMARK(BM_SaveData)->Unit(benchmark::kMillisecond)->Iterations(5);

// Rows spread over the whole list, deleted in one command and then undone.
void BM_UndoDeleteOf1000(benchmark::State& state) {
    Window window;
    // Here the question is answered Yes so the rows go. The selection and the delete are untimed,
    // and only the undo is measured.
    SetMessageBoxHandler([](const MessageBoxRequest&) { return ModalResult::Yes; });
    TGridView* grid = FormRevivEvazirirMain->StringGrid1;
    std::vector<int> rows;
    // Rows 1, 1001, 2001 up to 999,001, counted from 1, which is why the model index takes row -
    // 1.
    for (int i = 0; i < 1000; ++i) rows.push_back(1 + i * (kEntries / 1000));
    for (auto _ : state) {
        state.PauseTiming();
        QItemSelection selection;
        for (int row : rows) {
            const QModelIndex index = grid->model()->index(row - 1, 0);
            selection.select(index, index);
        }
        // ClearAndSelect with Rows drops any earlier selection and selects whole rows.
        grid->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        FormRevivEvazirirMain->Deletetournaments1Click();
        state.ResumeTiming();
        FormRevivEvazirirMain->Undo1Click();
    }
    SetMessageBoxHandler({});
}
BENCHMARK(BM_UndoDeleteOf1000)->Unit(benchmark::kMillisecond)->Iterations(5);
} // namespace

int main(int argc, char** argv) {
    // The offscreen platform is used unless the caller chose one, so the windows can be made
    // without a display.
    if (!getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    // The decimal point and the M/d/yyyy format match the dates FillMaster writes, and are set
    // before any benchmark runs.
    SetUserLocale(UserLocale{'.', QStringLiteral("M/d/yyyy")});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
