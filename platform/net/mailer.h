#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>

namespace vt::net {

// Where a message is sent from and how the server is reached.
struct SmtpServer {
    enum class Security {
        StartTls, // switches to TLS with STARTTLS before authenticating; the server's
                  // certificate and name are verified
        Plain,    // switches to TLS with STARTTLS when the server offers it (verified as
                  // above); without it, a login is sent only to this machine itself
                  // (a loopback address), and mail without login goes in the clear
    };

    QString host;
    int port = 25;
    QString user;     // empty: no authentication
    QString password; // never logged
    Security security = Security::StartTls;
    // A PEM file of trusted authorities used instead of the system's list
    // (tests). Empty: the system's list.
    QString caFile;
    std::chrono::milliseconds connectTimeout{15000};
    std::chrono::milliseconds totalTimeout{60000};
};

struct MailAttachment {
    QString path;        // the file sent
    QString displayName; // the name the recipient sees; empty: the file's own name
    QString mimeType;    // empty: application/octet-stream
};

// One part of a multipart/mixed message, in order: a text or a file.
struct MailPart {
    enum class Kind { Text, File };
    Kind kind = Kind::Text;
    QString text;        // Kind::Text: UTF-8 text/plain
    MailAttachment file; // Kind::File
    static MailPart textPart(const QString& text) { return {Kind::Text, text, {}}; }
    static MailPart filePart(const MailAttachment& a) { return {Kind::File, {}, a}; }
};

struct MailMessage {
    QString from;
    QStringList to;
    QStringList cc;
    QString subject;
    QList<MailPart> parts;
    // Further headers, "Name: value" (X-Mailer and the like).
    QStringList extraHeaders;

    // Every address the server is asked to deliver to: the "To" ones, then the "CC" ones.
    QStringList recipients() const { return to + cc; }
};

struct MailResult {
    bool sent = false;
    // Spanish text for the user when the message was not sent; never holds the password.
    QString reason;
    // Not sent because the login would have travelled unencrypted.
    bool insecure = false;
};

// Sends one message through the SMTP server; blocking, one connection per
// call. Fails when the server refuses any recipient.
MailResult sendMail(const SmtpServer& server, const MailMessage& message);

// "=?UTF-8?B?…?=" for a header value that is not plain ASCII; the value itself otherwise.
QByteArray encodeHeaderValue(const QString& value);

} // namespace vt::net
