/*
 * Exercises invoice e-mail delivery against a local fake SMTP server: the plain channel, the TLS
 * channel, refusals, the switched-off path and the fallback account. Each test builds an account
 * with cuenta() and a document with documento(), calls EnviarFacturaPorCorreo, and then checks two
 * things: the returned state and message, and what the server recorded (envelope sender and
 * recipients, login, whether TLS was used, headers and MIME parts). Around a send, the shared
 * logged list collects log output through a temporary message handler, so tests can check the
 * password never reaches the log. initTestCase must run first, because it writes the two
 * attachment files that documento() points at.
 */
#include "core/config.h"
#include "core/install_settings.h"
#include "invoicing/correo_factura.h"
#include "platform/errors.h"
#include "tests/support/fake_smtp_server.h"
#include "tests/support/test_certificates.h"

#include <QDir>
#include <QFile>
#include <QNetworkInterface>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace vt::invoicing;
using vt::test::FakeSmtpServer;
using Estado = ResultadoCorreo::Estado;

// Lets VarianteCorreo and Estado travel through QTest data columns, which need registered
// metatypes.
Q_DECLARE_METATYPE(VarianteCorreo)
Q_DECLARE_METATYPE(Estado)

namespace {

// Filled only while captureLog is the installed message handler; each test clears it before
// installing, so it holds just that send's output.
QStringList logged;
void captureLog(QtMsgType, const QMessageLogContext&, const QString& text) {
    logged.append(text);
}

// A missing header gives an empty string, so comparing with QString() asserts that the header is
// absent.
QString headerText(const QMap<QByteArray, QByteArray>& h, const char* name) {
    return QString::fromUtf8(h.value(name));
}

} // namespace

class TestCorreoFactura : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void plainChannel_data();
    void plainChannel();
    void portFromServerText_data();
    void portFromServerText();
    void plainChannelSwitchesToTls();
    void plainLoginOnlyEncryptedToOtherHosts_data();
    void plainLoginOnlyEncryptedToOtherHosts();
    void plainFailures_data();
    void plainFailures();
    void tlsChannel_data();
    void tlsChannel();
    void tlsRefused_data();
    void tlsRefused();
    void notSentWhenSwitchedOff();
    void fallbackAccount();

private:
    // Pass an empty recipient to model a customer without an e-mail address; the paths point at
    // the files written by initTestCase.
    DocumentoCorreo documento(const QString& destinatario = u"cliente@example.com"_s) const {
        return {destinatario, m_dir.filePath(u"A27.pdf"_s), m_dir.filePath(u"A27.xml"_s), u"A27"_s,
                u"UUID-1"_s};
    }
    // The server host is always loopback and the port goes in as text, so tests can put a
    // malformed port in it or override it through "host:port" in servidor. An empty copia means no
    // copy address.
    CuentaCorreo cuenta(quint16 port, const QString& copia = {}) const {
        return {u"tienda@example.com"_s, copia, u"127.0.0.1"_s, u"tienda"_s, u"s3creto!"_s,
                QString::number(port)};
    }

    // Owns the directory that holds the attachments; it lives for the whole test case, so the
    // files stay on disk between tests.
    QTemporaryDir m_tmp;
    QDir m_dir;
    vt::test::TestCertificates m_certs;
    const EmisorCorreo m_emisor{u"AAA010101AAA"_s, u"Refacciones SA"_s};
};

