// The windows on their data folder: the lock that keeps a second program off it, File > "Open data
// folder..." that closes and starts again on another folder, File > "Show data folder".
#include "FormsFixture.h"
#include "platform/core/FolderLock.h"
#include <QDesktopServices>
#include <QFileDialog>
#include <QTimer>
#include <QUrl>
#include <optional>

namespace {
// Takes the file URLs that would go to the file manager.
class UrlCatcher : public QObject {
    Q_OBJECT
  public:
    std::vector<QUrl> urls;
  public slots:
    void Open(const QUrl& url) { urls.push_back(url); }
};

class DataFolderTest : public FormsTest {
  protected:
    void SetUp() override {
        FormsTest::SetUp();
        a = folder.filePath(QStringLiteral("a"));
        b = folder.filePath(QStringLiteral("b"));
        ASSERT_TRUE(QDir().mkpath(b));
    }

    // Runs the windows on `dataOption`. Each time a main window is up, the next step acts on it and
    // ends it: it closes it or picks another folder. Returns the folders the windows stood in.
    std::vector<QString> Run(const QString& dataOption, std::deque<std::function<void()>> steps,
                             int code = 0) {
        std::vector<QString> sessions;
        QTimer timer;
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            TFormRevivEvazirirMain* m = FormRevivEvazirirMain;
            if (!m || !m->isVisible() || m->property("seen").toBool()) return;
            m->setProperty("seen", true);
            sessions.push_back(QDir::currentPath());
            titles.push_back(m->windowTitle());
            if (steps.empty()) {
                ADD_FAILURE() << "no step left";
                m->close();
                return;
            }
            auto step = std::move(steps.front());
            steps.pop_front();
            step();
        });
        timer.start();
        EXPECT_EQ(RunWindows(dataOption), code);
        EXPECT_EQ(FormRevivEvazirirMain, nullptr);
        EXPECT_TRUE(steps.empty()) << "steps left unused: " << steps.size();
        return sessions;
    }

    // File > "Open data folder..." with `chosen` picked in the folder dialog.
    void PickFolder(const QString& chosen) {
        modalSteps.push_back([chosen](QDialog& d) {
            auto* dialog = qobject_cast<QFileDialog*>(&d);
            EXPECT_NE(dialog, nullptr);
            if (!dialog) return ModalResult::Cancel;
            dialog->selectFile(chosen);
            return ModalResult::OK;
        });
        FormRevivEvazirirMain->OpenDataFolder1->trigger();
    }

    static bool Exists(const QString& dir, const char* name) {
        return QFileInfo::exists(QDir(dir).filePath(QString::fromLatin1(name)));
    }
    std::vector<std::string> MessageTexts() const {
        std::vector<std::string> texts;
        for (const MessageBoxRequest& m : messages)
            texts.push_back(m.title + ": " + m.text);
        return texts;
    }

    QString a, b;
    std::vector<QString> titles;
};

TEST_F(DataFolderTest, OpenDataFolderClosesAsExitDoesAndStartsAgainOnTheChosenFolder) {
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "Open");
    const std::vector<QString> sessions = Run(a, {[&] {
                                                      EXPECT_TRUE(Exists(a, ".kelvorn.lock"));
                                                      FormRevivEvazirirMain->ShowDataFolder1->trigger();
                                                      PickFolder(b);
                                                  },
                                                  [&] {
                                                      // The first folder's close sequence ran, and its lock
                                                      // went.
                                                      EXPECT_TRUE(Exists(a, "options.ini"));
                                                      EXPECT_TRUE(Exists(a, "types2.txt"));
                                                      EXPECT_FALSE(Exists(a, ".kelvorn.lock"));
                                                      EXPECT_TRUE(Exists(b, ".kelvorn.lock"));
                                                      FormRevivEvazirirMain->ShowDataFolder1->trigger();
                                                      FormRevivEvazirirMain->Exit1->trigger();
                                                  }});
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    EXPECT_EQ(sessions, (std::vector<QString>{a, b}));
    EXPECT_EQ(titles, (std::vector<QString>{QStringLiteral("Kelvorn - a"), QStringLiteral("Kelvorn - b")}));
    EXPECT_EQ(catcher.urls, (std::vector<QUrl>{QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)}));
    EXPECT_TRUE(Exists(b, "options.ini"));
    EXPECT_FALSE(Exists(b, ".kelvorn.lock"));
    EXPECT_TRUE(messages.empty()) << MessageTexts().front();
}

