// The settings file and the list files: read into the windows at start-up, written at close.
#include "FormsFixture.h"
#include "platform/core/IniFile.h"
#include "platform/core/SafeFile.h"
#include "records/ListFiles.h"
#include <QDir>
#include <cerrno>
#include <utility>

namespace {
using KeyValues = std::vector<std::pair<std::string, std::string>>;

// Each pair becomes "key=value" and a CRLF, in the given order, matching how the settings file is
// written.
std::string Keys(const KeyValues& keys) {
    std::string s;
    for (const auto& [key, value] : keys)
        s += key + "=" + value + "\r\n";
    return s;
}

// A section heading followed by its keys, such as "[Windows]\r\ntop=10\r\n…".
std::string Section(const std::string& name, const KeyValues& keys) {
    return "[" + name + "]\r\n" + Keys(keys);
}

// The filter keys as a first close writes them, with both dates set to the given day's text.
KeyValues DefaultFilters(const std::string& today) {
    return {{"type_filter", "0"},      {"type_str", "Sit and Go"}, {"buyin_filter", "0"},
            {"buyin_value", "10"},     {"buyin_rake", "1"},        {"buyin_currency", "US$"},
            {"date_from_filter", "0"}, {"date_from", today},       {"date_to_filter", "0"},
            {"date_to", today}};
}

// The add-dialog keys that a close writes when the settings file had none.
const KeyValues kDefaultAddTourney = {{"type", "Sit and Go"},    {"buyin_value", "10"}, {"buyin_rake", "1"},
                                      {"buyin_currency", "US$"}, {"entrants", "9"},     {"itm", "3"}};
// The main window's frame taken when no place is stored: 640 by 480 at (10, 10).
const KeyValues kDefaultWindows = {{"top", "10"}, {"left", "10"}, {"width", "640"}, {"height", "480"}};

// The lists the combo boxes hold when no list file exists. The currency list includes a one-byte
// item and an empty item, and both come back unchanged after a write and a read.
std::vector<AnsiString> DesignedTypes() {
    return {"Sit and Go", "Online tournament", "Live tournament"};
}
std::vector<AnsiString> DesignedCurrencies() {
    return {"US$", "R$", "\x80", ""};
}

// Tests of reading the settings file and list files at start and writing them at close, including
// closes stopped by values that cannot be written.
class SettingsTest : public FormsTest {
  protected:
    TFormRevivEvazirirMain* Main() const { return FormRevivEvazirirMain; }
    TFormAddGame* Dialog() const { return FormAddGame; }

    // Closes the main window as the user would; true when it closed.
    bool Close() {
        // A close can be refused, for example after a write error when the answer to the question
        // is No. Visibility tells whether it happened.
        Main()->close();
        return !Main()->isVisible();
    }

    // Builds the windows again, so the files written at the last close are read back.
    void Restart() {
        DestroyForms();
        Start();
    }

    // The one error box that the last action showed.
    void ExpectErrorBox(const std::string& text) {
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].title, "Kelvorn");
        EXPECT_EQ(messages[0].text, text);
        messages.clear();
    }

    // A close whose settings could not be written: the error box, then the question, answered `answer`.
    bool CloseAfterError(const std::string& error, ModalResult answer = ModalResult::No) {
        messageAnswers = {ModalResult::OK, answer};
        const bool closed = Close();
        EXPECT_EQ(messageAnswers.size(), 0u);
        EXPECT_EQ(closed, answer == ModalResult::Yes);
        // The question is checked and removed first, which leaves the error box alone for
        // ExpectErrorBox.
        if (messages.size() == 2) {
            EXPECT_EQ(messages[1].text, "Close Kelvorn without saving its settings?");
            EXPECT_EQ(messages[1].title, "Kelvorn");
            EXPECT_EQ(messages[1].buttons, MessageBoxRequest::YesNo);
            messages.pop_back();
        }
        ExpectErrorBox(error);
        return closed;
    }

    // The "<missing>" default tells an absent key from a key stored empty.
    std::string Value(const std::string& section, const std::string& key) const {
        return TIniFile("./options.ini").ReadString(section, key, "<missing>");
    }

    // The fixture clock's date in the default short pattern, as the date keys are written.
    const std::string today = "12/17/2026";
};