// Runs once before all tests. It fails early if the temporary directory or the test certificates
// could not be created, so later failures are not blamed on the mail code.
void TestCorreoFactura::initTestCase() {
    QVERIFY(m_tmp.isValid());
    QVERIFY2(m_certs.isValid(), qPrintable(m_certs.error()));
    m_dir = QDir(m_tmp.path());
    for (const auto& [name, content] :
         {std::pair{u"A27.pdf"_s, QByteArray("%PDF-1.4 factura\n")},
          std::pair{u"A27.xml"_s, QByteArray("<cfdi:Comprobante Folio=\"27\"/>")}}) {
        QFile f(m_dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
}

// The rows show how the copy address is delivered per variant. In every row with a copy, the
// envelope carries it. For Factura33 it is a second To with no Cc header, while the 3.2 invoice
// and the resends add a Cc header. Only the 3.2 and resend rows expect kCorreoEnviado as the
// result message. The first three rows expect one closing line and the two resends the other.
void TestCorreoFactura::plainChannel_data() {
    QTest::addColumn<VarianteCorreo>("variante");
    QTest::addColumn<QString>("copia");
    QTest::addColumn<QStringList>("rcpt");
    QTest::addColumn<QString>("ccHeader");
    QTest::addColumn<QString>("cierre");
    QTest::addColumn<QString>("mensaje");
    const QString tamberio = u"Factura creada con Vorlim Tamberio 2.0"_s;
    const QString cambrelino = u"Factura creada con Vorlim Cambrelino 4.0"_s;
    const QString c = u"cliente@example.com"_s;
    const QString k = u"copia@example.com"_s;
    QTest::newRow("invoice, copy as second To")
        << VarianteCorreo::Factura33 << k << QStringList{c, k} << QString() << tamberio << QString();
    QTest::newRow("3.2 invoice, copy as CC") << VarianteCorreo::Factura32 << k << QStringList{c, k}
                                             << u"<copia@example.com>"_s << tamberio << kCorreoEnviado;
    QTest::newRow("complement, no copy")
        << VarianteCorreo::Complemento << QString() << QStringList{c} << QString() << tamberio << QString();
    QTest::newRow("resend invoice, copy as CC") << VarianteCorreo::ReenvioFactura << k << QStringList{c, k}
                                                << u"<copia@example.com>"_s << cambrelino << kCorreoEnviado;
    QTest::newRow("resend complement, no CC") << VarianteCorreo::ReenvioComplemento << QString()
                                              << QStringList{c} << QString() << cambrelino << kCorreoEnviado;
}

void TestCorreoFactura::plainChannel() {
    QFETCH(VarianteCorreo, variante);
    QFETCH(QString, copia);
    QFETCH(QStringList, rcpt);
    QFETCH(QString, ccHeader);
    QFETCH(QString, cierre);
    QFETCH(QString, mensaje);
    FakeSmtpServer server;
    QVERIFY(server.isListening());
    server.requireLogin(u"tienda"_s, u"s3creto!"_s);
    // The first field false selects the plain channel; the next two fields feed the body's thanks
    // line and the web line.
    const AjustesCorreo ajustes{false, u"Gracias por su compra"_s, u"www.fabricante.mx"_s, {}};

    const ResultadoCorreo r =
        EnviarFacturaPorCorreo(true, variante, ajustes, cuenta(server.port(), copia), m_emisor, documento());
    // The plain channel on loopback logs in without TLS: the login is checked by requireLogin, and
    // m.tls is expected false below.
    QCOMPARE(r.estado, Estado::Enviado);
    QCOMPARE(r.mensaje, mensaje);

    QCOMPARE(server.messages().size(), 1);
    const FakeSmtpServer::Message m = server.messages().first();
    QCOMPARE(m.from, u"tienda@example.com"_s);
    QCOMPARE(m.rcpt, rcpt);
    QCOMPARE(m.user, u"tienda"_s);
    QVERIFY(!m.tls);
    const auto h = FakeSmtpServer::headers(m.data);
    QCOMPARE(headerText(h, "subject"), u"Factura Generada"_s);
    QCOMPARE(headerText(h, "x-mailer"), u"Cliente"_s);
    QCOMPARE(headerText(h, "cc"), ccHeader);
    QVERIFY(h.value("content-type").startsWith("multipart/mixed"));

    // The body text twice, once before each file; the files under their own names.
    const QList<FakeSmtpServer::Part> parts = FakeSmtpServer::parts(m.data);
    // Four parts in the order body, PDF, body, XML. Parts 0 and 2 must match byte for byte,
    // including the CRLF line ends and the lines holding a single space.
    QCOMPARE(parts.size(), 4);
    const QByteArray cuerpo = u"Hola buen día!\r\n \r\nGracias por su compra\r\n \r\n"_s.toUtf8() +
                              (cierre + u", www.fabricante.mx\r\n"_s).toUtf8();
    QCOMPARE(parts[0].body, cuerpo);
    QCOMPARE(parts[2].body, cuerpo);
    QVERIFY(parts[1].header("content-disposition").contains("filename=\"A27.pdf\""));
    QCOMPARE(parts[1].body, QByteArray("%PDF-1.4 factura\n"));
    QVERIFY(parts[3].header("content-disposition").contains("filename=\"A27.xml\""));
    QCOMPARE(parts[3].body, QByteArray("<cfdi:Comprobante Folio=\"27\"/>"));
}

void TestCorreoFactura::portFromServerText_data() {
    QTest::addColumn<bool>("tls");
    QTest::newRow("plain") << false;
    QTest::newRow("TLS") << true;
}

// "host:port" in the server setting reaches that port on both channels.
void TestCorreoFactura::portFromServerText() {
    QFETCH(bool, tls);
    const auto server =
        tls ? std::make_unique<FakeSmtpServer>(m_certs.serverCertificate(), m_certs.serverKey())
            : std::make_unique<FakeSmtpServer>();
    QVERIFY(server->isListening());
    CuentaCorreo c = cuenta(1);
    c.servidor = u"127.0.0.1:"_s + QString::number(server->port());
    // Only the TLS row needs the CA file; the plain row has no certificate to check.
    const AjustesCorreo ajustes{tls, {}, {}, m_certs.caFile()};
    const ResultadoCorreo r =
        EnviarFacturaPorCorreo(true, VarianteCorreo::Factura33, ajustes, c, m_emisor, documento());
    QCOMPARE(r.estado, Estado::Enviado);
    QCOMPARE(server->messages().size(), 1);
    QCOMPARE(server->messages().first().tls, tls);
}

// The plain channel takes TLS when the server offers it; the login never goes in the clear.
void TestCorreoFactura::plainChannelSwitchesToTls() {
    // Built with a certificate, the fake server offers STARTTLS, even though ajustes below asks
    // for the plain channel.
    FakeSmtpServer server(m_certs.serverCertificate(), m_certs.serverKey());
    server.requireLogin(u"tienda"_s, u"s3creto!"_s);
    const AjustesCorreo ajustes{false, {}, {}, m_certs.caFile()};
    const ResultadoCorreo r = EnviarFacturaPorCorreo(true, VarianteCorreo::Factura33, ajustes,
                                                     cuenta(server.port()), m_emisor, documento());
    QCOMPARE(r.estado, Estado::Enviado);
    QCOMPARE(server.messages().size(), 1);
    QVERIFY(server.messages().first().tls);
    QCOMPARE(server.messages().first().user, u"tienda"_s);
    // Zero means no authentication was ever seen before the upgrade, so the credentials travelled
    // only inside TLS.
    QCOMPARE(server.clearAuthentications(), 0);
}

void TestCorreoFactura::plainLoginOnlyEncryptedToOtherHosts_data() {
    QTest::addColumn<bool>("login");
    QTest::newRow("with login: refused, nothing sent") << true;
    QTest::newRow("without login: delivered") << false;
}

// A server on another host that offers no TLS: the password is never sent to
// it; a server that needs no login still receives the mail.
void TestCorreoFactura::plainLoginOnlyEncryptedToOtherHosts() {
    QFETCH(bool, login);
    QString host;
    // Takes the first non-loopback IPv4 address, so the client sees a host other than loopback.
    // The isEmpty check keeps the first match.
    for (const QHostAddress& a : QNetworkInterface::allAddresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback() && host.isEmpty())
            host = a.toString();
    if (host.isEmpty())
        QSKIP("this machine has no address besides the loopback one");
    // AnyAddress makes the fake server reachable on the external address chosen above, not just on
    // loopback.
    FakeSmtpServer server(FakeSmtpServer::Reach::AnyAddress);
    QVERIFY(server.isListening());
    CuentaCorreo c = cuenta(server.port());
    c.servidor = host;
    // Clearing both credentials models a server that needs no login; the mail must then go through
    // without TLS.
    if (!login) {
        c.usuario.clear();
        c.password.clear();
    }
    logged.clear();
    const QtMessageHandler old = qInstallMessageHandler(captureLog);
    const ResultadoCorreo r =
        EnviarFacturaPorCorreo(true, VarianteCorreo::ReenvioFactura, {}, c, m_emisor, documento());
    qInstallMessageHandler(old);
    // Holds for both rows: with credentials the send is refused before authenticating, and without
    // them there is nothing to send.
    QCOMPARE(server.clearAuthentications(), 0);
    if (!login) {
        QCOMPARE(r.estado, Estado::Enviado);
        QCOMPARE(server.messages().size(), 1);
        return;
    }
    QCOMPARE(r.estado, Estado::Fallido);
    // The refusal is returned as a Fallido result rather than thrown, and its text must name
    // STARTTLS and the missing encryption.
    QVERIFY2(r.mensaje.startsWith(kCorreoFallido) && r.mensaje.contains(u"STARTTLS"_s) &&
                 r.mensaje.contains(u"sin cifrar"_s),
             qPrintable(r.mensaje));
    QVERIFY(server.messages().isEmpty());
    QVERIFY(!logged.join(u'\n').contains(u"s3creto!"_s));
}

// Every row ends as a Fallido result with exactly kCorreoFallido: an empty customer address with a
// copy set, a refused recipient, or a wrong password. The first row contrasts with the TLS
// channel, which delivers to the copy alone.
void TestCorreoFactura::plainFailures_data() {
    QTest::addColumn<QString>("destinatario");
    QTest::addColumn<QString>("refused");
    QTest::addColumn<QString>("password");
    QTest::newRow("customer without address, copy set") << QString() << QString() << u"s3creto!"_s;
    QTest::newRow("recipient refused")
        << u"cliente@example.com"_s << u"cliente@example.com"_s << u"s3creto!"_s;
    QTest::newRow("login refused") << u"cliente@example.com"_s << QString() << u"equivocada"_s;
}

void TestCorreoFactura::plainFailures() {
    QFETCH(QString, destinatario);
    QFETCH(QString, refused);
    QFETCH(QString, password);
    FakeSmtpServer server;
    server.requireLogin(u"tienda"_s, u"s3creto!"_s);
    if (!refused.isEmpty())
        server.refuseRecipient(refused);
    CuentaCorreo c = cuenta(server.port(), u"copia@example.com"_s);
    c.password = password;
    logged.clear();
    const QtMessageHandler old = qInstallMessageHandler(captureLog);
    const ResultadoCorreo r = EnviarFacturaPorCorreo(true, VarianteCorreo::ReenvioFactura, {}, c, m_emisor,
                                                     documento(destinatario));
    qInstallMessageHandler(old);
    QCOMPARE(r.estado, Estado::Fallido);
    QCOMPARE(r.mensaje, kCorreoFallido);
    QVERIFY(server.messages().isEmpty());
    // Checks the password actually used in the row, so the wrong one in the last row must not be
    // logged either.
    QVERIFY(!logged.join(u'\n').contains(password));
}

// Freshly made invoices and complements get a subject naming the folio and the issuer, and
// attachments named reference_UUID. Resends get a UUID-only subject and file names. With no
// customer address the copy becomes the only recipient.
void TestCorreoFactura::tlsChannel_data() {
    QTest::addColumn<VarianteCorreo>("variante");
    QTest::addColumn<QString>("destinatario");
    QTest::addColumn<QString>("copia");
    QTest::addColumn<QStringList>("rcpt");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("adjunto");
    const QString c = u"cliente@example.com"_s;
    const QString k = u"copia@example.com"_s;
    QTest::newRow("invoice") << VarianteCorreo::Factura33 << c << QString() << QStringList{c}
                             << u"Factura: A27 Enviada por: AAA010101AAA - Refacciones SA"_s
                             << u"A27_UUID-1"_s;
    QTest::newRow("complement with copy")
        << VarianteCorreo::Complemento << c << k << QStringList{c, k}
        << u"Factura: A27 Enviada por: AAA010101AAA - Refacciones SA"_s << u"A27_UUID-1"_s;
    QTest::newRow("resend") << VarianteCorreo::ReenvioFactura << c << k << QStringList{c, k}
                            << u"Factura generada: UUID-1"_s << u"UUID-1"_s;
    QTest::newRow("no customer address: copy alone")
        << VarianteCorreo::ReenvioComplemento << QString() << k << QStringList{k}
        << u"Factura generada: UUID-1"_s << u"UUID-1"_s;
}

void TestCorreoFactura::tlsChannel() {
    QFETCH(VarianteCorreo, variante);
    QFETCH(QString, destinatario);
    QFETCH(QString, copia);
    QFETCH(QStringList, rcpt);
    QFETCH(QString, subject);
    QFETCH(QString, adjunto);
    FakeSmtpServer server(m_certs.serverCertificate(), m_certs.serverKey());
    QVERIFY(server.isListening());
    server.requireLogin(u"tienda"_s, u"s3creto!"_s);
    // The first field true selects the TLS channel; the CA file lets the client verify the fake
    // server's certificate.
    const AjustesCorreo ajustes{true, u"Gracias"_s, u"www.fabricante.mx"_s, m_certs.caFile()};

    const ResultadoCorreo r = EnviarFacturaPorCorreo(true, variante, ajustes, cuenta(server.port(), copia),
                                                     m_emisor, documento(destinatario));
    QCOMPARE(r.estado, Estado::Enviado);
    QVERIFY(r.mensaje.isEmpty());
    QCOMPARE(server.messages().size(), 1);
    const FakeSmtpServer::Message m = server.messages().first();
    QVERIFY(m.tls);
    QCOMPARE(m.user, u"tienda"_s);
    QCOMPARE(m.password, u"s3creto!"_s);
    QCOMPARE(m.rcpt, rcpt);
    QCOMPARE(QString::fromUtf8(FakeSmtpServer::headers(m.data).value("subject")), subject);
    const QList<FakeSmtpServer::Part> parts = FakeSmtpServer::parts(m.data);
    // Unlike the plain channel, the body appears once, followed by the PDF and then the XML.
    QCOMPARE(parts.size(), 3);
    QCOMPARE(parts[0].body,
             u"Hola buen día!\r\n \r\nGracias\r\n \r\nFactura generada en Vorlim Tamberio 2.0\r\n "
             u"\r\nwww.fabricante.mx\r\n"_s.toUtf8());
    QVERIFY(parts[1]
                .header("content-disposition")
                .contains(QByteArray("filename=\"" + adjunto.toUtf8() + ".pdf\"")));
    QCOMPARE(parts[1].header("content-type"), QByteArray("application/pdf"));
    QVERIFY(parts[2]
                .header("content-disposition")
                .contains(QByteArray("filename=\"" + adjunto.toUtf8() + ".xml\"")));
    QCOMPARE(parts[2].body, QByteArray("<cfdi:Comprobante Folio=\"27\"/>"));
}

// Each row names a setup fault in caso and a fragment the thrown message must contain. The last
// two rows show that a bad port and a missing recipient are also reported by throwing on this
// channel.
void TestCorreoFactura::tlsRefused_data() {
    QTest::addColumn<QString>("caso");
    QTest::addColumn<QString>("error");
    QTest::newRow("unknown authority") << u"ca"_s << u"conexión segura"_s;
    QTest::newRow("wrong host name") << u"name"_s << u"conexión segura"_s;
    QTest::newRow("no STARTTLS offered") << u"plain"_s << u"STARTTLS"_s;
    QTest::newRow("port not a number") << u"port"_s << u"'25x' no es un número de puerto válido"_s;
    QTest::newRow("login refused") << u"login"_s << u"rechazó el usuario o la contraseña"_s;
    QTest::newRow("no recipient at all") << u"nobody"_s << u"no tiene destinatario"_s;
}

void TestCorreoFactura::tlsRefused() {
    QFETCH(QString, caso);
    QFETCH(QString, error);
    std::unique_ptr<FakeSmtpServer> server;
    // "plain" runs a server without a certificate, so it cannot offer STARTTLS. "name" uses a
    // certificate for another host name. Every other case uses the valid server certificate.
    if (caso == u"plain")
        server = std::make_unique<FakeSmtpServer>();
    else if (caso == u"name")
        server = std::make_unique<FakeSmtpServer>(m_certs.wrongNameCertificate(), m_certs.wrongNameKey());
    else
        server = std::make_unique<FakeSmtpServer>(m_certs.serverCertificate(), m_certs.serverKey());
    server->requireLogin(u"tienda"_s, caso == u"login" ? u"otra"_s : u"s3creto!"_s);
    // Only the "ca" case verifies against a different authority, which must make the handshake
    // fail.
    const AjustesCorreo ajustes{true, {}, {}, caso == u"ca" ? m_certs.otherCaFile() : m_certs.caFile()};
    CuentaCorreo c = cuenta(server->port());
    if (caso == u"port")
        c.puerto = u"25x"_s;
    logged.clear();
    const QtMessageHandler old = qInstallMessageHandler(captureLog);
    QString mensaje;
    // If nothing is thrown, mensaje stays empty, contains(error) is false and the case fails, so
    // each row requires an exception.
    try {
        EnviarFacturaPorCorreo(true, VarianteCorreo::Factura33, ajustes, c, m_emisor,
                               documento(caso == u"nobody" ? QString() : u"cliente@example.com"_s));
    } catch (const vt::BusinessError& e) {
        mensaje = e.message();
    }
    qInstallMessageHandler(old);
    QVERIFY2(mensaje.contains(error), qPrintable(mensaje));
    QVERIFY(!mensaje.contains(u"s3creto!"_s));
    QVERIFY(!logged.join(u'\n').contains(u"s3creto!"_s));
    QVERIFY(server->messages().isEmpty());
}

// Counts calls to an injected sender that would always succeed. With the first argument false
// nothing may reach it on either channel, and the result is SinEnvio with no message.
void TestCorreoFactura::notSentWhenSwitchedOff() {
    int calls = 0;
    const auto envio = [&calls](const vt::net::SmtpServer&, const vt::net::MailMessage&) {
        ++calls;
        return vt::net::MailResult{true, {}};
    };
    for (bool tls : {false, true}) {
        const ResultadoCorreo r =
            EnviarFacturaPorCorreo(false, VarianteCorreo::ReenvioFactura, {tls, {}, {}, {}}, cuenta(25),
                                   m_emisor, documento(), envio);
        QCOMPARE(r.estado, Estado::SinEnvio);
        QVERIFY(r.mensaje.isEmpty());
    }
    QCOMPARE(calls, 0);
}

// With ConfCuenta empty, cuentaCorreo takes the whole account from the CorreoAlterno install
// settings, password included. It drops the cache's copy address and uses port 587 instead of the
// cache's 2525.
void TestCorreoFactura::fallbackAccount() {
    QTemporaryDir install;
    core::InstallSettings settings(install.path());
    settings.setValue(u"CorreoAlterno/Remitente"_s, u"alterno@example.com"_s);
    settings.setValue(u"CorreoAlterno/Servidor"_s, u"smtp.alterno.mx"_s);
    settings.setValue(u"CorreoAlterno/Usuario"_s, u"alterno"_s);
    settings.setSecret(u"CorreoAlterno/Password"_s, u"clave-alterna"_s);
    core::ConfigCache cache;
    cache.ConfCuentacopia = u"copia@example.com"_s;
    cache.ConfSMTPServer = u"smtp.propio.mx"_s;
    cache.ConfSMTPPuerto = u"2525"_s;

    CuentaCorreo c = cuentaCorreo(cache, settings);
    QCOMPARE(c.cuenta, u"alterno@example.com"_s);
    QCOMPARE(c.servidor, u"smtp.alterno.mx"_s);
    QCOMPARE(c.usuario, u"alterno"_s);
    QCOMPARE(c.password, u"clave-alterna"_s);
    QVERIFY(c.copia.isEmpty());
    QCOMPARE(c.puerto, u"587"_s);

    // The fallback's port reaches the server on both channels.
    for (bool tls : {false, true}) {
        // armarCorreo builds the server and message without sending. Since the fallback has no
        // copy, the only recipient is the customer.
        const CorreoArmado a =
            armarCorreo(VarianteCorreo::Factura33, {tls, {}, {}, {}}, c, m_emisor, documento());
        QCOMPARE(a.servidor.port, 587);
        QCOMPARE(a.servidor.host, u"smtp.alterno.mx"_s);
        QCOMPARE(a.mensaje.recipients(), QStringList{u"cliente@example.com"_s});
    }

    // Once the store's own account is set, the cache wins again, with its copy and port 2525.
    cache.ConfCuenta = u"tienda@example.com"_s;
    c = cuentaCorreo(cache, settings);
    QCOMPARE(c.cuenta, u"tienda@example.com"_s);
    QCOMPARE(c.copia, u"copia@example.com"_s);
    QCOMPARE(c.puerto, u"2525"_s);
}

QTEST_GUILESS_MAIN(TestCorreoFactura)
#include "tst_correo_factura.moc"
