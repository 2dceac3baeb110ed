// An invoice mailed to a real SMTP server: Debian's aiosmtpd on 127.0.0.1,
// offering STARTTLS with a certificate made here and AUTH, receives the resend
// of a stored invoice made through the invoicing screen with the program's own
// mailer; Python's own e-mail parser then reads the message back. Skipped, and
// saying why, where python3 has no aiosmtpd.

#include "core/config.h"
#include "invoicing/forms/acciones_facturacion.h"
#include "invoicing/forms/frm_facturacion.h"
#include "platform/clock.h"
#include "platform/db/query.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/test_certificates.h"
#include "tests/support/test_db.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using vt::db::Query;
namespace inv = vt::invoicing;

namespace {

// Links every stored row of the invoice: the stamp inside the XML carries it, and the test expects
// the attachments to be named after it and the TLS subject to end with it.
const QString kUuid = u"AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE"_s;
// Handed both to the server script and to the mail account, so the server's record of the AUTH
// login can be compared with it.
const QString kUsuario = u"tienda"_s;
const QString kPassword = u"s3creto!"_s;

// Used in two modes, "serve" and "parse". If the source-dir variable is unset, the path ends up
// under the filesystem root and starting the script fails.
QString script() {
    return qEnvironmentVariable("VORLIM_SOURCE_DIR") + u"/tests/peers/smtp_real.py"_s;
}

// Debian's python3 first: another one on the PATH may lack Debian's modules.
QString pythonConAiosmtpd() {
    // The PATH lookup may find the same file again; then it is simply probed twice, and the first
    // candidate that passes is returned.
    QStringList candidatos{u"/usr/bin/python3"_s};
    const QString enPath = QStandardPaths::findExecutable(u"python3"_s);
    if (!enPath.isEmpty())
        candidatos << enPath;
    for (const QString& py : candidatos) {
        QProcess p;
        p.start(py, {u"-c"_s, u"import aiosmtpd"_s});
        // Only a normal exit with code 0, meaning the import worked, counts. A crash, a 20 s
        // timeout or an interpreter that cannot start moves on to the next candidate.
        if (p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
            return py;
    }
    // Empty when no candidate could import the module; initTestCase turns this into a skip.
    return {};
}

// A minimal stamped CFDI: folio 4, matching the Factura of the sale row and the Folio of the CFDI
// rows inserted by the test, with a fiscal stamp holding kUuid. The test later expects the XML
// attachment to contain that UUID.
QString timbrado() {
    return u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<cfdi:Comprobante "
           u"xmlns:cfdi=\"http://www.sat.gob.mx/cfd/3\" Version=\"3.3\" Folio=\"4\" "
           u"Fecha=\"2024-03-05T16:07:42\" NoCertificado=\"30001000000500003416\">"
           u"<cfdi:Complemento><tfd:TimbreFiscalDigital Version=\"1.1\" UUID=\""_s +
           kUuid +
           u"\" FechaTimbrado=\"2024-03-05T16:08:01\" SelloCFD=\"c2VsbG8=\" "
           u"NoCertificadoSAT=\"30001000000400002495\" "
           u"SelloSAT=\"c2F0\"/></cfdi:Complemento></cfdi:Comprobante>"_s;
}

// An unreadable file gives an empty array, so a missing attachment fails the later comparisons
// instead of stopping the test.
QByteArray leer(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Each data row starts its own server inside the test function, and cleanup stops it after every
// row. Each row therefore gets a fresh port and an emptied mailbox.
class TestCorreoSmtp : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void reenvioRecibido_data();
    void reenvioRecibido();

private:
    // Starts the server; its port, or 0.
    quint16 arrancar();

    // Found once in initTestCase and used both to run the server and to parse the received
    // message.
    QString m_python;
    vt::test::TestCertificates m_certs;
    // The folder the server writes into; the test reads 1.json (the envelope) and 1.eml (the
    // message) from it. It is emptied at every start, so those names always belong to the current
    // row.
    QTemporaryDir m_buzon;
    // Null between rows; arrancar creates it and cleanup resets it.
    std::unique_ptr<QProcess> m_servidor;
};

void TestCorreoSmtp::initTestCase() {
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Mexico));
    m_python = pythonConAiosmtpd();
    if (m_python.isEmpty())
        QSKIP("python3 with aiosmtpd (Debian's python3-aiosmtpd) is not installed: no real SMTP server "
              "to send to");
    // The helper generates the CA, the server certificate and the key; when it fails, its own
    // error text becomes the failure message.
    QVERIFY2(m_certs.isValid(), qPrintable(m_certs.error()));
    QVERIFY(m_buzon.isValid());
    // Done once for both rows, before any invoicing screen is built.
    vt::invoicing::forms::registrarAccionesFacturacion();
}

void TestCorreoSmtp::cleanup() {
    if (m_servidor) {
        m_servidor->closeWriteChannel(); // the server stops when its input closes
        // A server that has not exited within 10 s is killed, so a hung process cannot block the
        // next row.
        if (!m_servidor->waitForFinished(10000))
            m_servidor->kill();
        m_servidor.reset();
    }
}

