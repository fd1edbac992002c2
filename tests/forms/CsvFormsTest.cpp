// The main window's CSV export and import: the file dialogs, the summary with its choice, and what
// a cancel or a failed save leaves.
#include "FormsFixture.h"
#include "analysis/SavedFilters.h"
#include "platform/core/IniFile.h"
#include "platform/core/SafeFile.h"
#include "records/EntryTable.h"
#include <QAction>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <sys/stat.h>

namespace {
// The heading row that every export starts with and every import file here begins with, with CRLF
// line ends; its column order sets the field order of each expected and imported line.
const std::string kHeading =
    "date,type,buyin,rake,currency,entrants,places_paid,place,prize,minutes,remark\r\n";

// Each helper below pushes one answer onto modalSteps, so calls must follow the order in which a
// command opens its dialogs: the file dialog first, then the import summary.
class CsvFormsTest : public FormsTest {
  protected:
    // The grid whose rows are counted and serialized to check the imports against the saved data
    // files.
    TStringGrid& Master() { return Saver->StringGrid1; }

    // The next file dialog chooses `name` in the working folder.
    void NextFile(const std::string& name, std::string* suggested = nullptr) {
        // `suggested` is captured as a pointer, so the caller's string has to outlive the trigger
        // that opens the dialog.
        modalSteps.push_back([name, suggested](QDialog& dialog) {
            auto* files = qobject_cast<QFileDialog*>(&dialog);
            EXPECT_NE(files, nullptr);
            if (!files) return ModalResult::Cancel;
            // The name the dialog proposes is read before selectFile replaces it; with nothing
            // selected, `*suggested` keeps its old value.
            if (suggested && !files->selectedFiles().isEmpty())
                *suggested = QFileInfo(files->selectedFiles().first()).fileName().toStdString();
            // The name is joined to the working folder, so "missing/out.csv" names a subfolder
            // that the test never makes.
            files->selectFile(QDir::current().absoluteFilePath(QString::fromStdString(name)));
            return ModalResult::OK;
        });
    }

    // The next showing of the summary: its text is kept, the choice set, and it closes with `result`.
    void NextSummary(std::string& text, bool addMatching, ModalResult result) {
        // `text` is captured by reference and filled only if the summary actually shows, so it
        // stays empty when the import stops before the summary.
        modalSteps.push_back([&text, addMatching, result](QDialog& dialog) {
            auto* label = dialog.findChild<QLabel*>(QStringLiteral("SummaryText"));
            auto* check = dialog.findChild<QCheckBox*>(QStringLiteral("CheckAddMatching"));
            EXPECT_TRUE(label && check);
            // A missing label or check box answers Cancel, so the import goes no further than the
            // failed expectation.
            if (!label || !check) return ModalResult::Cancel;
            check->setChecked(addMatching);
            text = label->text().toStdString();
            return result;
        });
    }

    // Two entries, each given as its grid texts, its numbers and its integer fields. The second
    // entry has a single-byte currency and a remark with a comma and quotes, so it exercises the
    // encoding and CSV quoting.
    void AddEntries() {
        WriteEntries(
            {{{"3/5/2024", "STT", "10 + 1 US$", "9", "3", "1", "45 US$", "75 mins", ""},
              {10, 1, 45, 75},
              {DateTimeToFileDate({QDate(2024, 3, 5), QTime(0, 0)}), 9, 3, 1}},
             {{"3/6/2024", "MTT", "5 + 0.5 \x80", "100", "10", "30", "0 \x80", "120 mins", "late, \"reg\""},
              {5, 0.5, 0, 120},
              {DateTimeToFileDate({QDate(2024, 3, 6), QTime(0, 0)}), 100, 10, 30}}});
    }

