/*
 * Drives the invoicing window through its payment-complement tab and its invoice tab against a
 * temporary database, a fake stamping SOAP server, fake dialogs, a fixed clock and either recorded
 * or real fake-SMTP mail, then checks stored rows, written files, previews and messages. init
 * rebuilds every fixture for each test and seeds settings, the test certificate and key, report
 * templates and customer 5; cleanup drops leftover previews and resets the fixtures.
 * pagoSobreDosNotas seeds a payment spread over two invoiced credit notes, and generar issues its
 * complement through the Pagos tab, so complement tests call them in that order after queueing a
 * provider reply. window() must come after m_puertoSmtp is set, because it decides there whether
 * mail is recorded or sent.
 */
#include "core/config.h"
#include "core/install_settings.h"
#include "core/permissions.h"
#include "invoicing/complemento_pagos.h"
#include "invoicing/forms/acciones_facturacion.h"
#include "invoicing/forms/frm_facturacion.h"
#include "invoicing/forms/frm_timbrado.h"
#include "platform/clock.h"
#include "platform/db/query.h"
#include "platform/report/report.h"
#include "platform/report/ui/preview.h"
#include "tests/support/esquema_sat.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/fake_provider.h"
#include "tests/support/fake_smtp_server.h"
#include "tests/support/fake_soap_server.h"
#include "tests/support/test_db.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using vt::Money;
using vt::db::Query;
using vt::test::FakeDialogs;
using vt::test::FakeSoapServer;
namespace provider = vt::test::provider;
namespace inv = vt::invoicing;

// Registers Reply as a metatype so notStamped_data can use it as a QTest data column.
Q_DECLARE_METATYPE(FakeSoapServer::Reply)

namespace {

// The fixed "now" for every test; the seeded payment is one hour earlier, so the complement's
// FechaPago comes out as 15:07:42.
const QDateTime kAhora(QDate(2024, 3, 5), QTime(16, 7, 42));
// UUID inside the stamped document the fake provider returns; the XML, PDF and QR files are named
// after it.
const QString kUuid = u"AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE"_s;
// The two invoices' UUIDs differ in letter case; the complement is checked to carry each exactly
// as stored.
const QString kUuidA = u"0b5ad6f9-8a8c-4cbe-9b3f-2a6f9d3e1c11"_s;
const QString kUuidB = u"6F1C2E07-1A3B-4C5D-8E9F-001122334455"_s;

// Resolves to tests/data/sat under the source tree named by VORLIM_SOURCE_DIR, which the schemas
// and the test certificate come from.
QString satDir() {
    return QDir(qEnvironmentVariable("VORLIM_SOURCE_DIR")).filePath(u"tests/data/sat/"_s);
}

// The stamped complement the provider hands back: folio 1P matches the first complement folio, and
// complementOfTwoInvoicedNotes expects this exact text stored in Tbl_app_CFDIs.CFDI.
QString timbrado() {
    return u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<cfdi:Comprobante "
           u"xmlns:cfdi=\"http://www.sat.gob.mx/cfd/3\" Version=\"3.3\" Folio=\"1P\" "
           u"Fecha=\"2024-03-05T16:07:42\" NoCertificado=\"30001000000500003416\">\n"
           u"<cfdi:Complemento><tfd:TimbreFiscalDigital Version=\"1.1\" UUID=\""_s +
           kUuid +
           u"\" FechaTimbrado=\"2024-03-05T16:08:01\" SelloCFD=\"c2VsbG8=\" "
           u"NoCertificadoSAT=\"30001000000400002495\" "
           u"SelloSAT=\"c2F0\"/></cfdi:Complemento></cfdi:Comprobante>"_s;
}

// A successful stamping reply; each issued complement consumes one queued reply from m_server.
FakeSoapServer::Reply sellado() {
    return FakeSoapServer::Reply::answer(provider::timbrarStamped(provider::Contract::V33, timbrado()));
}

} // namespace

class TestComplementoPagos : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void complementOfTwoInvoicedNotes();
    void notStamped_data();
    void notStamped();
    void refusedBeforeTheFolio_data();
    void refusedBeforeTheFolio();
    void cancelInvoice_data();
    void cancelInvoice();
    void cancelComplement();
    void reprintAndResendComplement();
    void resendInvoiceWithoutMail();
    void reprintInvoice_data();
    void reprintInvoice();

