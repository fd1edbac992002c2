/*
 * Works out the data folder from the --data option, else KELVORN_DATA, else ~/Kelvorn, and creates
 * it on request. It then makes that folder the working directory and records it for
 * CurrentDataFolder.
 */
#include "app/DataFolder.h"
#include "platform/core/Exception.h"
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtGlobal>

namespace {
QString entered;

AnsiString PathText(const QString& path) {
    // When FromUnicode yields no value, the path's raw UTF-8 bytes go into the message.
    return FromUnicode(path).value_or(path.toStdString());
}
} // namespace

QString DataFolderPath(const QString& dataOption) {
    QString folder = dataOption;
    if (folder.isEmpty()) folder = qEnvironmentVariable("KELVORN_DATA");
    if (folder.isEmpty()) folder = QDir::home().filePath(QStringLiteral("Kelvorn"));
    // For example, "data/../x" given in /home/a becomes "/home/a/x".
    return QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

QString ResolveDataFolder(const QString& dataOption) {
    const QString folder = DataFolderPath(dataOption);
    if (!QDir().mkpath(folder)) throw Exception("Cannot create the data folder \"" + PathText(folder) + "\"");
    return folder;
}

void EnterDataFolder(const QString& folder) {
    if (!QDir::setCurrent(folder))
        throw Exception("Cannot open the data folder \"" + PathText(folder) + "\"");
    // This is set only after setCurrent succeeds, so a failed enter keeps the previous folder.
    entered = folder;
}

const QString& CurrentDataFolder() { return entered; }
