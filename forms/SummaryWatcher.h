#pragma once
// Watches the summary folders while the program runs: a new or changed file in one of them is handed
// on once its size and time have stayed the same for two seconds, so that a file still being written
// is never read half; one that was handed on is not handed on again until it changes, nor at a later
// start once it was read (the list of files read, in the data folder). The folders are looked at when
// the system reports a change in them, and every minute besides (some file systems report nothing).
// The looking runs on a thread of its own: a folder of 100,000 files takes seconds to look at (3-5 s in
// a debug build, WatchBench's BM_LookAtWatchedFolder), which the window must not wait for; with it the
// idle window's longest pause stays 12-28 ms, as without one (BM_IdleWindowWithWatchedFolder). Only the
// import of what is handed on runs on the window's thread.
#include "platform/core/AnsiString.h"
#include <QObject>
#include <QString>
#include <functional>
#include <string>
#include <vector>

class QThread;
class QTimer;

class TSummaryWatcher : public QObject {
    Q_OBJECT
  public:
    explicit TSummaryWatcher(QObject* parent = nullptr);
    ~TSummaryWatcher() override;

    // Starts over on these folders; every file in them that is not in the list of files read counts
    // as new, so that what arrived while the program was closed is imported too. The data folder (the
    // working folder) is never looked into: its own files are no summaries.
    void SetFolders(const std::vector<std::string>& folders);
    const std::vector<std::string>& Folders() const { return folders_; }

    // A folder that cannot be looked into, and why: named once, until it reads or its reason changes.
    struct Unreadable {
        std::string folder;
        AnsiString reason;
    };
    // Receives the files that are ready, in path order, and the folders newly found unreadable,
    // outside of any modal window; returns true once the files are read and what they held is saved:
    // they are then kept in the list of files read.
    std::function<bool(const std::vector<std::string>& paths, const std::vector<Unreadable>& folders)>
        OnReady;

    // For tests: the clock in milliseconds. The watcher then looks only when Scan or Tick is called.
    void SetClock(std::function<qint64()> now);
    // For tests: called on the watcher's thread for each folder it looks into, from the next SetFolders on.
    std::function<void(const QString& folder)> OnFolder;

    // Looks at the folders now, and hands on what is ready; returns once that is done.
    void Scan();
    // Hands on what has stayed unchanged long enough; returns once that is done.
    void Tick();
    // How many files wait to stay unchanged.
    int Waiting() const;
    // How many times the folders were looked at whole.
    int Scans() const;

    static constexpr qint64 kSettleMs = 2000;

  private:
    class Worker;
    void Deliver();

    std::vector<std::string> folders_;
    QThread* thread_;
    Worker* worker_; // lives on thread_
    QTimer* retry_;  // while a modal window is open
};