// With no files at all, every control takes its built-in value and the main window takes the
// default frame.
TEST_F(SettingsTest, FirstStartInAnEmptyFolderTakesEveryDefault) {
    Start();
    TFormRevivEvazirirMain* m = Main();
    for (TCheckBox* check :
         {m->CheckTourneyTypeFilter, m->CheckBuyInFilter, m->CheckFromDateFilter, m->CheckToDateFilter})
        EXPECT_EQ(check->Checked(), false);
    // A filter's controls are enabled exactly while its box is ticked.
    for (QWidget* control :
         std::initializer_list<QWidget*>{m->ComboTourneyType, m->EditBuyIn1, m->EditBuyIn2, m->ComboCoin,
                                         m->DateTimePicker1, m->DateTimePicker2})
        EXPECT_EQ(control->isEnabled(), false);
    EXPECT_EQ(m->ComboTourneyType->Text(), "Sit and Go");
    EXPECT_EQ(m->EditBuyIn1->Text(), "10");
    EXPECT_EQ(m->EditBuyIn2->Text(), "1");
    EXPECT_EQ(m->ComboCoin->Text(), "US$");
    // Only the dates are read: each picker keeps its own time of day.
    EXPECT_EQ(m->DateTimePicker1->Value(), (TDateTime{now.date(), QTime(20, 5, 47)}));
    EXPECT_EQ(m->DateTimePicker2->Value(), (TDateTime{now.date(), QTime(0, 0)}));

    // The entry dialog is built at start and filled from the same settings, so it can be checked
    // before it is shown.
    TFormAddGame* d = Dialog();
    EXPECT_EQ(d->ComboTourneyType->Text(), "Sit and Go");
    EXPECT_EQ(d->EditBuyIn1->Text(), "10");
    EXPECT_EQ(d->EditBuyIn2->Text(), "1");
    EXPECT_EQ(d->ComboCoin->Text(), "US$");
    EXPECT_EQ(d->EditEntrants->Text(), "9");
    EXPECT_EQ(d->EditITM->Text(), "3");

    for (TComboBox* combo : {m->ComboTourneyType, d->ComboTourneyType})
        EXPECT_EQ(combo->Items(), DesignedTypes());
    for (TComboBox* combo : {m->ComboCoin, d->ComboCoin})
        EXPECT_EQ(combo->Items(), DesignedCurrencies());

    EXPECT_EQ(m->frameGeometry(), QRect(10, 10, 640, 480));
}

// The first close writes the three sections in this order and both lists with CRLF line ends. It
// writes no entry files.
TEST_F(SettingsTest, FirstCloseWritesTheThreeSectionsAndTheDesignedLists) {
    Start();
    ASSERT_TRUE(Close());
    EXPECT_EQ(messages.size(), 0u);
    EXPECT_EQ(ReadFile("options.ini"), Section("Filters", DefaultFilters(today)) +
                                           Section("AddTourney", kDefaultAddTourney) +
                                           Section("Windows", kDefaultWindows));
    EXPECT_EQ(ReadFile("types1.txt"), "Sit and Go\r\nOnline tournament\r\nLive tournament\r\n");
    EXPECT_EQ(ReadFile("types2.txt"), "US$\r\nR$\r\n\x80\r\n\r\n");
    EXPECT_EQ(FileExists("dados.kvr"), false);
    EXPECT_EQ(FileExists("dados.kvb"), false);
    // Exactly three files, hidden ones included: the settings file and the two lists, with no
    // leftover from writing them.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 3)
        << "no temporary file left";

    // What was written reads back the same.
    Restart();
    // The odd one-byte currency and the empty item survive a read, and they are written back byte
    // for byte.
    EXPECT_EQ(Dialog()->ComboCoin->Items(), DesignedCurrencies());
    ASSERT_TRUE(Close());
    EXPECT_EQ(ReadFile("types2.txt"), "US$\r\nR$\r\n\x80\r\n\r\n");
}

struct BooleanCase {
    const char* stored;
    bool checked;
    const char* name;
};

// Parameterised over the stored type_filter text: a non-zero integer ticks the box, and anything
// else leaves it clear.
class TypeFilterSetting : public SettingsTest, public ::testing::WithParamInterface<BooleanCase> {};

