/*
 * Each test runs inside its own temporary folder, which is made the working folder, with a fixed
 * locale and a clock that returns the fixture's `now`. Every modal showing and message box goes to
 * a queue that the test fills beforehand. SetUp installs these hooks before any window exists, and
 * Start builds the windows. TearDown destroys the windows only if Start ran, then clears each hook
 * and restores the previous working folder. The file helpers use names relative to that folder, so
 * WriteEntries puts the data files where the program reads them at its start.
 */
#include "FormsFixture.h"
#include <QApplication>
#include <QFile>
#include <QTest>
#include "records/DataFiles.h"

void FormsTest::SetUp() {
    // If the temporary folder could not be made, SetUp stops here, before the working folder
    // changes or any hook is installed.
    ASSERT_TRUE(folder.isValid());
    // Saved so TearDown can restore it. Relative names in the file helpers resolve against the
    // folder set next.
    previousFolder = QDir::currentPath();
    QDir::setCurrent(folder.path());
    SetUserLocale(UserLocale{'.', QStringLiteral("M/d/yyyy")});
    // The lambda reads `now` on each call, so a test may move `now` after SetUp and later readings
    // of the clock see the new value.
    SetClock([this] { return now; });
    ResetBeepCount();
    SetModalHandler([this](QDialog& dialog) {
        modalTitles.push_back(dialog.windowTitle().toStdString());
        // An empty queue means the test did not plan this showing. The failure is recorded and the
        // dialog is cancelled rather than left open.
        if (modalSteps.empty()) {
            ADD_FAILURE() << "unexpected modal window: " << dialog.windowTitle().toStdString();
            return ModalResult::Cancel;
        }
        // Steps are used front first, one per showing. The caption is logged before this point, so
        // modalTitles also lists unplanned showings.
        ModalStep step = std::move(modalSteps.front());
        modalSteps.pop_front();
        return step(dialog);
    });
    SetMessageBoxHandler([this](const MessageBoxRequest& request) {
        messages.push_back(request);
        // With no queued answer, a Yes/No box gets Yes and any other box gets OK. The request is
        // recorded in either case.
        if (messageAnswers.empty())
            return request.buttons == MessageBoxRequest::YesNo ? ModalResult::Yes : ModalResult::OK;
        ModalResult answer = messageAnswers.front();
        messageAnswers.pop_front();
        return answer;
    });
}

void FormsTest::TearDown() {
    // The windows are destroyed while the handlers are still installed, so a dialog or message box
    // raised during destruction is still answered from the queues.
    if (started) DestroyForms();
    SetModalHandler({});
    SetMessageBoxHandler({});
    SetClock({});
    QDir::setCurrent(previousFolder);
    // This check comes last. A leftover step means a showing that the test expected never
    // happened.
    EXPECT_TRUE(modalSteps.empty()) << "modal steps left unused: " << modalSteps.size();
}

void FormsTest::Start() {
    CreateForms();
    started = true;
}

void FormsTest::WriteFile(const std::string& name, const std::string& bytes) {
    QFile f(QString::fromStdString(name));
    // Truncate makes a rewrite replace the whole file. A failed ASSERT returns from this helper
    // only, and the calling test goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes.data(), qint64(bytes.size())), qint64(bytes.size()));
}

std::string FormsTest::ReadFile(const std::string& name) const {
    QFile f(QString::fromStdString(name));
    // A missing or unreadable file reads as the marker text. Tests can therefore compare contents
    // without checking first that the file exists.
    if (!f.open(QIODevice::ReadOnly)) return "<missing>";
    return f.readAll().toStdString();
}

bool FormsTest::FileExists(const std::string& name) const {
    return QFile::exists(QString::fromStdString(name));
}

void TypeText(QWidget* w, const QString& text) {
    QTest::keyClicks(w, text);
}

void FormsTest::WriteEntries(const std::vector<StoredEntry>& entries) {
    TStringGrid master(kColumnCount, 2);
    for (const StoredEntry& e : entries) {
        AnsiString texts[kColumnCount];
        // Texts beyond kColumnCount are dropped and missing ones stay empty, so a StoredEntry may
        // carry fewer texts than there are columns.
        for (int c = 0; c < kColumnCount && size_t(c) < e.texts.size(); ++c)
            texts[c] = e.texts[size_t(c)];
        // Each row gets its own record, moved into the master grid together with that row's texts.
        auto record = std::make_unique<EntryRecord>();
        record->amounts = e.amounts;
        record->counts = e.counts;
        AppendMasterRow(master, texts, std::move(record));
    }
    std::string text, binary;
    // The entries become two byte strings, text and binary, which are written below as the pair of
    // data files.
    SerializeEntries(master, text, binary);
    ReleaseEntries(master);
    WriteFile("dados.kvr", text);
    WriteFile("dados.kvb", binary);
}

// Each member of `f` goes to one control of the entry dialog. The date goes through the picker;
// every other member is set as text.
void PutFields(TFormAddGame& d, const Fields& f) {
    d.ComboTourneyType->SetText(f.type);
    d.EditBuyIn1->SetText(f.buyIn);
    d.EditBuyIn2->SetText(f.rake);
    d.ComboCoin->SetText(f.currency);
    d.EditEntrants->SetText(f.entrants);
    d.EditITM->SetText(f.itm);
    d.DateTimePicker1->SetDate(f.date);
    d.EditPlaced->SetText(f.placed);
    d.EditPrize->SetText(f.prize);
    d.EditTime->SetText(f.time);
    d.EditOBS->SetText(f.remark);
}
