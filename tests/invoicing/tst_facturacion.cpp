/*
 * Drives invoice issuing end to end against a temporary database and install directory, with a
 * fake SOAP provider for stamping. Each test gets fresh fixtures from init(): a template,
 * signing-key settings, a folio counter at 26 and two customers. It then adds sale notes and lines
 * with nota() and linea(). Electronic invoices go through emitirFactura33 with the services from
 * servicios(), whose stamping callback answers either with a canned reply or by stamping the
 * working file the build wrote. The tests check how the folio counter, header and line tables,
 * notes and files end up after success, refusal, a lost answer, a declined question, a storage
 * failure and a bad key. The printed-invoice tests cover emitirFacturaImpresa, its tax arithmetic
 * and its refusals.
 */
#include "core/config.h"
#include "invoicing/factura33.h"
#include "invoicing/facturacion.h"
#include "invoicing/openssl_sellado.h"
#include "platform/clock.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/errors.h"
#include "tests/support/fake_provider.h"
#include "tests/support/fake_soap_server.h"
#include "tests/support/test_db.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLocale>
#include <QProcess>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using vt::Money;
using vt::db::Query;
using vt::test::FakeSoapServer;
namespace provider = vt::test::provider;
namespace inv = vt::invoicing;
using Estado = inv::ResultadoFactura33::Estado;

namespace {

// Tests fail in init if this variable is not set, because the template and certificate paths are
// built from it.
QString sourceDir() {
    return qEnvironmentVariable("VORLIM_SOURCE_DIR");
}

const QString kUuid = u"6F1A2B3C-4D5E-4F60-8A9B-0C1D2E3F4A5B"_s;
// Serves as the build's fixed clock through servicios(), and as the reference point for note dates
// and periods.
const QDateTime kAhora(QDate(2024, 3, 5), QTime(16, 7, 42));

// Runs a program and gives its standard output; empty when it fails.
QString run(const QString& program, const QStringList& args) {
    // A program that is missing, takes over 30 seconds or exits non-zero gives an empty string,
    // and the comparison that uses it then fails.
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The working file as the provider would give it back: stamped.
QString timbrar(const QString& documento, const QString& uuid) {
    // Copies the document's own Sello into SelloCFD and puts the stamp complement just before the
    // closing tag. facturaCompleta rebuilds the stamp's original chain from these same fields.
    const QString sello = inv::valorAtributo(documento, u"Sello"_s);
    QString t = documento;
    t.replace(
        u"</cfdi:Comprobante>"_s,
        u"<cfdi:Complemento><tfd:TimbreFiscalDigital xmlns:tfd=\"http://www.sat.gob.mx/TimbreFiscalDigital\" "
        u"Version=\"1.1\" UUID=\""_s +
            uuid + u"\" FechaTimbrado=\"2024-03-05T16:08:01\" RfcProvCertif=\"SPR190613I52\" SelloCFD=\""_s +
            sello +
            u"\" NoCertificadoSAT=\"30001000000400002495\" SelloSAT=\"U0FUc2VsbG8=\"/></cfdi:Complemento>"
            u"</cfdi:Comprobante>"_s);
    return t;
}

} // namespace

class TestFacturacion : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void notasPorPeriodo_data();
    void notasPorPeriodo();
    void historial();
    void facturaCompleta();
    void rechazoDevuelveFolio();
    void respuestaPerdida();
    void creditoSinPagar();
    void fallaAlGuardarConservaElXml();
    void errorDeLlaveNoTomaFolio();
    void facturaImpresa_data();
    void facturaImpresa();
    void facturaImpresaRechazos_data();
    void facturaImpresaRechazos();

private:
    QSqlDatabase db() const { return m_db->db(); }
    // Inserts a sale note for customer 6 with no tax. A factura of 0 leaves it uninvoiced.
    void nota(qint64 id, const QDateTime& fecha, bool credito, Money total, qint64 factura = 0);
    // The price is bound twice, as a double into PrecioSIVA and as Money into Precio.
    void linea(qint64 nota, const QString& producto, const QString& nombre, double cantidad, Money precio);
    // Reads the last used invoice number. init sets it to 26, so the next drawn folio is 27.
    qint64 folio() const {
        return Query(db(), u"SELECT FacturaConsecutivo FROM Tbl_App_Consecutivos"_s).scalar().toLongLong();
    }
    qint64 contar(const QString& sql) const { return Query(db(), sql).scalar().toLongLong(); }
    inv::SolicitudFactura33 solicitud() const;
    // The build's surroundings; the provider answers with `reply`, or stamps the document.
    inv::ServiciosFactura33 servicios(std::optional<FakeSoapServer::Reply> reply = std::nullopt);

    std::unique_ptr<vt::test::TempDatabase> m_db;
    std::unique_ptr<vt::test::TempInstall> m_install;
    std::unique_ptr<FakeSoapServer> m_server;
};