TEST_P(TypeFilterSetting, AnyIntegerButZeroTicksTheBoxAndEnablesItsControl) {
    WriteFile("options.ini", "[Filters]\r\ntype_filter=" + std::string(GetParam().stored) + "\r\n");
    Start();
    EXPECT_EQ(Main()->CheckTourneyTypeFilter->Checked(), GetParam().checked);
    EXPECT_EQ(Main()->ComboTourneyType->isEnabled(), GetParam().checked);
    ASSERT_TRUE(Close());
    // The close writes 1 or 0 whatever was stored, so "2", "-1", "yes" and "" do not survive.
    EXPECT_EQ(Value("Filters", "type_filter"), GetParam().checked ? "1" : "0");
}

INSTANTIATE_TEST_SUITE_P(Values, TypeFilterSetting,
                         ::testing::Values(BooleanCase{"1", true, "One"}, BooleanCase{"yes", false, "Yes"},
                                           BooleanCase{"2", true, "Two"}, BooleanCase{"-1", true, "MinusOne"},
                                           BooleanCase{"", false, "Empty"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Texts keep their stored form, empty included. Numbers are shown as stored, except the trimmed
// places-paid count, and each is rewritten in its shortest form at close.
TEST_F(SettingsTest, TextsAreReadAsTheyStandAndNumbersAreNormalisedAtClose) {
    WriteFile(
        "options.ini",
        Section("Filters", {{"type_str", ""}, {"buyin_currency", "EUR"}, {"buyin_rake", "0.50"}}) +
            Section("AddTourney",
                    {{"type", "Freeroll"}, {"buyin_value", "010"}, {"entrants", "0009"}, {"itm", " 12 "}}));
    Start();
    EXPECT_EQ(Main()->ComboTourneyType->Text(), "") << "present but empty is not the default";
    EXPECT_EQ(Main()->ComboCoin->Text(), "EUR");
    EXPECT_EQ(Main()->EditBuyIn2->Text(), "0.50");
    EXPECT_EQ(Dialog()->ComboTourneyType->Text(), "Freeroll") << "a type that is not in the list still shows";
    EXPECT_EQ(Dialog()->ComboTourneyType->Items(), DesignedTypes());
    EXPECT_EQ(Dialog()->EditBuyIn1->Text(), "010");
    EXPECT_EQ(Dialog()->EditEntrants->Text(), "0009");
    // " 12 " with spaces is shown without them.
    EXPECT_EQ(Dialog()->EditITM->Text(), "12");

    ASSERT_TRUE(Close());
    EXPECT_EQ(Value("Filters", "type_str"), "");
    // "0.50" becomes 0.5, "010" becomes 10 and "0009" becomes 9 when written.
    EXPECT_EQ(Value("Filters", "buyin_rake"), "0.5");
    EXPECT_EQ(Value("AddTourney", "type"), "Freeroll");
    EXPECT_EQ(Value("AddTourney", "buyin_value"), "10");
    EXPECT_EQ(Value("AddTourney", "entrants"), "9");
    EXPECT_EQ(Value("AddTourney", "itm"), "12");
}

// With a comma locale, "2,50" reads and is written back as 2,5. "1E20" keeps its exponent form,
// and the date follows the locale's short pattern.
TEST_F(SettingsTest, NumbersAreWrittenWithTheUsersDecimalSeparator) {
    SetUserLocale(UserLocale{',', QStringLiteral("dd.MM.yyyy")});
    WriteFile("options.ini", Section("Filters", {{"buyin_value", "2,50"}, {"buyin_rake", "1E20"}}));
    Start();
    ASSERT_TRUE(Close());
    EXPECT_EQ(Value("Filters", "buyin_value"), "2,5");
    EXPECT_EQ(Value("Filters", "buyin_rake"), "1E20");
    EXPECT_EQ(Value("Filters", "date_from"), "17.12.2026");
}

// The keys are written one by one, so a close that fails on buyin_value leaves the three keys
// before it written. The lists are not reached.
TEST_F(SettingsTest, EmptyBuyInValueStopsTheCloseAfterTheKeysBeforeIt) {
    WriteFile("options.ini", "[Filters]\r\nbuyin_value=\r\n");
    Start();
    EXPECT_EQ(Main()->EditBuyIn1->Text(), "");

    CloseAfterError("'' is not a valid floating point value (the Buy-in filter's value).");
    // The existing empty buyin_value line keeps its place, and the newly added keys follow it.
    EXPECT_EQ(ReadFile("options.ini"),
              "[Filters]\r\nbuyin_value=\r\ntype_filter=0\r\ntype_str=Sit and Go\r\nbuyin_filter=0\r\n");
    EXPECT_EQ(FileExists("types1.txt"), false);
    EXPECT_EQ(FileExists("types2.txt"), false);

    // Corrected, the window closes.
    Main()->EditBuyIn1->SetText(" 12.0 ");
    ASSERT_TRUE(Close());
    EXPECT_EQ(messages.size(), 0u);
    EXPECT_EQ(Value("Filters", "buyin_value"), "12");
    EXPECT_EQ(FileExists("types2.txt"), true);
}

// The failure on entrants stops the close there. Filters and AddTourney keys up to type take their
// new values, while later keys and the Windows section keep what the file had.
TEST_F(SettingsTest, EmptyEntrantsKeepTheLaterKeysAndTheListsAsTheyWere) {
    const KeyValues oldAddTourney = {{"type", "Live tournament"}, {"buyin_value", "5"}, {"buyin_rake", "0.5"},
                                     {"buyin_currency", "R$"},    {"entrants", "6"},    {"itm", "2"}};
    const KeyValues oldWindows = {{"top", "20"}, {"left", "30"}, {"width", "700"}, {"height", "500"}};
    WriteFile("options.ini", Section("Filters", DefaultFilters(today)) +
                                 Section("AddTourney", oldAddTourney) + Section("Windows", oldWindows));
    WriteFile("types1.txt", "A\nB\n");
    Start();
    Main()->EditBuyIn1->SetText("7");
    Dialog()->ComboTourneyType->SetText("Online tournament");
    Dialog()->EditEntrants->SetText("");
    Main()->move(40, 50);

    CloseAfterError("'' is not a valid integer value (the entry dialog's Entrants).");
    KeyValues filters = DefaultFilters(today);
    // Index 3 is buyin_value, the one filter changed before the close.
    filters[3].second = "7";
    const KeyValues addTourney = {{"type", "Online tournament"}, {"buyin_value", "5"}, {"buyin_rake", "0.5"},
                                  {"buyin_currency", "R$"},      {"entrants", "6"},    {"itm", "2"}};
    EXPECT_EQ(ReadFile("options.ini"), Section("Filters", filters) + Section("AddTourney", addTourney) +
                                           Section("Windows", oldWindows));
    EXPECT_EQ(ReadFile("types1.txt"), "A\nB\n");
    // types1.txt keeps its LF-only lines, because the lists are written only after every key.
    EXPECT_EQ(FileExists("types2.txt"), false);
    EXPECT_EQ(Main()->isVisible(), true);
}

// A stored date is read with the current short pattern. The same text is readable under the
// default pattern, but not under dd.MM.yyyy, and then the picker falls back to today.
TEST_F(SettingsTest, DateWrittenUnderOneShortDatePatternIsTodayUnderAnother) {
    Start();
    Main()->DateTimePicker1->SetDate(QDate(2026, 3, 5));
    ASSERT_TRUE(Close());
    EXPECT_EQ(Value("Filters", "date_from"), "3/5/2026");

    Restart();
    EXPECT_EQ(Main()->DateTimePicker1->Value(), (TDateTime{QDate(2026, 3, 5), QTime(20, 5, 47)}));
    ASSERT_TRUE(Close());

    SetUserLocale(UserLocale{'.', QStringLiteral("dd.MM.yyyy")});
    Restart();
    EXPECT_EQ(Main()->DateTimePicker1->Value(), (TDateTime{now.date(), QTime(20, 5, 47)}));
    EXPECT_EQ(Main()->DateTimePicker2->Value(), (TDateTime{now.date(), QTime(0, 0)}));
}

// A stored frame as four texts, the frame expected on screen after start, and the test name.
struct PlaceCase {
    const char* top;
    const char* left;
    const char* width;
    const char* height;
    QRect frame;
    const char* name;
};

class WindowPlace : public SettingsTest, public ::testing::WithParamInterface<PlaceCase> {};

// The stored frame is brought onto the single 800 by 800 screen, and the frame that comes up is
// written back at close.
TEST_P(WindowPlace, StoredPlaceComesUpWhollyOnTheScreenAndTheSizeNoSmallerThanTheMinimum) {
    const PlaceCase& c = GetParam();
    WriteFile(
        "options.ini",
        Section("Windows", {{"top", c.top}, {"left", c.left}, {"width", c.width}, {"height", c.height}}));
    Start();
    EXPECT_EQ(Main()->frameGeometry(), c.frame);
    ASSERT_TRUE(Close());
    EXPECT_EQ(Value("Windows", "top"), std::to_string(c.frame.top()));
    EXPECT_EQ(Value("Windows", "left"), std::to_string(c.frame.left()));
    EXPECT_EQ(Value("Windows", "width"), std::to_string(c.frame.width()));
    EXPECT_EQ(Value("Windows", "height"), std::to_string(c.frame.height()));
}

// Worked cases: 300 by 100 is raised to the 640 by 480 minimum. A frame at left 300, top 500 and
// 700 by 520 is moved to 800 − 700 = 100 and 800 − 520 = 280. A frame off every screen is centred
// at ((800 − 700) / 2, (800 − 520) / 2) = (50, 140). A frame larger than the screen is cut to 800
// by 800.
INSTANTIATE_TEST_SUITE_P(
    Values, WindowPlace,
    ::testing::Values(PlaceCase{"100", "50", "300", "100", QRect(50, 100, 640, 480), "SmallSizeRaised"},
                      // The offscreen platform's one screen is 800 x 800.
                      PlaceCase{"-20", "-300", "700", "520", QRect(0, 0, 700, 520), "PartlyOffScreenMovedOnIt"},
                      PlaceCase{"500", "300", "700", "520", QRect(100, 280, 700, 520), "PartlyBelowMovedOnIt"},
                      PlaceCase{"-20", "-3000", "700", "520", QRect(50, 140, 700, 520), "OffEveryScreen"},
                      PlaceCase{"100", "100", "1276", "934", QRect(0, 0, 800, 800), "LargerThanTheScreen"},
                      PlaceCase{"2147483647", "-2147483648", "2147483647", "2147483647",
                                QRect(0, 0, 800, 800), "Overflowing"},
                      PlaceCase{"top", "", "800", "-1", QRect(0, 10, 800, 480), "Unreadable"}),
    [](const auto& info) { return std::string(info.param.name); });

// A minimised window writes its normal frame, not the minimised one, so the stored place is kept.
TEST_F(SettingsTest, MinimisedWindowStoresItsNormalOuterFrame) {
    const KeyValues place = {{"top", "40"}, {"left", "60"}, {"width", "700"}, {"height", "500"}};
    WriteFile("options.ini", Section("Windows", place));
    Start();
    Main()->showMinimized();
    ASSERT_EQ(Main()->isMinimized(), true);
    ASSERT_TRUE(Close());
    for (const auto& [key, value] : place)
        EXPECT_EQ(Value("Windows", key), value) << key;
}

// A list file's bytes, the items expected from them, the bytes written back at close, and the test
// name.
struct ListCase {
    const char* stored;
    std::vector<AnsiString> entries;
    const char* written;
    const char* name;
};

class ListFileSetting : public SettingsTest, public ::testing::WithParamInterface<ListCase> {};

// One list file fills the main window's and the dialog's combo boxes. The saved text of each combo
// is kept even when the list lacks it.
TEST_P(ListFileSetting, ListFileFillsBothComboBoxesAndIsWrittenBackWithCrLf) {
    WriteFile("types1.txt", GetParam().stored);
    WriteFile("types2.txt", GetParam().stored);
    Start();
    for (TComboBox* combo :
         {Main()->ComboTourneyType, Dialog()->ComboTourneyType, Main()->ComboCoin, Dialog()->ComboCoin})
        EXPECT_EQ(combo->Items(), GetParam().entries);
    EXPECT_EQ(Main()->ComboTourneyType->Text(), "Sit and Go");
    EXPECT_EQ(Dialog()->ComboCoin->Text(), "US$");
    ASSERT_TRUE(Close());
    EXPECT_EQ(ReadFile("types1.txt"), GetParam().written);
    EXPECT_EQ(ReadFile("types2.txt"), GetParam().written);
}

// LF, CR and CRLF all end a line, and a blank line gives an empty item, but a final break adds no
// item. The one-line file without a break is written back as it was, and an empty file gives an
// empty list and an empty file.
INSTANTIATE_TEST_SUITE_P(
    Values, ListFileSetting,
    ::testing::Values(ListCase{"EUR", {"EUR"}, "EUR", "OneLineWithoutBreak"},
                      ListCase{"A\nB\n\nC\n", {"A", "B", "", "C"}, "A\r\nB\r\n\r\nC\r\n", "LfOnly"},
                      ListCase{"x\ry\r\n\r\n", {"x", "y", ""}, "x\r\ny\r\n\r\n", "CrAndCrLf"},
                      ListCase{"", {}, "", "Empty"}),
    [](const auto& info) { return std::string(info.param.name); });

// Comments, unknown sections and keys are kept. Names match without regard to case, so the
// lowercase section is reused, and the keys it lacks are appended after its own.
TEST_F(SettingsTest, UnknownSectionsAndKeysSurviveAClose) {
    const std::string other = "; kept\r\n[Other]\r\nkey = some value\r\n\r\n";
    WriteFile("options.ini", other + "[filters]\r\nTYPE_FILTER=1\r\nzoom=3\r\n");
    Start();
    EXPECT_EQ(Main()->CheckTourneyTypeFilter->Checked(), true) << "names match without regard to case";
    ASSERT_TRUE(Close());
    KeyValues filters = DefaultFilters(today);
    filters.erase(filters.begin());
    EXPECT_EQ(ReadFile("options.ini"), other + "[filters]\r\nTYPE_FILTER=1\r\nzoom=3\r\n" + Keys(filters) +
                                           Section("AddTourney", kDefaultAddTourney) +
                                           Section("Windows", kDefaultWindows));
}

// A settings file that cannot be written stops the close before the lists and leaves the window
// open. The second case fails in the step that prepares the file, and it creates no file.
TEST_F(SettingsTest, SettingsFileThatCannotBeReadOrWrittenKeepsTheProgramOpen) {
    Start();
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("options.ini")));
    CloseAfterError("Unable to write to ./options.ini.");
    EXPECT_EQ(FileExists("types1.txt"), false);

    ASSERT_TRUE(QDir(folder.path()).rmdir(QStringLiteral("options.ini")));
    SetFileFaultHook([](const std::string& step) {
        if (step == "prepare ./options.ini") throw EFileError("disk full", ENOSPC);
    });
    CloseAfterError("Unable to write to ./options.ini.");
    SetFileFaultHook({});
    EXPECT_EQ(FileExists("options.ini"), false);
    EXPECT_EQ(FileExists("types1.txt"), false);

    // Once the directory and the hook are gone, the close succeeds.
    ASSERT_TRUE(Close());
}

// The lists are written after every key, so a list that cannot be created stops the close there.
// The Windows keys are already in the settings file, and types2.txt is never reached.
TEST_F(SettingsTest, ListFileThatCannotBeCreatedStopsTheCloseThere) {
    Start();
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("types1.txt")));
    Main()->move(70, 80);
    messageAnswers = {ModalResult::OK, ModalResult::No};
    EXPECT_EQ(Close(), false);
    ASSERT_EQ(messages.size(), 2u);
    const std::string prefix =
        "Cannot create file \"" + QDir(folder.path()).absoluteFilePath("types1.txt").toStdString() + "\". ";
    EXPECT_EQ(messages[0].text.substr(0, prefix.size()), prefix);
    EXPECT_EQ(FileExists("types2.txt"), false);
    // Every key was written before the lists, and stays written.
    EXPECT_EQ(Value("Windows", "left"), "70");
    EXPECT_EQ(Value("Windows", "top"), "80");
}

