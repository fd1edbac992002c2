/*
 * Runs a command line whose first word names a command without any window, and hands every other
 * line to RunKelvorn, which returns the exit code.
 */
#include "app/Commands.h"
#include "app/Startup.h"
#include "platform/core/Locale.h"
#include <QCoreApplication>

int main(int argc, char** argv) {
    // The commands need no window and no display.
    if (argc > 1 && IsCommandName(QString::fromLocal8Bit(argv[1]))) {
        QCoreApplication app(argc, argv);
        SetUserLocale(SystemUserLocale());
        // mid(1) drops the program's name, so the command gets its own name first, then its
        // arguments.
        return RunCommand(QCoreApplication::arguments().mid(1));
    }
    return RunKelvorn(argc, argv);
}
