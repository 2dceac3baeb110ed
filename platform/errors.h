#pragma once

#include <QString>

#include <stdexcept>

namespace vt {

// A rule refused the action; the text is what the user reads (Spanish, as the
// screen must show it).
class BusinessError : public std::runtime_error {
public:
    explicit BusinessError(const QString& message)
        : std::runtime_error(message.toStdString())
        , m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// The database refused a command; the text is the driver's, for the log.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& driverText, const QString& statement = {})
        : std::runtime_error(driverText.toStdString())
        , m_text(driverText)
        , m_statement(statement) {}
    const QString& text() const { return m_text; }
    const QString& statement() const { return m_statement; }

private:
    QString m_text;
    QString m_statement;
};

} // namespace vt
