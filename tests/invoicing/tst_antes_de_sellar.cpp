// Every kind of fiscal document is refused before its folio is drawn when the
// tax authority would refuse it: a text carrying a character the XML cannot
// hold, empty or malformed fiscal data, a certificate out of date, a key that
// is not the certificate's pair or a wrong key password. The same key checks
// hold when the stamping settings are saved.

#include "core/config.h"
#include "invoicing/antes_de_sellar.h"
#include "invoicing/cadena_original.h"
#include "invoicing/complemento_pagos.h"
#include "invoicing/conexion_remota.h"
#include "invoicing/config_factura.h"
#include "invoicing/factura32.h"
#include "invoicing/factura33.h"
#include "invoicing/xml_ordenado.h"
#include "platform/clock.h"
#include "platform/db/query.h"
#include "platform/errors.h"
#include "tests/support/csd_de_prueba.h"
#include "tests/support/datos_fiscales.h"
#include "tests/support/esquema_sat.h"
#include "tests/support/fake_soap_server.h"
#include "tests/support/test_db.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using vt::db::Query;
namespace inv = vt::invoicing;

namespace {

// init freezes the clock at this moment and every issue call is given it. The test certificates
// are dated around it, so the expired one stays expired and the other stays valid on any real
// date.
const QDateTime kAhora(QDate(2024, 3, 5), QTime(16, 7, 42));

// Remota is issued through the fake SOAP server; the other three go through the refusing stamp
// callback built in emitir.
enum class Tipo { Cfdi33, Cfdi32, Pagos, Remota };

// Gives the names used in row titles. Remota leaves the switch and reaches the final return, so
// every enumerator yields a name.
QString nombreTipo(Tipo t) {
    switch (t) {
    case Tipo::Cfdi33:
        return u"3.3"_s;
    case Tipo::Cfdi32:
        return u"3.2"_s;
    case Tipo::Pagos:
        return u"complemento"_s;
    case Tipo::Remota:
        break;
    }
    return u"proveedor"_s;
}

// The tax authority's test files are read from the source tree named by VORLIM_SOURCE_DIR. The
// trailing slash lets callers append a relative file name directly.
QString satDir() {
    return QDir(qEnvironmentVariable("VORLIM_SOURCE_DIR")).filePath(u"tests/data/sat/"_s);
}

} // namespace

// Needed so that Tipo can be a QTest data column.
Q_DECLARE_METATYPE(Tipo)

class TestAntesDeSellar : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void caracterNoAdmitido_data();
    void caracterNoAdmitido();
    void caracteresQueElXmlNoAdmite_data();
    void caracteresQueElXmlNoAdmite();
    void datosFiscales_data();
    void datosFiscales();
    void certificadoYLlave_data();
    void certificadoYLlave();
    void ajustesDeTimbrado_data();
    void ajustesDeTimbrado();

private:
    QSqlDatabase db() const { return m_db->db(); }
    void ajuste(int id, const QString& valor) {
        core::ConfigCache cache;
        core::writeSetting(cache, db(), id, valor, m_install->dir());
    }
    // The counter of the kind's folios.
    qint64 folio(Tipo t) const {
        // Payment complements draw from their own counter; every other kind shares
        // FacturaConsecutivo.
        return Query(db(), t == Tipo::Pagos ? u"SELECT FacturaPagosConsecutivo FROM Tbl_App_Consecutivos"_s
                                            : u"SELECT FacturaConsecutivo FROM Tbl_App_Consecutivos"_s)
            .scalar()
            .toLongLong();
    }
    // Issues a document of the kind; returns how many times the provider was
    // reached. The provider refuses every document it gets.
    int emitir(Tipo t);
    // The working file the kind's document is written to.
    QString archivoDeTrabajo(Tipo t) const {
        return QDir(m_install->dir()).filePath(t == Tipo::Cfdi32 ? u"CFDi/Factura.xml"_s : u"Factura.xml"_s);
    }
    // Expects `t` refused with a message holding every fragment, with no folio
    // drawn, no provider reached and no mark left.
    void esperarRechazo(Tipo t, const QStringList& fragmentos);

    // These are created anew by init for every row and released by cleanup, so no counter, mark or
    // working file passes from one row to the next.
    std::unique_ptr<vt::test::TempDatabase> m_db;
    std::unique_ptr<vt::test::TempInstall> m_install;
    std::unique_ptr<vt::test::FakeSoapServer> m_server;
    std::unique_ptr<vt::clock::ScopedFixed> m_clock;
    // Holds the generated certificates for the whole run; initTestCase writes them once.
    QTemporaryDir m_certificados;
    vt::test::CsdDePrueba m_otraLlave; // a key of another certificate
    vt::test::CsdDePrueba m_vencido;   // a certificate and key out of date
};

