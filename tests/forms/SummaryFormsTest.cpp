// File > "Import tournament summaries..." and the watched summary folders: what the dialog adds and
// keeps, what a watched folder imports by itself and when, and the grid's line while there is no entry.
#include "../unit/SummaryFixtures.h"
#include "FormsFixture.h"
#include "forms/ImportSummaries.h"
#include "forms/SummaryWatcher.h"
#include "records/EntryTable.h"
#include <QAction>
#include <QCheckBox>
#include <QDateTime>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSemaphore>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace {
class SummaryFormsTest : public FormsTest {
  protected:
    TStringGrid& Master() { return Saver->StringGrid1; }
    std::string Abs(const std::string& name) const {
        return QDir::current().absoluteFilePath(QString::fromStdString(name)).toStdString();
    }

    // The next showing of the sources dialog: these paths and PokerStars names, then Check.
    void NextSources(std::vector<std::string> paths, QString starsNames = {}, AnsiString typeForAll = {}) {
        modalSteps.push_back([this, paths, starsNames, typeForAll](QDialog& dialog) {
            auto* d = qobject_cast<TFormImportSummaries*>(&dialog);
            EXPECT_NE(d, nullptr);
            if (!d) return ModalResult::Cancel;
            for (const std::string& p : paths)
                d->AddSource(QString::fromStdString(Abs(p)));
            if (!starsNames.isNull()) d->EditPokerStars->setText(starsNames);
            if (!typeForAll.empty()) {
                d->CheckOneType->setChecked(true);
                d->ComboType->SetText(typeForAll);
            }
            return ModalResult::OK;
        });
    }
    // The next showing of the summary: its text is kept, and it closes with `result`.
    void NextSummary(std::string& text, ModalResult result) {
        modalSteps.push_back([this, &text, result](QDialog& dialog) {
            auto* label = dialog.findChild<QLabel*>(QStringLiteral("SummaryText"));
            EXPECT_NE(label, nullptr);
            if (!label) return ModalResult::Cancel;
            text = label->text().toStdString();
            refused.clear();
            if (auto* list = dialog.findChild<QListWidget*>(QStringLiteral("ListRefused")))
                for (int i = 0; i < list->count(); ++i)
                    refused << list->item(i)->text();
            return result;
        });
    }
    QStringList refused; // the refused files the last summary listed

    std::string Line(int row) {
        std::string line;
        for (int c = 0; c < kColumnCount; ++c)
            line += Master().Cells(c, row) + "|";
        return line;
    }

