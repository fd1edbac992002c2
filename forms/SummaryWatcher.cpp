#include "forms/SummaryWatcher.h"
#include "records/SummaryFiles.h"
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>

namespace {
constexpr int kTickMs = 100;
constexpr int kRescanMs = 5000;
constexpr int kSoonMs = 100; // a write reports several changes: one look after them
} // namespace

TSummaryWatcher::TSummaryWatcher(QObject* parent)
    : QObject(parent), Now([] { return QDateTime::currentMSecsSinceEpoch(); }),
      system_(new QFileSystemWatcher(this)), tick_(new QTimer(this)), rescan_(new QTimer(this)),
      soon_(new QTimer(this)) {
    tick_->setInterval(kTickMs);
    rescan_->setInterval(kRescanMs);
    soon_->setInterval(kSoonMs);
    soon_->setSingleShot(true);
    connect(tick_, &QTimer::timeout, this, [this] { Tick(); });
    connect(rescan_, &QTimer::timeout, this, [this] { Scan(); });
    connect(soon_, &QTimer::timeout, this, [this] { Scan(); });
    connect(system_, &QFileSystemWatcher::directoryChanged, this, [this] { soon_->start(); });
}

void TSummaryWatcher::SetFolders(const std::vector<std::string>& folders) {
    folders_ = folders;
    files_.clear();
    if (!system_->directories().isEmpty()) system_->removePaths(system_->directories());
    rescan_->stop();
    tick_->stop();
    if (folders_.empty()) return;
    rescan_->start();
    Scan();
}

void TSummaryWatcher::Walk(const QString& folder, std::map<std::string, Seen>& found) {
    const QDir dir(folder);
    if (!dir.exists()) return;
    if (!system_->directories().contains(folder)) system_->addPath(folder);
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (entry.isDir()) {
            if (!entry.isSymLink()) Walk(entry.filePath(), found); // a link could lead back up
        } else if (IsSummaryFileName(entry.fileName().toStdString())) {
            Seen& seen = found[entry.filePath().toStdString()];
            seen.size = entry.size();
            seen.modified = entry.lastModified().toMSecsSinceEpoch();
        }
    }
}

void TSummaryWatcher::Scan() {
    if (folders_.empty()) return;
    std::map<std::string, Seen> found;
    for (const std::string& folder : folders_) Walk(QString::fromStdString(folder), found);
    const qint64 now = Now();
    for (auto& [path, seen] : found) {
        auto known = files_.find(path);
        if (known != files_.end() && known->second.size == seen.size && known->second.modified == seen.modified) {
            seen = known->second;
            continue;
        }
        // Unchanged since its last write: a file that nothing has written to for a while is not being
        // written, and need not wait.
        seen.since = std::min(now, seen.modified);
        seen.handed = false;
    }
    files_ = std::move(found); // files that went are forgotten
    if (Waiting() > 0 && !tick_->isActive()) {
        tick_->start();
        QTimer::singleShot(0, this, [this] { Tick(); });
    }
}

int TSummaryWatcher::Waiting() const {
    int n = 0;
    for (const auto& [path, seen] : files_) n += !seen.handed;
    return n;
}

void TSummaryWatcher::Tick() {
    // An import while a dialog is open could change the entries under it: wait until it closes.
    if (QApplication::activeModalWidget()) return;
    const qint64 now = Now();
    std::vector<std::string> ready;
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
        const qint64 size = info.size(), modified = info.lastModified().toMSecsSinceEpoch();
        if (size != seen.size || modified != seen.modified) {
            seen.size = size;
            seen.modified = modified;
            seen.since = std::min(now, modified);
        } else if (now - seen.since >= kSettleMs) {
            seen.handed = true;
            ready.push_back(it->first);
        }
        ++it;
    }
    if (Waiting() == 0) tick_->stop();
    if (!ready.empty() && OnReady) OnReady(ready);
}
