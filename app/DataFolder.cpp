#include "app/DataFolder.h"
#include "platform/core/Exception.h"
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtGlobal>

namespace {
QString entered;
}

QString ResolveDataFolder(const QString& dataOption) {
    QString folder = dataOption;
    if (folder.isEmpty()) folder = qEnvironmentVariable("KELVORN_DATA");
    if (folder.isEmpty()) folder = QDir::home().filePath(QStringLiteral("Kelvorn"));
    folder = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    if (!QDir().mkpath(folder))
        throw Exception("Cannot create the data folder \"" + folder.toStdString() + "\"");
    return folder;
}

void EnterDataFolder(const QString& folder) {
    if (!QDir::setCurrent(folder))
        throw Exception("Cannot open the data folder \"" + folder.toStdString() + "\"");
    entered = folder;
}

const QString& CurrentDataFolder() { return entered; }