private:
    QSqlDatabase db() const { return m_db->db(); }
    std::unique_ptr<TFrmFacturacion> window();
    // Consecutive counter of payment complements: 0 before any is issued, 1 once folio 1P has been
    // taken.
    qint64 folio() const {
        return Query(db(), u"SELECT FacturaPagosConsecutivo FROM Tbl_App_Consecutivos"_s)
            .scalar()
            .toLongLong();
    }
    // The argument is appended to the SQL as is, so callers may add a WHERE clause after the table
    // name, as cancelComplement does.
    qint64 count(const QString& tabla) const {
        return Query(db(), u"SELECT COUNT(*) FROM "_s + tabla).scalar().toLongLong();
    }
    // Two credit notes invoiced as 1 (series A) and 2 (no series), and payment 50
    // paying both: the third payment of note 10, the first of note 11.
    void pagoSobreDosNotas(qint64 facturaNota11 = 2);
    // Issues the complement of payment 50 through the Pagos tab.
    void generar(TFrmFacturacion& w);
    QString validar(const QByteArray& xml) const { return m_esquema.validar(xml); }

    // Handed to the window by pointer, so flags changed after window() (ConfCorreoAut in
    // reprintAndResendComplement) are seen by the window.
    core::ConfigCache m_cache;
    std::unique_ptr<vt::test::TempDatabase> m_db;
    std::unique_ptr<vt::test::TempInstall> m_install;
    std::unique_ptr<FakeDialogs> m_dialogs;
    std::unique_ptr<FakeSoapServer> m_server;
    std::unique_ptr<TFrmTimbrado> m_timbrado;
    std::unique_ptr<vt::clock::ScopedFixed> m_clock;
    // Messages captured by the recording mail channel; only filled when m_puertoSmtp is 0.
    QList<vt::net::MailMessage> m_correos;
    quint16 m_puertoSmtp = 0; // a real SMTP server to talk to, instead of recording
    vt::test::EsquemaSat m_esquema;
};

void TestComplementoPagos::initTestCase() {
    // Spanish (Mexico) locale for the whole run, so the window's number and date text is formatted
    // the same way in every test.
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Mexico));
    vt::invoicing::forms::registrarAccionesFacturacion();
    // Loads the tax authority's schema bundle once; validar uses it, and a failure here stops the
    // whole suite.
    QVERIFY(m_esquema.cargar(satDir(), u"cfdi33-bundle.xsd"_s));
}

void TestComplementoPagos::init() {
    m_db = std::make_unique<vt::test::TempDatabase>();
    m_install = std::make_unique<vt::test::TempInstall>();
    m_dialogs = std::make_unique<FakeDialogs>();
    m_server = std::make_unique<FakeSoapServer>();
    m_clock = std::make_unique<vt::clock::ScopedFixed>(kAhora);
    // A fresh config per test: VAT 16 is the value reprintInvoice expects txtiva to be reset to.
    m_cache = core::ConfigCache{};
    m_cache.ConfIva = 16;
    m_cache.ConfTipoFactura = 6;
    m_correos.clear();
    m_puertoSmtp = 0;
    const QString dir = m_install->dir();
    // Setting 69 is written as 6 here; reprintInvoice overwrites it to try other modes.
    core::writeSetting(m_cache, db(), 69, u"6"_s, dir);
    const QDir src(qEnvironmentVariable("VORLIM_SOURCE_DIR"));
    // Report templates the window prints from are copied into the temporary install's Reportes
    // folder.
    for (const QString& t : {u"CFDI33Pagos.vtr"_s, u"CFDi33.vtr"_s, u"FacturaCB.vtr"_s})
        QVERIFY(QFile::copy(src.filePath(u"templates/"_s + t), QDir(dir).filePath(u"Reportes/"_s + t)));
    // The test certificate, key and key password for the issuer RFC used by the stamped documents.
    core::writeSetting(m_cache, db(), core::setting::ArchivoCertificado, satDir() + u"csd/EKU9003173C9.cer"_s,
                       dir);
    core::writeSetting(m_cache, db(), core::setting::ArchivoLlave, satDir() + u"csd/EKU9003173C9.key"_s, dir);
    core::writeSetting(m_cache, db(), core::setting::PasswordLlave, u"12345678a"_s, dir);
    // Issuer settings stored by number: name, RFC and two more values the complement draws on.
    for (const auto& [id, valor] :
         {std::pair{15, u"ESCUELA KEMPER URGATE"_s}, std::pair{16, u"EKU9003173C9"_s},
          std::pair{144, u"42501 "_s}, std::pair{146, u"601 General de Ley Personas Morales"_s}})
        core::writeSetting(m_cache, db(), id, valor, dir);
    // Customer 5: its email receives the mail, and city plus municipality appear together in the
    // printed complement.
    Query(db(), u"INSERT INTO tblcat_clientes (Id, Nombre, Direccion, NombreFiscal, RFC, Email, Ciudad, "
                u"Municipio) VALUES (5, 'Taller Pérez', 'Calle 1', 'Juan Pérez', 'XAXX010101000', "
                u"'juan@example.com', 'Monterrey', 'San Nicolás')"_s)
        .exec();
    core::InstallSettings ajustes(dir);
    // The SAT page and CFDI portal URLs quoted in the cancellation messages.
    ajustes.setValue(QString::fromLatin1(vt::invoicing::forms::kClavePaginaSat), u"https://sat.example"_s);
    ajustes.setValue(QString::fromLatin1(vt::invoicing::forms::kClavePortalCfdi),
                     u"https://portal.example"_s);

    // The environment is built on each call, pointing stamping at the fake server over plain HTTP
    // with 1-second timeouts so the hanging reply in notStamped fails quickly.
    m_timbrado = std::make_unique<TFrmTimbrado>([this] {
        EntornoTimbrado e{db(), m_install->dir(), {}};
        e.services.direccionCfdi33 = m_server->baseAddress();
        e.services.http.allowInsecureHttp = true;
        e.services.http.connectTimeout = 1s;
        e.services.http.totalTimeout = 1s;
        return e;
    });
}