// A way to make the close fail after start, the error it must report, and the AddTourney keys the
// failed close leaves.
struct CloseFailureCase {
    const char* name;
    const char* error;
    std::function<void(SettingsTest&)> breakIt; // after the start
    KeyValues addTourneyWritten;                // the section as the failed close leaves it
};

class CloseAfterFailure : public SettingsTest, public ::testing::WithParamInterface<CloseFailureCase> {};

// Yes to the question closes: the entries were saved when they changed, and the settings file keeps
// what the close wrote before the failure.
TEST_P(CloseAfterFailure, YesClosesWithTheEntriesAndTheSettingsWrittenBeforeTheFailure) {
    StoredEntry entry;
    entry.texts = {"7/1/2006", "Sit and Go", "10 + 1 US$", "9", "3", "2", "36 US$", "50 mins", ""};
    entry.amounts = {10, 1, 36, 50};
    // Answering Yes after a failed close still closes. The entry files are left as written, the
    // settings file keeps only what was written before the failure, and the Windows section is
    // never reached.
    entry.counts = {int64_t(13537) << 16, 9, 3, 2};
    WriteEntries({entry});
    const std::string text = ReadFile("dados.kvr"), binary = ReadFile("dados.kvb");
    WriteFile("options.ini", "[AddTourney]\r\nbuyin_value=0.5\r\n");
    SetUserLocale(UserLocale{',', QStringLiteral("dd.MM.yyyy")});
    Start();
    GetParam().breakIt(*this);

    EXPECT_EQ(CloseAfterError(GetParam().error, ModalResult::Yes), true);
    SetFileFaultHook({});
    EXPECT_EQ(ReadFile("dados.kvr"), text);
    EXPECT_EQ(ReadFile("dados.kvb"), binary);
    EXPECT_EQ(FileExists("types1.txt"), false);
    {
        const TIniFile ini("./options.ini");
        for (const auto& [key, value] : GetParam().addTourneyWritten)
            EXPECT_EQ(ini.ReadString("AddTourney", key, "<missing>"), value) << key;
        EXPECT_EQ(Value("Windows", "top"), "<missing>");
    }
}

