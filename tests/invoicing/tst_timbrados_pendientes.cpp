// Documents sent for stamping whose answer went wrong, on two workstations that
// share one database: whatever failed, the sale or the payment ends with one
// stamped document, recorded, and is never stamped twice.

#include "core/config.h"
#include "core/secrets.h"
#include "invoicing/factura33.h"
#include "invoicing/forms/acciones_facturacion.h"
#include "invoicing/forms/frm_facturacion.h"
#include "invoicing/forms/frm_timbrado.h"
#include "invoicing/forms/timbrados_sin_registrar.h"
#include "invoicing/registro_timbrado.h"
#include "invoicing/timbrados_pendientes.h"
#include "platform/clock.h"
#include "platform/db/query.h"
#include "platform/report/ui/preview.h"
#include "tests/support/datos_fiscales.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/fake_provider.h"
#include "tests/support/fake_soap_server.h"
#include "tests/support/test_db.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using vt::Money;
using vt::db::Query;
using vt::test::FakeDialogs;
using vt::test::FakeSoapServer;
namespace provider = vt::test::provider;
namespace inv = vt::invoicing;

// Registers the reply type with the meta-type system, as the stamping tests do.
Q_DECLARE_METATYPE(FakeSoapServer::Reply)

namespace {

// The fixed "now" installed by ScopedFixed in `init`. The sale, payment and expected stamp dates
// are bound relative to it.
const QDateTime kAhora(QDate(2024, 3, 5), QTime(16, 7, 42));
// The UUID the fake provider returns for the document under test. kUuidFactura belongs to the
// invoice already recorded in `pagoDeFacturaACredito`, and is excluded when counting the new
// documents.
const QString kUuid = u"AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE"_s;
const QString kUuidFactura = u"0b5ad6f9-8a8c-4cbe-9b3f-2a6f9d3e1c11"_s;

// Builds a stamped 3.3 document with the given folio and UUID. The SinUuid case passes an empty
// `uuid`, giving a stamp with an empty UUID attribute.
QString timbrado(const QString& folio, const QString& uuid) {
    return u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<cfdi:Comprobante "
           u"xmlns:cfdi=\"http://www.sat.gob.mx/cfd/3\" Version=\"3.3\" Folio=\""_s +
           folio +
           u"\" Fecha=\"2024-03-05T16:07:42\" NoCertificado=\"30001000000500003416\">"
           u"<cfdi:Complemento><tfd:TimbreFiscalDigital Version=\"1.1\" UUID=\""_s +
           uuid +
           u"\" FechaTimbrado=\"2024-03-05T16:08:01\" SelloCFD=\"c2VsbG8=\" "
           u"NoCertificadoSAT=\"30001000000400002495\" "
           u"SelloSAT=\"c2F0\"/></cfdi:Complemento></cfdi:Comprobante>"_s;
}

// Test certificate and key files are located from the source tree named by VORLIM_SOURCE_DIR.
QString satDir() {
    return QDir(qEnvironmentVariable("VORLIM_SOURCE_DIR")).filePath(u"tests/data/sat/"_s);
}

// How the first stamping goes wrong.
enum class Falla { Fault, Estado, Tiempo, Guardado, SinUuid };

// One workstation: its installation folder, its connection, its stamping window and its screen.
struct Estacion {
    // Owns the workstation's temporary installation folder. It is released in `cleanup` only after
    // the windows that use it.
    std::unique_ptr<vt::test::TempInstall> install;
    // A connects with the test database's own connection; B gets a second connection to the same
    // database, so both see each other's writes.
    QSqlDatabase db;
    // The screen reaches this window through a raw pointer captured in
    // `ContextoFacturacion::timbrado`. `cleanup` therefore destroys `pantalla` before `timbrado`.
    std::unique_ptr<TFrmTimbrado> timbrado;
    std::unique_ptr<TFrmFacturacion> pantalla;
};

} // namespace

// Needed for the Falla column in `fallaYSiguienteAccion_data`.
Q_DECLARE_METATYPE(Falla)