void TestComplementoPagos::cleanup() {
    // Previews opened as top-level windows would outlive the test window, so they are deleted
    // before the fixtures go away.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<vt::report::ui::ReportPreview*>(w))
            delete w;
    // The stamping window goes first because its environment lambda uses the database, install and
    // server reset after it.
    m_timbrado.reset();
    m_clock.reset();
    m_server.reset();
    m_dialogs.reset();
    m_install.reset();
    m_db.reset();
}

std::unique_ptr<TFrmFacturacion> TestComplementoPagos::window() {
    ContextoFacturacion c;
    c.db = db();
    c.installDir = m_install->dir();
    c.config = &m_cache;
    c.timbrado = [this] { return m_timbrado.get(); };
    c.ajustesCorreo = [] { return inv::AjustesCorreo{}; }; // the plain channel
    c.cuentaCorreo = [this] {
        return inv::CuentaCorreo{u"tienda@example.com"_s,
                                 {},
                                 u"127.0.0.1:"_s + QString::number(m_puertoSmtp),
                                 u"u"_s,
                                 u"p"_s,
                                 u"25"_s};
    };
    // With no SMTP port the sender is replaced by a recorder that always reports success;
    // otherwise the context keeps its own sender and mail really reaches the fake server.
    if (m_puertoSmtp == 0)
        c.envioCorreo = [this](const vt::net::SmtpServer&, const vt::net::MailMessage& m) {
            m_correos.append(m);
            vt::net::MailResult r;
            r.sent = true;
            return r;
        };
    auto w = std::make_unique<TFrmFacturacion>(c);
    w->show();
    return w;
}

void TestComplementoPagos::pagoSobreDosNotas(qint64 facturaNota11) {
    // Notes 10 and 11 are on credit and invoiced as 1 and facturaNota11; passing 0 leaves note 11
    // uninvoiced, which refusedBeforeTheFolio relies on.
    for (const auto& [nota, factura] : {std::pair<qint64, qint64>{10, 1}, {11, facturaNota11}})
        Query(db(), u"INSERT INTO tblctrl_saldosventas (Id, Fecha, Cliente, Total, Credito, Factura, Iva) "
                    u"VALUES (:id, :f, 5, 0, 1, :factura, 0)"_s)
            .bind(u"id"_s, nota)
            .bind(u"f"_s, kAhora.addDays(-20))
            .bind(u"factura"_s, factura)
            .exec();
    // Folio 1 has series A and folio 2 a single-space series, which the complement treats as no
    // series.
    for (const auto& [folio, serie, uuid] :
         {std::tuple{u"1"_s, u"A"_s, kUuidA}, std::tuple{u"2"_s, u" "_s, kUuidB}})
        Query(db(), u"INSERT INTO Tbl_app_CFDIs (Folio, Serie, UUID) VALUES (:f, :s, :u)"_s)
            .bind(u"f"_s, folio)
            .bind(u"s"_s, serie)
            .bind(u"u"_s, uuid)
            .exec();
    // Payment 50: 1500.50 in cash, one hour before now, with Factura '0' so it is listed as
    // waiting for a complement.
    Query(db(), u"INSERT INTO TblCtrl_SaldosCredito (Id, Fecha, Cantidad, Cliente, FormaDePago, Factura) "
                u"VALUES (50, :f, :c, 5, '01-Efectivo', '0')"_s)
        .bind(u"f"_s, kAhora.addSecs(-3600))
        .bind(u"c"_s, Money::parse(u"1500.5"_s).value())
        .exec();
    struct Aplicacion {
        qint64 id, nota, pago;
        const char *anterior, *cantidad, *actual;
    };
    // Rows 1 and 3 are earlier payments 40 and 41 on note 10, so payment 50 is its third part
    // (2000 to 1000) and the first on note 11 (500.50 to 0); 1000 + 500.50 equals the payment's
    // 1500.50.
    for (const Aplicacion& a : {Aplicacion{1, 10, 40, "3000", "500", "2500"},
                                {2, 11, 50, "500.5", "500.5", "0"},
                                {3, 10, 41, "2500", "500", "2000"},
                                {4, 10, 50, "2000", "1000", "1000"}})
        Query(db(),
              u"INSERT INTO tblctrl_kardexcredito (Id, Documento, Saldo, Cliente, SaldoAnterior, Cantidad, "
              u"SaldoActual) VALUES (:id, :n, :p, 5, :ant, :cant, :act)"_s)
            .bind(u"id"_s, a.id)
            .bind(u"n"_s, a.nota)
            .bind(u"p"_s, a.pago)
            .bind(u"ant"_s, Money::parse(QString::fromLatin1(a.anterior)).value())
            .bind(u"cant"_s, Money::parse(QString::fromLatin1(a.cantidad)).value())
            .bind(u"act"_s, Money::parse(QString::fromLatin1(a.actual)).value())
            .exec();
}

void TestComplementoPagos::generar(TFrmFacturacion& w) {
    // Index 1 is the Pagos tab; the list must show payment 50 alone before it is selected.
    w.PageControl1->setCurrentIndex(1);
    QCOMPARE(w.LstPagos->topLevelItemCount(), 1);
    w.LstPagos->setCurrentItem(w.LstPagos->topLevelItem(0));
    w.elegirClientePagos(5);
    // A value in the invoice tab's customer box, so the test can see it cleared after generation.
    w.txtnocliente->setText(u"9"_s);
    w.BtnGenerarPagos->click();
}

