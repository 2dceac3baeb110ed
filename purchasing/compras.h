#pragma once

#include "platform/money.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

// Purchases: the capture of a supplier's invoice with its real costs and
// suggested prices, posting it (stock, costs, prices, the supplier payable) and
// the named drafts a capture can be kept under.
namespace purchasing {

// A product as the purchase screen looks it up.
struct ProductoCompra {
    QString id;
    QString parte, marca, modelo, ano;
    QString codigoParte, codigoOriginal, codigoDeBarras;
    QString marcaProducto; // the part brand's name
    QString moneda;        // currency of its prices: "Pesos" or "Dólares"
    QString ubicacion;     // line-shelf-level
    bool exento = false;   // no tax applies to it
    double costo1 = 0;     // unit cost with tax (for a taxed product)
    std::array<double, 5> precio{};

    // What the description label shows: part, make, model and years.
    QString descripcion() const;
};

// One line of the capture. Costs and amounts are carried with two decimals, as
// the screen shows them.
struct LineaCompra {
    QString producto; // the product's Id ("Codigo Interno")
    QString codigoParte, codigoOriginal, codigoDeBarras, parte, marca, moneda, ubicacion;
    double cantidad = 0;
    vt::Money costo; // invoice unit cost without taxes
    // The five sale prices as shown (with tax when the capture's prices include
    // it); none where the typed text is not a number.
    std::array<std::optional<vt::Money>, 5> precio{};

    // Worked out by calcularCompra().
    vt::Money costoReal; // after discount, tax and the extra percentage
    std::array<vt::Money, 5> sugerido{};

    vt::Money totalFactura() const { return costo.times(cantidad, 2); }
};

struct Compra {
    std::optional<qint64> proveedor;
    QString factura;
    bool credito = false;
    QDateTime fecha;        // purchase date of a credit purchase
    QDateTime fechaPago;    // its due date
    double incremental = 0; // percent added to the real cost
    double descuento = 0;   // invoice discount, percent
    double iva = 0;         // tax, percent
    bool preciosConImpuestos = false;
    bool preciosAutomaticos = false;
    QList<LineaCompra> lineas;

    // Worked out by calcularCompra().
    vt::Money subtotal;       // line amounts after the discount
    vt::Money totalIva;       // tax total
    vt::Money totalDescuento; // discount total
    vt::Money total() const { return subtotal + totalIva; }
};

// What the costing of a line needs from its product: the tax flag and the margin
// of each level (the product's where above 0, else its family's, else 0). A
// product that no longer exists is taxed and has no margins.
struct DatosCosteo {
    bool exento = false;
    std::array<double, 5> margen{};
};

// Suppliers for the choice: (name, Id) by name.
QList<QPair<QString, qint64>> proveedoresCompra(const QSqlDatabase& db);
// The supplier's days of credit (0 when it has none).
int diasCredito(const QSqlDatabase& db, qint64 proveedor);
// The due date of a credit purchase: the purchase date plus the days of credit.
QDateTime fechaDePago(const QDateTime& fecha, int dias);

// Looks a typed code up: the product whose barcode, part code, original code or
// Id equals it; with `soloId` (a product chosen in the search) the Id alone.
std::optional<ProductoCompra> buscarProductoCompra(const QSqlDatabase& db, const QString& codigo,
                                                   bool soloId);

// The cost the cost box offers for a product: its stored cost without the tax.
vt::Money costoSinImpuestos(const ProductoCompra& p, double confIva);

// A new line from the looked-up product, the typed quantity and unit cost; its
// prices are the product's, with tax when the capture's prices include it.
LineaCompra nuevaLinea(const ProductoCompra& p, double cantidad, vt::Money costo, const Compra& compra);

DatosCosteo datosCosteo(const QSqlDatabase& db, const QString& producto);
// Real costs, suggestions and totals of every line with the capture's current
// percentages; a discount above 100 becomes 0 first. With automatic prices the
// suggestions become the prices.
void calcularCompra(Compra& compra, const std::function<DatosCosteo(const QString&)>& datos);
void calcularCompra(const QSqlDatabase& db, Compra& compra);

// Posts the capture in one transaction: the header, a line per line, each
// product's stock, cost, prices and last purchase date, the payable of a credit
// purchase, and the deletion of the draft it was loaded from (`borrador`, when
// not empty). Returns the purchase number. Throws vt::BusinessError when the
// supplier or the invoice number is missing or a price is not a number, and with
// mensajeCompraGuardadaTomada() when the draft is no longer there (another
// workstation posted or deleted it first); nothing is written then, nor when the
// database fails.
qint64 procesarCompra(const QSqlDatabase& db, const Compra& compra, qint64 usuario,
                      const QString& borrador = {});

// The voucher's rows: every line of the purchase with its header, the supplier's
// name and the product's columns. Bind :compra.
QString consultaComprobante();
// The voucher's currency columns.
QStringList columnasDineroComprobante();

// Drafts.
bool existeCompraGuardada(const QSqlDatabase& db, const QString& nombre);
// Stores the capture's lines under the name, replacing the draft's rows if it
// exists, in one transaction. A capture without lines stores nothing.
void guardarCompra(const QSqlDatabase& db, const QString& nombre, const Compra& compra);
// The drafts' names, in order.
QStringList comprasGuardadas(const QSqlDatabase& db);
// The draft's header and lines (with each product's codes, name and brand; a
// product no longer in the catalogue leaves them empty). Totals not worked out.
// None when no row has the name.
std::optional<Compra> abrirCompraGuardada(const QSqlDatabase& db, const QString& nombre);
void borrarCompraGuardada(const QSqlDatabase& db, const QString& nombre);
// The message for a draft that another workstation posted or deleted.
QString mensajeCompraGuardadaTomada();

} // namespace purchasing
