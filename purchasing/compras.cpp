/*
 * Captures supplier purchases: finding products and suppliers, working out costs, suggested prices
 * and totals, posting a purchase, and keeping named drafts. calcularCompra fills each line's
 * costoReal and sugerido and the capture's totals, and procesarCompra writes those values as they
 * are, so costing has to run before posting. Drafts are only rows in TblTmp_ComprasGuardadas that
 * share a name, compared without regard to case. Every save, delete or post of a draft first takes
 * the name's lock inside its transaction. The first two price levels are handled as doubles and
 * the last three as Money, both when reading and when writing.
 */
#include "purchasing/compras.h"

#include "inventory/product_search.h"
#include "platform/clock.h"
#include "platform/db/dialect.h"
#include "platform/db/locks.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/errors.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

using namespace Qt::StringLiterals;
using vt::Money;
using vt::db::Query;

namespace purchasing {

namespace {

// Thrown by both procesarCompra and guardarCompra when any of a line's five prices is empty.
const QString kFaltanDatos = u"Faltan datos o datos incorrectos, por favor intentalo de nuevo, gracias"_s;

// Precio3 to Precio5 of the catalogue are currency; Precio1 and Precio2 double.
bool precioEsDinero(int nivel) {
    // `nivel` is zero-based. Levels 0 and 1 are Precio1 and Precio2, so 2 (Precio3) is the first
    // currency level.
    return nivel >= 2;
}

double precioLeido(const QVariant& v, int nivel) {
    if (v.isNull())
        return 0;
    // A NULL column reads as 0. Currency levels are stored as integer units and go through
    // Money::fromUnits; the others are read as a plain double.
    return precioEsDinero(nivel) ? Money::fromUnits(v.toLongLong()).toDouble() : v.toDouble();
}

QVariant campo(const QSqlQuery& q, const QString& nombre) {
    const int i = q.record().indexOf(nombre);
    // A column that is not in the result reads as an empty QVariant, so leerProducto can read from
    // both the view query and the search query.
    return i < 0 ? QVariant() : q.value(i);
}

ProductoCompra leerProducto(const QSqlQuery& q) {
    ProductoCompra p;
    const auto txt = [&](const QString& c) { return campo(q, c).toString(); };
    p.id = txt(u"id"_s);
    p.parte = txt(u"parte"_s);
    p.marca = txt(u"marca"_s);
    p.modelo = txt(u"modelo"_s);
    p.ano = txt(u"ano"_s);
    p.codigoParte = txt(u"codigoparte"_s);
    p.codigoOriginal = txt(u"codigooriginal"_s);
    p.codigoDeBarras = txt(u"CodigoDeBarras"_s);
    p.marcaProducto = txt(u"NomMarcaProd"_s);
    p.moneda = txt(u"moneda"_s);
    // An empty location column leaves two dashes side by side, for example "A--3".
    p.ubicacion = txt(u"bodega_linea"_s) + u'-' + txt(u"bodega_anaquel"_s) + u'-' + txt(u"bodega_nivel"_s);
    // Any nonzero IVA value marks the product as exempt.
    p.exento = campo(q, u"IVA"_s).toLongLong() != 0;
    p.costo1 = campo(q, u"costo1"_s).toDouble();
    for (int k = 0; k < 5; ++k)
        p.precio[k] = precioLeido(campo(q, u"precio"_s + QString::number(k + 1)), k);
    return p;
}

double factorIva(bool exento, double iva) {
    // An exempt product is taxed at 0 percent; any other product takes the capture's percentage.
    return exento ? 0.0 : iva;
}

// A draft has no row of its own: two workstations writing one name take turns on
// the name itself, so that its rows are always one clerk's.
void tomarNombre(const QSqlDatabase& db, const QString& nombre) {
    // The name is case-folded, so "Enero" and "ENERO" take the same key. This matches the
    // case-insensitive comparisons used by the deletes and reads.
    vt::db::lockKey(db, u"TblTmp_ComprasGuardadas:"_s + nombre.toCaseFolded());
}

// Deletes the draft's rows; how many there were.
int borrarFilasGuardadas(const QSqlDatabase& db, const QString& nombre) {
    Query q(db, u"DELETE FROM TblTmp_ComprasGuardadas WHERE "_s +
                    vt::db::Dialect(db).equalsCi(u"Nombre"_s, u"nombre"_s));
    q.bind(u"nombre"_s, nombre).exec();
    // The count is read before finish(). procesarCompra takes 0 to mean that the draft is already
    // gone.
    const int filas = q.rowsAffected();
    q.finish();
    return filas;
}

} // namespace

QString ProductoCompra::descripcion() const {
    return parte + u' ' + marca + u' ' + modelo + u' ' + ano;
}

QList<QPair<QString, qint64>> proveedoresCompra(const QSqlDatabase& db) {
    QList<QPair<QString, qint64>> out;
    Query q(db, u"SELECT COALESCE(Nombre, ''), Id FROM tblcat_proveedores ORDER BY "_s +
                    vt::db::nameOrder(u"Nombre"_s));
    q.exec();
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toLongLong()});
    return out;
}