class TestTimbradosPendientes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void fallaYSiguienteAccion_data();
    void fallaYSiguienteAccion();
    void proveedorMudoNoDetieneLaPantalla();

private:
    // Connection to the shared database through which the test prepares data and checks results.
    QSqlDatabase db() const { return m_db->db(); }
    // `espera`: how long its calls to the provider may take (the transport's own limit by default).
    void estacion(Estacion& e, const QSqlDatabase& conexion,
                  std::chrono::milliseconds espera = vt::net::HttpOptions{}.totalTimeout);
    // Runs a scalar query such as a COUNT(*) and returns it as a number.
    qint64 contar(const QString& sql) const { return Query(db(), sql).scalar().toLongLong(); }
    // Counts only the stamping requests the fake server received; look-ups by reference are not
    // counted, so it shows whether a document was stamped again.
    qint64 timbrados() const;
    // The note of a cash sale, a credit one (its receivable) or the payment of an invoiced credit note.
    void notaACredito();
    void pagoDeFacturaACredito();
    // `confirmar`: the unpaid credit note is asked about (and confirmed).
    void generar(Estacion& e, bool complemento, bool confirmar = true);

    // Settings written by `core::writeSetting` in `init`. It is reset each row so values never
    // leak between rows.
    core::ConfigCache m_cache;
    std::unique_ptr<vt::test::TempDatabase> m_db;
    std::unique_ptr<FakeDialogs> m_dialogs;
    std::unique_ptr<FakeSoapServer> m_server;
    std::unique_ptr<vt::clock::ScopedFixed> m_clock;
    Estacion m_a, m_b;
};

// Sets the Spanish (Mexico) locale and registers the invoicing actions once for all rows.
void TestTimbradosPendientes::initTestCase() {
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Mexico));
    inv::forms::registrarAccionesFacturacion();
}

// Copies the two report templates into the station's Reportes folder so a PDF can be produced
// there. A failed copy only returns from this helper, which is why the caller checks
// `currentTestFailed`.
void TestTimbradosPendientes::estacion(Estacion& e, const QSqlDatabase& conexion,
                                       std::chrono::milliseconds espera) {
    e.db = conexion;
    const QDir src(qEnvironmentVariable("VORLIM_SOURCE_DIR"));
    for (const QString& t : {u"CFDI33Pagos.vtr"_s, u"CFDi33.vtr"_s})
        QVERIFY(QFile::copy(src.filePath(u"templates/"_s + t),
                            QDir(e.install->dir()).filePath(u"Reportes/"_s + t)));
    const QString dir = e.install->dir();
    // The factory builds a fresh environment on each use, pointing the 3.3 service at the fake
    // server. The connect limit is the smaller of `espera` and 1 s, and the total limit is
    // `espera`. With 1 s both are 1 s; with the default, connect stays at 1 s and only the total
    // follows the transport's limit.
    e.timbrado = std::make_unique<TFrmTimbrado>([this, conexion, dir, espera] {
        EntornoTimbrado en{conexion, dir, {}};
        en.services.direccionCfdi33 = m_server->baseAddress();
        en.services.http.allowInsecureHttp = true;
        en.services.http.connectTimeout = std::min<std::chrono::milliseconds>(espera, 1s);
        en.services.http.totalTimeout = espera;
        return en;
    });
    ContextoFacturacion c;
    c.db = conexion;
    c.installDir = dir;
    c.config = &m_cache;
    c.timbrado = [t = e.timbrado.get()] { return t; };
    // Mail sending is replaced by one that always reports success, so no network mail is
    // attempted.
    c.envioCorreo = [](const vt::net::SmtpServer&, const vt::net::MailMessage&) {
        vt::net::MailResult r;
        r.sent = true;
        return r;
    };
    e.pantalla = std::make_unique<TFrmFacturacion>(c);
    // The screen is shown so that `isVisible` on its panels can be true; Qt reports children of a
    // hidden window as not visible.
    e.pantalla->show();
}

