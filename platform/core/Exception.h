#pragma once
// The program's one exception family. Handlers let these escape to the error box;
// nothing else is caught there.
#include "platform/core/AnsiString.h"
#include <exception>

class Exception : public std::exception {
  public:
    explicit Exception(AnsiString message) : message_(std::move(message)) {}
    const AnsiString& Message() const { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

  private:
    AnsiString message_;
};

// A text that is no number.
class EConvertError : public Exception {
  public:
    using Exception::Exception;
};

// A file that could not be created, opened, read or written.
class EFileError : public Exception {
  public:
    explicit EFileError(AnsiString message, int errorCode = 0)
        : Exception(std::move(message)), errorCode_(errorCode) {}
    // The errno value behind the failure, or 0 when there is none; lets a caller word the
    // message its own way.
    int ErrorCode() const { return errorCode_; }

  private:
    int errorCode_ = 0;
};

// "Cannot create file "<full path>". <reason>"
AnsiString CannotCreateFileMessage(const std::string& path, const std::string& reason);
// "Cannot open file "<full path>". <reason>"
AnsiString CannotOpenFileMessage(const std::string& path, const std::string& reason);
// The error code for a path that names something other than a regular file (a device, a FIFO,
// a folder): such a thing is never read or written over as if it were a file.
constexpr int kNotRegularFileError = 0x4b560001;
// The system's description of an errno value (or of kNotRegularFileError).
AnsiString SystemErrorText(int err);
// The text of the error box: the message with a full stop, unless it already ends in one
// (or in another character that sorts at or before the full stop).
AnsiString ErrorBoxText(const AnsiString& message);
