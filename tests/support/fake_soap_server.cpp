/*
 * Runs a scripted HTTP server for SOAP tests on its own thread, over plain TCP or TLS. The test
 * queues Replies in Shared's script. For each complete request, the Listener records it and takes
 * the first reply from the script, or an empty 500 when the script is empty. A reply can answer
 * normally, hang, drop the connection, or stream a large body in chunks. Shared's mutex guards the
 * script and the requests between the test thread and the server thread. start sets tls before the
 * thread runs, then blocks until the listener reports its port.
 */
#include "tests/support/fake_soap_server.h"

#include <QFile>
#include <QHostAddress>
#include <QMutex>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QThread>

#include <algorithm>
#include <future>
#include <memory>

using namespace Qt::StringLiterals;

namespace vt::test {

struct FakeSoapServer::Shared {
    mutable QMutex mutex;
    QList<Reply> script;
    QList<Request> requests;
    std::optional<QSslConfiguration> tls;
};

namespace {

// Reads whole requests from one connection and answers them from the script.
class Listener : public QTcpServer {
public:
    explicit Listener(std::shared_ptr<FakeSoapServer::Shared> shared)
        : m_shared(std::move(shared)) {}

protected:
    // A TLS socket gets its configuration before it takes the descriptor, and the handshake starts
    // only once the descriptor is attached.
    void incomingConnection(qintptr descriptor) override {
        QTcpSocket* socket = nullptr;
        if (m_shared->tls) {
            auto* ssl = new QSslSocket(this);
            ssl->setSslConfiguration(*m_shared->tls);
            socket = ssl;
        } else {
            socket = new QTcpSocket(this);
        }
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        if (auto* ssl = qobject_cast<QSslSocket*>(socket))
            ssl->startServerEncryption();

        // buffer and taken belong to this one connection. Once a request has been answered, taken
        // makes every later byte on the connection be discarded, so each connection serves exactly
        // one request.
        auto buffer = std::make_shared<QByteArray>();
        auto taken = std::make_shared<bool>(false);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer, taken] {
            const QByteArray data = socket->readAll();
            if (*taken)
                return;
            buffer->append(data);
            if (handle(socket, *buffer))
                *taken = true;
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

private:
    // Answers once the request is complete; returns whether it was.
    bool handle(QTcpSocket* socket, const QByteArray& buffer) {
        // For example, the first line "POST /svc HTTP/1.1" gives method "POST" and path "/svc".
        // Header lines are split on '\n' and trimmed, which drops their '\r'. Without a
        // Content-Length, the body length is 0.
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return false;
        FakeSoapServer::Request request;
        qsizetype length = 0;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.path = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon < 0)
                continue;
            const QByteArray name = lines[i].left(colon).trimmed().toLower();
            const QByteArray value = lines[i].mid(colon + 1).trimmed();
            if (name == "content-length")
                length = value.toLongLong();
            else if (name == "content-type")
                request.contentType = value;
            else if (name == "soapaction")
                request.soapAction = value.startsWith('"') && value.endsWith('"') && value.size() >= 2
                                         ? value.mid(1, value.size() - 2)
                                         : value;
        }
        // The handler waits for the full body: with the headers ending at offset 100 and
        // Content-Length 50, it needs 154 bytes.
        if (buffer.size() < headerEnd + 4 + length)
            return false;
        request.body = buffer.mid(headerEnd + 4, length);

