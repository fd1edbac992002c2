// The window while it waits for the player, with a watched folder of 100,000 summaries that were all
// read at an earlier start: the longest pause of its event loop, seen by a timer that should fire
// every 10 ms, beside the same window without watched folders, in one run. The watched folder is
// looked at at the start and again after every change the system reports (a file is put in and taken
// out every second); the processor's share is taken while nothing changes.
#include "app/Startup.h"
#include "forms/PokerMain.h"
#include "forms/SummaryWatcher.h"
#include "platform/core/Locale.h"
#include "records/SummaryFilesRead.h"
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <sys/resource.h>

namespace {
double ProcessorSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Idle {
    double longestPauseMs = 0, processorShare = 0;
};

// Runs the event loop for `ms`; `every` is called once a second. The longest gap between the 10 ms
// timer's firings, less the 10 ms it should be.
double LongestPause(int ms, const std::function<void(int)>& every) {
    QTimer timer;
    QElapsedTimer clock;
    qint64 last = 0, longest = 0;
    int seconds = 0;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const qint64 at = clock.elapsed();
        longest = std::max(longest, at - last);
        last = at;
        if (at / 1000 > seconds && every) every(++seconds);
    });
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    clock.start();
    timer.start(10);
    loop.exec();
    return double(std::max<qint64>(longest - 10, 0));
}

// The window on a data folder that watches `folder` (none when empty).
Idle Measure(const QString& data, const QString& folder) {
    QFile ini(data + "/options.ini");
    ini.open(QIODevice::WriteOnly | QIODevice::Truncate);
    if (!folder.isEmpty()) ini.write(("[SummaryFolders]\r\ncount=1\r\nfolder1=" + folder + "\r\n").toUtf8());
    ini.close();
    const QString previous = QDir::currentPath();
    QDir::setCurrent(data);
    CreateForms();
    Idle idle;
    // From the start: the first look at the folder and the looks after each change.
    idle.longestPauseMs = LongestPause(8000, [&](int second) {
        if (folder.isEmpty()) return;
        const QString name = folder + "/arriving.part";
        if (second % 2)
            QFile(name).open(QIODevice::WriteOnly);
        else
            QFile::remove(name);
    });
    LongestPause(5000, {}); // the looks that the last changes asked for
    const double before = ProcessorSeconds();
    LongestPause(10000, {});
    idle.processorShare = (ProcessorSeconds() - before) / 10.0;
    DestroyForms();
    QDir::setCurrent(previous);
    return idle;
}

void BM_IdleWindowWithWatchedFolder(benchmark::State& state) {
    const int files = int(state.range(0));
    QTemporaryDir root;
    const QString watched = root.filePath(QStringLiteral("watched")),
                  plain = root.filePath(QStringLiteral("plain")),
                  data = root.filePath(QStringLiteral("data"));
    QDir().mkpath(watched);
    QDir().mkpath(plain);
    QDir().mkpath(data);
    SummaryFilesRead read;
    for (int i = 0; i < files; ++i) {
        const QString name = watched + QStringLiteral("/GG%1.txt").arg(i);
        QFile file(name);
        file.open(QIODevice::WriteOnly);
        file.write("Tournament #1, made up\n");
        file.close();
        const QFileInfo info(name);
        read[name.toStdString()] = {info.size(), info.lastModified().toMSecsSinceEpoch()};
    }
    // All read at an earlier start.
    WriteSummaryFilesRead((data + "/" + kSummaryFilesReadFile).toStdString(), read);
    for (auto _ : state) {
        const Idle without = Measure(data, {});
        const Idle with = Measure(data, watched);
        state.counters["pause_ms_without"] = without.longestPauseMs;
        state.counters["pause_ms_with"] = with.longestPauseMs;
        state.counters["times"] = with.longestPauseMs / std::max(without.longestPauseMs, 1.0);
        state.counters["cpu_share_without"] = without.processorShare;
        state.counters["cpu_share_with"] = with.processorShare;
    }
    state.counters["files"] = files;
}
BENCHMARK(BM_IdleWindowWithWatchedFolder)->Arg(100000)->Unit(benchmark::kSecond)->Iterations(1);

// One look at a folder of 100,000 files, on the watcher's thread.
void BM_LookAtWatchedFolder(benchmark::State& state) {
    QTemporaryDir root;
    const QString watched = root.filePath(QStringLiteral("watched"));
    QDir().mkpath(watched);
    for (int i = 0; i < state.range(0); ++i)
        QFile(watched + QStringLiteral("/GG%1.txt").arg(i)).open(QIODevice::WriteOnly);
    const QString previous = QDir::currentPath();
    QDir::setCurrent(root.path());
    TSummaryWatcher watcher;
    watcher.SetClock([] { return qint64(0); }); // nothing is handed on: the files are "just written"
    watcher.SetFolders({watched.toStdString()});
    watcher.Scan();
    for (auto _ : state)
        watcher.Scan();
    QDir::setCurrent(previous);
    state.counters["files"] = double(state.range(0));
}
BENCHMARK(BM_LookAtWatchedFolder)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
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
