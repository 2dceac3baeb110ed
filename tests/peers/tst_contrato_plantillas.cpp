// Every shipped template against the data its screens hand over: each field
// [DS."Field"], variable, data band and chart a template prints must be
// provided by the datasets and variables of every screen that loads it, on
// both engines. The data comes from the screens' own code (the rules
// functions they call, or the report screens themselves); a field that no
// screen provides would print empty, and fails here with template and field
// named.

#include "core/config.h"
#include "invoicing/complemento_pagos.h"
#include "invoicing/config_factura.h"
#include "invoicing/factura32.h"
#include "invoicing/factura33.h"
#include "platform/clock.h"
#include "platform/db/query.h"
#include "platform/report/report.h"
#include "purchasing/bancos.h"
#include "purchasing/compras.h"
#include "purchasing/cuentas_por_pagar.h"
#include "purchasing/egresos.h"
#include "purchasing/ordenes_compra.h"
#include "reports/forms/frm_rep_balance_general.h"
#include "reports/forms/frm_rep_corte_caja.h"
#include "reports/forms/frm_rep_etiquetas.h"
#include "reports/forms/frm_rep_inventarios.h"
#include "reports/forms/frm_rep_listados.h"
#include "reports/forms/frm_rep_ventas.h"
#include "sales/cotizaciones.h"
#include "sales/credito.h"
#include "sales/nota.h"
#include "sales/postventa.h"
#include "sales/traspasos.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/test_db.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;
using vt::Money;
using vt::report::Report;

