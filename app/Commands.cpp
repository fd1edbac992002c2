#include "app/Commands.h"

bool IsCommandName(const QString&) { return false; }

int RunCommand(const QStringList&) { return 2; }