// Runs before every data function, which is why certificadoYLlave_data and ajustesDeTimbrado_data
// can read the paths of these generated files. The other key is valid from a year before kAhora to
// three years after it; the expired certificate ended the day before.
void TestAntesDeSellar::initTestCase() {
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Mexico));
    m_otraLlave = vt::test::crearCsd(m_certificados.path(), u"otra"_s, kAhora.addYears(-1),
                                     kAhora.addYears(3), "12345678a");
    m_vencido = vt::test::crearCsd(m_certificados.path(), u"vencido"_s, kAhora.addYears(-4),
                                   kAhora.addDays(-1), "12345678a");
    // An empty path would mean "keep the configured key" in certificadoYLlave, so a failed
    // generation would test the wrong thing instead of failing here.
    QVERIFY(!m_otraLlave.llave.isEmpty() && !m_vencido.llave.isEmpty());
}

void TestAntesDeSellar::init() {
    m_db = std::make_unique<vt::test::TempDatabase>();
    m_install = std::make_unique<vt::test::TempInstall>();
    m_server = std::make_unique<vt::test::FakeSoapServer>();
    m_clock = std::make_unique<vt::clock::ScopedFixed>(kAhora);
    // Each row starts from valid fiscal data and the tax authority's test certificate, key and
    // password, so a row fails only on the one thing it breaks.
    vt::test::escribirDatosFiscales(db());
    ajuste(core::setting::ArchivoCertificado, satDir() + u"csd/EKU9003173C9.cer"_s);
    ajuste(core::setting::ArchivoLlave, satDir() + u"csd/EKU9003173C9.key"_s);
    ajuste(core::setting::PasswordLlave, u"12345678a"_s);
    // Known nonzero counters let esperarRechazo see whether a folio was drawn.
    Query(db(), u"UPDATE Tbl_App_Consecutivos SET FacturaConsecutivo = 26, FacturaPagosConsecutivo = 4"_s)
        .exec();
    // Customer 5, product P1, note 10 with its one line, and payment 20 are the Ids that emitir
    // refers to.
    Query(db(),
          u"INSERT INTO tblcat_clientes (Id, Nombre, Direccion, NombreFiscal, RFC, Email) VALUES "
          u"(5, 'Taller Pérez', 'Calle 1', 'Juan Pérez & Hijos', 'XAXX010101000', 'juan@example.com')"_s)
        .exec();
    Query(db(),
          u"INSERT INTO tblcat_productos (Id, Parte, ClaveSAT, UnidadSAT, CodigoOriginal, CodigoDeBarras) "
          u"VALUES ('P1', 'Balata', '25174000', 'H87', 'CO-1', '750100')"_s)
        .exec();
    Query(db(), u"INSERT INTO tblctrl_saldosventas (Id, Fecha, Cliente, Total, Credito, Factura, Iva) "
                u"VALUES (10, :f, 5, 1160000, 0, 0, 0)"_s)
        .bind(u"f"_s, kAhora)
        .exec();
    Query(db(), u"INSERT INTO tblctrl_kardexventas (Saldo, Producto, Nombre, Cantidad, PrecioSIVA, Precio, "
                u"TotalIVA) VALUES (10, 'P1', 'Balata delantera', 1, 100, 1160000, 0)"_s)
        .exec();
    Query(db(), u"INSERT INTO TblCtrl_SaldosCredito (Id, Fecha, Cantidad, Cliente, FormaDePago, Factura) "
                u"VALUES (20, :f, 500000, 5, '01 Efectivo', '0')"_s)
        .bind(u"f"_s, kAhora)
        .exec();
}

