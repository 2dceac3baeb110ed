/*
 * Runs an SMTP server on its own QThread. start loads optional TLS settings into Shared, starts
 * Thread, and blocks on a promise until the listener reports its port, which is 0 on failure. For
 * each connection the listener creates a Session, and each Session runs a line-based state machine
 * over its socket. When a message is complete, the Session appends it to Shared. Shared is the
 * state both threads see: the test thread sets the login and refused recipients and reads messages
 * and counts, while sessions read those settings and write results. headers and parts are static
 * helpers that parse recorded DATA.
 */
#include "tests/support/fake_smtp_server.h"

#include <QFile>
#include <QHostAddress>
#include <QMutex>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QThread>

#include <future>
#include <optional>

namespace vt::test {

// The mutex guards login, refused, messages and clearAuthentications. tls and anyAddress are set
// in start before the thread exists and are only read afterwards, so sessions read them without
// locking.
struct FakeSmtpServer::Shared {
    mutable QMutex mutex;
    QList<Message> messages;
    std::optional<QSslConfiguration> tls;
    std::optional<std::pair<QString, QString>> login;
    QStringList refused;
    int clearAuthentications = 0;
    bool anyAddress = false;
};

namespace {

QString unbracket(QByteArray arg) {
    arg = arg.trimmed();
    const qsizetype open = arg.indexOf('<');
    const qsizetype close = arg.indexOf('>');
    if (open >= 0 && close > open)
        arg = arg.mid(open + 1, close - open - 1);
    return QString::fromUtf8(arg);
}

// One client's conversation.
class Session : public QObject {
public:
    // The Session is parented to its socket, so it dies with the socket, which deletes itself
    // after disconnecting. The greeting is sent at once, as a client waits for it before speaking.
    Session(QSslSocket* socket, std::shared_ptr<FakeSmtpServer::Shared> shared)
        : QObject(socket)
        , m_socket(socket)
        , m_shared(std::move(shared)) {
        connect(socket, &QSslSocket::readyRead, this, [this] { read(); });
        connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        reply("220 fake.smtp ESMTP listo");
    }

private:
    enum class State { Command, Data, AuthPlain, AuthLoginUser, AuthLoginPassword };

    void reply(const QByteArray& line) { m_socket->write(line + "\r\n"); }

    // Bytes build up in m_buffer and each complete CRLF line is handled in order, while a partial
    // line waits for more data. When handle returns false, the lines still buffered stay there
    // until the next readyRead.
    void read() {
        m_buffer += m_socket->readAll();
        qsizetype end;
        while ((end = m_buffer.indexOf("\r\n")) >= 0) {
            const QByteArray line = m_buffer.left(end);
            m_buffer.remove(0, end + 2);
            if (!handle(line))
                return;
        }
    }

    // When requireLogin was never called, any user and password pass.
    bool authenticated(const QString& user, const QString& password) {
        QMutexLocker lock(&m_shared->mutex);
        return !m_shared->login || (m_shared->login->first == user && m_shared->login->second == password);
    }

    // The credentials are kept only on success, and every later message on this connection is
    // tagged with them.
    void finishAuth(const QString& user, const QString& password) {
        if (authenticated(user, password)) {
            m_user = user;
            m_password = password;
            reply("235 2.7.0 Autenticado");
        } else {
            reply("535 5.7.8 Credenciales rechazadas");
        }
    }

    // A PLAIN payload decodes to authzid, NUL, user, NUL, password, so fields 1 and 2 are used.
    // Missing fields become empty strings through value().
    void finishPlain(const QByteArray& encoded) {
        const QList<QByteArray> f = QByteArray::fromBase64(encoded).split('\0');
        finishAuth(QString::fromUtf8(f.value(1)), QString::fromUtf8(f.value(2)));
    }

