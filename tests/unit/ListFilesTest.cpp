/*
 * Tests the list-file helpers. NormaliseLineBreaks turns every kind of line break into CRLF, and
 * ListEntries splits such text into entries. ReadListFile fills a string from disk with its breaks
 * normalised, returning false and leaving the string alone when there is no file. WriteListFile
 * stores the text unchanged. A file that cannot be opened or created raises EFileError naming its
 * absolute path and the system's reason. The fixture writes and reads raw bytes in a temporary
 * folder.
 */
#include "records/ListFiles.h"
#include "platform/core/Exception.h"
#include <QDir>
#include <QTemporaryDir>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace {
class ListFilesTest : public ::testing::Test {
  protected:
    // The default name is the file that Put and Bytes use.
    std::string Path(const std::string& name = "types2.txt") const {
        return dir.path().toStdString() + "/" + name;
    }
    // The absolute path as the messages show it.
    std::string FullPath(const std::string& name = "types2.txt") const {
        // The temporary folder's absolute path joined with the name: what the messages must show,
        // even when the helpers are handed a relative name.
        return QDir(dir.path()).absoluteFilePath(QString::fromStdString(name)).toStdString();
    }

    // Binary mode, so the bytes given reach the file with their line breaks as they are.
    void Put(const std::string& bytes) const { std::ofstream(Path(), std::ios::binary) << bytes; }

    std::string Bytes() const {
        std::ifstream in(Path(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    QTemporaryDir dir;
};

TEST(ListText, EveryKindOfLineBreakBecomesCrLf) {
    // A lone CR or LF becomes CRLF and an existing CRLF stays one break. LF followed by CR is two
    // breaks, not a pair. A byte above 0x7F passes through unchanged.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"a\nb", "a\r\nb"},
        {"a\rb\r", "a\r\nb\r\n"},
        {"a\r\n\r\nb", "a\r\n\r\nb"},
        {"\n\r", "\r\n\r\n"}, // LF then CR: two breaks, not one
        {"\r\r\n", "\r\n\r\n"},
        {"\x80\n", "\x80\r\n"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(NormaliseLineBreaks(in), out) << in;
}

TEST(ListText, AFinalLineBreakStartsNoEntryButAnEmptyLineBeforeItIs) {
    using V = std::vector<AnsiString>;
    // A final CRLF ends the last entry without starting another, but a break with nothing before
    // it is one empty entry; kDesignedCurrenciesText therefore ends in an empty entry.
    const std::pair<std::string, V> cases[] = {
        {"", V{}},
        {"EUR", V{"EUR"}},
        {"EUR\r\n", V{"EUR"}},
        {"\r\n", V{""}},
        {"a\r\n\r\n", V{"a", ""}},
        {"a\r\n\r\nb", V{"a", "", "b"}},
        {kDesignedTypesText, V{"Sit and Go", "Online tournament", "Live tournament"}},
        {kDesignedCurrenciesText, V{"US$", "R$", "\x80", ""}},
    };
    for (const auto& [text, entries] : cases)
        EXPECT_EQ(ListEntries(text), entries) << text;
}

TEST_F(ListFilesTest, AMissingFileLeavesTheTextAlone) {
    // On false the caller keeps the text it already had.
    AnsiString memo = kDesignedTypesText;
    EXPECT_EQ(ReadListFile(Path(), memo), false);
    EXPECT_EQ(memo, kDesignedTypesText);
}

TEST_F(ListFilesTest, ReadingNormalisesLineBreaksAndKeepsEveryOtherByte) {
    // Each case replaces "old" completely, even when the file is empty.
    const std::pair<std::string, std::string> cases[] = {
        {"US$\nR$\n\x80\n\n", "US$\r\nR$\r\n\x80\r\n\r\n"}, // LF only
        {"US$\rR$\r", "US$\r\nR$\r\n"},                     // CR only
        {"EUR", "EUR"},                                     // one line, no final break
        {"", ""},                                           // an empty list
    };
    for (const auto& [bytes, text] : cases) {
        Put(bytes);
        AnsiString memo = "old";
        EXPECT_EQ(ReadListFile(Path(), memo), true);
        EXPECT_EQ(memo, text);
    }
}

TEST_F(ListFilesTest, WritingStoresTheTextAsItIs) {
    // No break is added or changed on the way out; reading back and splitting gives the same four
    // entries.
    WriteListFile(Path(), kDesignedCurrenciesText);
    EXPECT_EQ(Bytes(), "US$\r\nR$\r\n\x80\r\n\r\n");
    AnsiString memo;
    ReadListFile(Path(), memo);
    EXPECT_EQ(ListEntries(memo), (std::vector<AnsiString>{"US$", "R$", "\x80", ""}));

    // A file without a final break gets none added on the round trip.
    Put("EUR"); // a file without a final break goes back byte for byte
    ReadListFile(Path(), memo);
    WriteListFile(Path(), memo);
    EXPECT_EQ(Bytes(), "EUR");
}

TEST_F(ListFilesTest, AFileThatCannotBeOpenedNamesItsFullPathAndTheReason) {
    // A folder in the file's place makes opening it fail with EISDIR.
    std::filesystem::create_directory(Path());
    AnsiString memo;
    try {
        ReadListFile(Path(), memo);
        FAIL() << "no exception";
    } catch (const EFileError& e) {
        EXPECT_EQ(e.Message(), "Cannot open file \"" + FullPath() + "\". " + SystemErrorText(EISDIR));
    }
    // The program names its files relative to the working folder; the message shows them whole.
    const QString before = QDir::currentPath();
    // Switching the working folder makes the relative name below resolve into the temporary
    // folder. ADD_FAILURE rather than FAIL lets the test go on to restore the working folder.
    QDir::setCurrent(dir.path());
    try {
        ReadListFile("types2.txt", memo);
        ADD_FAILURE() << "no exception";
    } catch (const EFileError& e) {
        EXPECT_EQ(e.Message(), "Cannot open file \"" + FullPath() + "\". " + SystemErrorText(EISDIR));
    }
    QDir::setCurrent(before);
}

TEST_F(ListFilesTest, AFileThatCannotBeCreatedNamesItsFullPathAndTheReason) {
    // A folder at the path makes creating the file fail.
    std::filesystem::create_directory(Path());
    try {
        WriteListFile(Path(), "x");
        FAIL() << "no exception";
    } catch (const EFileError& e) {
        EXPECT_EQ(e.Message(), "Cannot create file \"" + FullPath() + "\". " + SystemErrorText(EISDIR));
    }
    // The parent folder does not exist, so creation fails with ENOENT; the message still shows the
    // absolute path through the missing folder.
    const std::string inMissingFolder = Path("missing") + "/types1.txt";
    try {
        WriteListFile(inMissingFolder, "x");
        FAIL() << "no exception";
    } catch (const EFileError& e) {
        EXPECT_EQ(e.Message(), "Cannot create file \"" + FullPath("missing/types1.txt") + "\". " +
                                   SystemErrorText(ENOENT));
    }
}
} // namespace
