/*
 * Tests the invoice modes of the invoicing window. It covers the 3.2 payment-method codes,
 * building and sealing a 3.2 document, 3.2 stamping through the shared stamping window,
 * provider-built invoices over the remote connection, the amounts sent for them, cancellation in
 * all four modes, and mailing again. initTestCase registers the actions and the modes once, with a
 * service factory that reads the current test's server. init builds a fresh database with issuer
 * settings, the test certificate and key, a customer and two products, copies the report
 * templates, and fixes the clock. Each test inserts notes with nota, opens window(modo), checks
 * every note with prepare, clicks BitBtn1 and then inspects tables, files, requests and dialog
 * messages.
 */
#include "core/config.h"
#include "invoicing/cadena_original.h"
#include "invoicing/conexion_remota.h"
#include "invoicing/factura32.h"
#include "invoicing/forms/acciones_facturacion.h"
#include "invoicing/forms/frm_facturacion.h"
#include "invoicing/forms/frm_timbrado.h"
#include "invoicing/forms/modos_factura.h"
#include "invoicing/forms/timbrados_sin_registrar.h"
#include "platform/clock.h"
#include "platform/db/query.h"
#include "platform/report/ui/preview.h"
#include "tests/support/esquema_sat.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/fake_provider.h"
#include "tests/support/fake_soap_server.h"
#include "tests/support/test_db.h"

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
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

// Lets a Reply be a data-table column.
Q_DECLARE_METATYPE(FakeSoapServer::Reply)

namespace {

// The fixed clock time for every test. Notes are dated with it, and the invoice date is expected
// to be this time with its seconds dropped.
const QDateTime kAhora(QDate(2024, 3, 5), QTime(16, 7, 42));
// The stamp UUID in every stamped text. The stored XML and PDF are named folio_UUID, and the
// bitmap is named after the UUID alone.
const QString kUuid = u"AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE"_s;
// The remote service's namespace. The factory in initTestCase sets it, and the remote replies are
// built with it.
const QString kNs = u"http://proveedor.example/"_s;

// The SAT schemas and the test certificate and key live under the source tree named by
// VORLIM_SOURCE_DIR.
QString satDir() {
    return QDir(qEnvironmentVariable("VORLIM_SOURCE_DIR")).filePath(u"tests/data/sat/"_s);
}

// A stamped 3.2 text: the document's fecha differs from the stamp's.
QString textoTimbrado(const QString& folio) {
    // The folio argument is "1" for the stamped modes and "A-41" for provider-built invoices. The
    // remote tests expect folio 41 to be stored for "A-41".
    return u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<cfdi:Comprobante "
           u"xmlns:cfdi=\"http://www.sat.gob.mx/cfd/3\" version=\"3.2\" folio=\""_s +
           folio +
           u"\" fecha=\"2024-03-05T16:07:42\" noCertificado=\"30001000000500003416\">"
           u"<cfdi:Complemento><tfd:TimbreFiscalDigital version=\"1.0\" UUID=\""_s +
           kUuid +
           u"\" FechaTimbrado=\"2024-03-05T16:08:01\" selloCFD=\"c2VsbG8=\" "
           u"noCertificadoSAT=\"30001000000400002495\" selloSAT=\"c2F0\"/></cfdi:Complemento>"
           u"</cfdi:Comprobante>"_s;
}

// A stamped 3.3 text.
QString textoTimbrado33() {
    return u"<cfdi:Comprobante xmlns:cfdi=\"http://www.sat.gob.mx/cfd/3\" Version=\"3.3\" Serie=\"A\" "
           u"Folio=\"1\" "
           u"Fecha=\"2024-03-05T16:07:42\"><cfdi:Complemento><tfd:TimbreFiscalDigital Version=\"1.1\" UUID=\""_s +
           kUuid + u"\" FechaTimbrado=\"2024-03-05T16:08:01\"/></cfdi:Complemento></cfdi:Comprobante>"_s;
}

// Whether the seal is the SHA-1 signature of the text by the certificate's key.
bool verificaSha1(const QString& texto, const QString& selloBase64, const QString& rutaCer) {
    // Returns false when the certificate file cannot be opened or parsed. Otherwise it checks a
    // SHA-1 signature over the UTF-8 text with the certificate's public key, and then frees the
    // context, the key and the certificate.
    QFile f(rutaCer);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray der = f.readAll();
    const auto* p = reinterpret_cast<const unsigned char*>(der.constData());
    // d2i_X509 moves p past the bytes it reads, so p points into der and der must still be alive
    // here.
    X509* x = d2i_X509(nullptr, &p, long(der.size()));
    if (!x)
        return false;
    EVP_PKEY* pub = X509_get_pubkey(x);
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    const QByteArray sello = QByteArray::fromBase64(selloBase64.toLatin1());
    const QByteArray datos = texto.toUtf8();
    // Both calls must return 1. If the init call fails, && skips the verify call.
    const bool ok = EVP_DigestVerifyInit(ctx, nullptr, EVP_sha1(), nullptr, pub) == 1 &&
                    EVP_DigestVerify(
                        ctx, reinterpret_cast<const unsigned char*>(sello.constData()), size_t(sello.size()),
                        reinterpret_cast<const unsigned char*>(datos.constData()), size_t(datos.size())) == 1;
    EVP_MD_CTX_free(ctx);
    EVP_PKEY_free(pub);
    X509_free(x);
    return ok;
}

} // namespace

class TestModosFactura : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void metodoDePago_data();
    void metodoDePago();
    void documento32();
    void timbrado32_data();
    void timbrado32();
    void sinLineas();
    void remota_data();
    void remota();
    void remotaGuardadoFalla();
    void remotaImportes();
    void cancelacion_data();
    void cancelacion();
    void reenvioRemoto_data();
    void reenvioRemoto();

private:
    QSqlDatabase db() const { return m_db->db(); }
    QString validar(const QByteArray& xml) const { return m_esquema.validar(xml); }
    std::unique_ptr<TFrmFacturacion> window(int modo);
    // This is the last consecutive invoice number: 0 before any stamped invoice, and 1 after the
    // first one.
    qint64 folio() const {
        return Query(db(), u"SELECT FacturaConsecutivo FROM Tbl_App_Consecutivos"_s).scalar().toLongLong();
    }
    qint64 count(const QString& tabla) const {
        return Query(db(), u"SELECT COUNT(*) FROM "_s + tabla).scalar().toLongLong();
    }
    // Writes through m_cache, so the cached copy and the stored setting stay the same.
    void setting(int id, const QString& valor) {
        core::writeSetting(m_cache, db(), id, valor, m_install->dir());
    }
    void nota(qint64 id, bool credito, int lineas);
    void prepare(TFrmFacturacion& w);
    inv::Factura32 factura() const;

    // Loaded once in initTestCase and used by every test.
    vt::test::EsquemaSat m_esquema;
    // Reset in each init with a 16% tax rate. window() writes the mode into it, and the window
    // reads it through a pointer.
    core::ConfigCache m_cache;
    std::unique_ptr<vt::test::TempDatabase> m_db;
    std::unique_ptr<vt::test::TempInstall> m_install;
    std::unique_ptr<FakeDialogs> m_dialogs;
    // Recreated per test. The service factory and the stamping environment read it when they are
    // called, so they always reach the current test's server.
    std::unique_ptr<FakeSoapServer> m_server;
    // The one stamping window handed to every invoicing window through the context.
    std::unique_ptr<TFrmTimbrado> m_timbrado;
    std::unique_ptr<vt::clock::ScopedFixed> m_clock;
    // Collects the mails the invoicing window sends through the context's envioCorreo.
    QList<vt::net::MailMessage> m_correos;
};

