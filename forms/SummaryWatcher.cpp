#include "forms/SummaryWatcher.h"
#include "platform/core/Exception.h"
#include "records/SummaryFiles.h"
#include "records/SummaryFilesRead.h"
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSet>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>

namespace {
constexpr int kTickMs = 100;
constexpr int kRescanMs = 60000; // the safety net: the system's reports do the rest
constexpr int kSoonMs = 200;     // a write reports several changes: one look after them
constexpr int kRetryMs = 500;    // while a modal window is open
} // namespace

// Everything below runs on the watcher's thread, but for what the mutex guards and the counters.
class TSummaryWatcher::Worker : public QObject {
  public:
    struct Seen {
        SummaryFileStamp stamp;
        qint64 since = 0; // its last write, or when it was seen to change if that is earlier
        bool handed = false, read = false;
    };

    explicit Worker(TSummaryWatcher* owner) : owner_(owner) {}

    // Once on the thread: what lives there is made there.
    void Start() {
        system_ = new QFileSystemWatcher(this);
        tick_ = new QTimer(this);
        rescan_ = new QTimer(this);
        soon_ = new QTimer(this);
        tick_->setInterval(kTickMs);
        rescan_->setInterval(kRescanMs);
        soon_->setInterval(kSoonMs);
        soon_->setSingleShot(true);
        connect(tick_, &QTimer::timeout, this, [this] { Tick(); });
        connect(rescan_, &QTimer::timeout, this, [this] { Scan(); });
        connect(soon_, &QTimer::timeout, this, [this] { Scan(); });
        // Not again sooner than four times the last look took: a folder that changes all the time
        // costs the thread at most a fifth of a processor.
        connect(system_, &QFileSystemWatcher::directoryChanged, this, [this] {
            if (!Manual() && !soon_->isActive())
                soon_->start(int(std::max<qint64>(kSoonMs, 4 * lastScanMs_)));
        });
    }

    void SetFolders(std::vector<QString> folders, QString dataFolder, std::string listPath,
                    std::function<void(const QString&)> folderHook) {
        onFolder_ = std::move(folderHook);
        folders_ = std::move(folders);
        dataFolder_ = std::move(dataFolder);
        listPath_ = std::move(listPath);
        files_.clear();
        unreadable_.clear();
        before_ = folders_.empty() ? SummaryFilesRead() : ReadSummaryFilesRead(listPath_);
        if (!watched_.isEmpty()) system_->removePaths(QStringList(watched_.begin(), watched_.end()));
        watched_.clear();
        rescan_->stop();
        tick_->stop();
        waiting_ = 0;
        if (folders_.empty()) return;
        if (!Manual()) rescan_->start();
        Scan();
    }

    void Scan() {
        if (folders_.empty()) return;
        QElapsedTimer took;
        took.start();
        std::map<std::string, Seen> found;
        QSet<QString> folders;
        std::map<QString, int> unreadable;
        for (const QString& folder : folders_)
            Walk(folder, found, folders, unreadable);
        NameUnreadable(std::move(unreadable));
        const qint64 now = Now();
        for (auto& [path, seen] : found) {
            auto known = files_.find(path);
            if (known != files_.end() && known->second.stamp == seen.stamp) {
                seen = known->second;
                continue;
            }
            if (auto read = before_.find(path); read != before_.end() && read->second == seen.stamp) {
                seen.handed = seen.read = true; // read at an earlier start, unchanged since
                continue;
            }
            // Unchanged since its last write: a file that nothing has written to for a while is not
            // being written, and need not wait.
            seen.since = std::min<qint64>(now, seen.stamp.modified);
        }
        files_ = std::move(found); // files that went are forgotten
        Watch(folders);
        ++scans_;
        lastScanMs_ = took.elapsed();
        CountWaiting();
        if (waiting_ > 0 && !Manual() && !tick_->isActive()) {
            tick_->start();
            Tick();
        }
    }