// Clears the mailbox, then starts "serve" with the certificate, key, login, password and mailbox.
// It waits for the first stdout line: "PORT 2525" gives 2525. Any other line, an exit before a
// full line, or 20 s of silence gives 0.
quint16 TestCorreoSmtp::arrancar() {
    for (const QString& f : QDir(m_buzon.path()).entryList(QDir::Files))
        QFile::remove(m_buzon.filePath(f));
    m_servidor = std::make_unique<QProcess>();
    // Forwarding stderr keeps the server's logging out of stdout, where only the port line is
    // expected.
    m_servidor->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_servidor->start(m_python, {script(), u"serve"_s, m_certs.serverCertificate(), m_certs.serverKey(),
                                 kUsuario, kPassword, m_buzon.path()});
    if (!m_servidor->waitForStarted(10000))
        return 0;
    // Loops until a whole line is buffered. If the process dies or a wait times out, the loop ends
    // and readLine returns whatever is there, which then fails the prefix check.
    while (m_servidor->state() == QProcess::Running && !m_servidor->canReadLine())
        if (!m_servidor->waitForReadyRead(20000))
            break;
    const QByteArray linea = m_servidor->readLine().trimmed();
    return linea.startsWith("PORT ") ? quint16(linea.mid(5).toUInt()) : 0;
}

void TestCorreoSmtp::reenvioRecibido_data() {
    // The flag becomes the first field of AjustesCorreo. It selects between two sending paths
    // whose subject, headers and parts differ, as the two branches at the end check.
    QTest::addColumn<bool>("tls");
    QTest::newRow("TLS channel: STARTTLS, then AUTH") << true;
    QTest::newRow("plain channel") << false;
}