// Each row gets a new database, dialogs, fake server and fixed clock. It also gets the settings,
// certificate, key and its password, customer 5 and fiscal data, all written using A's folder.
void TestTimbradosPendientes::init() {
    m_db = std::make_unique<vt::test::TempDatabase>();
    m_dialogs = std::make_unique<FakeDialogs>();
    m_server = std::make_unique<FakeSoapServer>();
    m_clock = std::make_unique<vt::clock::ScopedFixed>(kAhora);
    m_cache = core::ConfigCache{};
    m_cache.ConfIva = 16;
    m_cache.ConfTipoFactura = 6;
    m_a.install = std::make_unique<vt::test::TempInstall>();
    m_b.install = std::make_unique<vt::test::TempInstall>();
    const QString dir = m_a.install->dir();
    core::writeSetting(m_cache, db(), 69, u"6"_s, dir);
    core::writeSetting(m_cache, db(), core::setting::ArchivoCertificado, satDir() + u"csd/EKU9003173C9.cer"_s,
                       dir);
    core::writeSetting(m_cache, db(), core::setting::ArchivoLlave, satDir() + u"csd/EKU9003173C9.key"_s, dir);
    core::writeSetting(m_cache, db(), core::setting::PasswordLlave, u"12345678a"_s, dir);
    Query(db(), u"INSERT INTO tblcat_clientes (Id, Nombre, Direccion, NombreFiscal, RFC, Email) VALUES "
                u"(5, 'Taller Pérez', 'Calle 1', 'Juan Pérez', 'XAXX010101000', 'juan@example.com')"_s)
        .exec();
    vt::test::escribirDatosFiscales(db());
    // Every workstation holds the key of the stored secrets.
    const QString llave = core::Secrets::keyFileName();
    // The key file is copied from A's folder into B's, so B can read the stored secrets.
    QVERIFY(QFile::copy(QDir(dir).filePath(llave), QDir(m_b.install->dir()).filePath(llave)));
}

// Report previews left open by generating a document are deleted first. Each station is then torn
// down screen first, then stamping window, then folder, and the shared objects last.
void TestTimbradosPendientes::cleanup() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<vt::report::ui::ReportPreview*>(w))
            delete w;
    for (Estacion* e : {&m_a, &m_b}) {
        e->pantalla.reset();
        e->timbrado.reset();
        e->install.reset();
        e->db = {};
    }
    m_clock.reset();
    m_server.reset();
    m_dialogs.reset();
    m_db.reset();
}

// The test for a stamping request is a SOAPAction ending in "/TimbrarCFDI".
qint64 TestTimbradosPendientes::timbrados() const {
    qint64 n = 0;
    for (const FakeSoapServer::Request& r : m_server->requests())
        n += r.soapAction.endsWith("/TimbrarCFDI") ? 1 : 0;
    return n;
}

// Sale 10 for customer 5 is on credit and not yet invoiced (Factura 0), with one line and
// receivable 7 fully unpaid. Amounts are stored in ten-thousandths of a peso: 1160000 is 116
// pesos, the value the final check reads back through `Query::money`.
void TestTimbradosPendientes::notaACredito() {
    Query(db(), u"INSERT INTO tblctrl_saldosventas (Id, Fecha, Cliente, Total, Credito, Factura, Iva) "
                u"VALUES (10, :f, 5, 1160000, 1, 0, 0)"_s)
        .bind(u"f"_s, kAhora)
        .exec();
    Query(db(), u"INSERT INTO tblctrl_kardexventas (Saldo, Producto, Nombre, Cantidad, PrecioSIVA, Precio, "
                u"TotalIVA) VALUES (10, 'X1', 'Balata', 1, 100, 1160000, 0)"_s)
        .exec();
    Query(db(), u"INSERT INTO tblctrl_credito (Id, Documento, Cliente, Cantidad, Saldo, Pagado) "
                u"VALUES (7, 10, 5, 1160000, 1160000, 0)"_s)
        .exec();
}

