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
#include "sales/num_letra.h"
#include "sales/postventa.h"
#include "sales/traspasos.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/test_db.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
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

// ---------------------------------------------------------------- long values
//
// What a template must print whole: every dataset of its screen replaced by
// rows of long, realistic values of the same columns. Free text (names,
// addresses, states) takes 50 characters; a part's description 120; amounts
// the largest a report adds up, $99,999,999.99; quantities 99,999.99; folios
// and ids seven digits; part codes 20 characters (the longest a catalogue
// carries); barcodes, RFCs, postal codes, UUIDs and seals their full lengths;
// dates the longest month and weekday; the amount in words the longest the
// routine writes.

const QStringList kTextos50{
    u"REFACCIONARIA Y AUTOPARTES DEL CENTRO DE MICHOACÁN"_s,
    u"AMORTIGUADOR DELANTERO DERECHO MONROE GAS-MATIC II"_s,
    u"AV. LÁZARO CÁRDENAS 4521 INT. 12 COL. VENTURA PUEN"_s,
    u"DISTRIBUIDORA AUTOMOTRIZ HERNÁNDEZ MARTÍNEZ SA CV."_s,
};
const QString kDescripcion120 =
    u"AMORTIGUADOR DELANTERO DERECHO MONROE GAS-MATIC II PARA CHEVROLET SILVERADO 1500 4X4 CABINA "
    u"DOBLE 1999-2006 CON KIT DE M"_s;
const QString kCodigoParte20 = u"FRE-BD4471-CE-2X9QMR"_s;
const Money kImporte = *Money::parse(u"99999999.99");
constexpr double kCantidad = 99999.99;
constexpr qint64 kFolio = 9999999;
const QDateTime kFecha(QDate(2026, 9, 30), QTime(23, 59, 59)); // miércoles, septiembre

// 344 characters of base64, as a seal is.
QString sello() {
    QString s;
    const QString abc = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"_s;
    for (int i = 0; i < 342; ++i)
        s += abc[(i * 37 + 11) % abc.size()];
    return s + u"=="_s;
}

// The amount whose words are the longest NumLetra writes: the longest group
// of three digits in every place.
Money importeMasLargoEnLetra() {
    qint64 mejor = 0;
    for (qint64 g = 1; g < 1000; ++g)
        if (sales::NumLetra(Money::fromPesos(g)).size() > sales::NumLetra(Money::fromPesos(mejor)).size())
            mejor = g;
    const qint64 pesos = ((mejor * 1000 + mejor) * 1000 + mejor) * 1000 + mejor;
    return Money::fromPesos(pesos) + *Money::parse(u"0.77");
}

QString letraMasLarga() {
    const Money m = importeMasLargoEnLetra();
    return m.toCurrencyString() + u" ("_s + sales::LetraImporte(m) + u')';
}

// How a template prints a column: the display formats of the texts that show
// it, and whether it is added up.
struct Uso {
    QString formato;
    bool sumado = false;
};