void TestCorreoSmtp::reenvioRecibido() {
    QFETCH(bool, tls);
    const quint16 puerto = arrancar();
    QVERIFY2(puerto != 0, "the SMTP server did not start");

    vt::test::TempDatabase t;
    vt::test::TempInstall inst;
    vt::test::FakeDialogs dialogs;
    vt::clock::ScopedFixed reloj(QDateTime(QDate(2024, 3, 5), QTime(16, 7, 42)));
    const QSqlDatabase db = t.db();
    // The report template must be in the install's Reportes folder so the resend can render the
    // PDF that is checked later.
    QVERIFY(QFile::copy(qEnvironmentVariable("VORLIM_SOURCE_DIR") + u"/templates/CFDi33.vtr"_s,
                        QDir(inst.dir()).filePath(u"Reportes/CFDi33.vtr"_s)));
    core::ConfigCache cache;
    cache.ConfTipoFactura = 6;
    cache.ConfCorreoAut = true;
    // Customer 5 holds the recipient address. Sale 30 invoiced as 4, the CFDI balance row and the
    // stamped XML (folio stored as the text '4') tie the listed invoice to that customer.
    Query(db, u"INSERT INTO tblcat_clientes (Id, Nombre, Direccion, NombreFiscal, RFC, Email) VALUES "
              u"(5, 'Taller Pérez', 'Calle 1', 'Juan Pérez', 'XAXX010101000', 'juan@example.com')"_s)
        .exec();
    Query(db, u"INSERT INTO tblctrl_saldosventas (Id, Fecha, Cliente, Total, Credito, Factura, FechaFactura) "
              u"VALUES (30, :f, 5, 0, 0, 4, :f)"_s)
        .bind(u"f"_s, QDateTime(QDate(2024, 3, 5), QTime(16, 0)))
        .exec();
    Query(db, u"INSERT INTO tbl_app_saldosCFDI (Folio, Cliente, RFCCliente) VALUES (4, 5, 'XAXX010101000')"_s)
        .exec();
    Query(db, u"INSERT INTO Tbl_app_CFDIs (Folio, UUID, CFDI) VALUES ('4', :u, :x)"_s)
        .bind(u"u"_s, kUuid)
        .bind(u"x"_s, timbrado())
        .exec();

    ContextoFacturacion c;
    c.db = db;
    c.installDir = inst.dir();
    c.config = &cache;
    // The server's port goes in as a string. It is captured by value, since the port only exists
    // once this row's server has started.
    c.cuentaCorreo = [puerto] {
        return inv::CuentaCorreo{
            u"tienda@example.com"_s, u"copia@example.com"_s, u"127.0.0.1"_s, kUsuario, kPassword,
            QString::number(puerto)};
    };
    // The CA file is captured so the settings callable can hand it to the mailer together with the
    // TLS flag.
    const QString ca = m_certs.caFile();
    c.ajustesCorreo = [tls, ca] {
        return inv::AjustesCorreo{tls, u"Gracias por su compra"_s, u"www.fabricante.mx"_s, ca};
    };
    // No envioCorreo: the program's own mailer talks to the server.
    TFrmFacturacion w(c);
    w.show();
    // Row 0 is the only invoice inserted, so it is the one resent.
    w.LstFacturas->setCurrentRow(0);
    // The dialog check right after the click needs any success message to be recorded by the time
    // click() returns; the mailbox file, by contrast, is polled.
    w.BtnReenviarCorreo->click();
    // A resend tells its success on the plain channel only.
    QCOMPARE(dialogs.messages(),
             tls ? QStringList() : QStringList{u"El correo se ha enviado correctamente!"_s});

    // The envelope, as the server saw it.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_buzon.filePath(u"1.json"_s)), 5000);
    const QJsonObject sobre = QJsonDocument::fromJson(leer(m_buzon.filePath(u"1.json"_s))).object();
    QCOMPARE(sobre[u"mail_from"_s].toString(), u"tienda@example.com"_s);
    // Both addresses are envelope recipients in both rows, even though the plain row puts the copy
    // in the Cc header.
    QCOMPARE(sobre[u"rcpt_tos"_s].toVariant().toStringList(),
             (QStringList{u"juan@example.com"_s, u"copia@example.com"_s}));
    QVERIFY(sobre[u"authenticated"_s].toBool());
    QCOMPARE(sobre[u"login"_s].toString(), kUsuario);
    if (tls)
        QVERIFY(sobre[u"tls"_s].toBool());

    // The message, as Python's e-mail parser reads it.
    QProcess lector;
    // "parse" prints JSON with the from, to, cc, subject and x_mailer headers and each part's
    // type, filename and base64 data.
    lector.start(m_python, {script(), u"parse"_s, m_buzon.filePath(u"1.eml"_s)});
    QVERIFY(lector.waitForFinished(20000));
    QCOMPARE(lector.exitCode(), 0);
    const QJsonObject m = QJsonDocument::fromJson(lector.readAllStandardOutput()).object();
    QCOMPARE(m[u"from"_s].toVariant().toStringList(), QStringList{u"tienda@example.com"_s});
    const QJsonArray partes = m[u"parts"_s].toArray();
    // Decodes a part's base64 payload so attachments can be compared byte for byte with the files
    // the resend wrote.
    const auto datos = [](const QJsonValue& p) {
        return QByteArray::fromBase64(p[u"data"_s].toString().toLatin1());
    };
    const QDir xml(QDir(inst.dir()).filePath(u"XML"_s));
    const QByteArray pdf = leer(xml.filePath(kUuid + u".pdf"_s));
    const QByteArray cfdi = leer(xml.filePath(kUuid + u".xml"_s));
    QVERIFY(pdf.startsWith("%PDF"));
    QVERIFY(cfdi.contains(kUuid.toLatin1()));

    // A part without a filename gives "text/plain " with a trailing space; the expected lists keep
    // that space.
    QStringList tipos;
    for (const QJsonValue& p : partes)
        tipos << p[u"type"_s].toString() + u' ' + p[u"filename"_s].toString();
    // The TLS path sends three parts and lists the copy address in To, with no Cc header.
    if (tls) {
        QCOMPARE(m[u"subject"_s].toString(), u"Factura generada: "_s + kUuid);
        QCOMPARE(m[u"to"_s].toVariant().toStringList(),
                 (QStringList{u"juan@example.com"_s, u"copia@example.com"_s}));
        QVERIFY(m[u"cc"_s].toArray().isEmpty());
        QCOMPARE(tipos, (QStringList{u"text/plain "_s, u"application/pdf "_s + kUuid + u".pdf"_s,
                                     u"text/xml "_s + kUuid + u".xml"_s}));
        QCOMPARE(QString::fromUtf8(datos(partes[0])),
                 u"Hola buen día!\r\n \r\nGracias por su compra\r\n \r\nFactura generada en Vorlim Tamberio "
                 u"2.0\r\n \r\nwww.fabricante.mx\r\n"_s);
        QCOMPARE(datos(partes[1]), pdf);
        QCOMPARE(datos(partes[2]), cfdi);
    } else {
        QCOMPARE(m[u"subject"_s].toString(), u"Factura Generada"_s);
        QCOMPARE(m[u"to"_s].toVariant().toStringList(), QStringList{u"juan@example.com"_s});
        QCOMPARE(m[u"cc"_s].toVariant().toStringList(), QStringList{u"copia@example.com"_s});
        QCOMPARE(m[u"x_mailer"_s].toString(), u"Cliente"_s);
        QCOMPARE(tipos, (QStringList{u"text/plain "_s, u"application/pdf "_s + kUuid + u".pdf"_s,
                                     u"text/plain "_s, u"text/xml "_s + kUuid + u".xml"_s}));
        const QString cuerpo =
            u"Hola buen día!\r\n \r\nGracias por su compra\r\n \r\nFactura creada con Vorlim "
            u"Cambrelino 4.0, www.fabricante.mx\r\n"_s;
        QCOMPARE(QString::fromUtf8(datos(partes[0])), cuerpo);
        QCOMPARE(datos(partes[1]), pdf);
        QCOMPARE(QString::fromUtf8(datos(partes[2])), cuerpo);
        QCOMPARE(datos(partes[3]), cfdi);
    }
}

VT_DB_TEST_MAIN_WIDGETS(TestCorreoSmtp)
#include "tst_correo_smtp.moc"