// Sale 10 is already invoiced as folio 1, series A, under kUuidFactura. Payment 50 of 500 pesos in
// cash has no complement yet (Factura '0'). The credit movement links that payment to sale 10,
// taking the balance from 1000 to 500.
void TestTimbradosPendientes::pagoDeFacturaACredito() {
    Query(db(), u"INSERT INTO tblctrl_saldosventas (Id, Fecha, Cliente, Total, Credito, Factura, Iva) "
                u"VALUES (10, :f, 5, 0, 1, 1, 0)"_s)
        .bind(u"f"_s, kAhora.addDays(-20))
        .exec();
    Query(db(), u"INSERT INTO Tbl_app_CFDIs (Folio, Serie, UUID) VALUES ('1', 'A', :u)"_s)
        .bind(u"u"_s, kUuidFactura)
        .exec();
    Query(db(), u"INSERT INTO TblCtrl_SaldosCredito (Id, Fecha, Cantidad, Cliente, FormaDePago, Factura) "
                u"VALUES (50, :f, :c, 5, '01-Efectivo', '0')"_s)
        .bind(u"f"_s, kAhora.addSecs(-3600))
        .bind(u"c"_s, Money::fromPesos(500))
        .exec();
    Query(db(), u"INSERT INTO tblctrl_kardexcredito (Id, Documento, Saldo, Cliente, SaldoAnterior, Cantidad, "
                u"SaldoActual) VALUES (1, 10, 50, 5, :ant, :cant, :act)"_s)
        .bind(u"ant"_s, Money::fromPesos(1000))
        .bind(u"cant"_s, Money::fromPesos(500))
        .bind(u"act"_s, Money::fromPesos(500))
        .exec();
}

// The user's way to a document: the note checked (or the payment chosen), the
// customer, a payment form and a use, then "Generar Factura".
void TestTimbradosPendientes::generar(Estacion& e, bool complemento, bool confirmar) {
    // For a complement, the payments tab must list exactly one payment, which is selected before
    // choosing customer 5. For an invoice, the notes tab must list exactly one note, which is
    // checked, then customer 5, the option box and use index 2 are set. The "yes" answer is queued
    // before the click because the question about the unpaid credit note comes up during it.
    TFrmFacturacion& w = *e.pantalla;
    if (complemento) {
        w.PageControl1->setCurrentIndex(1);
        QCOMPARE(w.LstPagos->topLevelItemCount(), 1);
        w.LstPagos->setCurrentItem(w.LstPagos->topLevelItem(0));
        w.elegirClientePagos(5);
        w.BtnGenerarPagos->click();
        return;
    }
    w.PageControl1->setCurrentIndex(0);
    QCOMPARE(w.ChkNotas->count(), 1);
    w.ChkNotas->item(0)->setCheckState(Qt::Checked);
    w.elegirCliente(5);
    w.CheckBox1->setChecked(true);
    w.CmbUsoCFDI->setCurrentIndex(2);
    if (confirmar)
        m_dialogs->answerYes();
    w.BitBtn1->click();
}

// Two document kinds times eight failure rows gives 16 rows. `proveedorLoTiene` is false only for
// the uncertain failures, which are the only rows where the provider's answer is actually asked
// for.
void TestTimbradosPendientes::fallaYSiguienteAccion_data() {
    QTest::addColumn<bool>("complemento");
    QTest::addColumn<Falla>("falla");
    // What the provider says when asked about the reference afterwards.
    QTest::addColumn<bool>("proveedorLoTiene");
    const std::pair<const char*, bool> tipos[] = {{"invoice", false}, {"complement", true}};
    for (const auto& [tipo, complemento] : tipos) {
        // Returns the row so its values can be streamed; the name joins kind and failure, such as
        // "invoice, timeout, provider has it".
        const auto fila = [&](const char* falla) -> QTestData& {
            return QTest::addRow("%s, %s", tipo, falla);
        };
        fila("soap fault, provider has it") << complemento << Falla::Fault << true;
        fila("soap fault, provider has none") << complemento << Falla::Fault << false;
        fila("error status, provider has it") << complemento << Falla::Estado << true;
        fila("error status, provider has none") << complemento << Falla::Estado << false;
        fila("timeout, provider has it") << complemento << Falla::Tiempo << true;
        fila("timeout, provider has none") << complemento << Falla::Tiempo << false;
        fila("store fails after the stamp") << complemento << Falla::Guardado << true;
        fila("stamp without uuid") << complemento << Falla::SinUuid << true;
    }
}