int diasCredito(const QSqlDatabase& db, qint64 proveedor) {
    return Query(db, u"SELECT DiasCredito FROM tblcat_proveedores WHERE Id = :proveedor"_s)
        .bind(u"proveedor"_s, proveedor)
        .scalar()
        .toInt();
}

QDateTime fechaDePago(const QDateTime& fecha, int dias) {
    return fecha.addDays(dias);
}

std::optional<ProductoCompra> buscarProductoCompra(const QSqlDatabase& db, const QString& codigo,
                                                   bool soloId) {
    // Both paths use only the first row found.
    if (soloId) {
        Query q(db, u"SELECT * FROM view_partes3 WHERE id = :id"_s);
        q.bind(u"id"_s, codigo).exec();
        if (!q.next())
            return std::nullopt;
        return leerProducto(q.raw());
    }
    QSqlQuery q = inventory::ProductSearch(db).byCode(codigo, true);
    if (!q.next())
        return std::nullopt;
    return leerProducto(q);
}

Money costoSinImpuestos(const ProductoCompra& p, double confIva) {
    const Money costo = Money::fromDouble(p.costo1);
    // For example, with confIva 16, a stored cost of 116 is divided by 1.16 and becomes 100. An
    // exempt product's cost is returned unchanged.
    return p.exento ? costo : costo.dividedBy(1.0 + confIva / 100.0, 4);
}

LineaCompra nuevaLinea(const ProductoCompra& p, double cantidad, Money costo, const Compra& compra) {
    LineaCompra l;
    l.producto = p.id;
    l.codigoParte = p.codigoParte;
    l.codigoOriginal = p.codigoOriginal;
    l.codigoDeBarras = p.codigoDeBarras;
    l.parte = p.parte;
    l.marca = p.marcaProducto;
    l.moneda = p.moneda;
    l.ubicacion = p.ubicacion;
    l.cantidad = cantidad;
    l.costo = costo.rounded(2);
    // Tax is added only when the capture's prices include it and the product is not exempt. For
    // example, a price of 100 with iva 16 becomes 116; an exempt product keeps 100.
    const double t = compra.preciosConImpuestos ? factorIva(p.exento, compra.iva) : 0.0;
    for (int k = 0; k < 5; ++k)
        l.precio[k] = Money::fromDouble(p.precio[k]).times(1.0 + t / 100.0, 2);
    return l;
}

DatosCosteo datosCosteo(const QSqlDatabase& db, const QString& producto) {
    QString margenes;
    // Builds five margin columns. Each uses the product's percentage when it is above 0, otherwise
    // the family's; a product without a family gets 0 through the LEFT JOIN and COALESCE.
    for (int k = 1; k <= 5; ++k)
        margenes += u", CASE WHEN p.Precio%1Porcentaje > 0 THEN p.Precio%1Porcentaje "
                    "ELSE COALESCE(f.Precio%1Porcentaje, 0) END"_s.arg(k);
    Query q(db, u"SELECT p.IVA"_s + margenes +
                    u" FROM tblcat_productos p LEFT JOIN tblcat_familias f ON f.Id = p.Familia "
                    "WHERE p.Id = :id"_s);
    q.bind(u"id"_s, producto).exec();
    DatosCosteo d;
    // A product that is not found keeps the defaults: taxed, and every margin 0.
    if (!q.next())
        return d;
    d.exento = q.value(0).toLongLong() != 0;
    for (int k = 0; k < 5; ++k)
        d.margen[k] = q.value(k + 1).toDouble();
    return d;
}