// Sets the Spanish (Mexico) locale for the whole run and loads the 3.2 schema.
void TestModosFactura::initTestCase() {
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Mexico));
    QVERIFY(m_esquema.cargar(satDir(), u"sitio_internet/cfd/3/cfdv32.xsd"_s));
    inv::forms::registrarAccionesFacturacion();
    // The factory reads m_server on every call, not once here. That is why it can be registered
    // before any server exists.
    inv::forms::registrarModosFactura([this] {
        inv::ServicioRemoto s;
        s.direccion = m_server->baseAddress();
        s.namespaces.conexionRemota = kNs;
        s.http.allowInsecureHttp = true;
        s.http.connectTimeout = 1s;
        s.http.totalTimeout = 1s;
        return s;
    });
}

void TestModosFactura::init() {
    m_db = std::make_unique<vt::test::TempDatabase>();
    m_install = std::make_unique<vt::test::TempInstall>();
    m_dialogs = std::make_unique<FakeDialogs>();
    m_server = std::make_unique<FakeSoapServer>();
    m_clock = std::make_unique<vt::clock::ScopedFixed>(kAhora);
    m_cache = core::ConfigCache{};
    m_cache.ConfIva = 16;
    m_correos.clear();
    // Copies the report templates into the install's Reportes folder, where the invoicing window
    // looks for them.
    for (const QString& t : {u"CFDi.vtr"_s, u"CFDi33.vtr"_s, u"FacturaCB.vtr"_s})
        QVERIFY(QFile::copy(QDir(qEnvironmentVariable("VORLIM_SOURCE_DIR")).filePath(u"templates/"_s + t),
                            QDir(m_install->dir()).filePath(u"Reportes/"_s + t)));
    setting(core::setting::ArchivoCertificado, satDir() + u"csd/EKU9003173C9.cer"_s);
    setting(core::setting::ArchivoLlave, satDir() + u"csd/EKU9003173C9.key"_s);
    setting(core::setting::PasswordLlave, u"12345678a"_s);
    // The issuer (its regime as the settings' list gives it: a CFDI 3.3 carries its code).
    const QList<std::pair<int, QString>> emisor{
        {3, u"Av. Juárez"_s},      {4, u"120"_s},
        {9, u"Querétaro, Qro."_s}, {15, u"ESCUELA KEMPER URGATE"_s},
        {16, u"EKU9003173C9"_s},   {140, u"B"_s},
        {141, u"Centro"_s},        {142, u"Querétaro"_s},
        {143, u"Querétaro"_s},     {144, u"76000"_s},
        {145, u"Querétaro"_s},     {146, u"601 General de Ley Personas Morales"_s}};
    // Stores the issuer's data under the ids listed above, each through setting().
    for (const auto& [id, valor] : emisor)
        setting(id, valor);
    // Customer 5 is the one prepare chooses. The notes themselves belong to customer 6.
    Query(db(),
          u"INSERT INTO tblcat_clientes (Id, Nombre, Telefono1, NombreFiscal, RFC, Email, "
          u"DireccionComercial, Numero, Numeroint, ColoniaFac, Ciudad, Municipio, EstadoFAC, CPFAC) VALUES "
          u"(5, 'Taller Pérez', '4421234567', 'Juan Pérez', 'XAXX010101000', 'juan@example.com', "
          u"'Calle 1', '12', '', 'Norte', 'Querétaro', 'Querétaro', 'Querétaro ', '76100')"_s)
        .exec();
    Query(db(), u"INSERT INTO tbl_app_Unidades (Id, Unidad) VALUES (1, 'Pieza')"_s).exec();
    // X2 has no unit. remota expects "Pza." to be sent for it and NULL to be stored.
    Query(db(),
          u"INSERT INTO tblcat_productos (Id, Parte, Unidad, CodigoDeBarras, CodigoParte, CodigoOriginal, "
          u"Ano) VALUES ('X1', 'Balata', 1, '750100', 'BP-1', 'OR-1', '2010'), "
          u"('X2', 'Filtro', NULL, '750200', 'FL-2', 'OR-2', '2012')"_s)
        .exec();

    // The environment lambda reads db(), m_install and m_server when called, so it depends on the
    // fixtures init has just built.
    m_timbrado = std::make_unique<TFrmTimbrado>([this] {
        EntornoTimbrado e{db(), m_install->dir(), {}};
        e.services.direccionCfdi32 = m_server->baseAddress();
        e.services.direccionCfdi33 = m_server->baseAddress();
        e.services.http.allowInsecureHttp = true;
        e.services.http.connectTimeout = 1s;
        e.services.http.totalTimeout = 1s;
        return e;
    });
}

void TestModosFactura::cleanup() {
    // Deletes any report preview left open as a top-level window, then releases the fixtures.
    // m_timbrado goes first because its lambda reads the others.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<vt::report::ui::ReportPreview*>(w))
            delete w;
    m_timbrado.reset();
    m_clock.reset();
    m_server.reset();
    m_dialogs.reset();
    m_install.reset();
    m_db.reset();
}