void usosDe(const QList<vt::report::Band>& bands, QHash<QString, Uso>& usos, QSet<QString>& variables) {
    static const QRegularExpression campo(uR"re(([A-Za-z0-9_]+)\."([^"]+)")re"_s);
    static const QRegularExpression suma(uR"re((SUM|AVG|MIN|MAX)\(<\s*([A-Za-z0-9_]+)\."([^"]+)")re"_s);
    static const QRegularExpression variable(uR"(\[([A-Za-z_][A-Za-z0-9_]*)\])"_s);
    for (const vt::report::Band& b : bands) {
        for (const vt::report::ReportObject& o : b.objects) {
            for (const auto& m : campo.globalMatch(o.text)) {
                Uso& u = usos[(m.captured(1) + u'.' + m.captured(2)).toLower()];
                if (u.formato.isEmpty())
                    u.formato = o.format;
            }
            for (const auto& m : suma.globalMatch(o.text))
                usos[(m.captured(2) + u'.' + m.captured(3)).toLower()].sumado = true;
            for (const auto& m : variable.globalMatch(o.text))
                variables.insert(m.captured(1));
        }
        usosDe(b.bands, usos, variables);
    }
}

QVariant valorLargo(const QString& dataset, const QString& columna, const Uso& uso, int fila) {
    static const QSet<QString> cantidades{
        u"cantidad"_s, u"catidad"_s,  u"existencia"_s, u"existenciaactual"_s, u"maximo"_s,        u"minimo"_s,
        u"sugerido"_s, u"vendidos"_s, u"prom"_s,       u"promedio"_s,         u"numeroclientes"_s};
    static const QSet<QString> folios{u"id"_s,          u"c.b.id"_s,         u"clienteid"_s,  u"pagoid"_s,
                                      u"iddocumento"_s, u"nota"_s,           u"saldo"_s,      u"folio"_s,
                                      u"factura"_s,     u"numparcialidad"_s, u"diascredito"_s};
    const QString c = columna.toLower();
    // A part's description: the product's, or the one a sale or purchase line keeps.
    static const QSet<QString> conLineas{
        u"dsqticket"_s,         u"dskardex"_s,          u"dsetiquetas"_s,        u"dsdevoluciones"_s,
        u"dssfacturadetalle"_s, u"dscfacturadetalle"_s, u"dscanceladasdetalle"_s};
    if (c == u"parte"_s || c == u"descripcion"_s ||
        (c == u"nombre"_s && conLineas.contains(dataset.toLower())) ||
        (c == u"producto"_s && dataset.compare(u"DSGanancias"_s, Qt::CaseInsensitive) == 0))
        return kDescripcion120;
    // The document of a supplier's account is the supplier's invoice number; a
    // customer's is the note's folio.
    static const QSet<QString> deProveedores{u"fdsesstadodecuenta"_s, u"dspagos"_s, u"dsestadocuenta"_s};
    if (c == u"documento"_s)
        return deProveedores.contains(dataset.toLower()) ? QVariant(u"FAC-A-000123456"_s) : QVariant(kFolio);
    if (uso.formato == u"currency")
        return QVariant::fromValue(kImporte);
    if (uso.formato.startsWith(u"date:"_s))
        return kFecha;
    if (uso.formato.startsWith(u"number:"_s) || uso.sumado) {
        // The top sellers' "total" is the pieces sold.
        if (cantidades.contains(c) ||
            (dataset.compare(u"DSTop30"_s, Qt::CaseInsensitive) == 0 && c == u"total"_s))
            return kCantidad;
        return QVariant::fromValue(kImporte);
    }
    if (c.contains(u"letra"_s))
        return letraMasLarga();
    if (c == u"statuscred"_s) // the longest state a credit note takes
        return QString(u"Nota Parcialmente Pagada, Adeudo: "_s + kImporte.toCurrencyString());
    if (c == u"facturado"_s)
        return QString(u"Factura: "_s + QString::number(kFolio));
    if (c.contains(u"fecha"_s))
        return kFecha;
    if (folios.contains(c))
        return kFolio;
    if (cantidades.contains(c))
        return kCantidad;
    if (c.startsWith(u"imp"_s) && c != u"impuestonombre"_s)
        return QVariant::fromValue(kImporte);
    if (c == u"rfc"_s || c.startsWith(u"rfc"_s))
        return u"GODE561231GR8"_s;
    if (c == u"cp"_s || c == u"cpfac"_s || c == u"codigopostal"_s)
        return u"58000"_s;
    if (c == u"uuid"_s)
        return u"6F9B1C2A-4D3E-4B5F-8A7C-9D0E1F2A3B4C"_s;
    if (c.startsWith(u"sello"_s))
        return sello();
    if (c == u"cadenaoriginaltimbre"_s)
        return QString(u"||1.1|6F9B1C2A-4D3E-4B5F-8A7C-9D0E1F2A3B4C|2026-09-30T23:59:59|"_s + sello() +
                       u"|00001000000504465028||"_s);
    if (c == u"certificadoemisor"_s || c == u"numerodecertificadosat"_s)
        return u"00001000000504465028"_s;
    if (c == u"codigobarras"_s || c == u"codigodebarras"_s)
        return u"7501234567890"_s;
    if (c.startsWith(u"codigo"_s) || c == u"codparte"_s || c == u"noparte"_s || c == u"producto"_s ||
        c == u"codigopar"_s)
        return kCodigoParte20;
    if (c == u"clavesat"_s)
        return u"25174004"_s;
    if (c == u"claveunidad"_s)
        return u"H87"_s;
    if (c == u"versiontimbrado"_s)
        return u"1.1"_s;
    if (c == u"formadepagop"_s)
        return u"03"_s;
    if (c == u"serie"_s)
        return u"FACTURAMX"_s;
    if (c == u"ano"_s)
        return u"1998-2026"_s;
    if (c == u"mes"_s)
        return u"septiembre"_s;
    if (c == u"dia"_s)
        return 31;
    if (c.startsWith(u"telefono"_s) || c == u"contacto_celular"_s)
        return u"(443) 312-0000 x1234"_s;
    if (c == u"nivel"_s || c == u"pasillo"_s || c == u"bodega"_s)
        return u"A-12-BAJO"_s;
    return kTextos50[(fila + int(qHash(c) % 4)) % kTextos50.size()];
}

// Every dataset of the report replaced by `cuantas` rows of long values; the
// variables that carry names and the amount in words, too.
void llenarConValoresLargos(Report& r, int cuantas = 3) {
    QHash<QString, Uso> usos;
    QSet<QString> variables;
    usosDe(r.layout().bands, usos, variables);
    QList<vt::report::DatasetPtr> largos;
    for (const vt::report::Dataset* ds : r.datasets()) {
        QList<QVariantList> filas;
        for (int fila = 0; fila < cuantas; ++fila) {
            QVariantList valores;
            for (const QString& c : ds->columns())
                valores << valorLargo(ds->name(), c, usos.value((ds->name() + u'.' + c).toLower()), fila);
            filas << valores;
        }
        largos << std::make_shared<vt::report::TableDataset>(ds->name(), ds->columns(), filas);
    }
    for (const auto& d : largos)
        r.addDataset(d);
    for (const QString& v : variables) {
        const QString n = v.toLower();
        if (!r.variable(v).isValid())
            continue;
        if (n == u"letra"_s)
            r.setVariable(v, sales::LetraImporte(importeMasLargoEnLetra()));
        else if (n.startsWith(u"nom"_s) || n == u"usuario"_s)
            r.setVariable(v, kTextos50[3]);
    }
}

// Why the text does not print whole in its box at `dpi` (the screen's 96 and
// the 1200 a printer reaches), or nothing when it fits: the room its lines need
// against the box, as the painting lays them out (a single line is cut, a
// wrapped one loses its last lines).
QString noCabe(const vt::report::PreparedObject& o, double dpi) {
    QImage device(1, 1, QImage::Format_RGB32);
    device.setDotsPerMeterX(qRound(dpi / 0.0254));
    device.setDotsPerMeterY(qRound(dpi / 0.0254));
    const double px = dpi / 25.4;
    const QRectF caja(0, 0, o.rect.width() * px, o.rect.height() * px);
    const QRectF necesita = vt::report::textBoundingRect(o, caja, &device);
    const double holgura = 0.05 * px; // a twentieth of a millimetre
    if (necesita.width() <= caja.width() + holgura && necesita.height() <= caja.height() + holgura)
        return {};
    return u"needs %1x%2 mm in %3x%4 at %5 dpi"_s.arg(necesita.width() / px, 0, 'f', 1)
        .arg(necesita.height() / px, 0, 'f', 1)
        .arg(o.rect.width(), 0, 'f', 1)
        .arg(o.rect.height(), 0, 'f', 1)
        .arg(dpi);
}

// Where the text paints inside its box, in millimetres on the page (what is cut
// off at the box's edges does not print).
QRectF pintado(const vt::report::PreparedObject& o) {
    constexpr double dpi = 1200;
    QImage device(1, 1, QImage::Format_RGB32);
    device.setDotsPerMeterX(qRound(dpi / 0.0254));
    device.setDotsPerMeterY(qRound(dpi / 0.0254));
    const double px = dpi / 25.4;
    const QRectF caja(0, 0, o.rect.width() * px, o.rect.height() * px);
    const QRectF r = vt::report::textBoundingRect(o, caja, &device).intersected(caja);
    return QRectF(o.rect.left() + r.left() / px, o.rect.top() + r.top() / px, r.width() / px,
                  r.height() / px);
}

// The texts of a page that print over one another or off the paper.
QStringList encimados(const vt::report::PreparedPage& pagina) {
    QStringList out;
    constexpr double tolerancia = 0.1; // millimetres
    QList<std::pair<const vt::report::PreparedObject*, QRectF>> textos;
    for (const vt::report::PreparedObject& o : pagina.objects)
        if (o.kind == vt::report::ObjectKind::Text && !o.text.trimmed().isEmpty())
            textos.append({&o, pintado(o)});
    for (qsizetype i = 0; i < textos.size(); ++i) {
        const auto& [a, ra] = textos[i];
        if (ra.left() < -tolerancia || ra.right() > pagina.size.width() + tolerancia)
            out << u"%1 \"%2\" leaves the paper (x %3 to %4 of %5 mm)"_s
                       .arg(a->name.isEmpty() ? u"-"_s : a->name, a->text.left(40))
                       .arg(ra.left(), 0, 'f', 1)
                       .arg(ra.right(), 0, 'f', 1)
                       .arg(pagina.size.width(), 0, 'f', 1);
        for (qsizetype j = i + 1; j < textos.size(); ++j) {
            const QRectF comun = ra.intersected(textos[j].second);
            if (comun.width() > tolerancia && comun.height() > tolerancia)
                out << u"%1 \"%2\" and %3 \"%4\" print over one another at x %5"_s
                           .arg(a->name.isEmpty() ? u"-"_s : a->name, a->text.left(40),
                                textos[j].first->name.isEmpty() ? u"-"_s : textos[j].first->name,
                                textos[j].first->text.left(40))
                           .arg(comun.left(), 0, 'f', 1);
        }
    }
    return out;
}

// The column titles of a data band: the fixed texts (no expression) of its
// data and group headers.
QStringList titulosDe(const vt::report::Band& datos) {
    QStringList out;
    for (const vt::report::Band& c : datos.bands)
        if (c.type == vt::report::BandType::DataHeader || c.type == vt::report::BandType::GroupHeader)
            for (const vt::report::ReportObject& o : c.objects)
                if (o.kind == vt::report::ObjectKind::Text && !o.text.trimmed().isEmpty() &&
                    !o.text.contains(u'['))
                    out << o.text;
    return out;
}

// A data band is a table when its rows are lines (no taller than a few of
// them) of three fields or more; a single record (one row, or a form) is not.
bool esTabla(const vt::report::Band& datos) {
    if (datos.rowLimit == 1 || datos.height > 12)
        return false;
    int campos = 0;
    for (const vt::report::ReportObject& o : datos.objects)
        campos += o.kind == vt::report::ObjectKind::Text && o.text.contains(u'[') ? 1 : 0;
    return campos >= 3;
}

// Whether every one of `titulos` prints on the page.
bool tieneTitulos(const vt::report::PreparedPage& pagina, const QStringList& titulos) {
    QSet<QString> textos;
    for (const vt::report::PreparedObject& o : pagina.objects)
        if (o.kind == vt::report::ObjectKind::Text)
            textos.insert(o.text);
    for (const QString& t : titulos)
        if (!textos.contains(t))
            return false;
    return true;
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
    void textosCompletos_data();
    void textosCompletos();
    void etiquetasDeTamanoFijo();
    void titulosEnCadaPagina_data();
    void titulosEnCadaPagina();

private:
    std::unique_ptr<vt::test::TempDatabase> m_db;
    std::unique_ptr<vt::test::TempInstall> m_install;
    std::unique_ptr<vt::test::FakeDialogs> m_dialogs;
};

void TestContratoPlantillas::initTestCase() {
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Mexico));
    QVERIFY(plantillasEnviadas().exists());
    // The fonts the templates name, as the golden dumps pin them.
    for (const char* f : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf",
                          "DejaVuSans-BoldOblique.ttf", "DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf"})
        QFontDatabase::addApplicationFont(u"/usr/share/fonts/truetype/dejavu/"_s + QString::fromLatin1(f));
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

void TestContratoPlantillas::textosCompletos_data() {
    camposProvistos_data();
}

// Over its screen's data filled with long values, every text of every template
// fits its box: nothing is cut at either side, no wrapped line is lost.
void TestContratoPlantillas::textosCompletos() {
    QFETCH(int, fuente);
    const Fuente f = fuentes().at(fuente);
    vt::clock::ScopedFixed reloj(QDateTime(QDate(2024, 3, 5), QTime(17, 45)));
    Report r;
    const QString plantilla = f.llenar(r, m_db->db(), m_install->dir());
    QVERIFY(r.loadFromFile(archivoDe(plantilla)));
    llenarConValoresLargos(r);
    r.prepare();
    QStringList cortados;
    for (qsizetype p = 0; p < r.prepared().pages.size(); ++p)
        for (const vt::report::PreparedObject& o : r.prepared().pages[p].objects) {
            if (o.kind != vt::report::ObjectKind::Text || o.text.isEmpty())
                continue;
            for (double dpi : {96.0, 1200.0}) {
                const QString porQue = noCabe(o, dpi);
                if (porQue.isEmpty())
                    continue;
                cortados << u"%1 \"%2\" %3 (at x %4)"_s.arg(o.name.isEmpty() ? u"-"_s : o.name,
                                                            o.text.left(60), porQue,
                                                            QString::number(o.rect.left(), 'f', 1));
                break;
            }
        }
    for (const vt::report::PreparedPage& pagina : r.prepared().pages)
        cortados << encimados(pagina);
    cortados.removeDuplicates();
    for (const QString& c : std::as_const(cortados))
        qWarning("%s: %s", qPrintable(plantilla), qPrintable(c));
    QVERIFY2(cortados.isEmpty(), qPrintable(plantilla + u".vtr ("_s + f.pantalla + u") cuts "_s +
                                            QString::number(cortados.size()) + u" texts (listed above)"_s));
}

// A sheet of pre-cut labels: every label keeps its 25.4 mm whatever its
// description, so thirty long ones fill one sheet exactly, row under row.
void TestContratoPlantillas::etiquetasDeTamanoFijo() {
    Fuente etiquetas;
    for (const Fuente& f : fuentes())
        if (f.pantalla == u"barcode labels")
            etiquetas = f;
    QVERIFY(etiquetas.llenar);
    Report r;
    QVERIFY(r.loadFromFile(archivoDe(etiquetas.llenar(r, m_db->db(), m_install->dir()))));
    llenarConValoresLargos(r, 30);
    r.prepare();
    QCOMPARE(r.prepared().pages.size(), 1);
    QList<double> arribas;
    for (const vt::report::PreparedObject& o : r.prepared().pages.first().objects)
        if (o.kind == vt::report::ObjectKind::Box) {
            QCOMPARE(o.rect.height(), 24.4);
            arribas << o.rect.top();
        }
    QCOMPARE(arribas.size(), 30);
    std::sort(arribas.begin(), arribas.end());
    for (qsizetype i = 0; i < arribas.size(); ++i)
        QVERIFY2(qAbs(arribas[i] - (12.5 + 25.4 * double(i / 3))) < 0.01,
                 qPrintable(u"label %1 at %2 mm"_s.arg(i + 1).arg(arribas[i])));
}

void TestContratoPlantillas::titulosEnCadaPagina_data() {
    camposProvistos_data();
}

// Every table of a paged template has column titles, and a table whose rows go
// on over a page break shows them again on the next page: each table's dataset
// given enough rows for several pages (one group), the others one row.
void TestContratoPlantillas::titulosEnCadaPagina() {
    QFETCH(int, fuente);
    const Fuente f = fuentes().at(fuente);
    vt::clock::ScopedFixed reloj(QDateTime(QDate(2024, 3, 5), QTime(17, 45)));
    Report r;
    const QString plantilla = f.llenar(r, m_db->db(), m_install->dir());
    QVERIFY(r.loadFromFile(archivoDe(plantilla)));
    if (r.layout().page.isRoll() || r.layout().page.columns > 1)
        QSKIP("a roll or a sheet of labels has no pages of rows");
    bool titulosDePagina = false;
    for (const vt::report::Band& b : r.layout().bands)
        if (b.type == vt::report::BandType::PageHeader)
            for (const vt::report::ReportObject& o : b.objects)
                titulosDePagina |= o.kind == vt::report::ObjectKind::Text && !o.text.contains(u'[');
    llenarConValoresLargos(r, 1);
    QStringList faltan;
    for (const vt::report::Band& b : r.layout().bands) {
        if (b.type != vt::report::BandType::Data || !esTabla(b))
            continue;
        const QStringList titulos = titulosDe(b);
        if (titulos.isEmpty()) {
            if (!titulosDePagina)
                faltan << u"the rows of %1 have no column titles"_s.arg(b.dataset);
            continue;
        }
        const vt::report::Dataset* uno = nullptr;
        for (const vt::report::Dataset* ds : r.datasets())
            if (ds->name().compare(b.dataset, Qt::CaseInsensitive) == 0)
                uno = ds;
        if (!uno || b.rowLimit > 0)
            continue;
        QVariantList fila;
        for (int c = 0; c < uno->columns().size(); ++c)
            fila << uno->value(0, c);
        const auto antes = std::make_shared<vt::report::TableDataset>(uno->name(), uno->columns(),
                                                                      QList<QVariantList>{fila});
        r.addDataset(std::make_shared<vt::report::TableDataset>(uno->name(), uno->columns(),
                                                                QList<QVariantList>(150, fila)));
        r.prepare();
        const auto& paginas = r.prepared().pages;
        qsizetype primera = 0;
        while (primera < paginas.size() && !tieneTitulos(paginas[primera], titulos))
            ++primera;
        if (primera + 1 >= paginas.size())
            faltan << u"the titles of %1 (%2) print on no page but the last"_s.arg(b.dataset,
                                                                                   titulos.join(u", "_s));
        else if (!tieneTitulos(paginas[primera + 1], titulos))
            faltan << u"page %1 of %2 goes on without its titles (%3)"_s.arg(primera + 2)
                          .arg(b.dataset, titulos.join(u", "_s));
        r.addDataset(antes);
    }
    QVERIFY2(faltan.isEmpty(),
             qPrintable(plantilla + u".vtr ("_s + f.pantalla + u"): "_s + faltan.join(u"; "_s)));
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
