// What the command line asks for: the window on a folder, help, the version, a command with its
// arguments, or the usage for a line that cannot be understood.
#include "app/Startup.h"
#include <gtest/gtest.h>

namespace {
bool IsTestCommand(const QString& word) {
    return word == QLatin1String("report") || word == QLatin1String("export");
}

struct Case {
    const char* line; // the words after the program's name, split at blanks
    CommandLine::Action action;
    const char* result; // the data folder, or the command's words joined by blanks
};

const Case kCases[] = {
    {"", CommandLine::Windows, ""},
    {"--data /d", CommandLine::Windows, "/d"},
    {"--data=/d", CommandLine::Windows, "/d"},
    {"--data report", CommandLine::Windows, "report"}, // a folder named like a command
    {"--help", CommandLine::Help, ""},
    {"--data /d --version", CommandLine::Version, ""},
    {"--help report", CommandLine::Help, ""},
    {"report", CommandLine::Command, "report"},
    {"report --data /d", CommandLine::Command, "report --data /d"},
    {"--data /d report", CommandLine::Command, "report --data /d"},
    {"--data=/d export --filtered -", CommandLine::Command, "export --data=/d --filtered -"},
    {"export --help", CommandLine::Command, "export --help"}, // the command's own options are its own
    {"--bogus", CommandLine::Usage, ""},
    {"-d /d", CommandLine::Usage, ""},
    {"stray", CommandLine::Usage, ""},
    {"--data", CommandLine::Usage, ""},
    {"--data=", CommandLine::Usage, ""},
    {"--data /a --data /b", CommandLine::Usage, ""},
    {"--filtered report", CommandLine::Usage, ""},
};

TEST(CommandLineTest, EachLineAsksForWhatItSays) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        QStringList args{QStringLiteral("kelvorn")};
        args += QString::fromLatin1(c.line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const CommandLine line = ParseCommandLine(args, IsTestCommand);
        EXPECT_EQ(line.action, c.action);
        if (c.action == CommandLine::Windows) {
            EXPECT_EQ(line.dataFolder.toStdString(), c.result);
        }
        if (c.action == CommandLine::Command) {
            EXPECT_EQ(line.command.join(QLatin1Char(' ')).toStdString(), c.result);
        }
        if (c.action == CommandLine::Usage) {
            EXPECT_FALSE(line.error.isEmpty());
        }
    }
}
} // namespace