    TSummaryWatcher& Watcher() { return *FormRevivEvazirirMain->SummaryWatcher; }
    std::string Status() { return FormRevivEvazirirMain->StatusText().toStdString(); }
    // The watcher's clock, `ms` after the real now.
    void ClockAhead(qint64 ms) {
        Watcher().SetClock([ms] { return QDateTime::currentMSecsSinceEpoch() + ms; });
    }
    // Every file that the watcher hands on, counted, before the window imports it.
    void CountHandedOn(std::map<std::string, int>& counts) {
        Watcher().OnReady =
            [&counts, import = Watcher().OnReady](const std::vector<std::string>& paths,
                                                  const std::vector<TSummaryWatcher::Unreadable>& folders) {
                for (const std::string& p : paths)
                    ++counts[p];
                return import(paths, folders);
            };
    }
    // A file written an hour ago: nothing is writing it.
    void WriteOldFile(const std::string& name, const std::string& bytes) {
        WriteFile(name, bytes);
        QFile file(QString::fromStdString(name));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(
            file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    }
};

TEST_F(SummaryFormsTest, TheDialogAddsEntriesByteForByteAsTheEntryDialogMakesThem) {
    fixtures::MakeZip(Abs("june.zip"), {{"GG 1.txt", fixtures::GGPoker("90000101", 3, "$18")}});
    Start();
    NextSources({"june.zip"});
    std::string summary;
    NextSummary(summary, ModalResult::OK);
    FormRevivEvazirirMain->Importtournamentsummaries1->trigger();
    EXPECT_EQ(summary, "1 entry to add:\n  1 from GGPoker");
    ASSERT_EQ(Master().RowCount(), 3);
    EXPECT_EQ(FormRevivEvazirirMain->ViewTable.RowCount(), 3);
    EXPECT_TRUE(FileExists("dados.kvr"));

    // The same values through the entry dialog.
    Fields f;
    f.type = "Night Owl Turbo";
    f.buyIn = "5";
    f.rake = "0.5";
    f.currency = "US$";
    f.entrants = "24";
    f.itm = "3";
    f.date = QDate(2025, 6, 1);
    f.placed = "3";
    f.prize = "18";
    f.time = "0";
    f.remark = "GGPoker #90000101";
    modalSteps.push_back([f](QDialog& dialog) {
        PutFields(static_cast<TFormAddGame&>(dialog), f);
        return ModalResult::OK;
    });
    FormRevivEvazirirMain->Addtournament1->trigger();
    ASSERT_EQ(Master().RowCount(), 4);
    EXPECT_EQ(Line(1), Line(2));
    const EntryRecord &imported = *RecordOf(Master(), 1), &typed = *RecordOf(Master(), 2);
    EXPECT_EQ(std::memcmp(&imported.amounts, &typed.amounts, sizeof imported.amounts), 0);
    EXPECT_EQ(imported.counts.entrants, typed.counts.entrants);
    EXPECT_EQ(imported.counts.itmPlaces, typed.counts.itmPlaces);
    EXPECT_EQ(imported.counts.placeFinished, typed.counts.placeFinished);
    // The date as the dialog's picker gives it; the summary brings its time of day too.
    EXPECT_EQ(imported.counts.packedDate, DateTimeToFileDate(TDateTime{QDate(2025, 6, 1), QTime(18, 30)}));
}

TEST_F(SummaryFormsTest, TheDialogKeepsTheNamesPerSiteAndACancelChangesNothing) {
    WriteFile("stars.txt", fixtures::PokerStarsRanking("3300001"));
    WriteFile("hand.txt", "Poker Hand #HD1: not a summary\n");
    Start();
    NextSources({"stars.txt", "hand.txt"}, QStringLiteral("Velvet Otter, Other Me"), "Online tournament");
    std::string summary;
    NextSummary(summary, ModalResult::Cancel);
    // Cancel on the summary goes back to the sources as they were; Cancel there ends it.
    QStringList sourcesAgain;
    modalSteps.push_back([&sourcesAgain](QDialog& dialog) {
        auto* d = qobject_cast<TFormImportSummaries*>(&dialog);
        EXPECT_NE(d, nullptr);
        if (d)
            for (const std::string& p : d->Sources())
                sourcesAgain << QFileInfo(QString::fromStdString(p)).fileName();
        return ModalResult::Cancel;
    });
    FormRevivEvazirirMain->Importtournamentsummaries1->trigger();
    EXPECT_EQ(sourcesAgain, (QStringList{QStringLiteral("stars.txt"), QStringLiteral("hand.txt")}));
    EXPECT_EQ(summary, "1 entry to add:\n  1 from PokerStars\n1 file refused:");
    EXPECT_EQ(refused, QStringList{QString::fromStdString(Abs("hand.txt")) + ": not a tournament summary"});
    EXPECT_EQ(Master().RowCount(), 2);
    EXPECT_FALSE(FileExists("dados.kvr"));

    // The names come back in the next showing; "Import" adds the refused file's neighbours.
    modalSteps.push_back([](QDialog& dialog) {
        auto* d = qobject_cast<TFormImportSummaries*>(&dialog);
        EXPECT_EQ(d->EditPokerStars->text(), QStringLiteral("Velvet Otter, Other Me"));
        d->AddSource(QDir::current().absoluteFilePath(QStringLiteral("stars.txt")));
        return ModalResult::OK;
    });
    NextSummary(summary, ModalResult::OK);
    FormRevivEvazirirMain->Importtournamentsummaries1->trigger();
    ASSERT_EQ(Master().RowCount(), 3);
    EXPECT_EQ(Master().Cells(ColPlaced, 1), "2");
    EXPECT_EQ(Master().Cells(ColType, 1), "No Limit Hold'em");

    ASSERT_TRUE(FormRevivEvazirirMain->close()); // the close writes the settings
    const std::string ini = ReadFile("options.ini");
    EXPECT_NE(ini.find("[SummaryPlayers]"), std::string::npos) << ini;
    EXPECT_NE(ini.find("pokerstars=Velvet Otter, Other Me"), std::string::npos) << ini;
}

TEST_F(SummaryFormsTest, AWatchedFolderImportsAFileOnceItHasStayedTheSameForTwoSeconds) {
    QDir().mkpath(QStringLiteral("watched/sub"));
    Start();
    ClockAhead(0);
    modalSteps.push_back([this](QDialog& dialog) {
        static_cast<TFormWatchFolders&>(dialog).AddFolder(QString::fromStdString(Abs("watched")));
        return ModalResult::OK;
    });
    FormRevivEvazirirMain->Watchsummaryfolders1->trigger();
    EXPECT_EQ(CurrentSummarySettings().folders, std::vector<std::string>{Abs("watched")});

    // Half of a file, then the rest: nothing is read until it has stayed the same for two seconds.
    const std::string whole = fixtures::GGPoker("90000101", 3, "$18");
    WriteFile("watched/sub/GG.txt", whole.substr(0, 60));
    Watcher().Scan();
    ClockAhead(1500);
    Watcher().Tick();
    ClockAhead(0);
    WriteFile("watched/sub/GG.txt", whole);
    Watcher().Tick(); // seen to change
    ClockAhead(1700);
    Watcher().Tick();
    EXPECT_EQ(Master().RowCount(), 2);
    ClockAhead(2100);
    Watcher().Tick();
    ASSERT_EQ(Master().RowCount(), 3);
    EXPECT_EQ(FormRevivEvazirirMain->ViewTable.RowCount(), 3);
    EXPECT_EQ(Status(), "Imported 1 tournament from GGPoker");
    EXPECT_EQ(Watcher().Waiting(), 0);

    // What is no summary is passed over without a word; a refused file is named, and not read
    // again until it changes.
    WriteFile("watched/hand.txt", "Poker Hand #HD1: Hold'em No Limit ($0.01/$0.02) - 2025/06/01 18:30:00\n");
    WriteFile("watched/notes.txt", whole.substr(0, 60));
    Watcher().Scan();
    ClockAhead(6000);
    Watcher().Tick();
    EXPECT_TRUE(Status().starts_with("Not imported: " + Abs("watched/notes.txt") + ": ")) << Status();
    EXPECT_EQ(Status().find("hand.txt"), std::string::npos) << Status();
    FormRevivEvazirirMain->ShowStatus(QString());
    Watcher().Scan();
    Watcher().Tick();
    EXPECT_EQ(Status(), "");
    WriteFile("watched/notes.txt", fixtures::GGPoker("90000102", 5, "$0"));
    Watcher().Scan();
    ClockAhead(9000);
    Watcher().Tick();
    EXPECT_EQ(Status(), "Imported 1 tournament from GGPoker");
    EXPECT_EQ(Master().RowCount(), 4);
}

// A subfolder that cannot be read is named with its reason, once, and the rest is read.
TEST_F(SummaryFormsTest, AWatchedSubfolderThatCannotBeReadIsNamedWithItsReason) {
    QDir().mkpath(QStringLiteral("watched/locked"));
    WriteOldFile("watched/GG 1.txt", fixtures::GGPoker("90000101", 3, "$18"));
    // Folders of 200-byte names nested past the 4,096 bytes a path may have, made one inside the other.
    const std::string part(200, 'd');
    int at = open("watched", O_RDONLY | O_DIRECTORY);
    ASSERT_GE(at, 0);
    for (int level = 0; level < 22; ++level) {
        ASSERT_EQ(mkdirat(at, part.c_str(), 0700), 0);
        const int next = openat(at, part.c_str(), O_RDONLY | O_DIRECTORY);
        close(at);
        ASSERT_GE(next, 0);
        at = next;
    }
    close(at);
    const bool root = geteuid() == 0; // reads the locked folder anyway
    if (!root) chmod("watched/locked", 0);
    WriteFile("options.ini", "[SummaryFolders]\r\ncount=1\r\nfolder1=" + Abs("watched") + "\r\n");
    Start();
    QTRY_COMPARE(Master().RowCount(), 3);
    std::string expected =
        "Imported 1 tournament from GGPoker; Not imported: " + part + ": File name too long";
    if (!root) expected += "; Not imported: locked: Permission denied";
    EXPECT_EQ(Status(), expected);
    FormRevivEvazirirMain->ShowStatus(QString());
    Watcher().Scan();
    EXPECT_EQ(Status(), ""); // named once
    if (!root) chmod("watched/locked", 0700);

    // Taken down from the deepest, as the temporary folder's removal cannot reach so far.
    for (int levels = 22; levels > 0; --levels) {
        int fd = open("watched", O_RDONLY | O_DIRECTORY);
        for (int level = 1; level < levels; ++level) {
            const int next = openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY);
            close(fd);
            fd = next;
        }
        unlinkat(fd, part.c_str(), AT_REMOVEDIR);
        close(fd);
    }
}

