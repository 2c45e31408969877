#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace kivo {

/// The root of the app's errors: one text, fit for the log or, where the thrower has translated it, for the user.
class Error : public std::exception {
public:
    explicit Error(const QString& text) : utf8_(text.toUtf8()) {}

    QString text() const { return QString::fromUtf8(utf8_); }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QByteArray utf8_;
};

/// Something did not finish within its time limit.
class TimeoutError : public Error {
public:
    using Error::Error;
};

/// Outside data is not what it must be.
class FormatError : public Error {
public:
    using Error::Error;
};

QString errorText(const std::exception& error);
QString errorText(const std::exception_ptr& error);

/// A caught error, kept for later.
struct Failure {
    std::exception_ptr error;

    QString text() const { return errorText(error); }
    [[noreturn]] void rethrow() const { std::rethrow_exception(error); }

    template <typename Kind>
    bool is() const
    {
        try {
            rethrow();
        } catch (const Kind&) {
            return true;
        } catch (...) {
            return false;
        }
    }
};

/// The error's class name, such as "TimeoutError": for a user's text that names a failure by its kind alone.
QString errorType(const std::exception& error);

}  // namespace kivo