    void Tick() {
        const qint64 now = Now();
        std::vector<std::pair<std::string, SummaryFileStamp>> ready;
        for (auto it = files_.begin(); it != files_.end();) {
            Seen& seen = it->second;
            if (seen.handed) {
                ++it;
                continue;
            }
            const QFileInfo info(QString::fromStdString(it->first));
            if (!info.exists()) {
                it = files_.erase(it);
                continue;
            }
            const SummaryFileStamp stamp{info.size(), info.lastModified().toMSecsSinceEpoch()};
            if (stamp != seen.stamp) {
                seen.stamp = stamp;
                seen.since = std::min<qint64>(now, stamp.modified);
            } else if (now - seen.since >= kSettleMs) {
                seen.handed = true;
                ready.emplace_back(it->first, stamp);
            }
            ++it;
        }
        CountWaiting();
        if (waiting_ == 0) tick_->stop();
        if (ready.empty()) return;
        {
            const std::lock_guard lock(mutex_);
            pending_.insert(pending_.end(), ready.begin(), ready.end());
        }
        Wake();
    }

    // Only the folders that became unreadable since the last look: a minute's rescan would repeat them.
    void NameUnreadable(std::map<QString, int> now) {
        std::vector<Unreadable> fresh;
        for (const auto& [folder, error] : now)
            if (auto before = unreadable_.find(folder);
                before == unreadable_.end() || before->second != error)
                fresh.push_back({QFile::encodeName(folder).toStdString(), SystemErrorText(error)});
        unreadable_ = std::move(now);
        if (fresh.empty()) return;
        {
            const std::lock_guard lock(mutex_);
            pendingFolders_.insert(pendingFolders_.end(), fresh.begin(), fresh.end());
        }
        Wake();
    }

    void Wake() {
        QMetaObject::invokeMethod(
            owner_, [owner = owner_] { owner->Deliver(); }, Qt::QueuedConnection);
    }

    // The files that were read, as they were when handed on: kept in the list, unless they changed since.
    void MarkRead(const std::vector<std::pair<std::string, SummaryFileStamp>>& files) {
        for (const auto& [path, stamp] : files)
            if (auto it = files_.find(path); it != files_.end() && it->second.stamp == stamp)
                it->second.read = true;
        SummaryFilesRead list;
        for (const auto& [path, seen] : files_)
            if (seen.read) list.emplace(path, seen.stamp);
        try {
            WriteSummaryFilesRead(listPath_, list);
        } catch (const Exception&) {
            // Not kept: they are read again at the next start, where what is here already is skipped.
        }
    }

    std::vector<std::pair<std::string, SummaryFileStamp>> TakePending() {
        const std::lock_guard lock(mutex_);
        return std::exchange(pending_, {});
    }
    std::vector<Unreadable> TakeUnreadable() {
        const std::lock_guard lock(mutex_);
        return std::exchange(pendingFolders_, {});
    }
    void SetClock(std::function<qint64()> now) {
        const std::lock_guard lock(mutex_);
        now_ = std::move(now);
    }

    std::atomic<int> waiting_{0}, scans_{0};

  private:
    bool Manual() {
        const std::lock_guard lock(mutex_);
        return bool(now_);
    }
    qint64 Now() {
        const std::lock_guard lock(mutex_);
        return now_ ? now_() : QDateTime::currentMSecsSinceEpoch();
    }
    void CountWaiting() {
        int n = 0;
        for (const auto& [path, seen] : files_)
            n += !seen.handed;
        waiting_ = n;
    }

    void Walk(const QString& folder, std::map<std::string, Seen>& found, QSet<QString>& folders,
              std::map<QString, int>& unreadable) {
        if (onFolder_) onFolder_(folder);
        if (folders.contains(folder)) return;
        // QDirIterator passes over a folder it cannot open without a word: the reason is had here.
        std::error_code error;
        std::filesystem::directory_iterator probe(QFile::encodeName(folder).toStdString(), error);
        if (error) {
            if (error.value() != ENOTDIR) unreadable[folder] = error.value();
            return;
        }
        if (QFileInfo(folder).canonicalFilePath() == dataFolder_) return;
        folders.insert(folder);
        QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
        while (it.hasNext()) {
            it.next();
            const QFileInfo entry = it.fileInfo();
            if (entry.isDir()) {
                if (!entry.isSymLink())
                    Walk(entry.filePath(), found, folders, unreadable); // a link could lead back up
            } else if (IsSummaryFileName(entry.fileName().toStdString())) {
                found[entry.filePath().toStdString()].stamp = {entry.size(),
                                                               entry.lastModified().toMSecsSinceEpoch()};
            }
        }
    }