TEST_F(SummaryFormsTest, WhatArrivedWhileClosedIsImportedAtTheStartAndTheListIsKept) {
    QDir().mkpath(QStringLiteral("watched"));
    WriteOldFile("watched/GG 1.txt", fixtures::GGPoker("90000101", 3, "$18"));
    WriteOldFile("watched/GG 2.txt", fixtures::GGPoker("90000102", 9, "$0"));
    WriteFile("options.ini", "[SummaryFolders]\r\ncount=1\r\nfolder1=" + Abs("watched") + "\r\n");
    Start();
    EXPECT_EQ(Master().RowCount(), 2);
    QTRY_COMPARE(Master().RowCount(), 4);
    EXPECT_EQ(Status(), "Imported 2 tournaments from GGPoker");

    ASSERT_TRUE(FormRevivEvazirirMain->close());
    EXPECT_NE(ReadFile("options.ini").find("folder1=" + Abs("watched")), std::string::npos);
}

TEST_F(SummaryFormsTest, TheGridSaysWhereToBeginWhileThereIsNoEntry) {
    Start();
    TGridView* grid = FormRevivEvazirirMain->StringGrid1;
    EXPECT_TRUE(grid->ShowsEmptyText());
    EXPECT_EQ(grid->EmptyText(), kNoTournamentsText);
    modalSteps.push_back([](QDialog& dialog) {
        PutFields(static_cast<TFormAddGame&>(dialog), Fields{});
        return ModalResult::OK;
    });
    FormRevivEvazirirMain->Addtournament1->trigger();
    EXPECT_FALSE(grid->ShowsEmptyText());
    // Filters that hide every entry leave the line away: there are tournaments.
    FormRevivEvazirirMain->ComboTourneyType->SetText("Nothing like it");
    FormRevivEvazirirMain->CheckTourneyTypeFilter->SetChecked(true);
    EXPECT_EQ(FormRevivEvazirirMain->ViewTable.RowCount(), 2);
    EXPECT_FALSE(grid->ShowsEmptyText());
}
} // namespace