// A note of 116 a line (100 before tax), its lines alternating the two products.
void TestModosFactura::nota(qint64 id, bool credito, int lineas) {
    // Inserts a note of 116 per line under customer 6, with Factura 0 so it can still be invoiced.
    // For example, nota(10, true, 2) writes a total of 232, a header tax of 32, lines X1 and X2,
    // and a credit row of 100 with a balance of 100. The credit row is 100 whatever the number of
    // lines.
    Query(db(),
          u"INSERT INTO tblctrl_saldosventas (Id, Fecha, Cliente, Total, TotalIVA, Credito, Factura, Iva) "
          u"VALUES (:id, :f, 6, :total, :iva, :c, 0, 0)"_s)
        .bind(u"id"_s, id)
        .bind(u"f"_s, kAhora)
        .bind(u"total"_s, Money::fromPesos(116 * lineas))
        .bind(u"iva"_s, 16.0 * lineas)
        .bind(u"c"_s, credito)
        .exec();
    for (int i = 0; i < lineas; ++i)
        Query(db(),
              u"INSERT INTO tblctrl_kardexventas (Saldo, Producto, Nombre, Cantidad, PrecioSIVA, Precio, "
              u"TotalIVA) VALUES (:n, :p, 'Balata delantera', 1, 100, :precio, 16)"_s)
            .bind(u"n"_s, id)
            .bind(u"p"_s, i % 2 == 0 ? u"X1"_s : u"X2"_s)
            .bind(u"precio"_s, Money::fromPesos(116))
            .exec();
    if (credito)
        Query(db(), u"INSERT INTO tblctrl_credito (Cliente, Documento, Cantidad, Saldo, Pagado) VALUES "
                    u"(6, :n, :c, :c2, 0)"_s)
            .bind(u"n"_s, id)
            .bind(u"c"_s, Money::fromPesos(100))
            .bind(u"c2"_s, Money::fromPesos(100))
            .exec();
}

