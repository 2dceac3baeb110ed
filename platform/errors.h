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

// The database refused a command. text() is the driver's text, for the log;
// message() is what a user reads: a Spanish sentence for the kind of failure,
// with the driver's text as its detail.
class DbError : public std::runtime_error {
public:
    enum class Kind {
        General,        // the command itself failed
        ConnectionLost, // the connection broke; it is opened again on its next use
        Busy,           // another workstation holds what the command needed
        Timeout,        // the command ran past the statement time limit
        Refused,        // refused before it ran; the text is already the user's Spanish message
    };

    explicit DbError(const QString& driverText, const QString& statement = {}, Kind kind = Kind::General)
        : std::runtime_error(driverText.toStdString())
        , m_text(driverText)
        , m_statement(statement)
        , m_kind(kind) {}
    const QString& text() const { return m_text; }
    const QString& statement() const { return m_statement; }
    Kind kind() const { return m_kind; }
    // Never empty.
    QString message() const;

private:
    QString m_text;
    QString m_statement;
    Kind m_kind;
};

// The Spanish sentence a user reads for a kind of database failure.
QString dbErrorSentence(DbError::Kind kind);

} // namespace vt