void calcularCompra(Compra& compra, const std::function<DatosCosteo(const QString&)>& datos) {
    // The reset is written back into the capture, so the screen and any later posting see 0.
    if (compra.descuento > 100)
        compra.descuento = 0;
    const double D = compra.descuento;
    // The totals are zeroed first so that calling this again does not add onto the earlier
    // results.
    compra.subtotal = {};
    compra.totalIva = {};
    compra.totalDescuento = {};
    for (LineaCompra& l : compra.lineas) {
        const DatosCosteo d = datos(l.producto);
        const double t = factorIva(d.exento, compra.iva);

        Money s = l.totalFactura();
        // The discount comes off the line's invoice amount, and tax is then charged on what is
        // left.
        const Money desc = s.percentOf(D);
        compra.totalDescuento += desc;
        s -= desc;
        compra.subtotal += s;
        compra.totalIva += s.percentOf(t);

        // Traced with cost 100, descuento 10, iva 16 and incremental 5: 100 becomes 90, then
        // 104.40, then 109.62.
        Money c = l.costo;
        c -= c.percentOf(D);
        c += c.percentOf(t);
        c = c.times(1.0 + compra.incremental / 100.0);
        l.costoReal = c.rounded(2);

        // Taking the tax back out gives the base: 109.62 / 1.16 = 94.50. With a margin of 30 the
        // suggestion is 122.85; when prices include tax it becomes 142.51 after the multiply and
        // rounding.
        const Money b = c.dividedBy(1.0 + t / 100.0);
        for (int k = 0; k < 5; ++k) {
            Money sug = b + b.percentOf(d.margen[k]);
            if (compra.preciosConImpuestos)
                sug = sug.times(1.0 + t / 100.0);
            l.sugerido[k] = sug.rounded(2);
            // Automatic prices overwrite the typed prices, including empty ones, so that posting
            // no longer finds a missing price.
            if (compra.preciosAutomaticos)
                l.precio[k] = l.sugerido[k];
        }
    }
}

void calcularCompra(const QSqlDatabase& db, Compra& compra) {
    // Runs one catalogue query per line, each time it is called.
    calcularCompra(compra, [&db](const QString& id) { return datosCosteo(db, id); });
}