void TestComplementoPagos::complementOfTwoInvoicedNotes() {
    // Automatic mail on, so exactly one message is recorded for the customer.
    m_cache.ConfCorreoAut = true;
    pagoSobreDosNotas();
    m_server->enqueue(sellado());
    const auto w = window();
    generar(*w);

    // No dialog text means nothing went wrong; on failure the messages are joined into the test
    // output.
    QVERIFY2(m_dialogs->messages().isEmpty(), qPrintable(m_dialogs->messages().join(u" / "_s)));
    QCOMPARE(folio(), qint64(1));

    // The document sent, as the schemas of the tax authority want it.
    QFile enviado(QDir(m_install->dir()).filePath(u"Factura.xml"_s));
    QVERIFY(enviado.open(QIODevice::ReadOnly));
    const QByteArray xml = enviado.readAll();
    const QString errores = validar(xml);
    QVERIFY2(errores.isEmpty(), qPrintable(errores));
    const QString texto = QString::fromUtf8(xml);
    QVERIFY(texto.contains(u"Folio=\"1P\""_s));
    // The payment time minus nothing: 16:07:42 less 3600 s; FormaDePagoP keeps only the code
    // before the dash of '01-Efectivo', and Monto has two decimals.
    QVERIFY(texto.contains(u"FechaPago=\"2024-03-05T15:07:42\" FormaDePagoP=\"01\" MonedaP=\"MXN\" "
                           u"Monto=\"1500.50\""_s));
    QCOMPARE(texto.count(u"<pago10:DoctoRelacionado "_s), 2);
    QVERIFY(texto.contains(u"IdDocumento=\""_s + kUuidA + u"\" Serie=\"A\" Folio=\"1\""_s));
    QVERIFY(texto.contains(u"IdDocumento=\""_s + kUuidB + u"\" Folio=\"2\""_s)); // no series
    // The stamping request carries the new folio.
    QVERIFY(m_server->requests().first().body.contains("1P"));

    // Stored.
    Query h(db(), u"SELECT Id, Folio, Cliente, RFCCliente FROM Tbl_App_SaldosCFDIPagos"_s);
    h.exec();
    QVERIFY(h.next());
    QCOMPARE(h.text(u"Folio"_s), u"1P"_s);
    QCOMPARE(h.integer(u"Cliente"_s), qint64(5));
    QCOMPARE(h.text(u"RFCCliente"_s), u"XAXX010101000"_s);
    const qint64 encabezado = h.integer(u"Id"_s);
    QVERIFY(!h.next());
    Query l(db(), u"SELECT * FROM Tbl_App_KardexCFDIPagos WHERE Saldo = :s ORDER BY Id"_s);
    l.bind(u"s"_s, encabezado).exec();
    // Lines come in Id order, note 10's invoice first: part 3 from 2000.00 to 1000.00, then note
    // 11's part 1 from 500.50 to 0.00.
    const QList<QStringList> esperadas{{kUuidA, u"1"_s, u"3"_s, u"2000.00"_s, u"1000.00"_s, u"1000.00"_s},
                                       {kUuidB, u"2"_s, u"1"_s, u"500.50"_s, u"500.50"_s, u"0.00"_s}};
    for (const QStringList& e : esperadas) {
        QVERIFY(l.next());
        QCOMPARE((QStringList{l.text(u"IdDocumento"_s), l.text(u"Folio"_s), l.text(u"NumParcialidad"_s),
                              l.text(u"ImpSaldoAnt"_s), l.text(u"ImpPago"_s), l.text(u"ImpSaldoInsoluto"_s)}),
                 e);
        QCOMPARE(l.text(u"MonedaDR"_s), u"MXN"_s);
        QCOMPARE(l.text(u"MetodoDePagoDR"_s), u"PPD"_s);
        QCOMPARE(l.text(u"FormaDePagoP"_s), u"01-Efectivo"_s);
        QCOMPARE(l.text(u"FechaPago"_s), u"2024-03-05T15:07:42"_s);
        // Only folio 1 carries series A; folio 2's single-space series reads back empty.
        QCOMPARE(l.text(u"Serie"_s), e[1] == u"1" ? u"A"_s : QString());
    }
    QVERIFY(!l.next());
    Query c(db(), u"SELECT UUID, UsoCFDI, Serie, MetodoPago, CFDI FROM Tbl_app_CFDIs WHERE Folio = '1P'"_s);
    c.exec();
    QVERIFY(c.next());
    QCOMPARE(c.text(u"UUID"_s), kUuid);
    // The complement's own CFDI row: use P01, no series, no payment method and the stamped XML
    // stored unchanged.
    QCOMPARE(c.text(u"UsoCFDI"_s), u"P01 -\tPor definir"_s);
    QVERIFY(c.raw().value(u"Serie"_s).isNull());
    QCOMPARE(c.text(u"MetodoPago"_s), QString());
    QCOMPARE(c.text(u"CFDI"_s), timbrado());

    // The payment is marked and leaves the list of payments waiting.
    Query p(db(), u"SELECT Factura, FechaFactura FROM TblCtrl_SaldosCredito WHERE Id = 50"_s);
    p.exec();
    QVERIFY(p.next());
    QCOMPARE(p.text(u"Factura"_s), u"1P"_s);
    // FechaFactura keeps only the minute, 16:07, of the fixed now.
    QCOMPARE(p.dateTime(u"FechaFactura"_s), QDateTime(kAhora.date(), QTime(16, 7)));
    QCOMPARE(w->LstPagos->topLevelItemCount(), 0);
    QCOMPARE(w->LstFacturasPagos->topLevelItem(0)->text(0), u"1P"_s);

    // Files, mail, preview; the customers of both tabs cleared.
    const QDir xmlDir(QDir(m_install->dir()).filePath(u"XML"_s));
    // Files written by generation are named folio, underscore, UUID; the QR bitmap goes to CBBs
    // under the UUID alone.
    QVERIFY(xmlDir.exists(u"1P_"_s + kUuid + u".xml"_s));
    QVERIFY(xmlDir.exists(u"1P_"_s + kUuid + u".pdf"_s));
    QVERIFY(QFile::exists(QDir(m_install->dir()).filePath(u"CBBs/"_s + kUuid + u".bmp"_s)));
    // The printed complement says what the document says, and where the customer is.
    QProcess pdftotext;
    // pdftotext must be on the PATH; "-" sends the page text to standard output.
    pdftotext.start(u"pdftotext"_s, {u"-layout"_s, xmlDir.filePath(u"1P_"_s + kUuid + u".pdf"_s), u"-"_s});
    QVERIFY(pdftotext.waitForFinished(30000));
    const QString pdf = QString::fromUtf8(pdftotext.readAllStandardOutput());
    for (const QString& valor :
         {u"2024-03-05T15:07:42"_s, u"A1"_s, u"Monterrey San Nicolás"_s, kUuidA, kUuid})
        QVERIFY2(pdf.contains(valor),
                 qPrintable(valor + u" not in:\n"_s + pdf.mid(pdf.indexOf(u"Receptor"_s), 600)));
    QCOMPARE(m_correos.size(), 1);
    QCOMPARE(m_correos[0].to, QStringList{u"juan@example.com"_s});
    auto* vista = w->findChild<vt::report::ui::ReportPreview*>(u"VistaCFDI33Pagos"_s);
    QVERIFY(vista);
    QCOMPARE(vista->pageCount(), 1);
    QVERIFY(w->txtnocliente->text().isEmpty());
    QVERIFY(w->TxtNoclientePagos->text().isEmpty());
    // The stamping window is closed once generation ends.
    QVERIFY(!m_timbrado->isVisible());
}