// Releases in the reverse order of init: the clock first and the database last.
void TestAntesDeSellar::cleanup() {
    m_clock.reset();
    m_server.reset();
    m_install.reset();
    m_db.reset();
}

// The callback counts its calls and answers every document with a refusal. For Remota the callback
// is not used, and the count is the number of requests the fake server received. The accepted rows
// compare the return with 1, so a refusal from the provider is expected to return normally rather
// than throw.
int TestAntesDeSellar::emitir(Tipo t) {
    int llamadas = 0;
    const auto timbrar = [&llamadas](const QString&) {
        ++llamadas;
        inv::StampResult r;
        r.outcome = inv::StampResult::Outcome::Refused;
        r.message = u"Rechazado"_s;
        return r;
    };
    switch (t) {
    case Tipo::Cfdi33: {
        inv::SolicitudFactura33 s;
        s.notas = {10};
        s.cliente = 5;
        s.formasDePago = {u"Efectivo"_s};
        s.usoCfdi = u"G03 Gastos en general"_s;
        inv::emitirFactura33(db(), s, {m_install->dir(), {}, timbrar, kAhora});
        break;
    }
    case Tipo::Cfdi32: {
        inv::SolicitudFactura32 s;
        s.notas = {10};
        s.cliente = 5;
        s.formasDePago = {u"Efectivo"_s};
        inv::emitirFactura32(db(), s, {m_install->dir(), timbrar, kAhora});
        break;
    }
    case Tipo::Pagos:
        inv::emitirComplementoPago(db(), {20, 5}, {m_install->dir(), timbrar, kAhora});
        break;
    case Tipo::Remota: {
        inv::SolicitudFacturaRemota s;
        s.notas = {10};
        s.cliente = 5;
        s.formasDePago = {u"Efectivo"_s};
        s.tasa = u"16"_s;
        inv::ServicioRemoto servicio;
        servicio.direccion = m_server->baseAddress();
        // allowInsecureHttp lets the request reach the fake server's address, and the one-second
        // total timeout bounds how long a remote row can wait.
        servicio.http.allowInsecureHttp = true;
        servicio.http.totalTimeout = 1s;
        inv::emitirFacturaRemota(db(), m_install->dir(), s, servicio, kAhora);
        llamadas = int(m_server->requests().size());
        break;
    }
    }
    return llamadas;
}

// Reads the counter first, then requires a BusinessError whose message holds every fragment.
// Afterwards the counter must be unchanged, the server must have no requests, the
// pending-documents table must be empty and the kind's working file must not exist. Together these
// show that the refusal came before a folio was drawn and before anything was written.
void TestAntesDeSellar::esperarRechazo(Tipo t, const QStringList& fragmentos) {
    const qint64 antes = folio(t);
    try {
        emitir(t);
        QFAIL("the document was not refused");
    } catch (const vt::BusinessError& e) {
        // On failure, the message and the fragment it lacks are shown side by side.
        for (const QString& f : fragmentos)
            QVERIFY2(e.message().contains(f), qPrintable(e.message() + u" / "_s + f));
    }
    QCOMPARE(folio(t), antes);
    QVERIFY(m_server->requests().isEmpty());
    QCOMPARE(Query(db(), u"SELECT COUNT(*) FROM Tbl_app_CFDIsPendientes"_s).scalar().toLongLong(), qint64(0));
    QVERIFY(!QFile::exists(archivoDeTrabajo(t)));
}