void TestFacturacion::initTestCase() {
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Mexico));
}

// Fresh database, install and provider for every test, so folio counts and tables never carry
// over. The invoice template is copied into Reportes, where the build looks for it.
void TestFacturacion::init() {
    m_db = std::make_unique<vt::test::TempDatabase>();
    m_install = std::make_unique<vt::test::TempInstall>();
    m_server = std::make_unique<FakeSoapServer>();
    QVERIFY(QFile::copy(sourceDir() + u"/templates/CFDi33.vtr"_s,
                        QDir(m_install->dir()).filePath(u"Reportes/CFDi33.vtr"_s)));

    core::ConfigCache cache;
    const QString sat = sourceDir() + u"/tests/data/sat/csd/"_s;
    const std::pair<int, QString> ajustes[] = {
        {15, u"ESCUELA KEMPER URGATE"_s},
        {16, u"EKU9003173C9"_s},
        {144, u" 26015 "_s},
        {146, u"601 General de Ley Personas Morales"_s},
        {core::setting::ArchivoCertificado, sat + u"EKU9003173C9.cer"_s},
        {core::setting::ArchivoLlave, sat + u"EKU9003173C9.key"_s},
        {core::setting::PasswordLlave, u"12345678a"_s},
    };
    for (const auto& [id, valor] : ajustes)
        core::writeSetting(cache, db(), id, valor, m_install->dir());
    // Serie A and counter 26 make the first invoice's reference A27.
    Query(db(), u"UPDATE Tbl_App_Consecutivos SET FacturaSerie = 'A', FacturaConsecutivo = 26"_s).exec();

    Query(db(),
          u"INSERT INTO tblcat_clientes (Id, Nombre, Direccion, NombreFiscal, RFC, Email, Ciudad, Municipio) "
          u"VALUES (5, 'Taller Pérez', 'Calle 1', ' Juan Pérez López ', 'XAXX010101000', 'juan@example.com', "
          u"'Monterrey', 'Guadalupe'), (6, 'Otro', '', 'Otro', 'XEXX010101000', '', '', '')"_s)
        .exec();
    Query(db(),
          u"INSERT INTO tblcat_productos (Id, Parte, ClaveSAT, UnidadSAT, CodigoOriginal, CodigoDeBarras) "
          u"VALUES ('P1', 'Balata', '25174000', 'H87', 'CO-1', '750100')"_s)
        .exec();
}

// Tears down in reverse order of use: the provider first, the database last.
void TestFacturacion::cleanup() {
    m_server.reset();
    m_install.reset();
    m_db.reset();
}

void TestFacturacion::nota(qint64 id, const QDateTime& fecha, bool credito, Money total, qint64 factura) {
    Query(db(), u"INSERT INTO tblctrl_saldosventas (Id, Fecha, Cliente, Total, Credito, Factura, Iva) "
                u"VALUES (:id, :f, 6, :t, :c, :fac, 0)"_s)
        .bind(u"id"_s, id)
        .bind(u"f"_s, fecha)
        .bind(u"t"_s, total)
        .bind(u"c"_s, credito)
        .bind(u"fac"_s, factura)
        .exec();
}

void TestFacturacion::linea(qint64 n, const QString& producto, const QString& nombre, double cantidad,
                            Money precio) {
    Query(db(), u"INSERT INTO tblctrl_kardexventas (Saldo, Producto, Nombre, Cantidad, PrecioSIVA, Precio, "
                u"TotalIVA) VALUES (:n, :p, :nom, :c, :psi, :pr, 0)"_s)
        .bind(u"n"_s, n)
        .bind(u"p"_s, producto)
        .bind(u"nom"_s, nombre)
        .bind(u"c"_s, cantidad)
        .bind(u"psi"_s, precio.toDouble())
        .bind(u"pr"_s, precio)
        .exec();
}

inv::SolicitudFactura33 TestFacturacion::solicitud() const {
    inv::SolicitudFactura33 s;
    s.notas = {10, 11};
    s.cliente = 5;
    s.formasDePago = {u"Tarjeta Débito"_s, u"Efectivo"_s};
    s.usoCfdi = u"G03 Gastos en general"_s;
    s.cuenta = u"1234"_s;
    s.impuestos.tasaIva = 16;
    // Tax at 16 percent with noAumentarIva set, so line prices already include the tax and get
    // divided by 1.16.
    s.impuestos.noAumentarIva = true;
    return s;
}