        FakeSoapServer::Reply reply = FakeSoapServer::Reply::answer({}, 500);
        {
            QMutexLocker lock(&m_shared->mutex);
            m_shared->requests.append(request);
            if (!m_shared->script.isEmpty())
                reply = m_shared->script.takeFirst();
        }
        switch (reply.kind) {
        // Hang writes nothing and leaves the connection open. taken is still set, so any further
        // data is ignored.
        case FakeSoapServer::Reply::Kind::Hang:
            break;
        case FakeSoapServer::Reply::Kind::Drop:
            // abort closes the connection at once, without sending any response bytes.
            socket->abort();
            break;
        // The Content-Length header is sent only when announced is set. Without it, the client can
        // only find the end of the body when the connection closes.
        case FakeSoapServer::Reply::Kind::Stream: {
            socket->write("HTTP/1.1 200 Respuesta\r\nContent-Type: text/xml; charset=utf-8\r\n" +
                          (reply.announced ? "Content-Length: " + QByteArray::number(reply.size) + "\r\n"
                                           : QByteArray()) +
                          "Connection: close\r\n\r\n");
            auto restante = std::make_shared<qint64>(reply.size);
            // Writes 64 KiB chunks while fewer than 256 KiB are waiting to be sent, and tops up on
            // every bytesWritten. For a size of 100000, that is one 65536-byte chunk and one
            // 34464-byte chunk. The remaining count is then set to -1 so the disconnect happens
            // only once.
            const auto seguir = [socket, restante] {
                static const QByteArray trozo(64 * 1024, 'x');
                while (*restante > 0 && socket->bytesToWrite() < 4 * trozo.size()) {
                    const qint64 n = std::min<qint64>(*restante, trozo.size());
                    socket->write(trozo.constData(), n);
                    *restante -= n;
                }
                if (*restante == 0) {
                    *restante = -1;
                    socket->disconnectFromHost();
                }
            };
            connect(socket, &QTcpSocket::bytesWritten, socket, seguir);
            seguir();
            break;
        }
        case FakeSoapServer::Reply::Kind::Answer:
            // The reason text is the same for every status. The reply declares an exact
            // Content-Length and Connection: close, then disconnectFromHost closes after the
            // pending bytes are written.
            socket->write("HTTP/1.1 " + QByteArray::number(reply.status) +
                          " Respuesta\r\n"
                          "Content-Type: text/xml; charset=utf-8\r\n"
                          "Content-Length: " +
                          QByteArray::number(reply.body.size()) +
                          "\r\n"
                          "Connection: close\r\n\r\n" +
                          reply.body);
            socket->disconnectFromHost();
            break;
        }
        return true;
    }

    std::shared_ptr<FakeSoapServer::Shared> m_shared;
};

} // namespace

class FakeSoapServer::Thread : public QThread {
public:
    explicit Thread(std::shared_ptr<Shared> shared)
        : m_shared(std::move(shared)) {}
    std::promise<quint16> port;

protected:
    void run() override {
        Listener listener(m_shared);
        // The server only accepts connections from the loopback interface.
        if (!listener.listen(QHostAddress::LocalHost, 0)) {
            port.set_value(0);
            return;
        }
        port.set_value(listener.serverPort());
        exec();
    }

private:
    std::shared_ptr<Shared> m_shared;
};

FakeSoapServer::FakeSoapServer() {
    start({}, {});
}

FakeSoapServer::FakeSoapServer(const QString& certificateFile, const QString& keyFile) {
    start(certificateFile, keyFile);
}

// m_tls is set before the certificate and key are checked, so after a TLS setup failure
// baseAddress still says https while the port is 0.
void FakeSoapServer::start(const QString& certificateFile, const QString& keyFile) {
    m_shared = std::make_shared<Shared>();
    if (!certificateFile.isEmpty()) {
        m_tls = true;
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
    // Blocks until the server thread reports its port, or 0 if listening failed.
    m_port = port.get();
}

FakeSoapServer::~FakeSoapServer() {
    if (m_thread) {
        m_thread->quit();
        m_thread->wait();
    }
}

QString FakeSoapServer::baseAddress() const {
    return (m_tls ? u"https://127.0.0.1:"_s : u"http://127.0.0.1:"_s) + QString::number(m_port);
}

// Replies are used first in, first out, one per request. Returning *this lets calls be chained.
FakeSoapServer& FakeSoapServer::enqueue(const Reply& reply) {
    QMutexLocker lock(&m_shared->mutex);
    m_shared->script.append(reply);
    return *this;
}

// Returns a copy taken under the lock, so it is consistent even while the server thread is still
// appending.
QList<FakeSoapServer::Request> FakeSoapServer::requests() const {
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->requests;
}

} // namespace vt::test