    // Returns false when the socket changed mode and reading must wait.
    bool handle(const QByteArray& line) {
        switch (m_state) {
        case State::Data:
            // A lone dot ends DATA. The user, password and TLS flag are captured at that moment
            // and stored with the message.
            if (line == ".") {
                {
                    QMutexLocker lock(&m_shared->mutex);
                    m_message.user = m_user;
                    m_message.password = m_password;
                    m_message.tls = m_socket->isEncrypted();
                    m_shared->messages.append(m_message);
                }
                m_message = {};
                m_state = State::Command;
                reply("250 2.0.0 Aceptado");
            } else {
                // Dot-unstuffing turns "..x" into ".x". Each line gets its CRLF back, so the
                // stored data ends with CRLF.
                m_message.data += (line.startsWith("..") ? line.mid(1) : line) + "\r\n";
            }
            return true;
        case State::AuthPlain:
            // The state goes back to Command before checking, so the next line is a command
            // whether or not the credentials pass.
            m_state = State::Command;
            finishPlain(line);
            return true;
        case State::AuthLoginUser:
            m_loginUser = QString::fromUtf8(QByteArray::fromBase64(line));
            m_state = State::AuthLoginPassword;
            reply("334 UGFzc3dvcmQ6");
            return true;
        case State::AuthLoginPassword:
            m_state = State::Command;
            finishAuth(m_loginUser, QString::fromUtf8(QByteArray::fromBase64(line)));
            return true;
        case State::Command:
            break;
        }
        // The verb is the text before the first space, upper-cased, so "mail FROM:<a@b>" gives
        // verb "MAIL" and arg "FROM:<a@b>".
        const QByteArray verb = line.left(line.indexOf(' ') < 0 ? line.size() : line.indexOf(' ')).toUpper();
        const QByteArray arg = line.mid(verb.size()).trimmed();
        if (verb == "EHLO" || verb == "HELO") {
            // The EHLO reply is multi-line: continuation lines use "250-" and the final line uses
            // "250 ". STARTTLS is advertised only while TLS is configured and the link is still
            // plain.
            m_socket->write("250-fake.smtp\r\n");
            if (m_shared->tls && !m_socket->isEncrypted())
                m_socket->write("250-STARTTLS\r\n");
            reply("250 AUTH PLAIN LOGIN");
        } else if (verb == "STARTTLS" && m_shared->tls && !m_socket->isEncrypted()) {
            reply("220 2.0.0 Listo para TLS");
            m_socket->flush();
            m_socket->setSslConfiguration(*m_shared->tls);
            m_socket->startServerEncryption();
            return false;
        } else if (verb == "AUTH") {
            // Every AUTH on a plain link is counted, whatever the mechanism and whatever the
            // outcome.
            if (!m_socket->isEncrypted()) {
                QMutexLocker lock(&m_shared->mutex);
                ++m_shared->clearAuthentications;
            }
            const QList<QByteArray> words = arg.split(' ');
            if (words.value(0).toUpper() == "PLAIN") {
                // The initial response may come inline; otherwise an empty 334 prompt asks for it
                // on the next line.
                if (words.size() > 1) {
                    finishPlain(words[1]);
                } else {
                    reply("334 ");
                    m_state = State::AuthPlain;
                }
            } else if (words.value(0).toUpper() == "LOGIN") {
                // For LOGIN, the server sends the fixed base64 prompt and reads the encoded user
                // name from the next line, then the password after the second prompt.
                m_state = State::AuthLoginUser;
                reply("334 VXNlcm5hbWU6");
            } else {
                reply("504 Mecanismo no soportado");
            }
        } else if (verb == "MAIL") {
            // MAIL starts a new message, dropping recipients and data from any earlier, unfinished
            // one.
            m_message = {};
            m_message.from = unbracket(arg);
            reply("250 2.1.0 Ok");
        } else if (verb == "RCPT") {
            const QString to = unbracket(arg);
            bool refused;
            {
                QMutexLocker lock(&m_shared->mutex);
                // Refused addresses are compared case-insensitively. A refused recipient is not
                // added to the message.
                refused = m_shared->refused.contains(to, Qt::CaseInsensitive);
            }
            if (refused) {
                reply("550 5.1.1 Destinatario desconocido");
            } else {
                m_message.rcpt.append(to);
                reply("250 2.1.5 Ok");
            }
        } else if (verb == "DATA") {
            // DATA is accepted even without a previous MAIL or RCPT. The message then has an empty
            // sender and no recipients.
            m_state = State::Data;
            reply("354 Termine con <CRLF>.<CRLF>");
        } else if (verb == "RSET") {
            m_message = {};
            reply("250 Ok");
        } else if (verb == "NOOP") {
            reply("250 Ok");
        } else if (verb == "QUIT") {
            reply("221 Adios");
            // Returning false stops handling any lines that follow QUIT in the buffer.
            m_socket->disconnectFromHost();
            return false;
        } else {
            reply("502 Comando no reconocido");
        }
        return true;
    }