void TestComplementoPagos::notStamped_data() {
    QTest::addColumn<FakeSoapServer::Reply>("reply");
    QTest::addColumn<qint64>("folioAfter");
    // A refusal gives the folio back (counter stays 0); a lost answer keeps folio 1 because the
    // complement may have been stamped.
    QTest::newRow("refused") << FakeSoapServer::Reply::answer(provider::timbrarRefused(
                                    provider::Contract::V33, u"301 - XML mal formado"_s, u"Sello"_s))
                             << qint64(0);
    QTest::newRow("answer lost") << FakeSoapServer::Reply::hang() << qint64(1);
}

void TestComplementoPagos::notStamped() {
    QFETCH(FakeSoapServer::Reply, reply);
    QFETCH(qint64, folioAfter);
    pagoSobreDosNotas();
    m_server->enqueue(reply);
    const auto w = window();
    generar(*w);
    QCOMPARE(folio(), folioAfter);
    // Only the lost-answer row is uncertain; its message adds the notice about folio 1P possibly
    // being stamped.
    const bool incierto = folioAfter == 1;
    QCOMPARE(m_dialogs->lastMessage(),
             incierto ? u"Problema con XML Timbrado: "_s + inv::mensajePosibleTimbrado(u"1P"_s)
                      : u"Problema con XML Timbrado: "_s);
    QCOMPARE(count(u"Tbl_App_SaldosCFDIPagos"_s), qint64(0));
    QCOMPARE(count(u"Tbl_App_KardexCFDIPagos"_s), qint64(0));
    // Still only the two invoice rows seeded by pagoSobreDosNotas.
    QCOMPARE(count(u"Tbl_app_CFDIs"_s), qint64(2));
    QCOMPARE(Query(db(), u"SELECT Factura FROM TblCtrl_SaldosCredito WHERE Id = 50"_s).scalar().toString(),
             u"0"_s);
    // A payment whose complement may be stamped waits until the provider is asked.
    QCOMPARE(w->LstPagos->topLevelItemCount(), incierto ? 0 : 1);
    QCOMPARE(count(u"Tbl_app_CFDIsPendientes"_s), incierto ? qint64(1) : qint64(0));
}

void TestComplementoPagos::refusedBeforeTheFolio_data() {
    QTest::addColumn<bool>("selected");
    QTest::addColumn<QString>("message");
    QTest::newRow("note not invoiced")
        << true << u"No se puede facturar el pago, por que la Nota: 11 no se encuentra facturada. Gracias!"_s;
    QTest::newRow("no payment selected")
        << false << u"Por favor selecciona un pago para facturar, gracias!"_s;
}

