// Every failure of the network and of the database reaches the user as the
// program's own Spanish sentence; what a peer or a driver said comes only as a
// detail below it. And no peer's answer is read past its limit.

#include "platform/errors.h"
#include "platform/net/mailer.h"
#include "platform/net/soap_client.h"
#include "tests/support/fake_soap_server.h"

#include <QFile>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <functional>
#include <future>
#include <memory>
#include <thread>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using vt::net::HttpOptions;
using vt::net::HttpResult;
using vt::net::SoapClient;
using vt::test::FakeSoapServer;

namespace {

// The sentence of a message: what stands before its detail.
QString oracion(const QString& mensaje) {
    // Finds the first "Detalle:" and returns what comes before it, trimmed, or the whole message
    // when there is none. For "X. Detalle: Y" it gives "X.".
    const qsizetype detalle = mensaje.indexOf(u"Detalle:"_s);
    return (detalle < 0 ? mensaje : mensaje.left(detalle)).trimmed();
}

// English words that no sentence of the program carries.
QString palabraInglesa(const QString& oracion) {
    // Built once, because it is static. The \b boundaries keep a word such as "note" from matching
    // "not", and the case option catches "The". The first word found is returned, so a failing
    // QCOMPARE against an empty string prints it.
    static const QRegularExpression ingles(
        uR"(\b(the|no longer|exists?|failed|failure|response|reading|could|couldn't|not|refused|timed|timeout|connection|unable|while|errno|received|server|user)\b)"_s,
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = ingles.match(oracion);
    return m.hasMatch() ? m.captured() : QString();
}

// The peak of this process's resident memory, in bytes.
qint64 picoDeMemoria() {
    // Reads the Linux status file and returns 0 when it can't be opened or has no VmHWM line. From
    // "VmHWM:   12345 kB", mid(6) and trimming leave "12345 kB", and the first field times 1024
    // gives 12641280 bytes.
    QFile f(u"/proc/self/status"_s);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& linea : f.readAll().split('\n'))
        if (linea.startsWith("VmHWM:"))
            return linea.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    return 0;
}

// A mail server of one connection that behaves as `guion` says, in its own thread.
class ServidorDeCorreo {
public:
    // The thread listens on any free localhost port and passes that port through the promise. The
    // constructor blocks on the future until the port is known, so a client can connect as soon as
    // it returns. The thread waits up to 10 s for one connection, runs `guion` on it, and deletes
    // the socket when the unique_ptr leaves scope.
    explicit ServidorDeCorreo(std::function<void(QTcpSocket&)> guion) {
        std::promise<quint16> puerto;
        std::future<quint16> escuchando = puerto.get_future();
        m_hilo = std::thread([puerto = std::move(puerto), guion = std::move(guion)]() mutable {
            QTcpServer servidor;
            servidor.listen(QHostAddress::LocalHost);
            puerto.set_value(servidor.serverPort());
            if (servidor.waitForNewConnection(10000)) {
                std::unique_ptr<QTcpSocket> s(servidor.nextPendingConnection());
                guion(*s);
            }
        });
        m_puerto = escuchando.get();
    }
    // Joining waits for the script to end. A std::thread that is still joinable when destroyed
    // would call std::terminate.
    ~ServidorDeCorreo() { m_hilo.join(); }
    quint16 puerto() const { return m_puerto; }

private:
    quint16 m_puerto = 0;
    std::thread m_hilo;
};

// Plain security and short timeouts: at most 2 s to connect and 5 s in all, so a server that stops
// answering can't hold the test long.
vt::net::MailResult enviarA(quint16 puerto) {
    vt::net::SmtpServer servidor;
    servidor.host = u"127.0.0.1"_s;
    servidor.port = puerto;
    servidor.security = vt::net::SmtpServer::Security::Plain;
    servidor.connectTimeout = 2s;
    servidor.totalTimeout = 5s;
    vt::net::MailMessage m;
    m.from = u"tienda@example.com"_s;
    m.to = {u"cliente@example.com"_s};
    m.subject = u"Factura"_s;
    return vt::net::sendMail(servidor, m);
}

} // namespace

// QTest::addColumn needs the enum registered as a metatype.
Q_DECLARE_METATYPE(vt::DbError::Kind)

class TestMensajesAlUsuario : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void baseDeDatos_data();
    void baseDeDatos();
    void proveedor_data();
    void proveedor();
    void respuestaDemasiadoGrande_data();
    void respuestaDemasiadoGrande();
    void servidorDeCorreo_data();
    void servidorDeCorreo();
};

void TestMensajesAlUsuario::baseDeDatos_data() {
    QTest::addColumn<vt::DbError::Kind>("kind");
    QTest::newRow("general") << vt::DbError::Kind::General;
    QTest::newRow("connection lost") << vt::DbError::Kind::ConnectionLost;
    QTest::newRow("busy") << vt::DbError::Kind::Busy;
    QTest::newRow("timeout") << vt::DbError::Kind::Timeout;
}

void TestMensajesAlUsuario::baseDeDatos() {
    QFETCH(vt::DbError::Kind, kind);
    // The driver text carries English words such as "server" and "connection". The test checks
    // that they appear only in the detail, kept word for word at the end of the message.
    const QString driver = u"server closed the connection unexpectedly"_s;
    const QString m = vt::DbError(driver, u"UPDATE x"_s, kind).message();
    QCOMPARE(palabraInglesa(oracion(m)), QString());
    QVERIFY(m.endsWith(u"Detalle: "_s + driver));
}