// Writes the mode both into the cache and into the stored settings. The context stores every mail
// in m_correos and reports it as sent, and its activation check passes every id.
std::unique_ptr<TFrmFacturacion> TestModosFactura::window(int modo) {
    m_cache.ConfTipoFactura = modo;
    setting(69, QString::number(modo));
    ContextoFacturacion c;
    c.db = db();
    c.installDir = m_install->dir();
    c.config = &m_cache;
    c.timbrado = [this] { return m_timbrado.get(); };
    c.activado = [](int) { return true; };
    c.ajustesCorreo = [] {
        inv::AjustesCorreo a;
        a.usarTls = true;
        return a;
    };
    c.cuentaCorreo = [] {
        return inv::CuentaCorreo{
            u"tienda@example.com"_s, {}, u"smtp.example.com"_s, u"u"_s, u"p"_s, u"587"_s};
    };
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

// Checks every note and chooses the customer and the cash payment form.
void TestModosFactura::prepare(TFrmFacturacion& w) {
    for (int i = 0; i < w.ChkNotas->count(); ++i)
        w.ChkNotas->item(i)->setCheckState(Qt::Checked);
    w.elegirCliente(5);
    w.CheckBox1->setChecked(true);
}

// Builds a 3.2 invoice directly, without the database. It has one note with one line of 116 (100
// before tax, 16 tax), the tax not added on top, and cash as the only payment form. The line name
// carries spaces at both ends, and the original chain shows it trimmed.
inv::Factura32 TestModosFactura::factura() const {
    inv::Factura32 f;
    f.emisor.rfc = u"EKU9003173C9"_s;
    f.emisor.nombre = u"ESCUELA KEMPER URGATE"_s;
    f.emisor.domicilio = {u"Av. Juárez"_s, u"120"_s,       u"B"_s,         u"Centro"_s,
                          u"Querétaro"_s,  u"Querétaro"_s, u"Querétaro"_s, u"76000"_s};
    f.emisor.regimen = u"Régimen General de Ley"_s;
    f.emisor.lugarExpedicion = u"Querétaro, Qro."_s;
    f.receptor.rfc = u"XAXX010101000"_s;
    f.receptor.nombre = u"Juan Pérez"_s;
    f.receptor.domicilio = {u"Calle 1"_s,   u"12"_s,        {},        u"Norte"_s, u"Querétaro"_s,
                            u"Querétaro"_s, u"Querétaro"_s, u"76100"_s};
    f.serie = u"B"_s;
    f.folio = 7;
    f.fecha = kAhora;
    inv::LineaVenta l;
    l.precio = Money::fromPesos(116);
    l.precioSinIva = Money::fromPesos(100);
    l.cantidad = 1;
    l.totalIva = Money::fromPesos(16);
    l.nombre = u" Balata delantera "_s;
    l.unidad = u"Pieza"_s;
    f.notas = {inv::NotaVenta{1, false, Money::fromPesos(16), {l}}};
    f.impuestos.tasaIva = 16;
    f.impuestos.noAumentarIva = true;
    f.metodoDePago = inv::metodoDePago32({u"Efectivo"_s}, false);
    return f;
}

// Each known form maps to its code, and the codes are joined by commas in the order given. The NA
// flag wins over any form, and a form the mapping does not know gives an empty result.
void TestModosFactura::metodoDePago_data() {
    QTest::addColumn<QStringList>("formas");
    QTest::addColumn<bool>("na");
    QTest::addColumn<QString>("metodo");
    QTest::newRow("two") << QStringList{u"Efectivo"_s, u"Transferencia"_s} << false << u"01,03"_s;
    QTest::newRow("cheque last") << QStringList{u"Efectivo"_s, u"Cheque"_s} << false << u"01,02"_s;
    QTest::newRow("NA wins") << QStringList{u"Efectivo"_s} << true << u"NA"_s;
    QTest::newRow("unknown text") << QStringList{u"Vales"_s} << false << QString();
    QTest::newRow("cards, other") << QStringList{u"Tarjeta Crédito"_s, u"Tarjeta Débito"_s, u"Otros"_s}
                                  << false << u"04,28,99"_s;
}

void TestModosFactura::metodoDePago() {
    QFETCH(QStringList, formas);
    QFETCH(bool, na);
    QFETCH(QString, metodo);
    QCOMPARE(inv::metodoDePago32(formas, na), metodo);
}

// Seals with the test key, then checks three things: the schema accepts the XML, the original
// chain matches exactly, and the seal is a valid SHA-1 signature over that chain. It then repeats
// the check for two variants.
void TestModosFactura::documento32() {
    inv::TOpenSSL sellador;
    sellador.AsignarLlavePrivada(satDir() + u"csd/EKU9003173C9.key"_s, u"12345678a"_s);
    const auto cert = inv::CertificadoEmisor::leer(satDir() + u"csd/EKU9003173C9.cer"_s);

    inv::Factura32 f = factura();
    const inv::DocumentoSellado32 d = inv::construirCfdi32(f, cert, sellador);
    QCOMPARE(validar(d.xml), QString());
    // Here the subtotal is 100, the total is 116.00 and the payment code is 01. The chain ends
    // with the single concept (1, Pieza, 100, 100) and then the IVA transfer at 16% for 16 with 16
    // in total.
    QCOMPARE(d.cadenaOriginal,
             u"||3.2|2024-03-05T16:07:42|ingreso|Pago en una sola exhibición|Contado|100|MXN|116.00|01|"
             u"Querétaro, Qro.|EKU9003173C9|ESCUELA KEMPER URGATE|Av. Juárez|120|B|Centro|Querétaro|"
             u"Querétaro|Querétaro|México|76000|Régimen General de Ley|XAXX010101000|Juan Pérez|Calle 1|12|"
             u"Norte|Querétaro|Querétaro|Querétaro|México|76100|1|Pieza|Balata delantera|100|100|0|IVA|16|16|"
             u"16||"_s);
    QVERIFY(verificaSha1(d.cadenaOriginal, d.sello, satDir() + u"csd/EKU9003173C9.cer"_s));
    const QString xml = QString::fromUtf8(d.xml);
    QVERIFY(xml.contains(u"serie=\"B\" folio=\"7\""_s));
    QVERIFY(!xml.contains(u"NumCtaPago"_s));
    // The customer's interior number is empty, so only the issuer's domicile writes the attribute.
    QCOMPARE(xml.count(u"noInterior="_s), 1); // the issuer's only
    // The seal may be the element's last attribute whether or not the element has children.
    QVERIFY(xml.contains(u"sello=\""_s + d.sello + u"\"/>"_s) ||
            xml.contains(u"sello=\""_s + d.sello + u"\">"_s));

    // An account and no tax breakdown: the total never claims a tax that is
    // not transferred.
    f.cuenta = u"1234"_s;
    // The account appears in the chain right after the place of issue. With no breakdown, the
    // subtotal equals the total of 116, and the transferred tax is 0.
    f.impuestos.noDesglosarIva = true;
    const inv::DocumentoSellado32 sinIva = inv::construirCfdi32(f, cert, sellador);
    QCOMPARE(validar(sinIva.xml), QString());
    QVERIFY(sinIva.cadenaOriginal.contains(u"|116|MXN|116.00|01|Querétaro, Qro.|1234|"_s));
    QVERIFY(sinIva.cadenaOriginal.endsWith(u"|0|IVA|16|0|0||"_s));

    // Taxes from sales: the unit price is the price before tax, unrounded.
    f = factura();
    // The unit price 86.2069 is kept with four decimals. The amount is 2 × 86.2069 = 172.4138,
    // written 172.41. The tax of 27.59 comes from the line, so the total is 172.41 + 27.59 = 200.
    f.impuestos.impuestosDesdeVentas = true;
    f.notas[0].lineas[0].precioSinIva = Money::parse(u"86.2069").value();
    f.notas[0].lineas[0].cantidad = 2;
    f.notas[0].lineas[0].totalIva = Money::parse(u"27.59").value();
    const inv::DocumentoSellado32 ventas = inv::construirCfdi32(f, cert, sellador);
    QCOMPARE(validar(ventas.xml), QString());
    QVERIFY(
        ventas.cadenaOriginal.contains(u"|2|Pieza|Balata delantera|86.2069|172.41|0|IVA|16|27.59|27.59||"_s));
    QVERIFY(ventas.cadenaOriginal.contains(u"|172.41|MXN|200|"_s));
}

// The folio stays used (1) in every case except a plain refusal, because after a fault or a lost
// answer the provider may already have stamped the document.
void TestModosFactura::timbrado32_data() {
    QTest::addColumn<FakeSoapServer::Reply>("reply");
    QTest::addColumn<bool>("stamped");
    QTest::addColumn<qint64>("folioAfter");
    QTest::newRow("stamped") << FakeSoapServer::Reply::answer(provider::timbrarStamped(
                                    provider::Contract::Tfd2015, textoTimbrado(u"1"_s)))
                             << true << qint64(1);
    QTest::newRow("refused") << FakeSoapServer::Reply::answer(provider::timbrarRefused(
                                    provider::Contract::Tfd2015, u"301 - XML mal formado"_s, u"Sello"_s))
                             << false << qint64(0);
    // A fault may come after the stamp: the folio is kept.
    QTest::newRow("fault") << FakeSoapServer::Reply::answer(provider::soapFault(u"s:Client"_s, u"No"_s), 500)
                           << false << qint64(1);
    QTest::newRow("answer lost") << FakeSoapServer::Reply::hang() << false << qint64(1);
}

void TestModosFactura::timbrado32() {
    QFETCH(FakeSoapServer::Reply, reply);
    QFETCH(bool, stamped);
    QFETCH(qint64, folioAfter);
    // Turns on automatic mail, so a stamped invoice sends exactly one message.
    m_cache.ConfCorreoAut = true;
    nota(10, true, 2);
    // The schema wants a unit on every concept.
    Query(db(), u"UPDATE tblcat_productos SET Unidad = 1"_s).exec();
    m_server->enqueue(reply);
    const auto w = window(inv::modo::Timbrado32);
    prepare(*w);

    // In every case the click leaves HaciendoFactura at 0, the button enabled, the stamping window
    // hidden and the customer field cleared.
    w->BitBtn1->click();
    QCOMPARE(folio(), folioAfter);
    QCOMPARE(w->HaciendoFactura, 0);
    QVERIFY(w->BitBtn1->isEnabled());
    QVERIFY(!m_timbrado->isVisible());
    QVERIFY(w->txtnocliente->text().isEmpty());

    // The working file is the sealed document the 3.2 schema accepts.
    QFile trabajo(QDir(m_install->dir()).filePath(u"CFDi/Factura.xml"_s));
    QVERIFY(trabajo.open(QIODevice::ReadOnly));
    QCOMPARE(validar(trabajo.readAll()), QString());
    QCOMPARE(m_server->requests().size(), 1);
    QVERIFY(m_server->requests()[0].path.endsWith("/WSTFD.svc"));

    const auto vista = w->findChild<vt::report::ui::ReportPreview*>(u"VistaCFDi"_s);
    // No invoice rows, no note marked, no preview and no mail. Only a kept folio leaves a pending
    // mark.
    if (!stamped) {
        for (const QString& t : {u"tbl_app_saldosCFDI"_s, u"tbl_app_KardexCFDI"_s, u"Tbl_app_CFDIs"_s})
            QCOMPARE(count(t), qint64(0));
        QCOMPARE(
            Query(db(), u"SELECT Factura FROM tblctrl_saldosventas WHERE Id = 10"_s).scalar().toLongLong(),
            qint64(0));
        QVERIFY(!vista);
        QVERIFY(m_correos.isEmpty());
        // When the folio is kept, the message adds mensajePosibleTimbrado for folio "1". A refusal
        // shows only the prefix.
        QCOMPARE(m_dialogs->lastMessage(),
                 folioAfter == 1 ? u"Problema con XML Timbrado: "_s + inv::mensajePosibleTimbrado(u"1"_s)
                                 : u"Problema con XML Timbrado: "_s);
        // One that may be stamped keeps its note until the provider is asked.
        QCOMPARE(count(u"Tbl_app_CFDIsPendientes"_s), folioAfter == 1 ? qint64(1) : qint64(0));
        if (folioAfter != 1)
            return;
        // Coming back to the screen asks the 2015 service; what it stamped is recorded.
        m_server->enqueue(FakeSoapServer::Reply::answer(
            provider::consultaTimbre(provider::Contract::Tfd2015, textoTimbrado(u"1"_s))));
        // Showing the screen again makes the pending panel ask the 2015 service by reference.
        // QTRY_VERIFY waits until it finishes. The stamped answer is then recorded: the mark is
        // cleared, the invoice and its two lines are stored, note 10 gets folio 1 and the XML file
        // is written.
        w->hide();
        w->show();
        QTRY_VERIFY(!w->PnlTimbradosSinRegistrar->Consultando());
        QCOMPARE(m_server->requests().size(), 2);
        QVERIFY(m_server->requests()[1].soapAction.endsWith("IWSTFD/ConsultarTimbrePorReferencia"));
        QCOMPARE(count(u"Tbl_app_CFDIsPendientes"_s), qint64(0));
        QCOMPARE(count(u"Tbl_app_CFDIs"_s), qint64(1));
        QCOMPARE(count(u"tbl_app_KardexCFDI"_s), qint64(2));
        QCOMPARE(
            Query(db(), u"SELECT Factura FROM tblctrl_saldosventas WHERE Id = 10"_s).scalar().toLongLong(),
            qint64(1));
        QVERIFY(QFile::exists(QDir(m_install->dir()).filePath(u"XML/1_"_s + kUuid + u".xml"_s)));
        QVERIFY(w->indicenotas.isEmpty());
        return;
    }
    // The stamped path: one invoice header, and one kardex row per note line.
    QCOMPARE(count(u"tbl_app_saldosCFDI"_s), qint64(1));
    QCOMPARE(count(u"tbl_app_KardexCFDI"_s), qint64(2));
    Query n(
        db(),
        u"SELECT Factura, ClienteFactura, Cliente, FechaFactura FROM tblctrl_saldosventas WHERE Id = 10"_s);
    n.exec();
    QVERIFY(n.next());
    QCOMPARE(n.integer(u"Factura"_s), qint64(1));
    QCOMPARE(n.integer(u"ClienteFactura"_s), qint64(5));
    QCOMPARE(n.integer(u"Cliente"_s), qint64(6));
    // The invoice date is the clock time truncated to the minute.
    QCOMPARE(n.dateTime(u"FechaFactura"_s), QDateTime(kAhora.date(), QTime(16, 7)));
    Query s(db(), u"SELECT Subtotal, IVA, Total, ImpuestoNombre FROM tbl_app_saldosCFDI"_s);
    s.exec();
    QVERIFY(s.next());
    // In this mode the tax is added on top of the note totals. Two lines of 116 give 232, 16% of
    // 232 is 37.12, and 232 + 37.12 = 269.12.
    QCOMPARE(s.money(u"Subtotal"_s), Money::fromPesos(232));
    QCOMPARE(s.money(u"IVA"_s), Money::parse(u"37.12").value());
    QCOMPARE(s.money(u"Total"_s), Money::parse(u"269.12").value());
    QCOMPARE(s.text(u"ImpuestoNombre"_s), u"IVA (IVA 16%)"_s);
    Query c(db(), u"SELECT Folio, Fecha, FechaTimbrado, VersionTimbrado, CadenaOriginalTimbre, MetodoPago, "
                  u"LugarExpedicion FROM Tbl_app_CFDIs"_s);
    c.exec();
    QVERIFY(c.next());
    QCOMPARE(c.text(u"Folio"_s), u"1"_s);
    QCOMPARE(c.text(u"Fecha"_s), u"2024-03-05T16:07:42"_s);
    QCOMPARE(c.text(u"FechaTimbrado"_s), u"2024-03-05T16:08:01"_s);
    QCOMPARE(c.text(u"VersionTimbrado"_s), u"3.2"_s); // the document's, not the XML declaration's
    // The stamp's chain joins the stamp's version, UUID, stamp date, CFD seal and SAT certificate
    // number between double bars.
    QCOMPARE(c.text(u"CadenaOriginalTimbre"_s),
             u"||1.0|"_s + kUuid + u"|2024-03-05T16:08:01|c2VsbG8=|30001000000400002495||"_s);
    // Cash, chosen by prepare, gives payment code 01.
    QCOMPARE(c.text(u"MetodoPago"_s), u"01"_s);
    QCOMPARE(c.text(u"LugarExpedicion"_s), u"120"_s);

    const QDir xml(QDir(m_install->dir()).filePath(u"XML"_s));
    // The PDF and the XML are stored under XML as folio_UUID. The bitmap is stored under CBBs as
    // the UUID alone.
    QVERIFY(xml.exists(u"1_"_s + kUuid + u".pdf"_s));
    QVERIFY(xml.exists(u"1_"_s + kUuid + u".xml"_s));
    QVERIFY(QFile::exists(QDir(m_install->dir()).filePath(u"CBBs/"_s + kUuid + u".bmp"_s)));
    QVERIFY(vista);
    // ConfCorreoAut sends one mail, and its subject carries the folio, the issuer's RFC and the
    // issuer's name.
    QCOMPARE(m_correos.size(), 1);
    QCOMPARE(m_correos[0].subject, u"Factura: 1 Enviada por: EKU9003173C9 - ESCUELA KEMPER URGATE"_s);
    QCOMPARE(m_dialogs->lastMessage(), u"El correo se ha enviado correctamente!"_s);
}

// A note with no lines is refused before anything is numbered or sent, and the button stays
// usable.
void TestModosFactura::sinLineas() {
    nota(10, false, 0);
    const auto w = window(inv::modo::Timbrado32);
    prepare(*w);
    w->BitBtn1->click();
    QCOMPARE(m_dialogs->lastMessage(), u"Por favor selecciona las notas a incluir en la factura, gracias"_s);
    QCOMPARE(folio(), qint64(0));
    QVERIFY(m_server->requests().isEmpty());
    QVERIFY(w->BitBtn1->isEnabled());
}

// result is "built" when the provider created the invoice, "reset" when it refused it, and "kept"
// when the answer is unknown. Only in the "kept" case does the customer field keep its text.
void TestModosFactura::remota_data() {
    QTest::addColumn<QList<FakeSoapServer::Reply>>("replies");
    QTest::addColumn<QString>("result");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QString>("message");
    // A successful GenerarCFDIv32 answer carrying a stamped text with folio "A-41". EnviarCFDI is
    // called after it.
    const auto generada = FakeSoapServer::Reply::answer(
        provider::respuestaOperacion(kNs, u"GenerarCFDIv32"_s, true, {}, {}, textoTimbrado(u"A-41"_s)));
    QTest::newRow("built, mailed")
        << QList<FakeSoapServer::Reply>{generada, FakeSoapServer::Reply::answer(provider::respuestaOperacion(
                                                      kNs, u"EnviarCFDI"_s, true))}
        << u"built"_s << true << u"Factura enviada correctamente al correo: juan@example.com"_s;
    // The mail refusal is shown, but the invoice is still stored.
    QTest::newRow("built, mail refused")
        << QList<FakeSoapServer::Reply>{generada,
                                        FakeSoapServer::Reply::answer(provider::respuestaOperacion(
                                            kNs, u"EnviarCFDI"_s, false, u"Correo"_s, u"inválido"_s))}
        << u"built"_s << true
        << u"El envío de la factura al correo: juan@example.com ha fallado, por las siguientes razones: "
           u"Correo, "
           u"inválido, Por favor corrige los datos y presiona el botón \"Enviar de Nuevo\", Gracias!"_s;
    QTest::newRow("refused")
        << QList<FakeSoapServer::Reply>{FakeSoapServer::Reply::answer(
               provider::respuestaOperacion(kNs, u"GenerarCFDIv32"_s, false, u"RFC"_s, u"no válido"_s))}
        << u"reset"_s << false
        << u"Creación de la factura fallida Error: RFC, por favor intente de nuevo, gracias. "
           u"Mas Detalles: no válido"_s;
    // Any status once the request reached the service: it may have built the invoice.
    QTest::newRow("error status") << QList<FakeSoapServer::Reply>{FakeSoapServer::Reply::answer({}, 404)}
                                  << u"kept"_s << false << QString();
    QTest::newRow("soap fault") << QList<FakeSoapServer::Reply>{FakeSoapServer::Reply::answer(
                                       provider::soapFault(u"s:Server"_s, u"Error interno"_s), 500)}
                                << u"kept"_s << false << QString();
    QTest::newRow("answer lost") << QList<FakeSoapServer::Reply>{FakeSoapServer::Reply::hang()} << u"kept"_s
                                 << false << QString();
}

void TestModosFactura::remota() {
    QFETCH(QList<FakeSoapServer::Reply>, replies);
    QFETCH(QString, result);
    QFETCH(bool, stored);
    QFETCH(QString, message);
    // A credit note with two lines and a cash note with one line: three concepts in the request.
    nota(10, true, 2);
    nota(11, false, 1);
    for (const auto& r : replies)
        m_server->enqueue(r);
    const auto w = window(inv::modo::ConexionRemota);
    prepare(*w);
    w->txtnocliente->setText(u"5"_s);

    w->BitBtn1->click();
    QCOMPARE(folio(), qint64(0)); // the provider numbers these invoices
    QVERIFY(w->BitBtn1->isEnabled());
    // For built invoices the mail result is the first message. In the other cases it is the last
    // one.
    if (message.isEmpty())
        QVERIFY(
            m_dialogs->lastMessage().startsWith(u"Error de conexión con FEL, por favor intente de nuevo"_s));
    else if (result == u"built")
        QCOMPARE(m_dialogs->messages().first(), message);
    else
        QCOMPARE(m_dialogs->lastMessage(), message);
    QCOMPARE(w->txtnocliente->text().isEmpty(), result != u"kept");

    const QList<FakeSoapServer::Request> peticiones = m_server->requests();
    QVERIFY(peticiones[0].path.endsWith("/ConexionRemotaCFDI32/ConexionRemota.asmx"));
    const QString enviado = QString::fromUtf8(peticiones[0].body);
    // Concepts are counted with or without a namespace prefix: two lines from note 10 plus one
    // from note 11.
    QCOMPARE(enviado.count(u"<ConceptoR "_s) + enviado.count(u":ConceptoR "_s), 3);
    QVERIFY(enviado.contains(u"unidad=\"Pza.\""_s)); // the product without a unit

    Query qc(db(), u"SELECT Cantidad FROM tblctrl_credito WHERE Documento = 10"_s);
    qc.exec();
    QVERIFY(qc.next());
    const Money credito = qc.money(u"Cantidad"_s);
    // Releases the query before the counts below run their own queries.
    qc.finish();
    // When nothing is stored, the credit keeps its 100 and no note carries a folio. In the unknown
    // case both notes stay held.
    if (!stored) {
        for (const QString& t : {u"tbl_app_saldosCFDI"_s, u"tbl_app_KardexCFDI"_s, u"Tbl_app_CFDIs"_s})
            QCOMPARE(count(t), qint64(0));
        QCOMPARE(credito, Money::fromPesos(100));
        QCOMPARE(Query(db(), u"SELECT COUNT(*) FROM tblctrl_saldosventas WHERE Factura <> 0"_s)
                     .scalar()
                     .toLongLong(),
                 qint64(0));
        // Without the provider's answer the invoice may exist: its notes stay
        // held, on every workstation, until the clerk says it was not created.
        QCOMPARE(count(u"Tbl_app_CFDIsPendientesNotas"_s), qint64(result == u"kept"_s ? 2 : 0));
        // The clerk selects the one listed invoice, answers yes and presses the register button.
        // The mark is lifted and both notes are offered again.
        if (result == u"kept"_s) {
            QVERIFY(w->indicenotas.isEmpty());
            auto* lista = w->PnlTimbradosSinRegistrar->LstTimbradosSinRegistrar;
            QCOMPARE(lista->topLevelItemCount(), 1);
            lista->setCurrentItem(lista->topLevelItem(0));
            m_dialogs->answerYes();
            w->PnlTimbradosSinRegistrar->BtnRegistrarTimbrado->click();
            QVERIFY2(m_dialogs->lastMessage().endsWith(u"vuelven a ofrecerse."_s),
                     qPrintable(m_dialogs->lastMessage()));
            QCOMPARE(count(u"Tbl_app_CFDIsPendientes"_s), qint64(0));
            QCOMPARE(w->indicenotas.size(), 2);
        }
        return;
    }
    // The stored path: the second request is the mail, with one invoice header per note and one
    // kardex row per line.
    QCOMPARE(peticiones.size(), 2);
    QVERIFY(peticiones[1].soapAction.endsWith("EnviarCFDI"));
    QCOMPARE(count(u"tbl_app_saldosCFDI"_s), qint64(2));
    QCOMPARE(count(u"tbl_app_KardexCFDI"_s), qint64(3));
    QCOMPARE(Query(db(), u"SELECT COUNT(*) FROM tbl_app_KardexCFDI WHERE Folio = 41 AND Unidad IS NULL"_s)
                 .scalar()
                 .toLongLong(),
             qint64(1)); // stored as the product has it
    // The credit note's debt rises from 100 to 116 once it is invoiced in this mode.
    QCOMPARE(credito, Money::fromPesos(116));
    Query n(db(), u"SELECT Factura, Cliente, TipoIVA, Iva FROM tblctrl_saldosventas WHERE Id = 11"_s);
    n.exec();
    QVERIFY(n.next());
    QCOMPARE(n.integer(u"Factura"_s), qint64(41));
    QCOMPARE(n.integer(u"Cliente"_s), qint64(5));
    QCOMPARE(n.integer(u"TipoIVA"_s), qint64(2));
    QCOMPARE(n.real(u"Iva"_s), 16.0);
    Query c(db(), u"SELECT Folio, UUID, LugarExpedicion, LeyendaImpresa FROM Tbl_app_CFDIs"_s);
    c.exec();
    QVERIFY(c.next());
    QCOMPARE(c.text(u"Folio"_s), u"41"_s);
    QCOMPARE(c.text(u"UUID"_s), kUuid);
    // The place of issue here is the issuer's text setting. The legend is the single-payment text.
    QCOMPARE(c.text(u"LugarExpedicion"_s), u"Querétaro, Qro."_s);
    QCOMPARE(c.text(u"LeyendaImpresa"_s), u"Pago en una sola exhibición"_s);
    QVERIFY(w->findChild<vt::report::ui::ReportPreview*>(u"VistaCFDi"_s));
    // The provider's stamped XML is kept.
    QVERIFY(QDir(QDir(m_install->dir()).filePath(u"XML"_s)).exists(u"41_"_s + kUuid + u".xml"_s));
}

// The provider built the invoice and the database refused it: the invoice is
// listed as not recorded, its notes held, and recorded from there afterwards.
void TestModosFactura::remotaGuardadoFalla() {
    nota(10, true, 2);
    m_server->enqueue(FakeSoapServer::Reply::answer(
        provider::respuestaOperacion(kNs, u"GenerarCFDIv32"_s, true, {}, {}, textoTimbrado(u"A-41"_s))));
    const auto w = window(inv::modo::ConexionRemota);
    prepare(*w);
    w->txtnocliente->setText(u"5"_s);
    vt::db::execRaw(db(), u"ALTER TABLE tbl_app_KardexCFDI RENAME TO tbl_sin_acceso"_s);
    w->BitBtn1->click();
    QVERIFY2(m_dialogs->lastMessage().contains(u"YA ESTÁ TIMBRADO"_s), qPrintable(m_dialogs->lastMessage()));
    QCOMPARE(count(u"Tbl_app_CFDIs"_s), qint64(0));
    QVERIFY(w->indicenotas.isEmpty());
    auto* lista = w->PnlTimbradosSinRegistrar->LstTimbradosSinRegistrar;
    QCOMPARE(lista->topLevelItemCount(), 1);

    vt::db::execRaw(db(), u"ALTER TABLE tbl_sin_acceso RENAME TO tbl_app_KardexCFDI"_s);
    lista->setCurrentItem(lista->topLevelItem(0));
    w->PnlTimbradosSinRegistrar->BtnRegistrarTimbrado->click();
    QVERIFY2(m_dialogs->lastMessage().contains(kUuid), qPrintable(m_dialogs->lastMessage()));
    QCOMPARE(count(u"Tbl_app_CFDIsPendientes"_s), qint64(0));
    QCOMPARE(Query(db(), u"SELECT Folio FROM Tbl_app_CFDIs"_s).scalar().toString(), u"41"_s);
    QCOMPARE(count(u"tbl_app_KardexCFDI"_s), qint64(2));
    QCOMPARE(Query(db(), u"SELECT Factura FROM tblctrl_saldosventas WHERE Id = 10"_s).scalar().toLongLong(),
             qint64(41));
    QVERIFY(w->indicenotas.isEmpty());
    QVERIFY(!w->PnlTimbradosSinRegistrar->isVisible());
}

// Checks the amounts built for the provider without sending anything. With no breakdown, the
// subtotal and the total are both 116.00 and the tax is 0.00. Quantities carry four decimals.
void TestModosFactura::remotaImportes() {
    nota(10, false, 1);
    inv::SolicitudFacturaRemota s;
    s.notas = {10};
    s.cliente = 5;
    s.formasDePago = {u"Efectivo"_s};
    s.tasa = u"16"_s;
    s.noDesglosarIva = true;
    inv::DatosFacturaRemota d = inv::datosFacturaRemota(db(), s);
    QCOMPARE(d.comprobante.subTotal, u"116.00"_s);
    QCOMPARE(d.comprobante.total, u"116.00"_s);
    QCOMPARE(d.comprobante.Impuestos->totalImpuestosTrasladados, u"0.00"_s);
    QCOMPARE(d.comprobante.Conceptos->first().cantidad, u"1.0000"_s);

    // With the tax not added on top, the 116 price splits into 100.00 before tax and 116.00 in
    // total.
    s.noDesglosarIva = false;
    s.noAumentarIva = true;
    d = inv::datosFacturaRemota(db(), s);
    QCOMPARE(d.comprobante.subTotal, u"100.00"_s);
    QCOMPARE(d.comprobante.total, u"116.00"_s);
    QCOMPARE(d.comprobante.Conceptos->first().valorUnitario, u"100.0000"_s);
    QCOMPARE(d.comprobante.Impuestos->Traslados->first().NombreImpuesto.value(), u"IVA (IVA 16%)"_s);
    QCOMPARE(d.comprobante.ImporteConLetra.value(), u"CIENTO DIECISEIS PESOS 00/100 M.N."_s);

    // Taxes from sales: the tax is the notes' header tax.
    s.impuestosDesdeVentas = true;
    // When taxes come from the sales, the header's 15.5 becomes the tax, and the total is 100 +
    // 15.50 = 115.50.
    Query(db(), u"UPDATE tblctrl_saldosventas SET TotalIVA = 15.5 WHERE Id = 10"_s).exec();
    d = inv::datosFacturaRemota(db(), s);
    QCOMPARE(d.comprobante.Impuestos->totalImpuestosTrasladados, u"15.50"_s);
    QCOMPARE(d.comprobante.total, u"115.50"_s);
}

void TestModosFactura::cancelacion_data() {
    QTest::addColumn<int>("modo");
    QTest::addColumn<bool>("noAumentar");
    QTest::addColumn<bool>("ventas"); // taxes come from the sales
    QTest::addColumn<Money>("aumento");
    // Four modes times two tax options times two tax sources gives 16 rows. aumento is 16 pesos
    // where the debt rises and zero elsewhere.
    for (int modo :
         {inv::modo::Impresa, inv::modo::ConexionRemota, inv::modo::Timbrado32, inv::modo::Timbrado33})
        for (bool noAumentar : {false, true})
            for (bool ventas : {false, true}) {
                // Only the printed and the provider-built invoices raise the debt, and
                // never when the prices hold the tax.
                const bool sube = !noAumentar && (modo == inv::modo::Impresa ||
                                                  (modo == inv::modo::ConexionRemota && !ventas));
                QTest::addRow("mode %d%s%s", modo, noAumentar ? ", no aumentar" : "",
                              ventas ? ", taxes from sales" : "")
                    << modo << noAumentar << ventas << (sube ? Money::fromPesos(16) : Money());
            }
}

// Invoicing two credit notes and cancelling the invoice, one of them paid in
// part in between: the customer owes exactly what they owed before, the
// payment kept.
void TestModosFactura::cancelacion() {
    // Two credit notes of one line each. Each mode gets the replies it needs, and the printed mode
    // gets none.
    QFETCH(int, modo);
    QFETCH(bool, noAumentar);
    QFETCH(bool, ventas);
    QFETCH(Money, aumento);
    m_cache.ConfImpuestosDesdeVentas = ventas;
    nota(10, true, 1);
    nota(11, true, 1);
    if (modo == inv::modo::ConexionRemota) {
        m_server->enqueue(FakeSoapServer::Reply::answer(
            provider::respuestaOperacion(kNs, u"GenerarCFDIv32"_s, true, {}, {}, textoTimbrado(u"41"_s))));
        m_server->enqueue(
            FakeSoapServer::Reply::answer(provider::respuestaOperacion(kNs, u"EnviarCFDI"_s, true)));
    } else if (modo == inv::modo::Timbrado32) {
        m_server->enqueue(FakeSoapServer::Reply::answer(
            provider::timbrarStamped(provider::Contract::Tfd2015, textoTimbrado(u"1"_s))));
    } else if (modo == inv::modo::Timbrado33) {
        m_server->enqueue(FakeSoapServer::Reply::answer(
            provider::timbrarStamped(provider::Contract::V33, textoTimbrado33())));
        m_dialogs->answerYes(); // the credit notes are not paid
    }
    const auto w = window(modo);
    prepare(*w);
    w->txtnocliente->setText(u"5"_s);
    w->txtfactura->setText(u"55"_s);
    // chkiva follows the row's noAumentar value.
    w->chkiva->setChecked(noAumentar);
    w->CmbUsoCFDI->setCurrentIndex(2);
    w->BitBtn1->click();
    // Both notes must be invoiced before the cancellation is tried.
    QCOMPARE(
        Query(db(), u"SELECT COUNT(*) FROM tblctrl_saldosventas WHERE Factura <> 0"_s).scalar().toLongLong(),
        qint64(2));

    const auto credito = [this](qint64 nota) {
        Query q(db(), u"SELECT Cantidad, Saldo FROM tblctrl_credito WHERE Documento = :n"_s);
        q.bind(u"n"_s, nota).exec();
        q.next();
        return std::pair{q.money(u"Cantidad"_s), q.money(u"Saldo"_s)};
    };
    // For example, printed mode with the tax added gives 100 + 16 = 116, both as the amount and as
    // the balance.
    const Money elevado = Money::fromPesos(100) + aumento;
    QCOMPARE(credito(10), std::pair(elevado, elevado));
    QCOMPARE(credito(11), std::pair(elevado, elevado));
    // Pays 50 on note 11, so its balance is the raised amount minus 50.
    Query(db(), u"UPDATE tblctrl_credito SET Saldo = Saldo - :p WHERE Documento = 11"_s)
        .bind(u"p"_s, Money::fromPesos(50))
        .exec();

    // Reloads the list of invoices, which must hold only the one just made.
    w->FormActivate();
    QCOMPARE(w->LstFacturas->count(), 1);
    w->LstFacturas->setCurrentRow(0);
    m_dialogs->answerYes();
    w->BtnCancelarFactura->click();
    // After cancelling, the raise is gone and the payment stays. Note 11 ends owing 50 of 100, and
    // neither note carries a folio.
    QCOMPARE(credito(10), std::pair(Money::fromPesos(100), Money::fromPesos(100)));
    QCOMPARE(credito(11), std::pair(Money::fromPesos(100), Money::fromPesos(50)));
    QCOMPARE(
        Query(db(), u"SELECT COUNT(*) FROM tblctrl_saldosventas WHERE Factura <> 0"_s).scalar().toLongLong(),
        qint64(0));
}

void TestModosFactura::reenvioRemoto_data() {
    QTest::addColumn<FakeSoapServer::Reply>("reply");
    QTest::addColumn<QString>("message");
    QTest::newRow("sent") << FakeSoapServer::Reply::answer(
                                 provider::respuestaOperacion(kNs, u"EnviarCFDI"_s, true))
                          << u"Factura enviada correctamente al correo: juan@example.com"_s;
    QTest::newRow("refused")
        << FakeSoapServer::Reply::answer(
               provider::respuestaOperacion(kNs, u"EnviarCFDI"_s, false, u"Correo"_s, u"inválido"_s))
        << u"El envío de la factura al correo: juan@example.com ha fallado, por las siguientes razones: "
           u"Correo, "
           u"inválido, Por favor corrige los datos y presiona el botón \"Enviar de Nuevo\", Gracias!"_s;
    // When the connection is dropped, the message asks the user to check the internet connection.
    QTest::newRow("no answer") << FakeSoapServer::Reply::drop()
                               << u"Error de conexión con FEL, por favor verifica tu conexión a internet!"_s;
}

// "Reenviar Correo Electrónico" in the provider-built mode asks the provider to mail the invoice again.
void TestModosFactura::reenvioRemoto() {
    QFETCH(FakeSoapServer::Reply, reply);
    QFETCH(QString, message);
    nota(10, false, 1);
    m_server->enqueue(FakeSoapServer::Reply::answer(
        provider::respuestaOperacion(kNs, u"GenerarCFDIv32"_s, true, {}, {}, textoTimbrado(u"41"_s))));
    m_server->enqueue(FakeSoapServer::Reply::answer(
        provider::respuestaOperacion(kNs, u"EnviarCFDI"_s, false, u"Buzón"_s, u"lleno"_s)));
    const auto w = window(inv::modo::ConexionRemota);
    prepare(*w);
    w->txtnocliente->setText(u"5"_s);
    w->BitBtn1->click();
    QCOMPARE(m_server->requests().size(), 2);

    m_server->enqueue(reply);
    w->LstFacturas->setCurrentRow(0);
    w->BtnReenviarCorreo->click();
    QCOMPARE(m_dialogs->lastMessage(), message);
    const QList<FakeSoapServer::Request> peticiones = m_server->requests();
    QCOMPARE(peticiones.size(), 3);
    QVERIFY(peticiones[2].soapAction.endsWith("EnviarCFDI"));
    const QString cuerpo = QString::fromUtf8(peticiones[2].body);
    QVERIFY(cuerpo.contains(kUuid));
    QVERIFY(cuerpo.contains(u"juan@example.com"_s));
    QVERIFY(w->txtnocliente->text().isEmpty());
}

VT_DB_TEST_MAIN_WIDGETS(TestModosFactura)
#include "tst_modos_factura.moc"