namespace {

// Shipped templates that no reachable screen loads.
const QStringList kCargadasPorNingunaPantalla{u"FacturaPI"_s, u"FacturaPIguia"_s, u"GuiaDespacho"_s,
                                              u"Mercancias"_s};

// A report screen with its template choice and its data open to the test:
// what "Ver Reporte" and "Modificar Reporte" use.
template <class Pantalla> struct Abierta : Pantalla {
    using Pantalla::agregarDatos;
    using Pantalla::Pantalla;
    using Pantalla::plantilla;
};

// One way a screen prints: it fills the report and names the template it loads.
struct Fuente {
    QString pantalla;
    std::function<QString(Report&, const QSqlDatabase&, const QString& install)> llenar;
};

reports::forms::Contexto contexto(const QSqlDatabase& db) {
    return {db, [](int) { return true; }};
}

// A report screen, with `elegir` setting its options first.
template <class Pantalla> Fuente reporte(const QString& nombre, std::function<void(Pantalla&)> elegir = {}) {
    return {nombre, [elegir](Report& r, const QSqlDatabase& db, const QString&) {
                Abierta<Pantalla> s(contexto(db));
                if (elegir)
                    elegir(s);
                s.agregarDatos(r);
                return s.plantilla();
            }};
}

// Every family of the list checked ("Seleccionar Todas").
template <class Pantalla> void todasLasFamilias(Pantalla& s) {
    s.Familias->ChkTodas->setChecked(true);
}

QList<Fuente> fuentes() {
    const QDateTime ahora(QDate(2024, 3, 5), QTime(17, 45));
    QList<Fuente> f;
    // Sales.
    f << Fuente{u"sale screen: cash note"_s, [](Report& r, const QSqlDatabase& db, const QString&) {
                    sales::datosNota(r, db, 1);
                    return u"NotaPI"_s;
                }};
    f << Fuente{u"sale screen: credit note"_s, [](Report& r, const QSqlDatabase& db, const QString&) {
                    sales::datosNota(r, db, 1);
                    return u"NotaPICredito"_s;
                }};
    f << Fuente{u"sale reprint"_s, [](Report& r, const QSqlDatabase& db, const QString&) {
                    sales::datosNota(r, db, 1, true);
                    return u"NotaPI"_s;
                }};
    f << Fuente{u"sale screen: stock transfer"_s, [](Report& r, const QSqlDatabase& db, const QString&) {
                    sales::datosTraspaso(r, db, 1);
                    return u"Traspaso"_s;
                }};
    f << Fuente{u"quotations"_s, [](Report& r, const QSqlDatabase& db, const QString&) {
                    sales::Ticket ticket(db);
                    sales::LineaTicket l;
                    l.producto = u"BAL-1"_s;
                    l.cantidadTexto = u"1"_s;
                    l.cantidad = 1;
                    l.nombre = u"Balata"_s;
                    l.precio = Money::fromPesos(100);
                    l.importe = Money::fromPesos(100);
                    ticket.agregarLineas({l});
                    sales::datosCotizacion(r, db, ticket, {});
                    return u"Cotizacion"_s;
                }};
    f << Fuente{u"returns: return ticket"_s, [](Report& r, const QSqlDatabase& db, const QString&) {
                    sales::datosDevolucion(r, db, 1);
                    return u"Devolucion"_s;
                }};
    f << Fuente{u"returns: return voucher"_s, [](Report& r, const QSqlDatabase& db, const QString&) {
                    sales::datosComprobanteDevoluciones(r, db, {1});
                    return u"CancelacionMini"_s;
                }};
    f << Fuente{u"store credit: payment receipt"_s,
                [ahora](Report& r, const QSqlDatabase& db, const QString&) {
                    sales::datosReciboPago(r, db, 1, Money::fromPesos(100), Money::fromPesos(300), ahora);
                    return u"NotaPagoCredito"_s;
                }};
    f << Fuente{u"store credit: account statement"_s,
                [ahora](Report& r, const QSqlDatabase& db, const QString&) {
                    sales::datosEstadoDeCuenta(r, db, 1, Money::fromPesos(300), ahora);
                    return u"EstadoDeCuenta"_s;
                }};
    f << Fuente{u"store credit: list"_s, [](Report& r, const QSqlDatabase& db, const QString&) {
                    sales::datosControlCredito(r, db, {}, Money(), u"Todos"_s);
                    return u"ControlDeCredito"_s;
                }};
    f << Fuente{u"store credit: payment history"_s,
                [ahora](Report& r, const QSqlDatabase& db, const QString&) {
                    sales::datosHistorialPagos(r, db, 1, ahora.addDays(-30), ahora);
                    return u"HistorialDePagos"_s;
                }};
    // Electronic invoicing.
    f << Fuente{u"invoicing: CFDI 3.3"_s, [](Report& r, const QSqlDatabase& db, const QString& install) {
                    vt::invoicing::cargarReporteCfdi33(r, db, install, 1);
                    return u"CFDi33"_s;
                }};
    f << Fuente{u"invoicing: CFDI 3.2"_s, [](Report& r, const QSqlDatabase& db, const QString& install) {
                    vt::invoicing::cargarReporteCfdi(r, db, install, 1);
                    return u"CFDi"_s;
                }};
    f << Fuente{u"invoicing: reprint in the 3.2 modes"_s,
                [](Report& r, const QSqlDatabase& db, const QString& install) {
                    vt::invoicing::cargarReporteFactura(r, db, install, u"CFDi"_s, 1);
                    return u"CFDi"_s;
                }};
    f << Fuente{u"invoicing: payment complement"_s,
                [](Report& r, const QSqlDatabase& db, const QString& install) {
                    vt::invoicing::cargarReporteComplemento(r, db, install, u"1P"_s);
                    return u"CFDI33Pagos"_s;
                }};
    f << Fuente{u"invoicing configuration: printed invoice"_s,
                [](Report& r, const QSqlDatabase& db, const QString&) {
                    vt::invoicing::agregarDatasetsFormato(r, db);
                    return u"FacturaCB"_s;
                }};
    // Purchasing and finance: the rules' queries under the screens' dataset names; the finance
    // lists and the voucher are the very datasets their screens print.
    f << Fuente{u"purchases: voucher"_s, [](Report& r, const QSqlDatabase& db, const QString&) {
                    vt::db::Query q(db, purchasing::consultaComprobante());
                    q.bind(u"compra"_s, 1).exec();
                    r.addDataset(std::make_shared<vt::report::SqlDataset>(
                        u"FDSTIcket"_s, q.raw(), purchasing::columnasDineroComprobante()));
                    return u"ComprobanteCompras"_s;
                }};
    f << Fuente{u"purchase orders"_s, [](Report& r, const QSqlDatabase& db, const QString&) {
                    purchasing::datosOrden(r, db, 1);
                    return u"OrdenDeCompraMexico"_s;
                }};
    f << Fuente{u"accounts payable: statement"_s, [](Report& r, const QSqlDatabase& db, const QString&) {
                    vt::db::Query q(db, purchasing::consultaEstadoDeCuentaxPagar(true));
                    q.exec();
                    r.addDataset(std::make_shared<vt::report::SqlDataset>(
                        u"FDSEsstadoDECuenta"_s, q.raw(), QStringList{u"Cantidad"_s, u"Saldo"_s}));
                    return u"EstadoDeCuentaxPagar"_s;
                }};
    f << Fuente{u"bank movements: list"_s, [](Report& r, const QSqlDatabase& db, const QString&) {
                    r.addDataset(purchasing::datosMovCuentas(db, purchasing::consultaMovCuentas(db, {})));
                    return u"MovCuentas"_s;
                }};
    f << Fuente{u"expenses: list"_s, [](Report& r, const QSqlDatabase& db, const QString&) {
                    r.addDataset(purchasing::datosEgresos(db, purchasing::consultaEgresos(db, {})));
                    return u"Egresos"_s;
                }};
    f << Fuente{u"expenses: voucher"_s, [](Report& r, const QSqlDatabase& db, const QString&) {
                    for (const auto& d : purchasing::datosVoucher(db, 1))
                        r.addDataset(d);
                    return u"MovimientoFinanzas"_s;
                }};
    // Reports: each screen with each of its template choices.
    f << reporte<TFrmRepBalanceGeneral>(u"balance sheet"_s);
    f << reporte<TFrmRepCorteCaja>(u"cash-register cut"_s);
    f << reporte<TFrmRepEtiquetas>(u"barcode labels"_s);
    for (bool proveedor : {false, true})
        for (bool ventas : {false, true})
            f << reporte<TFrmRepSugerenciaPedido>(
                u"reorder suggestion"_s + (proveedor ? u", by supplier"_s : u", by family"_s) +
                    (ventas ? u", from sales"_s : u", from limits"_s),
                [proveedor, ventas](TFrmRepSugerenciaPedido& s) {
                    s.Familias->ChkTodas->setChecked(true);
                    (proveedor ? s.RbProveedor : s.RbFamilia)->setChecked(true);
                    (ventas ? s.RbVentas : s.RbMinMax)->setChecked(true);
                });
    for (bool codigo : {false, true})
        f << reporte<TFrmRepCatPartes>(u"parts catalogue"_s + (codigo ? u", by part code"_s : QString()),
                                       [codigo](TFrmRepCatPartes& s) {
                                           s.Familias->ChkTodas->setChecked(true);
                                           (codigo ? s.RbCodigoParte : s.RbMarcaModelo)->setChecked(true);
                                       });
    f << reporte<TFrmRepMaxyMin>(u"stock limits"_s, todasLasFamilias<TFrmRepMaxyMin>);
    f << reporte<TFrmRepExistencias>(u"stock"_s, todasLasFamilias<TFrmRepExistencias>);
    f << reporte<TFrmRepPagosVencimiento>(u"payments due"_s);
    f << reporte<TFrmHistPagos>(u"supplier payments"_s);
    f << reporte<TFrmRepCatExpExcel>(u"catalogue for spreadsheets"_s);
    f << reporte<TFrmRepPopFamilia>(u"family popularity"_s);
    f << reporte<TFrmRepGanancias>(u"profits"_s);
    f << reporte<TFrmRepComVendedores>(u"seller commissions"_s);
    f << reporte<TFrmRepFlujoEfectivo>(u"cash flow"_s);
    f << reporte<TFrmRepVentas>(u"sales"_s);
    for (bool compras : {false, true})
        f << reporte<TFrmRepVentasXProducto>(u"movements by product"_s +
                                                 (compras ? u", purchases"_s : QString()),
                                             [compras](TFrmRepVentasXProducto& s) {
                                                 s.Edit7->setText(u"BAL-1"_s);
                                                 s.Edit7Enter();
                                                 s.BtnAgregarClick();
                                                 (compras ? s.RbCompras : s.RbVentas)->setChecked(true);
                                             });
    for (int forma : {0, 1, 2})
        f << reporte<TFrmRepVentasPorCliente>(
            u"sales by customer, form "_s + QString::number(forma), [forma](TFrmRepVentasPorCliente& s) {
                QRadioButton* rb[] = {s.RbGeneral, s.RbMensual, s.RbFamilia};
                rb[forma]->setChecked(true);
            });
    for (bool detallado : {false, true})
        f << reporte<TFrmRepDetalleNotas>(u"note details"_s + (detallado ? u", with lines"_s : QString()),
                                          [detallado](TFrmRepDetalleNotas& s) {
                                              (detallado ? s.RbDetallado : s.RbGeneral)->setChecked(true);
                                          });
    return f;
}

QDir plantillasEnviadas() {
    return QDir(qEnvironmentVariable("VORLIM_SOURCE_DIR") + u"/templates"_s);
}

// The shipped template of that base name, matched without regard to case.
QString archivoDe(const QString& base) {
    for (const QString& f : plantillasEnviadas().entryList({u"*.vtr"_s}, QDir::Files))
        if (QFileInfo(f).completeBaseName().compare(base, Qt::CaseInsensitive) == 0)
            return plantillasEnviadas().filePath(f);
    return {};
}

} // namespace