void TestTimbradosPendientes::fallaYSiguienteAccion() {
    QFETCH(bool, complemento);
    QFETCH(Falla, falla);
    QFETCH(bool, proveedorLoTiene);
    if (complemento)
        pagoDeFacturaACredito();
    else
        notaACredito();
    estacion(m_a, db(), 1s);
    estacion(m_b, m_db->connect(u"estacionB"_s), 1s);
    // Stops here if `estacion` failed, since a QVERIFY inside it only left that helper.
    if (QTest::currentTestFailed())
        return;
    // B's user waits on the same tab, its list filled before A's attempt.
    m_b.pantalla->PageControl1->setCurrentIndex(complemento ? 1 : 0);
    if (complemento)
        QCOMPARE(m_b.pantalla->LstPagos->topLevelItemCount(), 1);
    else
        QCOMPARE(m_b.pantalla->indicenotas, QList<qint64>{10});
    // Nothing is pending yet, so A's panel of unrecorded stamps starts hidden.
    QVERIFY(!m_a.pantalla->PnlTimbradosSinRegistrar->isVisible());

    // Complements use a P suffix in the expected folio. folio2 is the folio of the second attempt,
    // made when the provider turns out not to have the first.
    const QString folio1 = complemento ? u"1P"_s : u"1"_s;
    // Storing the document fails on one of its tables.
    const QString tablaQueFalla = complemento ? u"Tbl_App_KardexCFDIPagos"_s : u"tbl_app_KardexCFDI"_s;
    const QString folio2 = complemento ? u"2P"_s : u"2"_s;
    const auto sellado = [](const QString& folio, const QString& uuid) {
        return FakeSoapServer::Reply::answer(
            provider::timbrarStamped(provider::Contract::V33, timbrado(folio, uuid)));
    };
    switch (falla) {
    case Falla::Fault:
        m_server->enqueue(FakeSoapServer::Reply::answer(
            provider::soapFault(u"s:Server"_s, u"Tiempo agotado en el PAC"_s), 500));
        break;
    case Falla::Estado:
        m_server->enqueue(FakeSoapServer::Reply::answer("Service Unavailable", 503));
        break;
    case Falla::Tiempo:
        m_server->enqueue(FakeSoapServer::Reply::hang());
        break;
    case Falla::Guardado:
        m_server->enqueue(sellado(folio1, kUuid));
        vt::db::execRaw(db(), u"ALTER TABLE "_s + tablaQueFalla + u" RENAME TO tbl_sin_acceso"_s);
        break;
    case Falla::SinUuid:
        m_server->enqueue(sellado(folio1, QString()));
        break;
    }
    // A fault, an error status or a timeout leaves it unknown whether the provider stamped.
    // Guardado and SinUuid follow a stamp the provider did return, so A's warning differs between
    // the two groups.
    const bool incierto = falla == Falla::Fault || falla == Falla::Estado || falla == Falla::Tiempo;

    // Workstation A: the stamping goes wrong.
    generar(m_a, complemento);
    const QString aviso = m_dialogs->lastMessage();
    QVERIFY2(aviso.contains(incierto ? u"PUDO HABER QUEDADO TIMBRADO"_s : u"YA ESTÁ TIMBRADO"_s),
             qPrintable(aviso));
    // Whatever the failure, exactly one pending record is kept.
    QCOMPARE(contar(u"SELECT COUNT(*) FROM Tbl_app_CFDIsPendientes"_s), qint64(1));
    // What A's list shows from now on, until it is read again.
    const QList<inv::MarcaTimbrado> vistasEnA = inv::marcasPendientes(db());
    if (!complemento)
        QVERIFY(m_a.pantalla->indicenotas.isEmpty());
    // The payment drops out of A's list in both kinds, and for invoices the note does too, so A
    // cannot send it again.
    QCOMPARE(m_a.pantalla->LstPagos->topLevelItemCount(), 0);
    QVERIFY(m_a.pantalla->PnlTimbradosSinRegistrar->isVisible());
    QCOMPARE(m_a.pantalla->PnlTimbradosSinRegistrar->LstTimbradosSinRegistrar->topLevelItemCount(), 1);
    QCOMPARE(timbrados(), qint64(1));

    // Workstation B still shows the note or the payment from before: it is refused
    // there without a call to the provider, and gone once its lists are refilled.
    m_dialogs->clear();
    // B's stale list still offers the document. It is refused before the unpaid-note question,
    // hence `confirmar` is false, and no new stamping request is made.
    generar(m_b, complemento, false);
    QVERIFY2(m_dialogs->lastMessage().contains(u"Comprobantes timbrados sin registrar"_s),
             qPrintable(m_dialogs->lastMessage()));
    QCOMPARE(timbrados(), qint64(1));
    // Refilling B's lists removes the held note or payment and shows the one pending entry.
    m_b.pantalla->FormActivate();
    QVERIFY(m_b.pantalla->indicenotas.isEmpty());
    QCOMPARE(m_b.pantalla->LstPagos->topLevelItemCount(), 0);
    QCOMPARE(m_b.pantalla->PnlTimbradosSinRegistrar->LstTimbradosSinRegistrar->topLevelItemCount(), 1);

    // The next action, on workstation B.
    m_dialogs->clear();
    // The table is restored before B acts, so recording can now succeed.
    if (falla == Falla::Guardado)
        vt::db::execRaw(db(), u"ALTER TABLE tbl_sin_acceso RENAME TO "_s + tablaQueFalla);
    // A look-up answer is queued for every failure except Guardado, whose record already holds the
    // stamped document.
    if (falla != Falla::Guardado)
        m_server->enqueue(FakeSoapServer::Reply::answer(
            proveedorLoTiene ? provider::consultaTimbre(provider::Contract::V33, timbrado(folio1, kUuid))
                             : provider::consultaSinTimbre(provider::Contract::V33, u"No existe"_s,
                                                           u"Sin comprobante con esa referencia"_s)));
    // For uncertain failures, showing the screen again starts the look-up by itself; QTRY_VERIFY
    // keeps the event loop running until it ends. For the other failures, the clerk selects the
    // entry and registers it by hand.
    if (incierto) {
        // Coming back to the screen asks the provider, while the clerk works on.
        m_b.pantalla->hide();
        m_b.pantalla->show();
        QTRY_VERIFY(!m_b.pantalla->PnlTimbradosSinRegistrar->Consultando());
    } else {
        auto* lista = m_b.pantalla->PnlTimbradosSinRegistrar->LstTimbradosSinRegistrar;
        lista->setCurrentItem(lista->topLevelItem(0));
        QTest::mouseClick(m_b.pantalla->PnlTimbradosSinRegistrar->BtnRegistrarTimbrado, Qt::LeftButton);
    }
    // Either path ends with exactly one message to the clerk, and the pending record and its notes
    // are removed.
    QCOMPARE(m_dialogs->messages().size(), 1);
    QCOMPARE(contar(u"SELECT COUNT(*) FROM Tbl_app_CFDIsPendientes"_s), qint64(0));
    QCOMPARE(contar(u"SELECT COUNT(*) FROM Tbl_app_CFDIsPendientesNotas"_s), qint64(0));
    QVERIFY(!m_b.pantalla->PnlTimbradosSinRegistrar->isVisible());

    QString folioFinal = folio1;
    // If the provider never stamped it, the clerk is told the document is offered again. After a
    // refill it is stamped as folio2 without any further message, making two stamping requests in
    // all.
    if (!proveedorLoTiene) {
        // Not stamped: offered again, and stamped once now.
        QVERIFY2(m_dialogs->lastMessage().contains(u"vuelve"_s), qPrintable(m_dialogs->lastMessage()));
        m_b.pantalla->FormActivate();
        m_server->enqueue(sellado(folio2, kUuid));
        m_dialogs->clear();
        generar(m_b, complemento);
        QVERIFY2(m_dialogs->messages().isEmpty(), qPrintable(m_dialogs->messages().join(u" / "_s)));
        QCOMPARE(timbrados(), qint64(2));
        folioFinal = folio2;
    } else {
        // Otherwise the message names the recovered UUID and no second stamping is made.
        QVERIFY2(m_dialogs->lastMessage().contains(kUuid), qPrintable(m_dialogs->lastMessage()));
        QCOMPARE(timbrados(), qint64(1));
    }

    // Only in Guardado does A act on its stale snapshot. `resolverPendiente` must report
    // YaRegistrado and write nothing.
    if (falla == Falla::Guardado) {
        // A settles the same document from its list, after B recorded it:
        // nothing more is written, and A is told why.
        const inv::ResultadoPendiente r =
            inv::resolverPendiente(m_a.db, m_a.install->dir(), vistasEnA.first(), {});
        QCOMPARE(int(r.estado), int(inv::ResultadoPendiente::Estado::YaRegistrado));
        QVERIFY2(r.mensaje.contains(u"ya quedó registrado en otra estación"_s), qPrintable(r.mensaje));
    }

    // One stamped document, recorded once, as any other.
    QCOMPARE(contar(u"SELECT COUNT(*) FROM Tbl_app_CFDIs WHERE UUID <> '"_s + kUuidFactura + u"'"_s),
             qint64(1));
    QCOMPARE(Query(db(), u"SELECT Folio FROM Tbl_app_CFDIs WHERE UUID = :u"_s)
                 .bind(u"u"_s, kUuid)
                 .scalar()
                 .toString(),
             folioFinal);
    // B recorded the document, so the PDF is expected in B's XML folder, named folio_UUID.pdf.
    QVERIFY(
        QFile::exists(QDir(m_b.install->dir()).filePath(u"XML/"_s + folioFinal + u'_' + kUuid + u".pdf"_s)));
    // After a refill, neither station offers the document or shows anything pending.
    for (Estacion* e : {&m_a, &m_b}) {
        e->pantalla->FormActivate();
        QVERIFY(e->pantalla->indicenotas.isEmpty());
        QCOMPARE(e->pantalla->LstPagos->topLevelItemCount(), 0);
        QVERIFY(!e->pantalla->PnlTimbradosSinRegistrar->isVisible());
    }
    // The payment is linked to the final folio, with one complement line for 500.00, and the
    // complement appears in B's list of payment documents.
    if (complemento) {
        QCOMPARE(
            Query(db(), u"SELECT Factura FROM TblCtrl_SaldosCredito WHERE Id = 50"_s).scalar().toString(),
            folioFinal);
        QCOMPARE(contar(u"SELECT COUNT(*) FROM Tbl_App_KardexCFDIPagos"_s), qint64(1));
        QCOMPARE(Query(db(), u"SELECT ImpPago FROM Tbl_App_KardexCFDIPagos"_s).scalar().toString(),
                 u"500.00"_s);
        m_b.pantalla->PageControl1->setCurrentIndex(1);
        QCOMPARE(m_b.pantalla->LstFacturasPagos->topLevelItemCount(), 1);
        QCOMPARE(m_b.pantalla->LstFacturasPagos->topLevelItem(0)->text(0), folioFinal);
    } else {
        // The sale is linked to the final folio, with one row in each invoice table. Receivable 7
        // keeps its 116 pesos, and AumentoFactura is recorded as zero rather than left null.
        QCOMPARE(Query(db(), u"SELECT Factura FROM tblctrl_saldosventas WHERE Id = 10"_s).scalar().toString(),
                 folioFinal);
        QCOMPARE(contar(u"SELECT COUNT(*) FROM tbl_app_saldosCFDI"_s), qint64(1));
        QCOMPARE(contar(u"SELECT COUNT(*) FROM tbl_app_KardexCFDI"_s), qint64(1));
        // The receivable: as the sale left it, and what the invoice raised it by recorded (nothing).
        Query q(db(), u"SELECT Cantidad, Saldo, AumentoFactura FROM tblctrl_credito WHERE Id = 7"_s);
        q.exec();
        QVERIFY(q.next());
        QCOMPARE(q.money(u"Cantidad"_s), Money::fromPesos(116));
        QCOMPARE(q.money(u"Saldo"_s), Money::fromPesos(116));
        QVERIFY(!q.isNull(u"AumentoFactura"_s));
        QCOMPARE(q.money(u"AumentoFactura"_s), Money());
        q.finish();
        QCOMPARE(m_b.pantalla->LstFacturas->item(0)->text(),
                 u"Factura: "_s + folioFinal + u" que contiene las notas: 10"_s);
    }
}