void TestMensajesAlUsuario::proveedor_data() {
    QTest::addColumn<QString>("direccion");
    // -2 starts no server and uses the address as given. -1 uses the address of a server that is
    // already gone. Any other value is a reply kind queued on a live fake server.
    QTest::addColumn<int>("respuesta"); // -1: nothing listening; -2: no server at all
    QTest::newRow("invalid address") << u"ftp://x"_s << -2;
    QTest::newRow("plain http") << u"http://pac.example.com/x"_s << -2;
    QTest::newRow("nothing listening") << QString() << -1;
    QTest::newRow("connection dropped") << QString() << int(FakeSoapServer::Reply::Kind::Drop);
    QTest::newRow("server hangs") << QString() << int(FakeSoapServer::Reply::Kind::Hang);
}

void TestMensajesAlUsuario::proveedor() {
    QFETCH(QString, direccion);
    QFETCH(int, respuesta);
    std::unique_ptr<FakeSoapServer> servidor;
    if (respuesta == -1) {
        // The temporary server lives only for this statement, so its address is left where nothing
        // listens.
        direccion = FakeSoapServer().baseAddress() + u"/x"_s;
    } else if (respuesta >= 0) {
        servidor = std::make_unique<FakeSoapServer>();
        servidor->enqueue({FakeSoapServer::Reply::Kind(respuesta), 0, {}});
        direccion = servidor->baseAddress() + u"/x"_s;
    }
    HttpOptions o;
    o.allowInsecureHttp = true;
    // One-second timeouts keep the row where the server hangs short.
    o.connectTimeout = 1s;
    o.totalTimeout = 1s;
    const HttpResult r = SoapClient(o).post(QUrl(direccion), u"a"_s, "<sobre/>");
    // No row gets an answer, yet each must give a non-empty reason whose sentence has no English
    // word.
    QVERIFY(!r.answered());
    QVERIFY(!r.reason.isEmpty());
    QCOMPARE(palabraInglesa(oracion(r.reason)), QString());
}

void TestMensajesAlUsuario::respuestaDemasiadoGrande_data() {
    QTest::addColumn<bool>("anunciada");
    QTest::newRow("300 MB, its length announced") << true;
    QTest::newRow("300 MB, streamed without a length") << false;
}

void TestMensajesAlUsuario::respuestaDemasiadoGrande() {
    QFETCH(bool, anunciada);
    FakeSoapServer servidor;
    // 300 MiB, sent with a length announced up front or streamed without one, per the row.
    servidor.enqueue(FakeSoapServer::Reply::stream(300LL * 1024 * 1024, anunciada));
    HttpOptions o;
    o.allowInsecureHttp = true;
    o.totalTimeout = 60s;
    // VmHWM only grows, so the difference after the call is how much the peak rose while this
    // answer was read. Where the status file can't be read both readings are 0.
    const qint64 antes = picoDeMemoria();
    const HttpResult r = SoapClient(o).post(QUrl(servidor.baseAddress() + u"/x"_s), u"a"_s, "<sobre/>");
    QCOMPARE(r.failure, HttpResult::Failure::TooLarge);
    // The failure comes from the size of the answer, after the request was sent.
    QVERIFY(r.requestSent); // the provider may have stamped what it answered
    QVERIFY(r.body.isEmpty());
    QVERIFY2(r.reason.contains(u"excede el tamaño permitido"_s), qPrintable(r.reason));
    QCOMPARE(palabraInglesa(oracion(r.reason)), QString());
    // Read as it came, up to the limit: never held whole.
    QVERIFY2(picoDeMemoria() - antes < o.maxAnswerBytes * 2,
             qPrintable(QString::number((picoDeMemoria() - antes) / 1048576) + u" MB"_s));
}

void TestMensajesAlUsuario::servidorDeCorreo_data() {
    QTest::addColumn<QByteArray>("saludo"); // what the server writes before it hangs up
    QTest::addColumn<bool>("sinFin");       // then writes one endless line instead
    QTest::newRow("hangs up at once") << QByteArray() << false;
    QTest::newRow("hangs up after the greeting") << QByteArray("220 correo listo\r\n") << false;
    QTest::newRow("refuses the greeting") << QByteArray("554 no hay servicio\r\n") << false;
    QTest::newRow("an endless greeting line") << QByteArray("220 ") << true;
}

void TestMensajesAlUsuario::servidorDeCorreo() {
    QFETCH(QByteArray, saludo);
    QFETCH(bool, sinFin);
    // Writes the greeting, then either streams an unending line or waits 300 ms for the client.
    // abort() then resets the connection.
    ServidorDeCorreo servidor([saludo, sinFin](QTcpSocket& s) {
        s.write(saludo);
        s.waitForBytesWritten(1000);
        if (sinFin) {
            // 64 pieces of 64 KiB make 4 MiB with no line end. The loop stops early once the
            // client drops the connection.
            const QByteArray trozo(64 * 1024, 'x');
            for (int i = 0; i < 64 && s.state() == QAbstractSocket::ConnectedState; ++i) {
                s.write(trozo);
                s.waitForBytesWritten(1000);
            }
        } else {
            s.waitForReadyRead(300);
        }
        s.abort();
    });
    // The server object's destructor joins its thread when the test ends, after the script has
    // finished.
    const vt::net::MailResult r = enviarA(servidor.puerto());
    QVERIFY(!r.sent);
    QVERIFY(!r.reason.isEmpty());
    QCOMPARE(palabraInglesa(oracion(r.reason)), QString());
}

// Runs without a GUI application; sockets and the mailer need only the core event loop.
QTEST_GUILESS_MAIN(TestMensajesAlUsuario)
#include "tst_mensajes_al_usuario.moc"