qint64 procesarCompra(const QSqlDatabase& db, const Compra& compra, qint64 usuario, const QString& borrador) {
    // These checks run before the transaction opens, so a refusal writes nothing.
    if (!compra.proveedor || compra.factura.isEmpty())
        throw vt::BusinessError(u"Por favor selecciona un proveedor y número de factura"_s);
    for (const LineaCompra& l : compra.lineas)
        for (const auto& p : l.precio)
            if (!p)
                throw vt::BusinessError(kFaltanDatos);

    // One timestamp serves the header, every line and each product's date of last purchase.
    const QDateTime ahora = vt::clock::now();
    vt::db::Transaction tx(db);
    // The draft is taken first: of two workstations posting it, the second finds
    // it gone and posts nothing.
    if (!borrador.isEmpty()) {
        // A second workstation posting the same draft waits on the lock until the first one
        // commits. It then deletes 0 rows and throws, leaving without commit.
        tomarNombre(db, borrador);
        if (borrarFilasGuardadas(db, borrador) == 0)
            throw vt::BusinessError(mensajeCompraGuardadaTomada());
    }
    // The supplier goes into the Cliente column. The returned Id links each line (Saldo) and the
    // payable (Compra) to this header.
    const qint64 id =
        Query(db,
              u"INSERT INTO tblctrl_saldoscompras (Fecha, Cliente, Usuario, Credito, Subtotal, IVA, Total, "
              "Descuento, Factura) VALUES (:fecha, :proveedor, :usuario, :credito, :subtotal, :iva, :total, "
              ":descuento, :factura) RETURNING Id"_s)
            .bind(u"fecha"_s, ahora)
            .bind(u"proveedor"_s, *compra.proveedor)
            .bind(u"usuario"_s, usuario)
            .bind(u"credito"_s, compra.credito)
            .bind(u"subtotal"_s, compra.subtotal)
            .bind(u"iva"_s, compra.totalIva)
            .bind(u"total"_s, compra.total())
            .bind(u"descuento"_s, compra.totalDescuento)
            .bind(u"factura"_s, compra.factura)
            .insertReturningId();

    // The three statements are prepared once and rebound on each pass of their loops.
    Query linea(db, u"INSERT INTO tblctrl_kardexcompras (Producto, Cantidad, Costo, Precio, Fecha, Saldo, "
                    "Factura) VALUES (:producto, :cantidad, :costo, :precio, :fecha, :saldo, :factura)"_s);
    Query exento(db, u"SELECT IVA FROM tblcat_productos WHERE Id = :id"_s);
    Query producto(db, u"UPDATE tblcat_productos SET FechaUltCompra = :hoy, Precio1 = :p1, Precio2 = :p2, "
                       "Precio3 = :p3, Precio4 = :p4, Precio5 = :p5, Existencia = COALESCE(Existencia, 0) + "
                       ":cantidad, Costo1 = :costo WHERE Id = :id"_s);
    // Kardex Precio holds the real cost times the quantity, not a sale price.
    for (const LineaCompra& l : compra.lineas)
        linea.bind(u"producto"_s, l.producto)
            .bind(u"cantidad"_s, l.cantidad)
            .bind(u"costo"_s, l.costoReal)
            .bind(u"precio"_s, l.costoReal.times(l.cantidad))
            .bind(u"fecha"_s, ahora)
            .bind(u"saldo"_s, id)
            .bind(u"factura"_s, compra.factura)
            .exec();

    // Products are written in the order of their Ids, as every rule that moves
    // several products' stock does, so that two workstations never wait for each other.
    QList<const LineaCompra*> porProducto;
    for (const LineaCompra& l : compra.lineas)
        porProducto.append(&l);
    // Ids are compared as text, so "10" comes before "9". That order is still the same on every
    // workstation.
    std::stable_sort(porProducto.begin(), porProducto.end(),
                     [](const LineaCompra* a, const LineaCompra* b) { return a->producto < b->producto; });
    for (const LineaCompra* pl : std::as_const(porProducto)) {
        const LineaCompra& l = *pl;
        double divisor = 1.0;
        if (compra.preciosConImpuestos) {
            // The exempt flag is read again from the catalogue here, rather than taken from the
            // costing data.
            const bool esExento = exento.bind(u"id"_s, l.producto).scalar().toLongLong() != 0;
            divisor += factorIva(esExento, compra.iva) / 100.0;
        }
        producto.bind(u"hoy"_s, ahora.date()).bind(u"cantidad"_s, l.cantidad).bind(u"id"_s, l.producto);
        producto.bind(u"costo"_s, l.costoReal.toDouble());
        for (int k = 0; k < 5; ++k) {
            // The check at the top guarantees that each price is present. When prices include tax
            // it is removed before storing; for example, 116 with iva 16 is stored as 100.
            const Money p = l.precio[k]->dividedBy(divisor);
            const QString nombre = u"p"_s + QString::number(k + 1);
            // Precio3 to Precio5 are bound as Money, and Precio1 and Precio2 as doubles, matching
            // how precioLeido reads them.
            if (precioEsDinero(k))
                producto.bind(nombre, p);
            else
                producto.bind(nombre, p.toDouble());
        }
        producto.exec();
    }
    // The prepared statements are released before the commit.
    linea.finish();
    exento.finish();
    producto.finish();

    if (compra.credito) {
        // The payable opens with its balance equal to the rounded total and nothing paid.
        const Money cantidad = compra.total().rounded(2);
        Query(db, u"INSERT INTO tblctrl_cuentasxpagar (Proveedor, Documento, Compra, Cantidad, Saldo, Fecha, "
                  "FechaVencimiento, Pagado, Status) VALUES (:proveedor, :documento, :compra, :cantidad, "
                  ":saldo, :fecha, :vence, 0, :status)"_s)
            .bind(u"proveedor"_s, *compra.proveedor)
            .bind(u"documento"_s, compra.factura)
            .bind(u"compra"_s, id)
            .bind(u"cantidad"_s, cantidad)
            .bind(u"saldo"_s, cantidad)
            .bind(u"fecha"_s, compra.fecha)
            .bind(u"vence"_s, compra.fechaPago)
            .bind(u"status"_s, u"Nota sin pago"_s)
            .exec();
    }
    tx.commit();
    return id;
}