    QSslSocket* m_socket;
    std::shared_ptr<FakeSmtpServer::Shared> m_shared;
    QByteArray m_buffer;
    State m_state = State::Command;
    FakeSmtpServer::Message m_message;
    QString m_user, m_password, m_loginUser;
};

class Listener : public QTcpServer {
public:
    explicit Listener(std::shared_ptr<FakeSmtpServer::Shared> shared)
        : m_shared(std::move(shared)) {}

protected:
    void incomingConnection(qintptr descriptor) override {
        // The socket is parented to the listener so it lives in the server thread. The Session is
        // not stored anywhere because the socket owns it.
        auto* socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        new Session(socket, m_shared);
    }

private:
    std::shared_ptr<FakeSmtpServer::Shared> m_shared;
};

} // namespace

// The thread hosts the listener for as long as the server object exists.
class FakeSmtpServer::Thread : public QThread {
public:
    explicit Thread(std::shared_ptr<Shared> shared)
        : m_shared(std::move(shared)) {}
    std::promise<quint16> port;

protected:
    // The listener lives on run's stack, so it and all its sockets belong to this thread and are
    // destroyed when exec returns. Port 0 asks the system for a free port. Each path sets the
    // promise exactly once, so start never waits forever.
    void run() override {
        Listener listener(m_shared);
        if (!listener.listen(m_shared->anyAddress ? QHostAddress::AnyIPv4 : QHostAddress::LocalHost, 0)) {
            port.set_value(0);
            return;
        }
        port.set_value(listener.serverPort());
        exec();
    }

private:
    std::shared_ptr<Shared> m_shared;
};

FakeSmtpServer::FakeSmtpServer() {
    start({}, {});
}

FakeSmtpServer::FakeSmtpServer(const QString& certificateFile, const QString& keyFile) {
    start(certificateFile, keyFile);
}

FakeSmtpServer::FakeSmtpServer(Reach reach) {
    start({}, {}, reach);
}

// If the TLS certificate or key fails to load, start returns before any thread starts, so the port
// stays 0 and isListening is false. The key is tried as EC first, then as RSA. VerifyNone means
// clients are not asked for a certificate.
void FakeSmtpServer::start(const QString& certificateFile, const QString& keyFile, Reach reach) {
    m_shared = std::make_shared<Shared>();
    m_shared->anyAddress = reach == Reach::AnyAddress;
    if (!certificateFile.isEmpty()) {
        const QList<QSslCertificate> chain = QSslCertificate::fromPath(certificateFile);
        QFile keyIn(keyFile);
        if (chain.isEmpty() || !keyIn.open(QIODevice::ReadOnly) || !QSslSocket::supportsSsl())
            return;
        const QByteArray keyPem = keyIn.readAll();
        QSslKey key(keyPem, QSsl::Ec, QSsl::Pem);
        if (key.isNull())
            key = QSslKey(keyPem, QSsl::Rsa, QSsl::Pem);
        if (key.isNull())
            return;
        QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
        conf.setLocalCertificateChain(chain);
        conf.setPrivateKey(key);
        conf.setPeerVerifyMode(QSslSocket::VerifyNone);
        m_shared->tls = conf;
    }
    m_thread = std::make_unique<Thread>(m_shared);
    auto port = m_thread->port.get_future();
    m_thread->start();
    // This blocks until the thread has reported its port, so port() is valid as soon as the
    // constructor returns.
    m_port = port.get();
}

// quit ends exec in run. wait lets the listener and its sessions be destroyed before Shared can
// lose its last owner here.
FakeSmtpServer::~FakeSmtpServer() {
    if (m_thread) {
        m_thread->quit();
        m_thread->wait();
    }
}

// Each call replaces the previous pair. Only AUTH attempts made after the call are checked against
// it.
void FakeSmtpServer::requireLogin(const QString& user, const QString& password) {
    QMutexLocker lock(&m_shared->mutex);
    m_shared->login = std::make_pair(user, password);
}

void FakeSmtpServer::refuseRecipient(const QString& address) {
    QMutexLocker lock(&m_shared->mutex);
    m_shared->refused.append(address);
}

int FakeSmtpServer::clearAuthentications() const {
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->clearAuthentications;
}

QList<FakeSmtpServer::Message> FakeSmtpServer::messages() const {
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->messages;
}

namespace {

// Splits "headers CRLF CRLF body", unfolding continued header lines.
std::pair<QMap<QByteArray, QByteArray>, QByteArray> split(const QByteArray& data) {
    qsizetype end = data.indexOf("\r\n\r\n");
    const QByteArray head = end < 0 ? data : data.left(end);
    const QByteArray body = end < 0 ? QByteArray() : data.mid(end + 4);
    QMap<QByteArray, QByteArray> headers;
    QByteArray last;
    for (const QByteArray& line : head.split('\n')) {
        const QByteArray l = line.endsWith('\r') ? line.chopped(1) : line;
        if ((l.startsWith(' ') || l.startsWith('\t')) && !last.isEmpty()) {
            headers[last] += ' ' + l.trimmed();
            continue;
        }
        const qsizetype colon = l.indexOf(':');
        if (colon < 0)
            continue;
        last = l.left(colon).trimmed().toLower();
        headers[last] = l.mid(colon + 1).trimmed();
    }
    return {headers, body};
}

} // namespace

QMap<QByteArray, QByteArray> FakeSmtpServer::headers(const QByteArray& data) {
    return split(data).first;
}

// Returns an empty list when the top content-type has no boundary.
QList<FakeSmtpServer::Part> FakeSmtpServer::parts(const QByteArray& data) {
    const auto [top, body] = split(data);
    const QByteArray type = top.value("content-type");
    const qsizetype at = type.indexOf("boundary=");
    if (at < 0)
        return {};
    // The boundary runs after "boundary=" up to an optional ';', with surrounding quotes removed,
    // so boundary="xyz"; x gives the marker "--xyz".
    QByteArray boundary = type.mid(at + 9);
    if (const qsizetype semi = boundary.indexOf(';'); semi >= 0)
        boundary = boundary.left(semi);
    boundary = boundary.trimmed();
    if (boundary.startsWith('"'))
        boundary = boundary.mid(1, boundary.size() - 2);
    const QByteArray marker = "--" + boundary;
    QList<Part> result;
    qsizetype pos = body.indexOf(marker);
    while (pos >= 0) {
        pos += marker.size();
        // A marker followed by "--" is the closing marker and ends the scan.
        if (body.mid(pos, 2) == "--")
            break;
        pos += 2; // CRLF after the marker
        // A part runs up to the CRLF that comes before the next marker. Setting pos to next + 2
        // places it on that marker for the next turn of the loop.
        const qsizetype next = body.indexOf(QByteArray("\r\n" + marker), pos);
        if (next < 0)
            break;
        const auto [h, b] = split(body.mid(pos, next - pos));
        Part part;
        part.headers = h;
        // Base64 bodies have their line breaks removed before decoding. Other encodings are
        // returned as sent.
        part.body = h.value("content-transfer-encoding").toLower() == "base64"
                        ? QByteArray::fromBase64(QByteArray(b).replace("\r\n", ""))
                        : b;
        result.append(part);
        pos = next + 2;
    }
    return result;
}

} // namespace vt::test