void TestComplementoPagos::refusedBeforeTheFolio() {
    QFETCH(bool, selected);
    QFETCH(QString, message);
    // Note 11 is left uninvoiced so the first row is refused on that note.
    pagoSobreDosNotas(0);
    const auto w = window();
    w->PageControl1->setCurrentIndex(1);
    if (selected)
        w->LstPagos->setCurrentItem(w->LstPagos->topLevelItem(0));
    w->elegirClientePagos(5);
    w->BtnGenerarPagos->click();
    // Both refusals happen before a folio is taken, a request is sent or the stamping window
    // opens.
    QCOMPARE(m_dialogs->lastMessage(), message);
    QCOMPARE(folio(), qint64(0));
    QVERIFY(m_server->requests().isEmpty());
    QVERIFY(!m_timbrado->isVisible());
}

void TestComplementoPagos::cancelInvoice_data() {
    QTest::addColumn<double>("rate");
    QTest::addColumn<QString>("raised");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("satPage");
    const QString sat = u"https://sat.example"_s;
    // Cancelling lowers the receivable raised by the VAT rate back to the base: 116 at 16%, 108 at
    // 8%, 100 at 0% all become 100; unconfirmed leaves 116.
    QTest::newRow("rate 16") << 16.0 << u"116"_s << true << u"100"_s << sat;
    QTest::newRow("rate 8") << 8.0 << u"108"_s << true << u"100"_s << sat;
    QTest::newRow("rate 0") << 0.0 << u"100"_s << true << u"100"_s << sat;
    QTest::newRow("not confirmed") << 16.0 << u"116"_s << false << u"116"_s << sat;
    // The tax authority's page never set: the message names its line instead.
    QTest::newRow("SAT page not set") << 16.0 << u"116"_s << true << u"100"_s << QString();
}

void TestComplementoPagos::cancelInvoice() {
    QFETCH(double, rate);
    QFETCH(QString, raised);
    QFETCH(bool, yes);
    QFETCH(QString, after);
    QFETCH(QString, satPage);
    core::InstallSettings(m_install->dir())
        .setValue(QString::fromLatin1(vt::invoicing::forms::kClavePaginaSat), satPage);
    const Money elevado = Money::parse(raised).value();
    // Note 20 on credit and note 21 in cash, both invoiced as 7 with the row's VAT rate; only note
    // 20 has a receivable.
    for (const auto& [nota, credito] : {std::pair{20, 1}, std::pair{21, 0}})
        Query(db(), u"INSERT INTO tblctrl_saldosventas (Id, Fecha, Cliente, Total, Credito, Factura, "
                    u"FechaFactura, Iva) VALUES (:id, :f, 5, 0, :cr, 7, :f, :iva)"_s)
            .bind(u"id"_s, qint64(nota))
            .bind(u"f"_s, kAhora.addSecs(-60))
            .bind(u"cr"_s, credito)
            .bind(u"iva"_s, rate)
            .exec();
    Query(db(), u"INSERT INTO tblctrl_credito (Id, Cliente, Documento, Cantidad, Saldo) "
                u"VALUES (1, 5, 20, :c, :c)"_s)
        .bind(u"c"_s, elevado)
        .exec();
    // Invoice 7 has two lines and invoice 8 one; cancelling 7 must leave only 8's line.
    Query(db(),
          u"INSERT INTO tblCtrl_Facturas (Factura, Catidad) VALUES ('7', '1'), ('7', '2'), ('8', '1')"_s)
        .exec();
    // Reads amount and balance of receivable 1, which must move together.
    const auto receivable = [this] {
        Query q(db(), u"SELECT Cantidad, Saldo FROM tblctrl_credito WHERE Id = 1"_s);
        q.exec();
        q.next();
        return std::pair{q.money(u"Cantidad"_s), q.money(u"Saldo"_s)};
    };

    const auto w = window();
    // Only invoice 7 is listed, since no note carries invoice 8.
    QCOMPARE(w->IndiceFacturas, QList<QString>{u"7"_s});
    w->LstFacturas->setCurrentRow(0);
    if (yes)
        m_dialogs->answerYes();
    else
        m_dialogs->answerNo();
    w->BtnCancelarFactura->click();

    const Money esperado = Money::parse(after).value();
    QCOMPARE(receivable(), std::pair(esperado, esperado));
    // The confirmation question is asked even when answered No.
    QCOMPARE(m_dialogs->shown().first().text, u"Eliminar la factura No. 7?"_s);
    const qint64 facturadas =
        Query(db(), u"SELECT COUNT(*) FROM tblctrl_saldosventas WHERE Factura = 7"_s).scalar().toLongLong();
    if (!yes) {
        QCOMPARE(facturadas, qint64(2));
        QCOMPARE(count(u"tblCtrl_Facturas"_s), qint64(3));
        return;
    }
    const QString pagina =
        satPage.isEmpty()
            ? u"la página del SAT (sin configurar: escribe el valor en la línea \"PaginaWeb=\" de la sección "
              u"[SAT] del archivo Vorlim.ini de la instalación)"_s
            : satPage;
    QCOMPARE(
        m_dialogs->messages(),
        QStringList{u"La cancelación de la factura sólo se realizará en el sistema, para cancelar la factura "
                    u"ante el SAT, favor de ingresar a "_s +
                    pagina + u", Gracias!"_s});
    QCOMPARE(facturadas, qint64(0));
    QCOMPARE(
        Query(db(), u"SELECT COUNT(*) FROM tblctrl_saldosventas WHERE Factura = 0"_s).scalar().toLongLong(),
        qint64(2));
    QCOMPARE(count(u"tblCtrl_Facturas"_s), qint64(1));
    QVERIFY(w->IndiceFacturas.isEmpty());
    // Both notes return to the list of uninvoiced notes, 21 before 20.
    QCOMPARE(w->indicenotas, (QList<qint64>{21, 20}));

    // Invoiced again in a mode that raises nothing, then cancelled again: the
    // receivable is not lowered a second time.
    Query(db(), u"UPDATE tblctrl_saldosventas SET Factura = 9, FechaFactura = :f"_s)
        .bind(u"f"_s, kAhora.addSecs(-30))
        .exec();
    // Reloads the lists so the re-invoiced notes show as invoice 9 before the second cancel.
    w->FormActivate();
    w->LstFacturas->setCurrentRow(0);
    m_dialogs->answerYes();
    w->BtnCancelarFactura->click();
    QCOMPARE(receivable(), std::pair(esperado, esperado));
}