namespace {
// The folders are looked at on the watcher's thread: while it looks, the window's timers still fire.
// Each file is read once, whatever the rescans, and once more only when it changed, also across starts.
TEST_F(SummaryFormsTest, AWatchedFolderIsLookedAtOffTheWindowsThreadAndNoFileIsReadTwice) {
    constexpr int kFiles = 2000;
    QDir().mkpath(QStringLiteral("watched/sub"));
    for (int i = 0; i < kFiles; ++i)
        WriteOldFile((i % 2 ? "watched/GG " : "watched/sub/GG ") + std::to_string(i) + ".txt",
                     fixtures::GGPoker(std::to_string(90000000 + i), 3, "$18"));
    // An older list of folders named the data folder: its own files are never read.
    WriteOldFile("GG data.txt", fixtures::GGPoker("80000001", 1, "$50"));
    WriteFile("options.ini", "[SummaryFolders]\r\ncount=2\r\nfolder1=" + Abs("watched") +
                                 "\r\nfolder2=" + QDir::currentPath().toStdString() + "\r\n");

    // The first folder looked at waits for the window's timer to fire three times: were the look on
    // the window's thread, it would wait in vain.
    QSemaphore fired;
    std::atomic<bool> firstFolder{true}, timerRan{false};
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { fired.release(); });
    timer.start(10);
    Start();
    Watcher().OnFolder = [&](const QString&) {
        if (firstFolder.exchange(false)) timerRan = fired.tryAcquire(3, 10000);
    };
    std::map<std::string, int> counts;
    CountHandedOn(counts);
    QTRY_COMPARE_WITH_TIMEOUT(Master().RowCount(), kFiles + 2, 30000);
    EXPECT_TRUE(timerRan);
    EXPECT_EQ(counts.size(), size_t(kFiles));