class TestContratoPlantillas : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void camposProvistos_data();
    void camposProvistos();
    void cadaPlantillaTieneSuPantalla();

private:
    std::unique_ptr<vt::test::TempDatabase> m_db;
    std::unique_ptr<vt::test::TempInstall> m_install;
    std::unique_ptr<vt::test::FakeDialogs> m_dialogs;
};

void TestContratoPlantillas::initTestCase() {
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Mexico));
    QVERIFY(plantillasEnviadas().exists());
    // One database and installation for every row: the screens only read it
    // (the balance sheet adds its snapshots).
    m_db = std::make_unique<vt::test::TempDatabase>();
    m_install = std::make_unique<vt::test::TempInstall>();
    m_dialogs = std::make_unique<vt::test::FakeDialogs>();
    const QDir reportes(QDir(m_install->dir()).filePath(u"Reportes"_s));
    for (const QString& f : plantillasEnviadas().entryList({u"*.vtr"_s}, QDir::Files))
        QVERIFY(QFile::copy(plantillasEnviadas().filePath(f), reportes.filePath(f)));
    // A family and a product, for the screens that refuse to run without a choice.
    const QSqlDatabase db = m_db->db();
    const qint64 familia =
        vt::db::Query(db, u"INSERT INTO tblcat_familias (Familia) VALUES ('Frenos') RETURNING Id"_s)
            .insertReturningId();
    vt::db::Query(db, u"INSERT INTO tblcat_productos (Id, Parte, Familia, CodigoParte) "
                      u"VALUES ('BAL-1', 'Balata', :f, 'BD-4471')"_s)
        .bind(u"f"_s, familia)
        .exec();
}