// posicion is the index, in UTF-16 units, of the first refused unit, or -1 when the text is
// accepted. Tab, CR, LF, a whole surrogate pair and U+FFFD pass; NUL, 0x1F, U+FFFE, U+FFFF and any
// lone surrogate are refused. For example, "a", a high surrogate and "b" give 1.
void TestAntesDeSellar::caracterNoAdmitido_data() {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<int>("posicion");
    const QChar par[] = {QChar(0xD83D), QChar(0xDE97)}; // an emoji: a whole pair
    QTest::newRow("plain") << u"Balata ñ & <x> \"a\""_s << -1;
    QTest::newRow("tab, CR and LF") << u"a\tb\r\nc"_s << -1;
    QTest::newRow("a surrogate pair") << (u"a"_s + QString(par, 2)) << -1;
    QTest::newRow("U+FFFD") << u"a\uFFFD"_s << -1;
    QTest::newRow("NUL") << (u"ab"_s + QChar(0)) << 2;
    QTest::newRow("0x1F") << (u"a"_s + QChar(0x1F)) << 1;
    QTest::newRow("U+FFFE") << (u"a"_s + QChar(0xFFFE)) << 1;
    QTest::newRow("U+FFFF") << (QString(QChar(0xFFFF)) + u"a"_s) << 0;
    QTest::newRow("high surrogate alone") << (u"a"_s + QChar(0xD83D) + u"b"_s) << 1;
    QTest::newRow("high surrogate at the end") << (u"a"_s + QChar(0xD83D)) << 1;
    QTest::newRow("low surrogate alone") << (u"a"_s + QChar(0xDE97)) << 1;
}

// Checks the same text three ways: through the position function, the original string and the XML
// writer.
void TestAntesDeSellar::caracterNoAdmitido() {
    QFETCH(QString, texto);
    QFETCH(int, posicion);
    QCOMPARE(inv::caracterNoAdmitido(texto), qsizetype(posicion));
    // The original string refuses what the XML could not carry, and the XML
    // writer's refusal stops the document too.
    inv::CadenaOriginal cadena;
    inv::XmlElemento e(u"cfdi:Comprobante"_s);
    e.atributo(u"Nombre"_s, texto);
    if (posicion < 0) {
        cadena.AgregarACadenaOriginal(texto);
        QVERIFY(!e.documento().isEmpty());
    } else {
        QVERIFY_THROWS_EXCEPTION(vt::BusinessError, cadena.AgregarACadenaOriginal(texto));
        // The XML writer is only required to refuse when the refused unit is neither U+FFFE nor
        // U+FFFF. For those two, only the original string's refusal is checked.
        if (texto.at(posicion) != QChar(0xFFFE) && texto.at(posicion) != QChar(0xFFFF))
            QVERIFY_THROWS_EXCEPTION(vt::BusinessError, e.documento());
    }
}