void TestComplementoPagos::cancelComplement() {
    // Payments 60 and 61 share complement 12P; 62 belongs to 13P and must be left alone.
    for (const auto& [id, factura] : {std::pair{60, u"12P"_s}, {61, u"12P"_s}, {62, u"13P"_s}})
        Query(db(),
              u"INSERT INTO TblCtrl_SaldosCredito (Id, Fecha, Cantidad, Cliente, Factura, FechaFactura) "
              u"VALUES (:id, :f, 0, 5, :factura, :f)"_s)
            .bind(u"id"_s, qint64(id))
            .bind(u"f"_s, kAhora.addSecs(-60))
            .bind(u"factura"_s, factura)
            .exec();
    const auto w = window();
    w->PageControl1->setCurrentIndex(1);
    QTreeWidgetItem* doce = nullptr;
    for (int i = 0; i < w->LstFacturasPagos->topLevelItemCount(); ++i)
        if (w->LstFacturasPagos->topLevelItem(i)->text(0) == u"12P"_s)
            doce = w->LstFacturasPagos->topLevelItem(i);
    QVERIFY(doce);
    w->LstFacturasPagos->setCurrentItem(doce);
    m_dialogs->answerYes();
    w->BtnCancelarPagos->click();

    QCOMPARE(m_dialogs->shown().first().text, u"Eliminar la factura de pago No. 12P?"_s);
    QCOMPARE(m_dialogs->messages(),
             (QStringList{u"La factura debe de cancelarse directamente en el portal del SAT en la siguiente "
                          u"dirección: https://portal.example"_s,
                          u"Factura de pago cancelada!"_s}));
    // Both payments of 12P lose their folio and return to the waiting list.
    QCOMPARE(count(u"TblCtrl_SaldosCredito WHERE Factura IS NULL"_s), qint64(2));
    QCOMPARE(Query(db(), u"SELECT Factura FROM TblCtrl_SaldosCredito WHERE Id = 62"_s).scalar().toString(),
             u"13P"_s);
    QCOMPARE(w->LstPagos->topLevelItemCount(), 2); // waiting for a new complement
}

