#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>

namespace vt::test {

// A small SMTP server on 127.0.0.1 for tests, running in its own thread so that
// a blocking client can talk to it. It offers AUTH PLAIN and LOGIN and, when
// given a certificate, STARTTLS; it records the envelope and the data of every
// message it accepts.
class FakeSmtpServer {
public:
    struct Message {
        QString from;     // MAIL FROM, without the brackets
        QStringList rcpt; // RCPT TO, in order, without the brackets
        QString user;     // from AUTH; empty when the client did not authenticate
        QString password; // from AUTH
        bool tls = false; // the message came after STARTTLS
        QByteArray data;  // the DATA, dot-unstuffed, without the final dot line
    };

    // One part of a parsed message: its headers (names in lower case) and its
    // body, decoded when it was sent in base64.
    struct Part {
        QMap<QByteArray, QByteArray> headers;
        QByteArray body;
        QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
    };

    enum class Reach {
        Loopback,   // 127.0.0.1 only
        AnyAddress, // every IPv4 address of this machine
    };

    // Plain SMTP only.
    FakeSmtpServer();
    // Plain SMTP only, listening as `reach` says.
    explicit FakeSmtpServer(Reach reach);
    // Offers STARTTLS with the given PEM certificate and key.
    FakeSmtpServer(const QString& certificateFile, const QString& keyFile);
    ~FakeSmtpServer();
    FakeSmtpServer(const FakeSmtpServer&) = delete;
    FakeSmtpServer& operator=(const FakeSmtpServer&) = delete;

    bool isListening() const { return m_port != 0; }
    quint16 port() const { return m_port; }

    // Only this user and password are accepted (any are when never called).
    void requireLogin(const QString& user, const QString& password);
    // RCPT TO for this address is refused with 550.
    void refuseRecipient(const QString& address);

    QList<Message> messages() const;
    // AUTH commands received before the connection switched to TLS.
    int clearAuthentications() const;

    // The top-level headers of a message's data (names in lower case).
    static QMap<QByteArray, QByteArray> headers(const QByteArray& data);
    // The parts of a multipart message, in order.
    static QList<Part> parts(const QByteArray& data);

    struct Shared;

private:
    void start(const QString& certificateFile, const QString& keyFile, Reach reach = Reach::Loopback);

    std::shared_ptr<Shared> m_shared;
    class Thread;
    std::unique_ptr<Thread> m_thread;
    quint16 m_port = 0;
};

} // namespace vt::test