    // Only boxes titled "Kelvorn" count here; any other message box is ignored.
    std::vector<std::string> ErrorBoxes() const {
        std::vector<std::string> texts;
        for (const MessageBoxRequest& m : messages)
            if (m.title == "Kelvorn") texts.push_back(m.text);
        return texts;
    }
};

// The type filter set to MTT leaves only the second entry in the view, and the export writes only
// that entry.
TEST_F(CsvFormsTest, ExportWritesTheEntriesOfTheViewUnderTheSuggestedName) {
    AddEntries();
    Start();
    FormRevivEvazirirMain->ComboTourneyType->SetText("MTT");
    FormRevivEvazirirMain->CheckTourneyTypeFilter->SetChecked(true);
    std::string suggested;
    NextFile("out.csv", &suggested);
    FormRevivEvazirirMain->Exporttocsv1->trigger();

    // The dialog proposed this name before NextFile replaced it with out.csv.
    EXPECT_EQ(suggested, "kelvorn-20261217.csv");
    // The remark is quoted because of its comma, with inner quotes doubled, and "120 mins" becomes
    // the bare number 120.
    EXPECT_EQ(ReadFile("out.csv"),
              kHeading + "2024-03-06,MTT,5,0.5,\xE2\x82\xAC,100,10,30,0,120,\"late, \"\"reg\"\"\"\r\n");
    EXPECT_TRUE(ErrorBoxes().empty());
}

// A link named in the dialog stays a link: the file it names gets the entries.
TEST_F(CsvFormsTest, ExportThroughALinkWritesTheFileItNames) {
    AddEntries();
    Start();
    WriteFile("real.csv", "old");
    // link.csv points at real.csv, which starts out holding "old".
    ASSERT_TRUE(QFile::link(QStringLiteral("real.csv"), QStringLiteral("link.csv")));
    NextFile("link.csv");
    FormRevivEvazirirMain->Exporttocsv1->trigger();
    EXPECT_TRUE(ErrorBoxes().empty());
    EXPECT_TRUE(QFileInfo(QStringLiteral("link.csv")).isSymLink());
    // rfind with position 0 tests for a prefix: real.csv now begins with the heading instead of
    // "old".
    EXPECT_EQ(ReadFile("real.csv").rfind(kHeading, 0), 0u) << ReadFile("real.csv");
}

TEST_F(CsvFormsTest, ExportFailureNamesTheFile) {
    Start();
    NextFile("missing/out.csv");
    FormRevivEvazirirMain->Exporttocsv1->trigger();
    ASSERT_EQ(ErrorBoxes().size(), 1u);
    EXPECT_NE(ErrorBoxes()[0].find("missing/out.csv\": No such file or directory"), std::string::npos)
        << ErrorBoxes()[0];
}

// A FIFO with nobody at the other end: said at once, rather than the window waiting for a reader.
TEST_F(CsvFormsTest, ExportIntoAFifoThatNobodyReadsSaysSo) {
    Start();
    // The FIFO is opened by no one in the test, so an export that opens it for writing would have
    // no reader.
    ASSERT_EQ(mkfifo("pipe.csv", 0600), 0);
    NextFile("pipe.csv");
    FormRevivEvazirirMain->Exporttocsv1->trigger();
    ASSERT_EQ(ErrorBoxes().size(), 1u);
    const std::string path = QFileInfo(QStringLiteral("pipe.csv")).absoluteFilePath().toStdString();
    EXPECT_NE(ErrorBoxes()[0].find("nobody reads " + path), std::string::npos) << ErrorBoxes()[0];
    // The FIFO is still there after the export is refused.
    EXPECT_TRUE(QFileInfo(QStringLiteral("pipe.csv")).exists());
}

TEST_F(CsvFormsTest, ImportShowsTheSummaryAndAddsAsChosen) {
    AddEntries();
    const std::string csv = kHeading + "2024-03-05,STT,10,1,US$,9,3,1,45,75,again\r\n" // matches entry 1
                                       "2024-03-07,STT,10,1,US$,9,3,2,20,60,new\r\n"
                                       "2024-03-07,STT,10,1,US$,9,3,x,20,60,\r\n";
    WriteFile("in.csv", csv);
    // Both choices are checked from the same starting data, because the end of each pass rebuilds
    // it.
    for (bool addMatching : {false, true}) {
        Start();
        std::string text;
        NextFile("in.csv");
        NextSummary(text, addMatching, ModalResult::OK);
        FormRevivEvazirirMain->Importfromcsv1->trigger();

        EXPECT_EQ(
            text,
            std::string(addMatching ? "2 entries" : "1 entry") +
                " to add. 1 line refused: line 4: 'x' is not a whole number from 0 to 2147483647 (place). "
                "1 line matches an entry already here (same date, type, buy-in, place and prize) and will "
                "be " +
                (addMatching ? "added too." : "skipped."));
        // The two starting entries plus the new line, plus the matching line only when it is
        // chosen: 3 or 4.
        ASSERT_EQ(EntryCount(Master()), addMatching ? 4 : 3);
        // The row index equals the entry count, which reaches the last entry, so the line with
        // remark "new" ends up last in both passes.
        EXPECT_EQ(Master().Cells(ColRemarks, EntryCount(Master())), "new");
        EXPECT_EQ(Master().Cells(ColDate, EntryCount(Master())), "3/7/2024");
        EXPECT_EQ(FormRevivEvazirirMain->ViewTable.RowCount(), EntryCount(Master()) + 2);
        // Saved: the files hold what the table holds.
        std::string text2, binary;
        // Serializing the grid independently gives the expected contents of both data files.
        SerializeEntries(Master(), text2, binary);
        EXPECT_EQ(ReadFile("dados.kvr"), text2);
        EXPECT_EQ(ReadFile("dados.kvb"), binary);
        // Clearing `started` lets Start run again, and AddEntries rewrites the two starting
        // entries for the next pass.
        DestroyForms();
        started = false;
        AddEntries();
    }
}

TEST_F(CsvFormsTest, CancelOnTheSummaryChangesNothing) {
    AddEntries();
    Start();
    // Both data files are snapshotted together, so any change to either of them shows in the
    // comparison.
    const std::string before = ReadFile("dados.kvr") + ReadFile("dados.kvb");
    WriteFile("in.csv", kHeading + "2024-03-07,STT,10,1,US$,9,3,2,20,60,new\r\n");
    std::string text;
    NextFile("in.csv");
    NextSummary(text, true, ModalResult::Cancel);
    FormRevivEvazirirMain->Importfromcsv1->trigger();

    EXPECT_EQ(text, "1 entry to add.");
    EXPECT_EQ(EntryCount(Master()), 2);
    // The view still has 4 rows, the same 2 entries plus 2 as after Start.
    EXPECT_EQ(FormRevivEvazirirMain->ViewTable.RowCount(), 4);
    EXPECT_EQ(ReadFile("dados.kvr") + ReadFile("dados.kvb"), before);
}

TEST_F(CsvFormsTest, FailedSaveIsShownAndTheEntriesStayInMemory) {
    Start();
    WriteFile("in.csv", kHeading + "2024-03-07,STT,10,1,US$,9,3,2,20,60,new\r\n");
    // The hook throws at every file step whose name starts with "commit", which makes the save
    // fail. It is cleared after the trigger so that later file work runs normally.
    SetFileFaultHook([](const std::string& step) {
        if (step.rfind("commit", 0) == 0) throw EFileError("Cannot rename: disk gone");
    });
    std::string text;
    NextFile("in.csv");
    NextSummary(text, false, ModalResult::OK);
    FormRevivEvazirirMain->Importfromcsv1->trigger();
    SetFileFaultHook({});

    // No entries were written first, so the 1 entry counted is the imported one, kept in memory
    // although the save failed.
    EXPECT_EQ(EntryCount(Master()), 1);
    ASSERT_EQ(ErrorBoxes().size(), 1u);
    EXPECT_NE(ErrorBoxes()[0].find("could not be saved"), std::string::npos) << ErrorBoxes()[0];
    EXPECT_FALSE(FileExists("dados.kvr"));
}

// The command line reads the saved filters without a window; they must be what the window shows.
TEST_F(CsvFormsTest, SavedFiltersAreWhatTheMainWindowStartsWith) {
    // The three inputs are an empty file, a file with odd values (padded type text, a flag of 7 or
    // "x", an empty rake, a bad date), and a file with a lowercase section and an uppercase key.
    const std::string files[] = {
        "",
        "[Filters]\r\ntype_filter=1\r\ntype_str= Live "
        "\r\nbuyin_filter=7\r\nbuyin_value=2.50\r\nbuyin_rake=\r\n"
        "buyin_currency=\x80\r\ndate_from_filter=1\r\ndate_from=2/29/2024\r\ndate_to_filter=x\r\ndate_to=1/2/"
        "1500\r\n",
        "[filters]\r\nDATE_TO_FILTER=1\r\ndate_to=13/45/2024\r\nbuyin_filter=0\r\n",
    };
    for (const std::string& ini : files) {
        WriteFile("options.ini", ini);
        Start();
        // The same options.ini is read outside the window and compared field by field with the
        // window's filters; the dates are compared with == and the input is printed when they
        // differ.
        const FilterValues saved = ReadSavedFilters(TIniFile("./options.ini"));
        const FilterValues shown = FormRevivEvazirirMain->CurrentFilters();
        EXPECT_EQ(saved.typeActive, shown.typeActive);
        EXPECT_EQ(saved.buyInActive, shown.buyInActive);
        EXPECT_EQ(saved.fromActive, shown.fromActive);
        EXPECT_EQ(saved.toActive, shown.toActive);
        EXPECT_EQ(saved.typeText, shown.typeText);
        EXPECT_EQ(saved.buyInValue, shown.buyInValue);
        EXPECT_EQ(saved.buyInRake, shown.buyInRake);
        EXPECT_EQ(saved.currency, shown.currency);
        EXPECT_TRUE(saved.from == shown.from) << ini;
        EXPECT_TRUE(saved.to == shown.to) << ini;
        DestroyForms();
        started = false;
    }
}
} // namespace
