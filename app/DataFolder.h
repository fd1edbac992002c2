#pragma once
// The folder that holds a player's files. It is worked out once, here, and made the working
// directory: every file name stays relative to it.
#include <QString>

// The folder named by `dataOption` (the --data option; empty when not given), else by the
// KELVORN_DATA environment variable, else ~/Kelvorn, made absolute. Nothing is created.
QString DataFolderPath(const QString& dataOption);

// DataFolderPath, created with its parents when missing (the windows' start). Raises Exception
// when it cannot be created.
QString ResolveDataFolder(const QString& dataOption);

// Makes `folder` the working directory and the one that messages name. Raises Exception when it
// cannot be entered.
void EnterDataFolder(const QString& folder);

// The folder entered last (absolute), or empty before any.
const QString& CurrentDataFolder();
