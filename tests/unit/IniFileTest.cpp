/*
 * Tests TIniFile against files that each test writes byte for byte into a fresh temporary folder
 * with Put and reads back with Bytes. The constructor reads the file, so Put must come before a
 * TIniFile is made. Reads go through ReadString, ReadInteger and ReadBool. Writes are seen at once
 * by reads but reach disk only through UpdateFile. The checks cover how names, blanks, quotes and
 * duplicates are read, which lines a write leaves untouched, and how a failed read or write is
 * reported.
 */
#include "platform/core/IniFile.h"
#include "platform/core/Exception.h"
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace {
class IniFileTest : public ::testing::Test {
  protected:
    // The default name is what Put and Bytes always use; other names are only built where a test
    // passes one, as a path under a folder that does not exist.
    std::string Path(const std::string& name = "options.ini") const {
        return dir.path().toStdString() + "/" + name;
    }

    // Binary mode keeps CRLF and LF bytes exactly as given. The temporary stream is flushed and
    // closed at the end of the statement, before any TIniFile opens the file.
    void Put(const std::string& bytes) const { std::ofstream(Path(), std::ios::binary) << bytes; }

    std::string Bytes() const {
        std::ifstream in(Path(), std::ios::binary);
        // The whole file is read raw so that line endings are compared byte for byte.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Each test gets its own folder, so no options.ini exists until a test writes one.
    QTemporaryDir dir;
};

// One lookup: the section and key asked for, the default handed to ReadString, and the string it
// must return.
struct ReadCase {
    const char* section;
    const char* key;
    const char* defaultValue;
    const char* expected;
};

TEST_F(IniFileTest, ReadStringFollowsTheProfileRules) {
    // CRLF lines, LF-only lines and a second section whose name differs from the first only in
    // case feed the table below.
    Put("; a comment\r\n"
        "[Filters]\r\n"
        "type_filter=1\r\n"
        "type_str=\r\n"
        "  Buyin_Value  =  10.5  \r\n"
        "spaced=a  b\t\r\n"
        "quoted=\"  a b  \"\r\n"
        "single='x'\r\n"
        "lone=\"\r\n"
        "mismatched=\"x'\r\n"
        "novalue\r\n"
        "dup=first\r\n"
        "dup=second\r\n"
        "[Other]\n"
        "k=v\n"
        "[filters]\n"
        "late=1\n");
    TIniFile ini(Path());
    const ReadCase cases[] = {
        {"Filters", "type_filter", "0", "1"},
        {"FILTERS", "TYPE_FILTER", "0", "1"},      // names match without regard to case
        {"Filters", "type_str", "Sit and Go", ""}, // present but empty: not the default
        {"Filters", "missing", "dflt", "dflt"},
        {"Missing", "type_filter", "dflt", "dflt"},
        {"Filters", "buyin_value", "", "10.5"},     // blanks around names and values
        {" Filters ", " buyin_value ", "", "10.5"}, // ... and around the names asked for
        {"Filters", "spaced", "", "a  b"},          // inner blanks stay
        {"Filters", "quoted", "", "  a b  "},       // enclosing quotes go, what they hold stays
        {"Filters", "single", "", "x"},
        {"Filters", "lone", "", "\""},
        {"Filters", "mismatched", "", "\"x'"},
        {"Filters", "novalue", "dflt", "dflt"}, // a line without "=" holds no value
        {"Filters", "dup", "", "first"},
        {"Other", "k", "", "v"},             // LF-only lines
        {"Filters", "k", "dflt", "dflt"},    // a key of another section
        {"Filters", "late", "dflt", "dflt"}, // only the first section of a name counts
        {"Missing", "key", "abc  ", "abc"},  // a default's trailing blanks are dropped
    };
    // The section and key are streamed into a failure, so it names the case that broke.
    for (const ReadCase& c : cases)
        EXPECT_EQ(ini.ReadString(c.section, c.key, c.defaultValue), c.expected) << c.section << "/" << c.key;
}

TEST_F(IniFileTest, ReadIntegerAndReadBoolFallBackToTheDefaultOnNonIntegers) {
    // " -12 " has blanks around the number and still reads as -12; "1.0", "yes" and an empty value
    // are not integers.
    Put("[F]\r\none=1\r\ntwo=2\r\nzero=0\r\nyes=yes\r\nempty=\r\nneg= -12 \r\nfloat=1.0\r\n");
    TIniFile ini(Path());
    struct Case {
        const char* key;
        int asInteger; // with default 7
        bool asBool;   // with default true
    };
    // As a bool, 0 is false and any other integer is true; a value that is not an integer gives
    // the default, as a missing key does.
    const Case cases[] = {{"one", 1, true},   {"two", 2, true},   {"zero", 0, false}, {"yes", 7, true},
                          {"empty", 7, true}, {"neg", -12, true}, {"float", 7, true}, {"missing", 7, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(ini.ReadInteger("F", c.key, 7), c.asInteger) << c.key;
        EXPECT_EQ(ini.ReadBool("F", c.key, true), c.asBool) << c.key;
    }
    // With a false default "yes" reads false, which shows that words are not taken as true.
    EXPECT_EQ(ini.ReadBool("F", "yes", false), false);
}

TEST_F(IniFileTest, MissingFileReadsDefaultsAndIsNotCreatedWithoutWrites) {
    TIniFile ini(Path());
    EXPECT_EQ(ini.ReadString("Filters", "type_str", "Sit and Go"), "Sit and Go");
    EXPECT_EQ(ini.ReadInteger("Windows", "width", 640), 640);
    // With nothing written, UpdateFile has nothing to do and no file is created.
    ini.UpdateFile();
    EXPECT_EQ(std::filesystem::exists(Path()), false);
}

TEST_F(IniFileTest, LongValuesAreCutTo2047Bytes) {
    const std::string value(3000, 'x');
    Put("[S]\r\nk=" + value + "\r\n");
    TIniFile ini(Path());
    // Only the first 2047 of the 3000 bytes come back.
    EXPECT_EQ(ini.ReadString("S", "k", ""), value.substr(0, 2047));
}

TEST_F(IniFileTest, FreshFileGetsTheSectionsInTheOrderWritten) {
    TIniFile ini(Path());
    ini.WriteBool("Filters", "type_filter", false);
    ini.WriteString("Filters", "type_str", "Sit and Go");
    ini.WriteString("AddTourney", "type", "Live tournament");
    ini.WriteInteger("AddTourney", "entrants", 9);
    ini.WriteInteger("Windows", "top", 10);
    ini.WriteInteger("Windows", "left", -5);
    EXPECT_EQ(ini.ReadString("addtourney", "TYPE", ""), "Live tournament"); // writes are seen at once
    EXPECT_EQ(std::filesystem::exists(Path()), false);                      // ... but only in memory
    ini.UpdateFile();
    // A new file gets CRLF endings, its sections in the order they were first written, keys in
    // write order, false written as 0, and no blank lines between sections.
    EXPECT_EQ(Bytes(), "[Filters]\r\ntype_filter=0\r\ntype_str=Sit and Go\r\n"
                       "[AddTourney]\r\ntype=Live tournament\r\nentrants=9\r\n"
                       "[Windows]\r\ntop=10\r\nleft=-5\r\n");
    // A second instance reads the written file, so a negative integer survives the round trip.
    TIniFile again(Path());
    EXPECT_EQ(again.ReadInteger("Windows", "left", 0), -5);
}

TEST_F(IniFileTest, WritesKeepEveryOtherLineByteForByte) {
    Put("; kept\r\n"
        "[Filters]\r\n"
        "  Type_Filter = 1\r\n"
        "unknown=keep me\r\n"
        "\r\n"
        "[Custom]\n"
        "x = 1 \n"
        "[AddTourney]\r\n"
        "type=Live\r\n"
        "\r\n"
        "\r\n");
    TIniFile ini(Path());
    ini.WriteString("filters", "type_filter", "0"); // replaced in place, the file's spelling kept
    ini.WriteString("Filters", "type_str", "abc");  // added at the end of its section
    ini.WriteString("AddTourney", "itm", "3");      // before the section's trailing blank lines
    ini.WriteString("Windows", "top", "10");        // a new section at the end of the file
    ini.UpdateFile();
    // Only the replaced line loses its blanks around the name and value; the LF-only lines, the
    // unknown key and the trailing blank lines stay byte for byte, while added lines use CRLF.
    EXPECT_EQ(Bytes(), "; kept\r\n"
                       "[Filters]\r\n"
                       "Type_Filter=0\r\n"
                       "unknown=keep me\r\n"
                       "type_str=abc\r\n"
                       "\r\n"
                       "[Custom]\n"
                       "x = 1 \n"
                       "[AddTourney]\r\n"
                       "type=Live\r\n"
                       "itm=3\r\n"
                       "\r\n"
                       "\r\n"
                       "[Windows]\r\n"
                       "top=10\r\n");
}

TEST_F(IniFileTest, AnUnterminatedLastLineIsEndedBeforeAnythingFollowsIt) {
    // The last line has no line break.
    Put("[S]\r\na=1");
    {
        TIniFile ini(Path());
        ini.WriteString("S", "b", "2");
        ini.UpdateFile();
    }
    // A CRLF is added after "a=1" before the new key's line.
    EXPECT_EQ(Bytes(), "[S]\r\na=1\r\nb=2\r\n");

    Put("[S]\r\na=1");
    {
        TIniFile ini(Path());
        ini.WriteString("T", "k", "v");
        ini.UpdateFile();
    }
    EXPECT_EQ(Bytes(), "[S]\r\na=1\r\n[T]\r\nk=v\r\n");
}

TEST_F(IniFileTest, AFileThatCannotBeReadRaises) {
    // A folder at the file's path makes the constructor's read fail.
    std::filesystem::create_directory(Path());
    EXPECT_THROW(TIniFile{Path()}, EFileError);
}

TEST_F(IniFileTest, AFailedWriteNamesTheFileAsGivenAndKeepsTheChanges) {
    TIniFile ini(Path());
    ini.WriteString("Filters", "type_filter", "1");
    // The folder is made after construction, so only UpdateFile meets it.
    std::filesystem::create_directory(Path()); // something that is no file now stands in the way
    try {
        ini.UpdateFile();
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Unable to write to " + Path());
    }
    // The change is still marked as unsaved, so once the folder is gone a second UpdateFile writes
    // it.
    EXPECT_EQ(ini.Modified(), true);
    std::filesystem::remove(Path());
    ini.UpdateFile(); // the user can try again
    EXPECT_EQ(Bytes(), "[Filters]\r\ntype_filter=1\r\n");
}

TEST_F(IniFileTest, AFileInAMissingFolderCannotBeWritten) {
    // The folder "missing" is never created.
    const std::string path = Path("missing") + "/options.ini";
    TIniFile ini(path);
    ini.UpdateFile(); // nothing written yet: nothing to do
    ini.WriteString("S", "k", "v");
    try {
        ini.UpdateFile();
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Unable to write to " + path);
    }
}

TEST_F(IniFileTest, AReadOnlyFileIsRefusedAndLeftAsItWas) {
    // A process running as root ignores the read-only bits, so the test cannot fail a write there.
    if (geteuid() == 0) GTEST_SKIP() << "root writes to read-only files";
    Put("[S]\r\nk=old\r\n");
    // Write permission is removed; UpdateFile must throw and leave the old bytes in place.
    chmod(Path().c_str(), 0444);
    TIniFile ini(Path());
    ini.WriteString("S", "k", "new");
    EXPECT_THROW(ini.UpdateFile(), Exception);
    EXPECT_EQ(Bytes(), "[S]\r\nk=old\r\n");
}
} // namespace