    // Rescans, as the system's reports and the slow timer make them, hand on nothing again.
    const int scans = Watcher().Scans();
    for (int i = 0; i < 3; ++i)
        Watcher().Scan();
    QTest::qWait(50);
    EXPECT_GE(Watcher().Scans(), scans + 3);
    EXPECT_EQ(counts.size(), size_t(kFiles));
    for (const auto& [path, n] : counts)
        ASSERT_EQ(n, 1) << path;
    EXPECT_EQ(Master().RowCount(), kFiles + 2);

    // The next start reads only what changed while the window was closed.
    QTRY_VERIFY(ReadFile("summaryfiles.txt").size() > size_t(kFiles) * 20);
    DestroyForms();
    WriteOldFile("watched/GG 1.txt", fixtures::GGPoker("90100001", 4, "$9"));
    WriteOldFile("watched/sub/GG new.txt", fixtures::GGPoker("90100002", 5, "$0"));
    Start();
    std::map<std::string, int> again;
    CountHandedOn(again);
    QTRY_COMPARE_WITH_TIMEOUT(Master().RowCount(), kFiles + 4, 30000);
    QTest::qWait(100);
    EXPECT_EQ(again,
              (std::map<std::string, int>{{Abs("watched/GG 1.txt"), 1}, {Abs("watched/sub/GG new.txt"), 1}}));
}

TEST_F(SummaryFormsTest, TheDataFolderCannotBeWatched) {
    Start();
    TFormWatchFolders dialog({}, FormRevivEvazirirMain);
    try {
        dialog.AddFolder(QDir::currentPath() + QStringLiteral("/."));
        ADD_FAILURE() << "the data folder was added";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(),
                  QDir::currentPath().toStdString() + "/.: the data folder itself cannot be watched");
    }
    EXPECT_TRUE(dialog.Folders().empty());
    QDir().mkpath(QStringLiteral("elsewhere"));
    dialog.AddFolder(QString::fromStdString(Abs("elsewhere")));
    EXPECT_EQ(dialog.Folders(), std::vector<std::string>{Abs("elsewhere")});
}
} // namespace