void TestComplementoPagos::reprintAndResendComplement() {
    pagoSobreDosNotas();
    m_server->enqueue(sellado());
    // A listening fake SMTP server, so resent mail goes through real encoding; automatic mail is
    // still off during generation.
    vt::test::FakeSmtpServer smtp;
    QVERIFY(smtp.isListening());
    // Set before window(), which keeps the real sender only when a port is given.
    m_puertoSmtp = smtp.port();
    const auto w = window();
    generar(*w);
    QCOMPARE(folio(), qint64(1));
    QVERIFY(smtp.messages().isEmpty()); // automatic mail is off
    // Previews are deleted so the next findChild sees only the one the following action opens.
    const auto cerrarVistas = [&] {
        for (auto* v : w->findChildren<vt::report::ui::ReportPreview*>())
            delete v;
    };
    cerrarVistas();

    w->LstFacturasPagos->setCurrentItem(w->LstFacturasPagos->topLevelItem(0));
    w->BtnReimprimirPagos->click();
    auto* vista = w->findChild<vt::report::ui::ReportPreview*>(u"VistaCFDI33Pagos"_s);
    QVERIFY(vista);
    QCOMPARE(vista->pageCount(), 1);
    {
        vt::report::Report r;
        // Loads the same complement report apart from the window to check its text holds customer,
        // document, amount, form of payment and UUID.
        inv::cargarReporteComplemento(r, db(), m_install->dir(), u"1P"_s);
        r.prepare();
        const QString texto = r.toText();
        for (const QString& dato : {u"Juan Pérez"_s, kUuidB, u"500.50"_s, u"01-Efectivo"_s, kUuid})
            QVERIFY2(texto.contains(dato), qPrintable(dato));
    }
    cerrarVistas();

    m_cache.ConfCorreoAut = true;
    // Picks customer 5 on the invoice tab so the test can see the resend clear that selection.
    w->elegirCliente(5);
    w->LstFacturasPagos->setCurrentItem(w->LstFacturasPagos->topLevelItem(0));
    w->BtnReenviarPagos->click();
    QCOMPARE(m_dialogs->messages(), QStringList{u"El correo se ha enviado correctamente!"_s});
    QCOMPARE(smtp.messages().size(), 1);
    const vt::test::FakeSmtpServer::Message m = smtp.messages().first();
    QCOMPARE(m.rcpt, QStringList{u"juan@example.com"_s});
    QByteArray adjuntoXml;
    // The XML attachment is the MIME part whose content-disposition names an .xml file.
    for (const auto& parte : vt::test::FakeSmtpServer::parts(m.data))
        if (parte.header("content-disposition").contains(".xml"))
            adjuntoXml = parte.body;
    // The resent XML is one line with a lowercase utf-8 declaration.
    QVERIFY(adjuntoXml.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?><cfdi:Comprobante"));
    QVERIFY(!adjuntoXml.contains('\n') && !adjuntoXml.contains('\r'));
    const QDir xmlDir(QDir(m_install->dir()).filePath(u"XML"_s));
    // Resending writes files named by the UUID alone, unlike the folio-prefixed ones from
    // generation.
    QVERIFY(xmlDir.exists(kUuid + u".pdf"_s));
    QVERIFY(xmlDir.exists(kUuid + u".xml"_s));
    QVERIFY(!w->QClientes);
    QVERIFY(w->txtnocliente->text().isEmpty());
}

void TestComplementoPagos::resendInvoiceWithoutMail() {
    // Cash invoice 4 with its stored stamped XML; automatic mail stays at its reset value, off.
    Query(db(),
          u"INSERT INTO tblctrl_saldosventas (Id, Fecha, Cliente, Total, Credito, Factura, FechaFactura) "
          u"VALUES (30, :f, 5, 0, 0, 4, :f)"_s)
        .bind(u"f"_s, kAhora.addSecs(-60))
        .exec();
    Query(db(),
          u"INSERT INTO tbl_app_saldosCFDI (Folio, Cliente, RFCCliente) VALUES (4, 5, 'XAXX010101000')"_s)
        .exec();
    Query(db(), u"INSERT INTO Tbl_app_CFDIs (Folio, UUID, CFDI) VALUES ('4', :u, :x)"_s)
        .bind(u"u"_s, kUuid)
        .bind(u"x"_s, timbrado())
        .exec();
    const auto w = window();
    w->LstFacturas->setCurrentRow(0);
    w->BtnReenviarCorreo->click();
    const QDir xmlDir(QDir(m_install->dir()).filePath(u"XML"_s));
    QVERIFY(xmlDir.exists(kUuid + u".pdf"_s));
    QFile x(xmlDir.filePath(kUuid + u".xml"_s));
    QVERIFY(x.open(QIODevice::ReadOnly));
    // The saved XML begins with the same single-line declaration as the mailed attachment.
    QVERIFY(x.readAll().startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?><cfdi:Comprobante"));
    // With automatic mail off, files are written but nothing is sent and no message is shown.
    QVERIFY(m_correos.isEmpty());
    QVERIFY(m_dialogs->messages().isEmpty());
}

void TestComplementoPagos::reprintInvoice_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("preview");
    QTest::addColumn<bool>("cleared");
    // Mode 6 previews and keeps customer and VAT; mode 2 previews and clears them; any other mode
    // prints without a preview and clears.
    QTest::newRow("6") << 6 << true << false;
    QTest::newRow("2") << 2 << true << true;
    QTest::newRow("other") << 0 << false << true;
}

void TestComplementoPagos::reprintInvoice() {
    QFETCH(int, mode);
    QFETCH(bool, preview);
    QFETCH(bool, cleared);
    // Overwrites the mode written in init before the window reads it.
    core::writeSetting(m_cache, db(), 69, QString::number(mode), m_install->dir());
    Query(db(),
          u"INSERT INTO tblctrl_saldosventas (Id, Fecha, Cliente, Total, Credito, Factura, FechaFactura) "
          u"VALUES (30, :f, 5, 0, 0, 4, :f)"_s)
        .bind(u"f"_s, kAhora.addSecs(-60))
        .exec();
    Query(db(),
          u"INSERT INTO tbl_app_saldosCFDI (Folio, Cliente, RFCCliente) VALUES (4, 5, 'XAXX010101000')"_s)
        .exec();
    Query(db(), u"INSERT INTO Tbl_app_CFDIs (Folio, UUID) VALUES ('4', :u)"_s).bind(u"u"_s, kUuid).exec();
    Query(db(), u"INSERT INTO tblCtrl_Facturas (Factura, Catidad, Descripcion) VALUES ('4', '1', 'Balata')"_s)
        .exec();
    const auto w = window();
    w->elegirCliente(5);
    // VAT typed as 8 so a reset back to ConfIva's 16 can be seen.
    w->txtiva->setText(u"8"_s);
    w->LstFacturas->setCurrentRow(0);
    w->BtnReimprimirFactura->click();
    auto* vista = w->findChild<vt::report::ui::ReportPreview*>(u"VistaReimpresionFactura"_s);
    QCOMPARE(vista != nullptr, preview);
    if (vista)
        QCOMPARE(vista->pageCount(), 1);
    QCOMPARE(w->txtnocliente->text().isEmpty(), cleared);
    QCOMPARE(w->txtiva->text(), cleared ? u"16"_s : u"8"_s);
    QVERIFY(m_dialogs->messages().isEmpty());
}

VT_DB_TEST_MAIN_WIDGETS(TestComplementoPagos)
#include "tst_complemento_pagos.moc"