QString consultaComprobante() {
    // Quoted aliases keep the names' case for the report's fields. :compra selects a single
    // purchase's lines.
    return u"SELECT A.Id AS \"C.A.id\", A.Fecha AS \"C.A.Fecha\", A.Factura AS \"C.A.Factura\", "
           "B.Id AS \"C.B.id\", B.Fecha AS \"C.B.Fecha\", B.Factura AS \"C.B.Factura\", D.id AS \"D.id\", "
           "A.Producto AS \"Producto\", A.Cantidad AS \"Cantidad\", A.Precio AS \"Precio\", "
           "A.Costo AS \"Costo\", A.Cancelado AS \"Cancelado\", A.Saldo AS \"Saldo\", "
           "B.Cliente AS \"Cliente\", B.Total AS \"Total\", B.Tipo AS \"Tipo\", B.Usuario AS \"Usuario\", "
           "B.Credito AS \"Credito\", B.Subtotal AS \"Subtotal\", B.IVA AS \"IVA\", "
           "B.Descuento AS \"Descuento\", "
           "(SELECT Z.Nombre FROM tblcat_proveedores Z WHERE Z.Id = B.Cliente) AS \"CompraNomProveedor\", "
           "D.precio1, D.marcaid, D.modeloid, D.marca, D.modelo, D.ano, D.anodesplegado, D.minimo, "
           "D.maximo, D.costo1, D.parte, D.familiaid, D.NomFam AS \"NomFam\", D.existencia, D.moneda, "
           "D.Uni AS \"Uni\", D.codigoparte, D.CodigoOriginal AS \"CodigoOriginal\", "
           "D.CodigoDeBarras AS \"CodigoDeBarras\", D.Ubicacion AS \"Ubicacion\", "
           "D.proveedor AS \"Proveedor\", D.NomProveedor AS \"NomProveedor\", D.MarcaProd AS \"MarcaProd\" "
           "FROM tblctrl_kardexcompras A LEFT JOIN tblctrl_saldoscompras B ON A.Saldo = B.Id "
           "LEFT JOIN view_productos D ON D.id = A.Producto "
           "WHERE A.Saldo = :compra ORDER BY A.Id"_s;
}

QStringList columnasDineroComprobante() {
    return {u"Precio"_s, u"Costo"_s, u"Total"_s, u"Subtotal"_s, u"IVA"_s, u"Descuento"_s};
}

bool existeCompraGuardada(const QSqlDatabase& db, const QString& nombre) {
    // The name is compared without regard to case, the same way the deletes compare it.
    return Query(db, u"SELECT COUNT(*) FROM TblTmp_ComprasGuardadas WHERE "_s +
                         vt::db::Dialect(db).equalsCi(u"Nombre"_s, u"nombre"_s))
               .bind(u"nombre"_s, nombre)
               .scalar()
               .toLongLong() > 0;
}

void guardarCompra(const QSqlDatabase& db, const QString& nombre, const Compra& compra) {
    // Prices are checked before the transaction opens, so a refusal leaves any existing draft
    // untouched.
    for (const LineaCompra& l : compra.lineas)
        for (const auto& p : l.precio)
            if (!p)
                throw vt::BusinessError(kFaltanDatos);
    vt::db::Transaction tx(db);
    tomarNombre(db, nombre);
    // The old rows are always deleted. A capture without lines therefore removes a draft of the
    // same name and writes nothing in its place.
    borrarFilasGuardadas(db, nombre);
    Query q(db,
            u"INSERT INTO TblTmp_ComprasGuardadas (Nombre, Proveedor, Factura, Credito, Fecha, FechaPago, "
            "Incremental, Descuento, Iva, PreciosCImpuestos, PreciosAutomaticos, Producto, Cantidad, Costo, "
            "Precio1, Precio2, Precio3, Precio4, Precio5) VALUES (:nombre, :proveedor, :factura, :credito, "
            ":fecha, :fechapago, :incremental, :descuento, :iva, :cimp, :auto, :producto, :cantidad, "
            ":costo, :p1, :p2, :p3, :p4, :p5)"_s);
    // There is no header table, so every row repeats the capture's header fields;
    // abrirCompraGuardada keeps the last row's.
    for (const LineaCompra& l : compra.lineas) {
        q.bind(u"nombre"_s, nombre);
        // A capture without a supplier stores NULL, which abrirCompraGuardada turns back into no
        // supplier.
        if (compra.proveedor)
            q.bind(u"proveedor"_s, *compra.proveedor);
        else
            q.bindNull(u"proveedor"_s);
        q.bind(u"factura"_s, compra.factura)
            .bind(u"credito"_s, compra.credito)
            .bind(u"fecha"_s, compra.fecha)
            .bind(u"fechapago"_s, compra.fechaPago)
            .bind(u"incremental"_s, compra.incremental)
            .bind(u"descuento"_s, compra.descuento)
            .bind(u"iva"_s, compra.iva)
            .bind(u"cimp"_s, compra.preciosConImpuestos)
            .bind(u"auto"_s, compra.preciosAutomaticos)
            .bind(u"producto"_s, l.producto)
            .bind(u"cantidad"_s, l.cantidad)
            .bind(u"costo"_s, l.costo);
        for (int k = 0; k < 5; ++k)
            q.bind(u"p"_s + QString::number(k + 1), *l.precio[k]);
        q.exec();
    }
    q.finish();
    tx.commit();
}

