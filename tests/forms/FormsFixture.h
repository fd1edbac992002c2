#pragma once
// Builds the six windows in a folder of their own, with a fixed locale and clock, every modal window
// and message box answered by the test.
#include "app/Startup.h"
#include "forms/About.h"
#include "forms/AddTourney.h"
#include "forms/Adder.h"
#include "forms/AdderCur.h"
#include "forms/Backer.h"
#include "forms/PokerMain.h"
#include "platform/core/DateTime.h"
#include "platform/core/Locale.h"
#include "platform/ui/Dialogs.h"
#include <QDir>
#include <QTemporaryDir>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// What a showing of the entry dialog puts into its fields.
struct Fields {
    AnsiString type = "Sit and Go", buyIn = "10", rake = "1", currency = "US$", entrants = "9", itm = "3";
    QDate date{2026, 3, 15};
    AnsiString placed = "2", prize = "36", time = "75", remark;
};
void PutFields(TFormAddGame& dialog, const Fields& fields);

// An entry as the data files hold it.
struct StoredEntry {
    std::vector<AnsiString> texts;
    EntryAmounts amounts;
    EntryCounts counts;
};

class FormsTest : public ::testing::Test {
  protected:
    using ModalStep = std::function<ModalResult(QDialog&)>;

    void SetUp() override;
    void TearDown() override;

    // Creates the windows, as the program's start does.
    void Start();
    bool started = false;

    // Files of the working folder.
    void WriteFile(const std::string& name, const std::string& bytes);
    std::string ReadFile(const std::string& name) const;
    bool FileExists(const std::string& name) const;
    // The data files that the program finds at its start.
    void WriteEntries(const std::vector<StoredEntry>& entries);

    // The next modal showings and message boxes are answered in this order. A showing with no step left
    // fails the test and is cancelled; a message box with no answer left is answered OK (or Yes).
    std::deque<ModalStep> modalSteps;
    std::deque<ModalResult> messageAnswers;
    std::vector<MessageBoxRequest> messages; // every message box shown, in order
    std::vector<std::string> modalTitles;     // the caption of every modal showing, in order

    // The clock's "now".
    QDateTime now{QDate(2026, 12, 17), QTime(9, 30, 0)};

    QTemporaryDir folder;
    QString previousFolder;
};

// Types into the focused widget of `w` as a user would (for input rules and change events).
void TypeText(QWidget* w, const QString& text);
