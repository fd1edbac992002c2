// A data folder that cannot be written (a backup, a snapshot, a mounted image): the windows show
// every entry, refuse every change, and write nothing there, settings included.
#include "FormsFixture.h"
#include "platform/core/FolderLock.h"
#include <QDirIterator>
#include <QFileInfo>
#include <sys/stat.h>
#include <unistd.h>

namespace {
StoredEntry Entry(const char* type, const char* remark) {
    StoredEntry e;
    e.texts = {"7/1/2006", type, "10.00 + 1 US$", "10", "3", "2", "36.50 US$", "50 mins", remark};
    e.amounts = {10, 1, 36.5, 50};
    e.counts = {0, 10, 3, 2};
    return e;
}

class ReadOnlyFolderTest : public FormsTest {
  protected:
    // Every name in the folder with its bytes.
    std::vector<std::string> Contents() const {
        std::vector<std::string> all;
        for (const QString& name :
             QDir(folder.path())
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name))
            all.push_back(name.toStdString() + ": " + ReadFile(name.toStdString()));
        return all;
    }
    void TearDown() override {
        chmod(folder.path().toLocal8Bit().constData(), 0700);
        FormsTest::TearDown();
    }
};

TEST_F(ReadOnlyFolderTest, EveryEntryIsShownNoChangeIsMadeAndTheCloseWritesNothing) {
    WriteEntries({Entry("Sit and Go", "first"), Entry("MTT", "second")});
    const std::vector<std::string> before = Contents();
    // Without write permission (which binds every user but root) the folder is read-only.
    ASSERT_EQ(chmod(folder.path().toLocal8Bit().constData(), 0555), 0);
    if (geteuid() != 0) {
        EXPECT_FALSE(FolderLock::Writable(folder.path()));
    }

    CreateForms(QString(), true);
    started = true;
    TFormRevivEvazirirMain* m = FormRevivEvazirirMain;
    EXPECT_EQ(m->ViewTable.RowCount(), 4);
    EXPECT_EQ(m->LabelGames->Caption(), "2");
    EXPECT_TRUE(m->windowTitle().endsWith(QStringLiteral(" (read-only)"))) << m->windowTitle().toStdString();
    EXPECT_FALSE(m->Addtournament1->isEnabled());
    EXPECT_FALSE(m->Importfromcsv1->isEnabled());
    EXPECT_FALSE(m->Importtournamentsummaries1->isEnabled());
    EXPECT_FALSE(m->Watchsummaryfolders1->isEnabled());
    EXPECT_TRUE(m->Exporttocsv1->isEnabled());
    EXPECT_TRUE(m->Copystatistics1->isEnabled());

    // The context menu on an entry offers no change.
    TGridView* grid = m->StringGrid1;
    const QPoint pos = grid->viewport()->mapTo(grid, grid->visualRect(grid->model()->index(0, 0)).center());
    bool handled = false;
    m->StringGrid1ContextPopup(pos, handled);
    EXPECT_FALSE(m->Modify1->isEnabled());
    EXPECT_FALSE(m->Delete1->isEnabled());

    // A change that reaches a command all the same is refused with the reason, and nothing changes.
    const std::string refusal = "The data folder " +
                                QDir::toNativeSeparators(QDir::currentPath()).toStdString() +
                                " is read-only: its entries are shown, but they cannot be changed.";
    for (auto command :
         {&TFormRevivEvazirirMain::Addtournament1Click, &TFormRevivEvazirirMain::Modify1Click,
          &TFormRevivEvazirirMain::Delete1Click, &TFormRevivEvazirirMain::Importfromcsv1Click,
          &TFormRevivEvazirirMain::Importtournamentsummaries1Click, &TFormRevivEvazirirMain::Watchsummaryfolders1Click}) {
        messages.clear();
        Guarded([&] { (m->*command)(); });
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, refusal);
    }
    EXPECT_EQ(m->ViewTable.RowCount(), 4);

    // File > Exit closes without a question about the settings, and writes none.
    messages.clear();
    m->Exit1->trigger();
    EXPECT_FALSE(m->isVisible());
    EXPECT_TRUE(messages.empty()) << messages.front().text;
    chmod(folder.path().toLocal8Bit().constData(), 0700);
    EXPECT_EQ(Contents(), before);
}
} // namespace