void TestContratoPlantillas::cleanupTestCase() {
    m_dialogs.reset();
    m_install.reset();
    m_db.reset();
}

void TestContratoPlantillas::camposProvistos_data() {
    QTest::addColumn<int>("fuente");
    const QList<Fuente> f = fuentes();
    for (int i = 0; i < f.size(); ++i)
        QTest::newRow(qPrintable(f[i].pantalla)) << i;
}

void TestContratoPlantillas::camposProvistos() {
    QFETCH(int, fuente);
    const Fuente f = fuentes().at(fuente);
    vt::clock::ScopedFixed reloj(QDateTime(QDate(2024, 3, 5), QTime(17, 45)));
    Report r;
    const QString plantilla = f.llenar(r, m_db->db(), m_install->dir());
    const QString archivo = archivoDe(plantilla);
    QVERIFY2(!archivo.isEmpty(), qPrintable(plantilla + u".vtr is loaded but not shipped"_s));
    QVERIFY(r.loadFromFile(archivo)); // loading keeps the datasets and variables
    const QStringList faltan = r.missingReferences();
    QVERIFY2(faltan.isEmpty(),
             qPrintable(QFileInfo(archivo).fileName() + u" ("_s + f.pantalla +
                        u") prints what its screen does not provide: "_s + faltan.join(u", "_s)));
}

void TestContratoPlantillas::cadaPlantillaTieneSuPantalla() {
    QSet<QString> cargadas;
    {
        vt::clock::ScopedFixed reloj(QDateTime(QDate(2024, 3, 5), QTime(17, 45)));
        for (const Fuente& f : fuentes()) {
            Report r;
            cargadas.insert(f.llenar(r, m_db->db(), m_install->dir()).toLower());
        }
    }
    QStringList sinPantalla;
    QStringList ningunaEsperada;
    for (const QString& f : plantillasEnviadas().entryList({u"*.vtr"_s}, QDir::Files)) {
        const QString base = QFileInfo(f).completeBaseName();
        if (cargadas.contains(base.toLower()))
            continue;
        if (kCargadasPorNingunaPantalla.contains(base, Qt::CaseInsensitive))
            ningunaEsperada << f;
        else
            sinPantalla << f;
    }
    if (!ningunaEsperada.isEmpty())
        qInfo("loaded by no screen: %s", qPrintable(ningunaEsperada.join(u", "_s)));
    QVERIFY2(sinPantalla.isEmpty(), qPrintable(u"shipped templates that no screen of this test loads: "_s +
                                               sinPantalla.join(u", "_s)));
}

VT_DB_TEST_MAIN_WIDGETS(TestContratoPlantillas)
#include "tst_contrato_plantillas.moc"
