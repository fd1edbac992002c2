#pragma once
// Watches the summary folders while the program runs: a new or changed file in one of them is handed
// on once its size and time have stayed the same for two seconds, so that a file still being written
// is never read half; one that was handed on is not handed on again until it changes. The folders are
// looked at when the system reports a change in them, and every few seconds besides (some file
// systems report nothing).
#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <string>
#include <vector>

class QFileSystemWatcher;
class QTimer;

class TSummaryWatcher : public QObject {
    Q_OBJECT
  public:
    explicit TSummaryWatcher(QObject* parent = nullptr);

    // Starts over on these folders; every file already in them counts as new, so that what arrived
    // while the program was closed is imported too (what was imported before is skipped there).
    void SetFolders(const std::vector<std::string>& folders);
    const std::vector<std::string>& Folders() const { return folders_; }

    // Receives the files that are ready, in path order. Called outside of any modal window only.
    std::function<void(const std::vector<std::string>& paths)> OnReady;
    // The clock in milliseconds, which tests set.
    std::function<qint64()> Now;

    // Looks at the folders now.
    void Scan();
    // Hands on what has stayed unchanged long enough.
    void Tick();
    // How many files wait to stay unchanged.
    int Waiting() const;

    static constexpr qint64 kSettleMs = 2000;

  private:
    struct Seen {
        qint64 size = -1, modified = 0;
        qint64 since = 0; // its last write, or when it was seen to change if that is earlier
        bool handed = false;
    };
    void Walk(const QString& folder, std::map<std::string, Seen>& found);

    std::vector<std::string> folders_;
    std::map<std::string, Seen> files_;
    QFileSystemWatcher* system_;
    QTimer* tick_;   // while files wait
    QTimer* rescan_; // every few seconds, and shortly after the system reports a change
    QTimer* soon_;
};