TEST_F(DataFolderTest, AFolderOpenInAnotherProgramIsRefusedAndTheWindowsStay) {
    std::optional<FolderLock> other(b);
    const std::vector<QString> sessions = Run(a, {[&] {
                                                  PickFolder(b);
                                                  // Refused before the close sequence: nothing of the first
                                                  // folder was written.
                                                  EXPECT_TRUE(FormRevivEvazirirMain->isVisible());
                                                  EXPECT_FALSE(Exists(a, "options.ini"));
                                                  FormRevivEvazirirMain->Exit1->trigger();
                                              }});
    EXPECT_EQ(sessions, std::vector<QString>{a});
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Kelvorn: Kelvorn is already open on the folder " +
                                                       b.toStdString() + "."});
    EXPECT_TRUE(Exists(a, "options.ini"));
}

TEST_F(DataFolderTest, AFailedCloseKeepsTheProgramOnItsFolder) {
    const std::vector<QString> sessions =
        Run(a, {[&] {
                FormRevivEvazirirMain->EditBuyIn1->SetText(""); // does not convert: the close fails
                messageAnswers = {ModalResult::OK, ModalResult::No}; // the error, then: not without settings
                PickFolder(b);
                EXPECT_TRUE(FormRevivEvazirirMain->isVisible());
                EXPECT_FALSE(Exists(b, ".kelvorn.lock"));
                FormRevivEvazirirMain->EditBuyIn1->SetText("10");
                FormRevivEvazirirMain->Exit1->trigger();
            }});
    EXPECT_EQ(sessions, std::vector<QString>{a});
    EXPECT_EQ(MessageTexts(),
              (std::vector<std::string>{"Kelvorn: '' is not a valid floating point value (the Buy-in filter's value).",
                                        "Kelvorn: Close Kelvorn without saving its settings?"}));
    EXPECT_FALSE(Exists(b, "options.ini"));
}

// A lock that another machine took (a folder shared over the network): the message says whose it is
// and how to free the folder, and the lock stays.
TEST_F(DataFolderTest, AFolderLockedOnAnotherMachineIsRefusedSayingWhoseLockItIs) {
    ASSERT_TRUE(QDir().mkpath(a));
    QFile lock(QDir(a).filePath(FolderLock::FileName()));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write("999999\nKelvorn\notherhost\n");
    lock.close();
    EXPECT_TRUE(Run(a, {}, 2).empty()); // a start that fails
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Kelvorn: Kelvorn is already open on the folder " +
                                                       a.toStdString() +
                                                       " (on otherhost, process 999999). If it is not, remove " +
                                                       a.toStdString() + "/.kelvorn.lock."});
    EXPECT_TRUE(Exists(a, ".kelvorn.lock"));
}

TEST_F(DataFolderTest, ASecondStartOnAFolderInUseShowsWhyAndWritesNothing) {
    ASSERT_TRUE(QDir().mkpath(a));
    std::optional<FolderLock> first(a);
    const QStringList before = QDir(a).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    EXPECT_TRUE(Run(a, {}, 2).empty()); // a start that fails
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Kelvorn: Kelvorn is already open on the folder " +
                                                       a.toStdString() + "."});
    EXPECT_EQ(QDir(a).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
}
// A logout asks the program to save what it keeps; it may still be cancelled, so the windows stay.
TEST_F(DataFolderTest, TheSessionsRequestToSaveWritesTheSettingsAndKeepsTheWindowsOpen) {
    Run(a, {[&] {
        FormRevivEvazirirMain->EditBuyIn1->SetText("12");
        SaveForSession();
        EXPECT_TRUE(FormRevivEvazirirMain->isVisible());
        QFile ini(QDir(a).filePath(QStringLiteral("options.ini")));
        ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
        EXPECT_TRUE(ini.readAll().contains("buyin_value=12\r\n"));
        EXPECT_TRUE(Exists(a, "types2.txt"));

        // A value that does not convert is not told then (nobody may be there); the close tells it.
        FormRevivEvazirirMain->EditBuyIn1->SetText("");
        SaveForSession();
        EXPECT_TRUE(messages.empty());
        EXPECT_TRUE(FormRevivEvazirirMain->isVisible());
        FormRevivEvazirirMain->EditBuyIn1->SetText("10");
        FormRevivEvazirirMain->Exit1->trigger();
    }});
    EXPECT_TRUE(messages.empty()) << MessageTexts().front();
}
} // namespace

#include "DataFolderTest.moc"
