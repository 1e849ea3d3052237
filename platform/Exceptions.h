#pragma once

#include <QString>
#include <exception>

// Failures are exceptions carrying a user-readable message, as the class library the programs
// were designed on raises them. Catch `Exception` to catch them all.
class Exception : public std::exception {
public:
    explicit Exception(QString message) : FMessage(std::move(message)), FUtf8(FMessage.toUtf8()) {}
    const QString& Message() const { return FMessage; }
    const char* what() const noexcept override { return FUtf8.constData(); }

private:
    QString FMessage;
    QByteArray FUtf8;
};

// A file could not be opened, read, positioned or written.
class EInOutError : public Exception {
public:
    using Exception::Exception;
};

// An INI file could not be written.
class EIniFileException : public Exception {
public:
    using Exception::Exception;
};

// A text could not be converted (a number, a date).
class EConvertError : public Exception {
public:
    using Exception::Exception;
};