inv::ServiciosFactura33 TestFacturacion::servicios(std::optional<FakeSoapServer::Reply> reply) {
    inv::ServiciosFactura33 sv;
    sv.installDir = m_install->dir();
    sv.ahora = kAhora;
    // By default any question fails the test. creditoSinPagar replaces it to record the question
    // and answer no.
    sv.confirmar = [](const QString&) -> bool {
        QTest::qFail("unexpected question", __FILE__, __LINE__);
        return false;
    };
    // Called by the build after it writes Factura.xml. If the file cannot be read and no reply is
    // given, nothing is queued for the provider.
    sv.timbrar = [this, reply](const QString& referencia) {
        if (reply) {
            m_server->enqueue(*reply);
        } else {
            QFile f(QDir(m_install->dir()).filePath(u"Factura.xml"_s));
            if (f.open(QIODevice::ReadOnly))
                m_server->enqueue(FakeSoapServer::Reply::answer(provider::timbrarStamped(
                    provider::Contract::V33, timbrar(QString::fromUtf8(f.readAll()), kUuid))));
        }
        inv::StampingServices s;
        s.direccionCfdi33 = m_server->baseAddress();
        s.http.allowInsecureHttp = true;
        // One-second limits keep the hang() case in respuestaPerdida short.
        s.http.connectTimeout = 1s;
        s.http.totalTimeout = 1s;
        const inv::Stamper stamper(s, [] { return inv::CuentaTimbrado{u"usuario"_s, u"clave"_s}; });
        return stamper.timbrar33(QDir(m_install->dir()).filePath(u"Factura.xml"_s), referencia);
    };
    return sv;
}

void TestFacturacion::notasPorPeriodo_data() {
    QTest::addColumn<int>("periodo");
    QTest::addColumn<QList<qint64>>("notas");
    // Note 3 is 23 hours old, so it falls inside the last day while note 2 (two days) does not.
    // Note 1, at 40 days, shows up only under period 8. Note 5 already has factura 9 and never
    // appears. The expected order is newest first.
    QTest::newRow("Último Día") << 0 << QList<qint64>{4, 3};
    QTest::newRow("Último Mes") << 1 << QList<qint64>{4, 3, 2};
    QTest::newRow("Todo") << 8 << QList<qint64>{4, 3, 2, 1};
}

void TestFacturacion::notasPorPeriodo() {
    QFETCH(int, periodo);
    QFETCH(QList<qint64>, notas);
    nota(1, kAhora.addDays(-40), false, Money::fromPesos(10));
    nota(2, kAhora.addDays(-2), true, Money::fromPesos(20));
    nota(3, kAhora.addSecs(-23 * 3600), false, Money::fromPesos(30));
    nota(4, kAhora, true, Money::fromPesos(40));
    nota(5, kAhora, false, Money::fromPesos(50), 9); // invoiced

    QList<qint64> ids;
    const auto lista = inv::notasSinFactura(db(), inv::inicioPeriodo(periodo, kAhora));
    for (const auto& n : lista)
        ids.append(n.id);
    QCOMPARE(ids, notas);
    // Note 4 is on credit with a total of 40, giving text that starts "4 - Crédito - " and ends "
    // - $40.00".
    QVERIFY(inv::textoNota(lista.first()).startsWith(u"4 - Crédito - "_s));
    QVERIFY(inv::textoNota(lista.first()).endsWith(u" - $40.00"_s));
}

void TestFacturacion::historial() {
    nota(1, kAhora, false, Money::fromPesos(10), 7);
    nota(2, kAhora, false, Money::fromPesos(10), 8);
    nota(3, kAhora, false, Money::fromPesos(10), 7);
    Query(db(), u"UPDATE tblctrl_saldosventas SET FechaFactura = :f"_s).bind(u"f"_s, kAhora).exec();
    QStringList textos;
    for (const auto& f : inv::facturasConNotas(db(), inv::inicioPeriodo(0, kAhora)))
        textos.append(inv::textoFactura(f));
    // Notes 1 and 3 share invoice 7 and are listed together. The expected order puts invoice 8
    // first.
    QCOMPARE(textos, (QStringList{u"Factura: 8 que contiene las notas: 2"_s,
                                  u"Factura: 7 que contiene las notas: 1, 3"_s}));
}