// Crosses eight kind-and-field pairs with four control characters, giving 32 rows that must be
// refused. It then adds three rows, with ñ, &, < and a tab in the customer name, that must be
// sealed and sent. Remota has no accepted row.
void TestAntesDeSellar::caracteresQueElXmlNoAdmite_data() {
    QTest::addColumn<Tipo>("tipo");
    QTest::addColumn<QString>("sql"); // writes :v where the text enters the document
    QTest::addColumn<QString>("caracter");
    QTest::addColumn<QString>("donde"); // what the message names

    const QString nombreCliente = u"UPDATE tblcat_clientes SET NombreFiscal = :v WHERE Id = 5"_s;
    const QString descripcion = u"UPDATE tblctrl_kardexventas SET Nombre = :v"_s;
    const QString parte = u"UPDATE tblcat_productos SET Parte = :v"_s;
    const QString formaDePago = u"UPDATE TblCtrl_SaldosCredito SET FormaDePago = :v"_s;
    // What the engines store as typed (U+FFFE and lone surrogates do not
    // survive their UTF-8: see caracterNoAdmitido).
    const std::pair<QString, QString> caracteres[] = {
        {u"scanner GS 0x1D"_s, QString(QChar(0x1D))},
        {u"vertical tab 0x0B"_s, QString(QChar(0x0B))},
        {u"0x01"_s, QString(QChar(0x01))},
        {u"escape 0x1B"_s, QString(QChar(0x1B))},
    };
    // campo only names the row; donde is the place the refusal message must name, such as "cliente
    // 5" or "pago 20".
    const struct {
        Tipo tipo;
        QString campo, sql, donde;
    } campos[] = {
        {Tipo::Cfdi33, u"customer name"_s, nombreCliente, u"cliente 5"_s},
        {Tipo::Cfdi33, u"line description"_s, descripcion, u"línea 1 de la nota 10"_s},
        {Tipo::Cfdi32, u"customer name"_s, nombreCliente, u"cliente 5"_s},
        {Tipo::Cfdi32, u"product part"_s, parte, u"línea 1 de la nota 10"_s},
        {Tipo::Pagos, u"customer name"_s, nombreCliente, u"cliente 5"_s},
        {Tipo::Pagos, u"payment form"_s, formaDePago, u"pago 20"_s},
        {Tipo::Remota, u"customer name"_s, nombreCliente, u"cliente 5"_s},
        {Tipo::Remota, u"product part"_s, parte, u"línea 1 de la nota 10"_s},
    };
    for (const auto& c : campos)
        for (const auto& [nombre, caracter] : caracteres)
            QTest::addRow("%s, %s, %s", qPrintable(nombreTipo(c.tipo)), qPrintable(c.campo),
                          qPrintable(nombre))
                << c.tipo << c.sql << caracter << c.donde;
    // Characters a document carries stay accepted.
    for (Tipo t : {Tipo::Cfdi33, Tipo::Cfdi32, Tipo::Pagos})
        QTest::addRow("%s, customer name with ñ, & and a tab", qPrintable(nombreTipo(t)))
            << t << nombreCliente << u"ñ&\t<"_s << QString();
}

void TestAntesDeSellar::caracteresQueElXmlNoAdmite() {
    QFETCH(Tipo, tipo);
    QFETCH(QString, sql);
    QFETCH(QString, caracter);
    QFETCH(QString, donde);
    // The payment-form text keeps its leading "01", with the character placed inside the word.
    // Every other field gets "Juan ", the character and "Pérez".
    const QString valor = tipo == Tipo::Pagos && sql.contains(u"FormaDePago"_s)
                              ? u"01 Efec"_s + caracter + u"tivo"_s
                              : u"Juan "_s + caracter + u"Pérez"_s;
    Query(db(), sql).bind(u"v"_s, valor).exec();
    if (donde.isEmpty()) {
        // The document is sealed and sent; the 3.3 invoice is one the schema takes.
        QCOMPARE(emitir(tipo), 1);
        if (tipo == Tipo::Cfdi33) {
            QFile f(archivoDeTrabajo(tipo));
            QVERIFY(f.open(QIODevice::ReadOnly));
            // validar returns an empty string when the file meets cfdv33.xsd, so any schema error
            // shows in the comparison.
            vt::test::EsquemaSat esquema;
            QVERIFY(esquema.cargar(satDir(), u"sitio_internet/cfd/3/cfdv33.xsd"_s));
            QCOMPARE(esquema.validar(f.readAll()), QString());
        }
        return;
    }
    // Read back as stored: the engines keep every one of them.
    const char16_t c = caracter.at(0).unicode();
    // Renders the code the way the message is expected to hold it. For example, 0x0B becomes "b",
    // then "B", then "U+000B" after padding to four digits.
    const QString codigo = u"U+"_s + QString::number(uint(c), 16).toUpper().rightJustified(4, u'0');
    esperarRechazo(tipo, {donde, codigo});
}