QStringList comprasGuardadas(const QSqlDatabase& db) {
    QStringList out;
    // Each stored spelling appears once, in the database's own order.
    Query q(db, u"SELECT DISTINCT Nombre FROM TblTmp_ComprasGuardadas ORDER BY Nombre"_s);
    q.exec();
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// ORDER BY g.Id returns the lines in the order they were saved. The LEFT JOINs leave a product's
// codes empty when it is missing from the catalogue.
std::optional<Compra> abrirCompraGuardada(const QSqlDatabase& db, const QString& nombre) {
    Query q(db, u"SELECT g.*, p.CodigoParte AS PCodigoParte, p.CodigoOriginal AS PCodigoOriginal, "
                "p.CodigoDeBarras AS PCodigoDeBarras, p.Parte AS PParte, p.Moneda AS PMoneda, "
                "mp.Marca AS PMarca FROM TblTmp_ComprasGuardadas g "
                "LEFT JOIN tblcat_productos p ON p.Id = g.Producto "
                "LEFT JOIN tblcat_MarcasProductos mp ON mp.Id = p.MarcaProducto "
                "WHERE "_s +
                    vt::db::Dialect(db).equalsCi(u"g.Nombre"_s, u"nombre"_s) + u" ORDER BY g.Id"_s);
    q.bind(u"nombre"_s, nombre).exec();
    // The result stays empty when no row matches the name, so the caller gets none.
    std::optional<Compra> c;
    while (q.next()) {
        if (!c)
            c.emplace();
        LineaCompra l;
        l.producto = q.text(u"Producto"_s);
        l.codigoParte = q.text(u"PCodigoParte"_s);
        l.codigoOriginal = q.text(u"PCodigoOriginal"_s);
        l.codigoDeBarras = q.text(u"PCodigoDeBarras"_s);
        l.parte = q.text(u"PParte"_s);
        l.marca = q.text(u"PMarca"_s);
        l.moneda = q.text(u"PMoneda"_s);
        l.cantidad = q.real(u"Cantidad"_s);
        l.costo = q.money(u"Costo"_s);
        for (int k = 0; k < 5; ++k)
            l.precio[k] = q.money(u"Precio"_s + QString::number(k + 1));
        c->lineas.append(l);
        // The header is the last row's.
        if (q.isNull(u"Proveedor"_s))
            c->proveedor.reset();
        else
            c->proveedor = q.integer(u"Proveedor"_s);
        c->factura = q.text(u"Factura"_s);
        c->credito = q.flag(u"Credito"_s);
        c->fecha = q.dateTime(u"Fecha"_s);
        c->fechaPago = q.dateTime(u"FechaPago"_s);
        c->incremental = q.real(u"Incremental"_s);
        c->descuento = q.real(u"Descuento"_s);
        c->iva = q.real(u"Iva"_s);
        c->preciosConImpuestos = q.flag(u"PreciosCImpuestos"_s);
        c->preciosAutomaticos = q.flag(u"PreciosAutomaticos"_s);
    }
    return c;
}

void borrarCompraGuardada(const QSqlDatabase& db, const QString& nombre) {
    vt::db::Transaction tx(db);
    // This takes the same lock as guardarCompra and procesarCompra, so a delete never runs between
    // another workstation's delete and its reinsert of the same name.
    tomarNombre(db, nombre);
    borrarFilasGuardadas(db, nombre);
    tx.commit();
}

QString mensajeCompraGuardadaTomada() {
    return u"La compra guardada ya fue registrada o eliminada por otra estación, gracias"_s;
}

} // namespace purchasing