// Under the comma locale, the stored "0.5" cannot be read back at close, so buyin_value stays and
// entrants is never written. Emptying places paid fails one key later, after entrants 9 has been
// written. A failure while preparing the file writes nothing.
INSTANTIATE_TEST_SUITE_P(
    Values, CloseAfterFailure,
    ::testing::Values(
        CloseFailureCase{"NumberOfAnotherLocale",
                         "'0.5' is not a valid floating point value (the entry dialog's Buy-in).",
                         [](SettingsTest&) {},
                         {{"type", "Sit and Go"}, {"buyin_value", "0.5"}, {"entrants", "<missing>"}}},
        CloseFailureCase{"EmptyPlacesPaid",
                         "'' is not a valid integer value (the entry dialog's In the money).",
                         [](SettingsTest&) {
                             FormAddGame->EditBuyIn1->SetText("2,5");
                             FormAddGame->EditITM->SetText("");
                         },
                         {{"buyin_value", "2,5"}, {"entrants", "9"}, {"itm", "<missing>"}}},
        CloseFailureCase{"FolderNotWritable",
                         "Unable to write to ./options.ini.",
                         [](SettingsTest&) {
                             FormAddGame->EditBuyIn1->SetText("2,5");
                             SetFileFaultHook([](const std::string& step) {
                                 if (step == "prepare ./options.ini") throw EFileError("read-only", EROFS);
                             });
                         },
                         {{"buyin_value", "0.5"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A folder in place of a file cannot be read, for root too.
class FileUnreadableAtStart : public SettingsTest, public ::testing::WithParamInterface<const char*> {};

// A folder where a settings or list file should be stops the start with a message naming its
// absolute path. FormAddCurrencyStrings is never built.
TEST_P(FileUnreadableAtStart, StartEndsWithAMessageNamingTheFileAndSayingKelvornWillClose) {
    ASSERT_TRUE(QDir(folder.path()).mkdir(QString::fromLatin1(GetParam())));
    std::string error;
    try {
        CreateForms();
    } catch (const Exception& e) {
        error = e.Message();
    }
    started = true; // the windows built so far go again
    EXPECT_EQ(error, "Kelvorn cannot start: \"" +
                         QDir(folder.path()).absoluteFilePath(GetParam()).toStdString() +
                         "\" cannot be read: Is a directory. Kelvorn will close.");
    EXPECT_EQ(FormAddCurrencyStrings, nullptr);
}

// The test names are the parameter indices, since the file names are not valid test names.
INSTANTIATE_TEST_SUITE_P(Files, FileUnreadableAtStart,
                         ::testing::Values("options.ini", "types1.txt", "types2.txt"),
                         [](const auto& info) { return std::to_string(info.index); });
} // namespace