void TestAntesDeSellar::datosFiscales_data() {
    QTest::addColumn<Tipo>("tipo");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("fragmentos");
    // Builds the statement that blanks one tbl_app_configuracion row, chosen by Id.
    const auto ajusteVacio = [](int id) -> QString {
        return u"UPDATE tbl_app_configuracion SET Valor = '' WHERE Id = "_s + QString::number(id);
    };
    const QString sinRfcCliente = u"UPDATE tblcat_clientes SET RFC = '' WHERE Id = 5"_s;
    const QString rfcClienteMalo = u"UPDATE tblcat_clientes SET RFC = 'xaxx010101000' WHERE Id = 5"_s;
    for (Tipo t : {Tipo::Cfdi33, Tipo::Cfdi32, Tipo::Pagos, Tipo::Remota}) {
        const QByteArray n = nombreTipo(t).toUtf8();
        QTest::addRow("%s, issuer RFC empty", n.constData())
            << t << ajusteVacio(16) << QStringList{u"Falta el RFC de la empresa"_s, u"«RFC»"_s};
        QTest::addRow("%s, issuer RFC malformed", n.constData())
            << t << u"UPDATE tbl_app_configuracion SET Valor = 'EKU900317' WHERE Id = 16"_s
            << QStringList{u"no es válido"_s, u"EKU900317"_s};
        QTest::addRow("%s, regime empty", n.constData())
            << t << ajusteVacio(146) << QStringList{u"régimen fiscal"_s, u"«Regimen Fiscal»"_s};
        QTest::addRow("%s, customer RFC empty", n.constData())
            << t << sinRfcCliente << QStringList{u"Falta el RFC del cliente 5"_s, u"Clientes"_s};
        // An RFC in lower case is refused, although it differs from the valid one only in case.
        QTest::addRow("%s, customer RFC in lower case", n.constData())
            << t << rfcClienteMalo << QStringList{u"RFC del cliente 5"_s, u"no es válido"_s};
    }
    for (Tipo t : {Tipo::Cfdi33, Tipo::Pagos}) {
        const QByteArray n = nombreTipo(t).toUtf8();
        QTest::addRow("%s, postal code empty", n.constData())
            << t << ajusteVacio(144) << QStringList{u"código postal"_s, u"«C.P.»"_s};
        // A postal code of four digits is refused, and the message asks for five.
        QTest::addRow("%s, postal code of 4 digits", n.constData())
            << t << u"UPDATE tbl_app_configuracion SET Valor = '4250' WHERE Id = 144"_s
            << QStringList{u"5 dígitos"_s, u"«C.P.»"_s};
        QTest::addRow("%s, regime without its code", n.constData())
            << t << u"UPDATE tbl_app_configuracion SET Valor = 'General de Ley' WHERE Id = 146"_s
            << QStringList{u"clave del SAT"_s};
    }
    for (Tipo t : {Tipo::Cfdi32, Tipo::Remota})
        QTest::addRow("%s, place of issue empty", nombreTipo(t).toUtf8().constData())
            << t << ajusteVacio(9) << QStringList{u"lugar de expedición"_s, u"«Lugar de Expedición»"_s};
}

void TestAntesDeSellar::datosFiscales() {
    QFETCH(Tipo, tipo);
    QFETCH(QString, sql);
    QFETCH(QStringList, fragmentos);
    Query(db(), sql).exec();
    esperarRechazo(tipo, fragmentos);
}

// Three rows for each kind except Remota. An empty path keeps the file that init configured, so
// the wrong-password row still uses the matching test certificate and key.
void TestAntesDeSellar::certificadoYLlave_data() {
    QTest::addColumn<Tipo>("tipo");
    QTest::addColumn<QString>("certificado"); // empty: the tax authority's test certificate
    QTest::addColumn<QString>("llave");       // empty: its key
    QTest::addColumn<QString>("clave");
    QTest::addColumn<QString>("fragmento");
    for (Tipo t : {Tipo::Cfdi33, Tipo::Cfdi32, Tipo::Pagos}) {
        const QByteArray n = nombreTipo(t).toUtf8();
        QTest::addRow("%s, wrong password", n.constData())
            << t << QString() << QString() << u"equivocada"_s
            << u"La clave de la llave privada fue incorrecta"_s;
        QTest::addRow("%s, key of another certificate", n.constData())
            << t << QString() << m_otraLlave.llave << u"12345678a"_s << u"no corresponde al certificado"_s;
        QTest::addRow("%s, expired certificate", n.constData())
            << t << m_vencido.certificado << m_vencido.llave << u"12345678a"_s << u"venció el"_s;
    }
}

