#pragma once
// The program's life: the command line, the six windows created in their order, the message loop,
// the end.
#include <QStringList>
#include <functional>

// Creates the six windows in order; each window's reference is set before its constructor runs and
// set back to null when the constructor throws. Raises what a constructor raises. `dataFolder` is
// the folder the windows name (the working directory when empty); `readOnly` opens it read-only.
void CreateForms(const QString& dataFolder = QString(), bool readOnly = false);
// Destroys them, last created first, and resets the one-time initialisation.
void DestroyForms();

// The windows on the data folder named by `dataOption` (--data; empty when not given), until the
// main window closes; again on another folder each time File > "Open data folder..." picks one.
// Needs the application object. Returns the exit code: 0, or 2 when the start fails (the folder
// cannot be created or entered, or another Kelvorn holds it).
int RunWindows(const QString& dataOption);

// What the desktop session's request to save does: the settings are written (a failure is not told:
// nobody may be there), and the windows stay open.
void SaveForSession();

// What the command line asks for. Options: --help, --version, --data DIR. When the first word that is
// no option is a command's name, the command gets everything from its name on, with a --data given
// before the name put after it.
struct CommandLine {
    enum Action { Windows, Help, Version, Command, Usage } action;
    QString dataFolder;  // Windows: the --data folder, or empty
    QStringList command; // Command: its name and its arguments
    QString error;       // Usage: why the line cannot be understood
};
// `args` starts with the program's name; `isCommand` tells a command's name.
CommandLine ParseCommandLine(const QStringList& args, const std::function<bool(const QString&)>& isCommand);

// The whole program: returns the exit code: 0, or 2 for a command line that cannot be understood;
// a command returns its own.
int RunKelvorn(int argc, char** argv);
