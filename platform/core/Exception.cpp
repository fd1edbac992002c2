/*
 * Builds message texts for file errors and the error box: paths made absolute, errno described by
 * the system, a closing full stop added.
 */
#include "platform/core/Exception.h"
#include <QFileInfo>
#include <cstring>

namespace {
AnsiString FullPath(const std::string& path) {
    // Keeps the path as given when its absolute form holds a character Windows-1252 cannot.
    return FromUnicode(QFileInfo(QString::fromStdString(path)).absoluteFilePath()).value_or(path);
}
} // namespace

AnsiString CannotCreateFileMessage(const std::string& path, const std::string& reason) {
    return "Cannot create file \"" + FullPath(path) + "\". " + reason;
}

AnsiString CannotOpenFileMessage(const std::string& path, const std::string& reason) {
    return "Cannot open file \"" + FullPath(path) + "\". " + reason;
}

AnsiString SystemErrorText(int err) {
    if (err == kNotRegularFileError) return "Not a regular file";
    char buf[256];
    const char* text = strerror_r(err, buf, sizeof buf);
    return FromUnicode(QString::fromLocal8Bit(text)).value_or(std::string(text));
}

AnsiString ErrorBoxText(const AnsiString& message) {
    // Compared unsigned, so a byte above 127 sorts after the stop and gets one.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
    return message;
}