void TestAntesDeSellar::certificadoYLlave() {
    QFETCH(Tipo, tipo);
    QFETCH(QString, certificado);
    QFETCH(QString, llave);
    QFETCH(QString, clave);
    QFETCH(QString, fragmento);
    // Only the paths a row gives replace the ones init wrote; the password is written in every
    // row.
    if (!certificado.isEmpty())
        ajuste(core::setting::ArchivoCertificado, certificado);
    if (!llave.isEmpty())
        ajuste(core::setting::ArchivoLlave, llave);
    ajuste(core::setting::PasswordLlave, clave);
    esperarRechazo(tipo, {fragmento});
}

// clave is what was typed and guardada is what is stored. The typed password is checked when there
// is one, so a right typed password saves even with "otra" stored; the stored one is checked only
// when nothing is typed. The last row points at a file that does not exist.
void TestAntesDeSellar::ajustesDeTimbrado_data() {
    QTest::addColumn<QString>("certificado");
    QTest::addColumn<QString>("llave");
    QTest::addColumn<QString>("clave"); // typed; empty: the stored one
    QTest::addColumn<QString>("guardada");
    QTest::addColumn<QString>("fragmento"); // empty: saved
    const QString cer = satDir() + u"csd/EKU9003173C9.cer"_s;
    const QString key = satDir() + u"csd/EKU9003173C9.key"_s;
    QTest::newRow("right password typed") << cer << key << u"12345678a"_s << u"otra"_s << QString();
    QTest::newRow("right password stored") << cer << key << QString() << u"12345678a"_s << QString();
    QTest::newRow("wrong password typed") << cer << key << u"equivocada"_s << u"12345678a"_s
                                          << u"La clave de la llave privada fue incorrecta"_s;
    QTest::newRow("wrong password stored")
        << cer << key << QString() << u"equivocada"_s << u"La clave de la llave privada fue incorrecta"_s;
    QTest::newRow("key of another certificate")
        << cer << m_otraLlave.llave << u"12345678a"_s << QString() << u"no corresponde al certificado"_s;
    QTest::newRow("expired certificate")
        << m_vencido.certificado << m_vencido.llave << u"12345678a"_s << QString() << u"venció"_s;
    QTest::newRow("no certificate file")
        << u"/no/existe.cer"_s << key << u"12345678a"_s << QString() << u"ubicación del certificado"_s;
}

// escribir only records which setting Ids guardarTimbrado writes. On success, the key path must be
// among them, and the password only when one was typed. On refusal nothing may have been written,
// so every check must run before the first write.
void TestAntesDeSellar::ajustesDeTimbrado() {
    QFETCH(QString, certificado);
    QFETCH(QString, llave);
    QFETCH(QString, clave);
    QFETCH(QString, guardada);
    QFETCH(QString, fragmento);
    QList<int> escritos;
    const auto escribir = [&escritos](int id, const QString&) { escritos.append(id); };
    inv::DatosTimbradoConfig d;
    d.iva = u"16"_s;
    d.certificado = certificado;
    d.llave = llave;
    d.claveLlave = clave;
    d.claveLlaveGuardada = guardada;
    try {
        inv::guardarTimbrado(escribir, d);
        QVERIFY2(fragmento.isEmpty(), "saved");
        QVERIFY(escritos.contains(core::setting::ArchivoLlave));
        QCOMPARE(escritos.contains(core::setting::PasswordLlave), !clave.isEmpty());
    } catch (const vt::BusinessError& e) {
        QVERIFY2(!fragmento.isEmpty() && e.message().contains(fragmento), qPrintable(e.message()));
        QVERIFY(escritos.isEmpty());
    }
}

// A stamped document's PDF is laid out with fonts, which need a GUI application.
VT_DB_TEST_MAIN_IMPL(QGuiApplication, TestAntesDeSellar)
#include "tst_antes_de_sellar.moc"