    // The system reports changes in the folders looked into, and in no others.
    void Watch(const QSet<QString>& folders) {
        QStringList gone, added;
        for (const QString& f : watched_)
            if (!folders.contains(f)) gone << f;
        for (const QString& f : folders)
            if (!watched_.contains(f)) added << f;
        if (!gone.isEmpty()) system_->removePaths(gone);
        if (!added.isEmpty()) system_->addPaths(added);
        watched_ = folders;
    }

    TSummaryWatcher* owner_;
    std::function<void(const QString&)> onFolder_;
    std::vector<QString> folders_;
    QString dataFolder_;
    std::string listPath_;
    std::map<std::string, Seen> files_;
    std::map<QString, int> unreadable_; // at the last look, with the error
    SummaryFilesRead before_;
    QSet<QString> watched_;
    QFileSystemWatcher* system_ = nullptr;
    QTimer *tick_ = nullptr, *rescan_ = nullptr, *soon_ = nullptr;
    qint64 lastScanMs_ = 0;

    std::mutex mutex_; // guards what follows
    std::function<qint64()> now_;
    std::vector<std::pair<std::string, SummaryFileStamp>> pending_; // handed on, not yet taken by the window
    std::vector<Unreadable> pendingFolders_;
};

TSummaryWatcher::TSummaryWatcher(QObject* parent)
    : QObject(parent), thread_(new QThread(this)), worker_(new Worker(this)), retry_(new QTimer(this)) {
    worker_->moveToThread(thread_);
    connect(thread_, &QThread::finished, worker_, &QObject::deleteLater);
    thread_->start();
    QMetaObject::invokeMethod(
        worker_, [w = worker_] { w->Start(); }, Qt::QueuedConnection);
    retry_->setInterval(kRetryMs);
    retry_->setSingleShot(true);
    connect(retry_, &QTimer::timeout, this, [this] { Deliver(); });
}

TSummaryWatcher::~TSummaryWatcher() {
    thread_->quit();
    thread_->wait();
}

void TSummaryWatcher::SetFolders(const std::vector<std::string>& folders) {
    folders_ = folders;
    std::vector<QString> paths;
    for (const std::string& f : folders)
        paths.push_back(QString::fromStdString(f));
    const QString data = QDir::current().canonicalPath();
    const std::string list =
        QDir::current().absoluteFilePath(QString::fromLatin1(kSummaryFilesReadFile)).toStdString();
    QMetaObject::invokeMethod(
        worker_,
        [w = worker_, paths, data, list, hook = OnFolder] { w->SetFolders(paths, data, list, hook); },
        Qt::QueuedConnection);
}

void TSummaryWatcher::SetClock(std::function<qint64()> now) {
    worker_->SetClock(std::move(now));
}

void TSummaryWatcher::Scan() {
    QMetaObject::invokeMethod(
        worker_, [w = worker_] { w->Scan(); }, Qt::BlockingQueuedConnection);
    Deliver();
}

void TSummaryWatcher::Tick() {
    QMetaObject::invokeMethod(
        worker_, [w = worker_] { w->Tick(); }, Qt::BlockingQueuedConnection);
    Deliver();
}

int TSummaryWatcher::Waiting() const {
    return worker_->waiting_;
}
int TSummaryWatcher::Scans() const {
    return worker_->scans_;
}

void TSummaryWatcher::Deliver() {
    // An import while a dialog is open could change the entries under it: wait until it closes.
    if (QApplication::activeModalWidget()) {
        retry_->start();
        return;
    }
    const auto ready = worker_->TakePending();
    const auto folders = worker_->TakeUnreadable();
    if ((ready.empty() && folders.empty()) || !OnReady) return;
    std::vector<std::string> paths;
    for (const auto& file : ready)
        paths.push_back(file.first);
    if (OnReady(paths, folders) && !ready.empty())
        QMetaObject::invokeMethod(
            worker_, [w = worker_, ready] { w->MarkRead(ready); }, Qt::QueuedConnection);
}
