#pragma once
// The commands of the command line (`kelvorn report|export|import ...`): no window, no display.
#include <QStringList>

// True for the name of a command ("report", "export", "import").
bool IsCommandName(const QString& word);

// Runs a command. `arguments` starts with the command's name and holds the rest of the command
// line after it (its options, --data included, and its file). Returns the exit code: 0 done,
// 1 refused input, 2 a file that cannot be read or written (or a usage error).
int RunCommand(const QStringList& arguments);