// A provider that takes the connection and never answers: coming back to the
// invoicing screen asks it about the document whose answer was lost, and the
// clerk waits for nothing. The screen is there at once and says what it asks;
// the window goes on answering; the look-up gives up after a few seconds (not
// the transport's two minutes) and the document stays held.
void TestTimbradosPendientes::proveedorMudoNoDetieneLaPantalla() {
    // A pending mark for note 10, reference A7, folio 7 is stored directly, as if its sending had
    // failed, and a reply that never comes is queued.
    notaACredito();
    inv::MarcaTimbrado m;
    m.tipo = inv::tipo_pendiente::Factura33;
    m.referencia = u"A7"_s;
    m.folio = 7;
    m.cliente = 5;
    m.notas = {10};
    inv::marcarEnvio(db(), m);
    m_server->enqueue(FakeSoapServer::Reply::hang());

    // A 50 ms timer counts event-loop turns; a blocked screen would stop it.
    int vueltas = 0;
    QTimer pulso;
    QObject::connect(&pulso, &QTimer::timeout, [&vueltas] { ++vueltas; });
    pulso.start(50);
    QElapsedTimer reloj;
    reloj.start();
    // The default `espera` leaves the transport's full limit, yet creating and showing the screen
    // must take under 2 s while the look-up starts.
    estacion(m_a, db());
    QVERIFY2(reloj.elapsed() < 2000, qPrintable(QString::number(reloj.elapsed())));
    TimbradosSinRegistrar& panel = *m_a.pantalla->PnlTimbradosSinRegistrar;
    // While asking, the panel is visible and its label names the reference it is asking about.
    QVERIFY(panel.Consultando());
    QVERIFY(panel.isVisible());
    QVERIFY(panel.LblConsulta->isVisible());
    QVERIFY2(panel.LblConsulta->text().contains(u"A7"_s), qPrintable(panel.LblConsulta->text()));
    // The clerk works on meanwhile.
    m_a.pantalla->PageControl1->setCurrentIndex(1);
    // QTRY waits up to 20 s with the event loop running, but the look-up must have given up in
    // under 10 s.
    QTRY_VERIFY_WITH_TIMEOUT(!panel.Consultando(), 20000);
    const qint64 espera = reloj.elapsed();
    QVERIFY2(espera < 10000, qPrintable(QString::number(espera)));
    // At least half of the expected ticks must have fired. For example, 4000 ms needs more than
    // 4000/50/2 = 40 turns.
    QVERIFY2(vueltas > espera / 50 / 2, qPrintable(u"%1 turns in %2 ms"_s.arg(vueltas).arg(espera)));
    QVERIFY(!panel.LblConsulta->isVisible());
    // A look-up that gave up stamps nothing and shows no dialog. The note stays held and the
    // reason recorded starts "Sin respuesta del proveedor".
    QCOMPARE(timbrados(), qint64(0));
    QVERIFY(m_dialogs->messages().isEmpty());
    QCOMPARE(contar(u"SELECT COUNT(*) FROM Tbl_app_CFDIsPendientesNotas WHERE Nota = 10"_s), qint64(1));
    QVERIFY(Query(db(), u"SELECT Motivo FROM Tbl_app_CFDIsPendientes"_s)
                .scalar()
                .toString()
                .startsWith(u"Sin respuesta del proveedor"_s));
    QCOMPARE(panel.LstTimbradosSinRegistrar->topLevelItemCount(), 1);
}

// Starts the test with widget support and the test database set up.
VT_DB_TEST_MAIN_WIDGETS(TestTimbradosPendientes)
#include "tst_timbrados_pendientes.moc"