void TestFacturacion::facturaCompleta() {
    // Note 10 totals 2×116 + 58 = 290 and note 11 totals 580, so the invoice total is 870. With
    // tax already included, the subtotal is 870 / 1.16 = 750 and the tax is 120.
    nota(10, kAhora, false, Money::fromPesos(290));
    linea(10, u"P1"_s, u"Balata delantera "_s, 2, Money::fromPesos(116));
    // Product X9 is missing from the catalogue. Its line is expected to fall back to unit XUN,
    // name Unidad and SAT key 01010101, with its code taken from the product id.
    linea(10, u"X9"_s, u"Servicio"_s, 1, Money::fromPesos(58)); // no longer in the catalogue
    nota(11, kAhora, false, Money::fromPesos(580));
    linea(11, u"0"_s, u"Disco"_s, 1, Money::fromPesos(580));

    const inv::ResultadoFactura33 r = inv::emitirFactura33(db(), solicitud(), servicios());
    QCOMPARE(r.estado, Estado::Timbrada);
    QCOMPARE(r.folio, qint64(27));
    QCOMPARE(r.referencia, u"A27"_s);
    QCOMPARE(folio(), qint64(27));
    QCOMPARE(m_server->requests().size(), 1);

    // One header row per note, with the invoice's totals.
    Query h(db(), u"SELECT Cliente, RFCCliente, Subtotal, IVA, Total, TotalConLetra, ImpuestoNombre "
                  u"FROM tbl_app_saldosCFDI WHERE Folio = 27"_s);
    h.exec();
    int cabeceras = 0;
    // The totals are repeated in each header row; two notes give two rows.
    while (h.next()) {
        ++cabeceras;
        QCOMPARE(h.integer(u"Cliente"_s), qint64(5));
        QCOMPARE(h.text(u"RFCCliente"_s), u"XAXX010101000"_s);
        QCOMPARE(h.money(u"Subtotal"_s), Money::fromPesos(750));
        QCOMPARE(h.money(u"IVA"_s), Money::fromPesos(120));
        QCOMPARE(h.money(u"Total"_s), Money::fromPesos(870));
        QCOMPARE(h.text(u"TotalConLetra"_s), u"OCHOCIENTOS SETENTA PESOS 00/100 M.N."_s);
        QCOMPARE(h.text(u"ImpuestoNombre"_s), u"IVA (IVA 16%)"_s);
    }
    QCOMPARE(cabeceras, 2);

    // The lines of both notes.
    Query k(db(), u"SELECT Cantidad, Descripcion, PUnitario, Importe, ClaveUnidad, Unidad, Codigo, ClaveSAT, "
                  u"NoIdentificacion, IVA FROM tbl_app_KardexCFDI WHERE Folio = 27 ORDER BY Id"_s);
    k.exec();
    QVERIFY(k.next());
    QCOMPARE(k.real(u"Cantidad"_s), 2.0);
    QCOMPARE(k.text(u"Descripcion"_s), u"Balata delantera "_s);
    // A unit price of 116 with tax included gives 116 / 1.16 = 100, an amount of 2×100 = 200 and
    // tax of 200×0.16 = 32.
    QCOMPARE(k.money(u"PUnitario"_s), Money::fromPesos(100));
    QCOMPARE(k.money(u"Importe"_s), Money::fromPesos(200));
    QCOMPARE(k.text(u"ClaveUnidad"_s), u"H87"_s);
    QCOMPARE(k.text(u"Unidad"_s), u"Pieza"_s);
    QCOMPARE(k.text(u"Codigo"_s), u"CO-1"_s);
    QCOMPARE(k.text(u"ClaveSAT"_s), u"25174000"_s);
    QCOMPARE(k.text(u"NoIdentificacion"_s), u"750100"_s);
    QCOMPARE(k.text(u"IVA"_s), u"002 - IVA$32.00"_s);
    QVERIFY(k.next());
    QCOMPARE(k.text(u"ClaveUnidad"_s), u"XUN"_s);
    QCOMPARE(k.text(u"Unidad"_s), u"Unidad"_s);
    QCOMPARE(k.text(u"Codigo"_s), u"X9"_s);
    QCOMPARE(k.text(u"ClaveSAT"_s), u"01010101"_s);
    QVERIFY(k.next());
    // Note 11's single line at 580 gives 580 / 1.16 = 500.
    QCOMPARE(k.money(u"Importe"_s), Money::fromPesos(500));
    QVERIFY(!k.next());

    // The notes carry the folio and the invoice's customer.
    Query n(db(),
            u"SELECT Factura, ClienteFactura, Cliente, FechaFactura FROM tblctrl_saldosventas ORDER BY Id"_s);
    n.exec();
    // ClienteFactura takes the invoice's customer 5, while Cliente keeps the note's own customer
    // 6. FechaFactura keeps the build time with the seconds dropped.
    while (n.next()) {
        QCOMPARE(n.integer(u"Factura"_s), qint64(27));
        QCOMPARE(n.integer(u"ClienteFactura"_s), qint64(5));
        QCOMPARE(n.integer(u"Cliente"_s), qint64(6));
        QCOMPARE(n.dateTime(u"FechaFactura"_s), QDateTime(kAhora.date(), QTime(16, 7)));
    }
    QVERIFY(inv::notasSinFactura(db(), std::nullopt).isEmpty());

    // The stamped document.
    const auto certificado =
        inv::CertificadoEmisor::leer(sourceDir() + u"/tests/data/sat/csd/EKU9003173C9.cer"_s);
    Query c(db(), u"SELECT * FROM Tbl_app_CFDIs"_s);
    c.exec();
    QVERIFY(c.next());
    QCOMPARE(c.text(u"Folio"_s), u"27"_s);
    QCOMPARE(c.text(u"Serie"_s), u"A"_s);
    QCOMPARE(c.text(u"Fecha"_s), u"2024-03-05T16:07:42"_s);
    QCOMPARE(c.text(u"VersionTimbrado"_s), u"3.3"_s);
    QCOMPARE(c.text(u"UUID"_s), kUuid);
    QCOMPARE(c.text(u"FechaTimbrado"_s), u"2024-03-05T16:08:01"_s);
    QCOMPARE(c.text(u"NumeroDeCertificadoSAT"_s), u"30001000000400002495"_s);
    QCOMPARE(c.text(u"CertificadoEmisor"_s), certificado.noCertificado);
    // The stamp's original chain joins version, UUID, stamp time, SelloCFD and SAT certificate
    // number between || markers.
    QCOMPARE(c.text(u"CadenaOriginalTimbre"_s), u"||1.0|"_s + kUuid + u"|2024-03-05T16:08:01|"_s +
                                                    c.text(u"SelloCFD"_s) + u"|30001000000400002495||"_s);
    QVERIFY(!c.text(u"SelloCFD"_s).isEmpty());
    QCOMPARE(c.text(u"LugarExpedicion"_s), u"26015"_s);
    QCOMPARE(c.text(u"MetodoPago"_s), u"PUE"_s);
    QCOMPARE(c.text(u"Cuenta"_s), u"1234"_s);
    QCOMPARE(c.text(u"LeyendaImpresa"_s), u"28"_s);
    QCOMPARE(c.text(u"UsoCFDI"_s), u"G03 Gastos en general"_s);
    QVERIFY(c.text(u"CFDI"_s).contains(u"UUID=\""_s + kUuid));
    QVERIFY(!c.next());

    // Files: XML, QR code and PDF.
    const QDir dir(m_install->dir());
    QCOMPARE(r.rutaXml, dir.filePath(u"XML/A27_"_s + kUuid + u".xml"_s));
    QCOMPARE(r.rutaPdf, dir.filePath(u"XML/A27_"_s + kUuid + u".pdf"_s));
    QCOMPARE(r.rutaQr, dir.filePath(u"CBBs/"_s + kUuid + u".bmp"_s));
    QFile xml(r.rutaXml);
    QVERIFY(xml.open(QIODevice::ReadOnly));
    const QByteArray contenido = xml.readAll();
    // The saved XML starts with the declaration and has no line breaks.
    QVERIFY(contenido.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?><cfdi:Comprobante"));
    QVERIFY(!contenido.contains('\n'));
    QVERIFY(contenido.contains(kUuid.toUtf8()));

    // The QR code is decoded with zbarimg, and its text must carry the issuer and receiver RFCs,
    // the total 870 and the UUID.
    QCOMPARE(run(u"zbarimg"_s, {u"--raw"_s, u"-q"_s, r.rutaQr}).trimmed(),
             u"?re=EKU9003173C9&rr=XAXX010101000&tt=870&id="_s + kUuid);

    // pdftotext extracts the PDF text. The fiscal name, stored with spaces around it, must appear
    // trimmed.
    const QString pdf = run(u"pdftotext"_s, {u"-layout"_s, r.rutaPdf, u"-"_s});
    QVERIFY2(pdf.contains(kUuid), qPrintable(pdf));
    QVERIFY(pdf.contains(u"$870.00"_s));
    QVERIFY(pdf.contains(u"$750.00"_s));
    QVERIFY(pdf.contains(u"OCHOCIENTOS SETENTA PESOS 00/100 M.N."_s));
    QVERIFY(pdf.contains(u"ESCUELA KEMPER URGATE"_s));
    QVERIFY(pdf.contains(u"Juan Pérez López"_s));
    QVERIFY(pdf.contains(u"Monterrey Guadalupe"_s)); // the customer's city and municipality
    QVERIFY(pdf.contains(u"30001000000400002495"_s));
}

void TestFacturacion::rechazoDevuelveFolio() {
    // 116 with tax included, so a single line at 100 plus 16 tax.
    nota(10, kAhora, false, Money::fromPesos(116));
    linea(10, u"P1"_s, u"Balata"_s, 1, Money::fromPesos(116));
    inv::SolicitudFactura33 s = solicitud();
    s.notas = {10};

    const auto r =
        inv::emitirFactura33(db(), s,
                             servicios(FakeSoapServer::Reply::answer(provider::timbrarRefused(
                                 provider::Contract::V33, u"301 - XML mal formado"_s, u"Sello"_s))));
    // A refusal gives the folio back: the counter stays at 26 and no rows or note links are
    // written.
    QCOMPARE(r.estado, Estado::Rechazada);
    QCOMPARE(folio(), qint64(26));
    QCOMPARE(contar(u"SELECT COUNT(*) FROM tbl_app_saldosCFDI"_s), qint64(0));
    QCOMPARE(contar(u"SELECT COUNT(*) FROM Tbl_app_CFDIs"_s), qint64(0));
    QCOMPARE(contar(u"SELECT Factura FROM tblctrl_saldosventas WHERE Id = 10"_s), qint64(0));

    // The next invoice takes the same folio.
    const auto segunda = inv::emitirFactura33(db(), s, servicios());
    QCOMPARE(segunda.estado, Estado::Timbrada);
    QCOMPARE(segunda.folio, qint64(27));
    QCOMPARE(contar(u"SELECT Factura FROM tblctrl_saldosventas WHERE Id = 10"_s), qint64(27));
}

void TestFacturacion::respuestaPerdida() {
    nota(10, kAhora, false, Money::fromPesos(116));
    linea(10, u"P1"_s, u"Balata"_s, 1, Money::fromPesos(116));
    inv::SolicitudFactura33 s = solicitud();
    s.notas = {10};

    // hang() never answers, so the call times out. The outcome is uncertain and folio 27 stays
    // taken, yet nothing is stored and no XML file is written.
    const auto r = inv::emitirFactura33(db(), s, servicios(FakeSoapServer::Reply::hang()));
    QCOMPARE(r.estado, Estado::Incierta);
    QCOMPARE(r.folio, qint64(27));
    QCOMPARE(folio(), qint64(27));
    QCOMPARE(contar(u"SELECT COUNT(*) FROM tbl_app_saldosCFDI"_s), qint64(0));
    QCOMPARE(contar(u"SELECT COUNT(*) FROM tbl_app_KardexCFDI"_s), qint64(0));
    QCOMPARE(contar(u"SELECT COUNT(*) FROM Tbl_app_CFDIs"_s), qint64(0));
    QCOMPARE(contar(u"SELECT Factura FROM tblctrl_saldosventas WHERE Id = 10"_s), qint64(0));
    QVERIFY(QDir(m_install->dir() + u"/XML"_s).isEmpty());
}

void TestFacturacion::creditoSinPagar() {
    // Credit note 10 has an unpaid credit row (Pagado 0), which triggers kPreguntaCreditosSinPagar
    // before stamping.
    nota(10, kAhora, true, Money::fromPesos(116));
    linea(10, u"P1"_s, u"Balata"_s, 1, Money::fromPesos(116));
    Query(db(), u"INSERT INTO tblctrl_credito (Cliente, Documento, Cantidad, Saldo, Pagado) "
                u"VALUES (6, 10, 1160000, 1160000, 0)"_s)
        .exec();
    inv::SolicitudFactura33 s = solicitud();
    s.notas = {10};
    inv::ServiciosFactura33 sv = servicios();
    QStringList preguntas;
    sv.confirmar = [&](const QString& p) {
        preguntas.append(p);
        return false;
    };
    const auto r = inv::emitirFactura33(db(), s, sv);
    // Answering no ends the build before any folio is taken or any request reaches the provider.
    QCOMPARE(r.estado, Estado::Desistida);
    QCOMPARE(preguntas, QStringList{inv::kPreguntaCreditosSinPagar});
    QCOMPARE(folio(), qint64(26));
    QVERIFY(m_server->requests().isEmpty());

    // No lines at all: the folio goes back too.
    s.notas = {99};
    // Note 99 has no lines, so the build throws BusinessError and the counter stays at 26.
    QVERIFY_THROWS_EXCEPTION(vt::BusinessError, inv::emitirFactura33(db(), s, servicios()));
    QCOMPARE(folio(), qint64(26));
}

void TestFacturacion::fallaAlGuardarConservaElXml() {
    nota(10, kAhora, false, Money::fromPesos(116));
    linea(10, u"P1"_s, u"Balata"_s, 1, Money::fromPesos(116));
    inv::SolicitudFactura33 s = solicitud();
    s.notas = {10};
    inv::ServiciosFactura33 sv = servicios();
    const auto timbrar = sv.timbrar;
    // The document is stamped, then its storage fails.
    sv.timbrar = [this, timbrar](const QString& referencia) {
        const inv::StampResult r = timbrar(referencia);
        vt::db::execRaw(db(), u"ALTER TABLE Tbl_app_CFDIs RENAME TO tbl_otra"_s);
        return r;
    };
    // The stamped-but-unrecorded case has its own exception type. Folio 27 stays used, while the
    // header rows and the note link are not kept.
    QVERIFY_THROWS_EXCEPTION(inv::DocumentoTimbradoSinRegistrar, inv::emitirFactura33(db(), s, sv));
    QCOMPARE(folio(), qint64(27));
    QCOMPARE(contar(u"SELECT COUNT(*) FROM tbl_app_saldosCFDI"_s), qint64(0));
    QCOMPARE(contar(u"SELECT Factura FROM tblctrl_saldosventas WHERE Id = 10"_s), qint64(0));
    // The stamped document is not lost.
    QVERIFY(QFile::exists(QDir(m_install->dir()).filePath(u"XML/A27_"_s + kUuid + u".xml"_s)));
}

void TestFacturacion::errorDeLlaveNoTomaFolio() {
    nota(10, kAhora, false, Money::fromPesos(116));
    linea(10, u"P1"_s, u"Balata"_s, 1, Money::fromPesos(116));
    core::ConfigCache cache;
    // A wrong key password is written into the settings, so signing fails when the key is opened.
    core::writeSetting(cache, db(), core::setting::PasswordLlave, u"equivocada"_s, m_install->dir());
    inv::SolicitudFactura33 s = solicitud();
    s.notas = {10};
    try {
        inv::emitirFactura33(db(), s, servicios());
        QFAIL("no error");
    } catch (const vt::BusinessError& e) {
        QCOMPARE(e.message(), u"La clave de la llave privada fue incorrecta"_s);
    }
    // Refused before the folio is drawn: the store's next invoice keeps its number.
    QCOMPARE(folio(), qint64(26));
    QVERIFY(m_server->requests().isEmpty());
}

// With prices including tax, 116 splits into 100 plus 16. Otherwise 116 is the subtotal, the tax
// is 116×0.16 = 18.56 and the total is 134.56. The text amounts follow each total, and tipoIva is
// 1 or 2 respectively.
void TestFacturacion::facturaImpresa_data() {
    QTest::addColumn<bool>("noAumentar");
    QTest::addColumn<Money>("unitario");
    QTest::addColumn<Money>("subtotal");
    QTest::addColumn<Money>("iva");
    QTest::addColumn<Money>("total");
    QTest::addColumn<QString>("letra");
    QTest::addColumn<int>("tipoIva");
    QTest::newRow("No Aumentar IVA") << true << Money::fromPesos(100) << Money::fromPesos(100)
                                     << Money::fromPesos(16) << Money::fromPesos(116)
                                     << u"CIENTO DIECISEIS PESOS 00/100 M.N."_s << 1;
    QTest::newRow("tax added") << false << Money::fromPesos(116) << Money::fromPesos(116)
                               << *Money::parse(u"18.56") << *Money::parse(u"134.56")
                               << u"CIENTO TREINTA Y CUATRO PESOS 56/100 M.N."_s << 2;
}

void TestFacturacion::facturaImpresa() {
    QFETCH(bool, noAumentar);
    QFETCH(Money, unitario);
    QFETCH(Money, subtotal);
    QFETCH(Money, iva);
    QFETCH(Money, total);
    QFETCH(QString, letra);
    QFETCH(int, tipoIva);

    Query(db(), u"UPDATE tblcat_clientes SET DireccionComercial = 'Av. 1', Ciudad = 'Hermosillo', "
                u"Telefono1 = '555' WHERE Id = 5"_s)
        .exec();
    nota(10, kAhora, true, Money::fromPesos(116));
    linea(10, u"P1"_s, u"Balata"_s, 1, Money::fromPesos(116));
    Query(db(), u"INSERT INTO tblctrl_credito (Cliente, Documento, Cantidad, Saldo) "
                u"VALUES (6, 10, 1000000, 1000000)"_s)
        .exec();

    // Notes {10}, customer "5", invoice number "321", tax rate "16", the no-increase flag and
    // account "Cta 9".
    inv::SolicitudFacturaImpresa s{{10}, u"5"_s, u"321"_s, u"16"_s, noAumentar, u"Cta 9"_s};
    inv::emitirFacturaImpresa(db(), s, kAhora);

    Query f(db(), u"SELECT * FROM tblCtrl_Facturas"_s);
    f.exec();
    QVERIFY(f.next());
    QCOMPARE(f.text(u"Factura"_s), u"321"_s);
    // Unlike the PDF of the electronic invoice, the printed row keeps the fiscal name exactly as
    // stored, with its surrounding spaces.
    QCOMPARE(f.text(u"RazonSocial"_s), u" Juan Pérez López "_s);
    QCOMPARE(f.text(u"RFC"_s), u"XAXX010101000"_s);
    QCOMPARE(f.text(u"Domicilio"_s), u"Av. 1"_s);
    QCOMPARE(f.text(u"Ciudad"_s), u"Hermosillo"_s);
    QCOMPARE(f.text(u"Telefono"_s), u"555"_s);
    QCOMPARE(f.text(u"Fecha"_s), u"05/03/2024"_s);
    QCOMPARE(f.text(u"Catidad"_s), u"1"_s);
    QCOMPARE(f.text(u"Descripcion"_s), u"Balata   "_s);
    QCOMPARE(f.money(u"PrecioUnitario"_s), unitario);
    QCOMPARE(f.money(u"Importe"_s), unitario);
    QCOMPARE(f.text(u"Cuenta"_s), u"Cta 9"_s);
    QCOMPARE(f.money(u"Subtotal"_s), subtotal);
    QCOMPARE(f.money(u"IVa"_s), iva);
    QCOMPARE(f.money(u"Total"_s), total);
    QCOMPARE(f.text(u"TotalConLetra"_s), letra);
    QVERIFY(!f.next());

    Query n(db(), u"SELECT Factura, Iva, TipoIVA, Cliente, FechaFactura FROM tblctrl_saldosventas"_s);
    n.exec();
    QVERIFY(n.next());
    QCOMPARE(n.integer(u"Factura"_s), qint64(321));
    QCOMPARE(n.real(u"Iva"_s), 16.0);
    QCOMPARE(n.integer(u"TipoIVA"_s), qint64(tipoIva));
    // The printed path reassigns the note's own Cliente to 5, where the electronic path only sets
    // ClienteFactura.
    QCOMPARE(n.integer(u"Cliente"_s), qint64(5));
    QCOMPARE(n.dateTime(u"FechaFactura"_s), QDateTime(kAhora.date(), QTime(16, 7)));

    // The credit note's receivable grows by the rate, unless the prices already hold the tax.
    const Money credito = Money::fromPesos(noAumentar ? 100 : 116);
    QCOMPARE(contar(u"SELECT Cantidad FROM tblctrl_credito"_s), credito.units());
    QCOMPARE(contar(u"SELECT Saldo FROM tblctrl_credito"_s), credito.units());
}

// Note 9 already carries invoice 8, so "8" is taken. Note 10 gets lineas10 lines and notes 11 and
// 12 one each. 999 + 1 = 1000 lines fit. With 1000 on note 10, note 11 brings the count to 1001
// and both 11 and 12 are named.
void TestFacturacion::facturaImpresaRechazos_data() {
    QTest::addColumn<QString>("factura");
    QTest::addColumn<int>("lineas10");
    QTest::addColumn<QList<qint64>>("notas");
    QTest::addColumn<QString>("mensaje");
    QTest::newRow("no number")
        << u""_s << 1 << QList<qint64>{10}
        << u"Por favor selecciona un cliente, el número de factura a imprimir y el IVA, "
           u"gracias"_s;
    QTest::newRow("number used") << u"8"_s << 1 << QList<qint64>{10} << u"Ya existe la factura, gracias."_s;
    QTest::newRow("no notes") << u"9"_s << 1 << QList<qint64>{}
                              << u"Por favor selecciona las notas a incluir en la factura, gracias"_s;
    QTest::newRow("1000 lines pass") << u"9"_s << 999 << QList<qint64>{10, 11} << u""_s;
    QTest::newRow("1001 lines") << u"9"_s << 1000 << QList<qint64>{10, 11, 12}
                                << u"Las siguientes notas exceden el tamaño de la factura: 11, 12,  favor de "
                                   u"removerlas, gracias"_s;
}

void TestFacturacion::facturaImpresaRechazos() {
    QFETCH(QString, factura);
    QFETCH(int, lineas10);
    QFETCH(QList<qint64>, notas);
    QFETCH(QString, mensaje);
    nota(9, kAhora, false, Money::fromPesos(1), 8);
    for (qint64 n : {10, 11, 12})
        nota(n, kAhora, false, Money::fromPesos(1));
    {
        // The transaction batches up to 1000 inserts, keeping the setup fast.
        vt::db::Transaction tx(db());
        for (int i = 0; i < lineas10; ++i)
            linea(10, u"0"_s, u"x"_s, 1, Money::fromPesos(1));
        tx.commit();
    }
    linea(11, u"0"_s, u"x"_s, 1, Money::fromPesos(1));
    linea(12, u"0"_s, u"x"_s, 1, Money::fromPesos(1));

    inv::SolicitudFacturaImpresa s{notas, u"5"_s, factura, u"16"_s, false, {}};
    if (mensaje.isEmpty()) {
        inv::emitirFacturaImpresa(db(), s, kAhora);
        // Each line becomes one row, so the 1000-line case writes 1000 rows.
        QCOMPARE(contar(u"SELECT COUNT(*) FROM tblCtrl_Facturas"_s), qint64(1000));
        return;
    }
    try {
        inv::emitirFacturaImpresa(db(), s, kAhora);
        QFAIL("no error");
    } catch (const vt::BusinessError& e) {
        QCOMPARE(e.message(), mensaje);
    }
    // Every refusal leaves nothing behind: no printed rows, and no note linked to invoice 9.
    QCOMPARE(contar(u"SELECT COUNT(*) FROM tblCtrl_Facturas"_s), qint64(0));
    QCOMPARE(contar(u"SELECT COUNT(*) FROM tblctrl_saldosventas WHERE Factura = 9"_s), qint64(0));
}

// The PDF is laid out with fonts, which need a GUI application.
VT_DB_TEST_MAIN_IMPL(QGuiApplication, TestFacturacion)
#include "tst_facturacion.moc"
