/*
 * Runs the sales reports. Each function builds its SQL as text and gets the period bound by
 * enPeriodo (:f1 and :f2, and :usuario when a user is chosen). correr then turns each executed
 * query into a named dataset and passes the columns listed as dinero. ventasPorDia builds several
 * datasets over the same period and user. detalleNotas can narrow each SELECT to the columns its
 * template reads; columnasUsadas finds those in the template text, looking for the names that
 * datasetsDetalleNotas returns. The plantilla functions give the template that matches each
 * choice.
 */
#include "reports/ventas.h"

#include "platform/db/dialect.h"
#include "platform/money.h"
#include "reports/consultas.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QSqlRecord>

using namespace Qt::StringLiterals;
using vt::Money;

namespace reports {
namespace {

// The dinero columns of a note row; kDineroLinea adds those that only a sale line has.
const QStringList kDineroNota{u"Total"_s,  u"Efectivo"_s,       u"Tarjeta"_s,
                              u"Cheque"_s, u"EfectivoPagado"_s, u"Cambio"_s};
const QStringList kDineroLinea{u"Precio"_s, u"Costo"_s};

// A whole number taken from a moment's text "yyyy-MM-dd HH:mm:ss" (or a day's).
QString parteFecha(const vt::db::Dialect& d, const QString& columna, int desde, int largo) {
    // SUBSTR counts from 1, so (1, 4) is the year, (6, 2) the month and (9, 2) the day. The cast
    // to INTEGER turns "07" into 7.
    return u"CAST(SUBSTR(%1, %2, %3) AS INTEGER)"_s.arg(d.toText(columna)).arg(desde).arg(largo);
}

// Every query of this file that filters by period is built here, so :f1, :f2 and :usuario are
// always bound in one way.
vt::db::Query enPeriodo(const QSqlDatabase& db, const QString& sql, const Periodo& periodo,
                        qint64 usuario = 0) {
    vt::db::Query q(db, sql);
    // Read once, in order: the driver keeps no second copy of a long period's rows.
    q.raw().setForwardOnly(true);
    // The two bounds come from rangeStart of the first day and rangeEnd of the last, and every
    // caller compares them with BETWEEN.
    q.bind(u"f1"_s, vt::db::rangeStart(periodo.del)).bind(u"f2"_s, vt::db::rangeEnd(periodo.al));
    // User 0 means every user. No :usuario is bound then, which matches delPeriodo: it writes no
    // user condition for 0.
    if (usuario != 0)
        q.bind(u"usuario"_s, usuario);
    return q;
}

// Takes the query by value, so callers hand over the one enPeriodo built, usually with std::move.
vt::report::DatasetPtr correr(const QString& name, vt::db::Query q, const QStringList& dinero = {}) {
    q.exec();
    return fromQuery(name, q, dinero);
}

// The period's rows of `alias`, and only the user's when one is chosen.
QString delPeriodo(const QString& alias, qint64 usuario) {
    // BETWEEN includes both bounds, so rows on the first and the last day of the period are
    // counted.
    QString sql = alias + u".Fecha BETWEEN :f1 AND :f2"_s;
    if (usuario != 0)
        sql += u" AND "_s + alias + u".Usuario = :usuario"_s;
    return sql;
}

// The texts every note row carries, bound rather than written into the statement.
vt::db::Query& textosNota(vt::db::Query& q) {
    // Binds all three texts, so it fits only a statement that uses both nomCliente and tipoPago,
    // as the invoice query does.
    q.bind(u"publico"_s, u"Publico En General"_s)
        .bind(u"credito"_s, u"Crédito"_s)
        .bind(u"contado"_s, u"Contado"_s);
    return q;
}

QString nomCliente(const QString& alias) {
    // NULLIF turns an empty name into NULL, so a note with an empty client name and a note with no
    // client row both show the :publico text.
    return u"COALESCE(NULLIF("_s + alias + u".Nombre, ''), :publico)"_s;
}

QString tipoPago(const QString& columna) {
    // Any nonzero value counts as credit; only 0 gives the :contado text.
    return u"CASE WHEN "_s + columna + u" <> 0 THEN :credito ELSE :contado END"_s;
}

} // namespace

// All datasets use the same period and user. Notes are filtered on A.Fecha and sale lines on
// K.Fecha.
Datasets ventasPorDia(const QSqlDatabase& db, const Periodo& periodo, qint64 usuario) {
    const vt::db::Dialect d(db);
    const QString notas = delPeriodo(u"A"_s, usuario);
    const QString lineas = delPeriodo(u"K"_s, usuario);
    Datasets sets;
    // The notes are grouped by their day's text ("yyyy-MM-dd", sorted as days are);
    // each day is then split in its numbers, once.
    const QString dia = u"SUBSTR("_s + d.toText(u"A.Fecha"_s) + u", 1, 10)"_s;
    // venta is cast to BIGINT and listed as dinero. numeroclientes counts notes, not distinct
    // clients. Only days that have notes get a row.
    sets << correr(
        u"DSVEntas"_s,
        enPeriodo(db,
                  u"SELECT "_s + parteFecha(d, u"N.dia"_s, 9, 2) + u" AS dia, "_s +
                      parteFecha(d, u"N.dia"_s, 6, 2) + u" AS mes, "_s + parteFecha(d, u"N.dia"_s, 1, 4) +
                      u" AS ano, N.venta, N.numeroclientes, N.Subtotal, N.TotalIVA FROM (SELECT "_s + dia +
                      u" AS dia, CAST(SUM(A.Total) AS BIGINT) AS venta, COUNT(*) AS numeroclientes, "
                      u"SUM(A.Subtotal) AS Subtotal, SUM(A.TotalIVA) AS TotalIVA "
                      u"FROM tblctrl_saldosventas A WHERE "_s +
                      notas + u" GROUP BY "_s + dia + u") N ORDER BY N.dia"_s,
                  periodo, usuario),
        {u"venta"_s});
    // AVG runs over every note of the period and is rounded to a whole amount. With no notes it
    // gives one row with a NULL promedio.
    sets << correr(u"DSVentasPromedio"_s,
                   enPeriodo(db,
                             u"SELECT CAST(ROUND(AVG(A.Total)) AS BIGINT) AS promedio "
                             u"FROM tblctrl_saldosventas A WHERE "_s +
                                 notas,
                             periodo, usuario),
                   {u"promedio"_s});
    // The inner joins leave out lines whose product or family no longer exists. Families with
    // equal totals sort by name.
    sets << correr(u"DSVentasFamilia"_s,
                   enPeriodo(db,
                             u"SELECT F.Familia AS nombre, "_s + sumaDinero(u"K.Precio * K.Cantidad"_s) +
                                 u" AS total FROM tblctrl_kardexventas K "
                                 u"INNER JOIN tblcat_productos P ON P.Id = K.Producto "
                                 u"INNER JOIN tblcat_familias F ON F.Id = P.Familia WHERE "_s +
                                 lineas + u" GROUP BY F.Id, F.Familia ORDER BY total DESC, F.Familia"_s,
                             periodo, usuario),
                   {u"total"_s});
    // The period's lines are summed per product first; the few columns of each
    // product are then read from its tables.
    sets << correr(
        u"DSTop30"_s,
        enPeriodo(db,
                  u"SELECT S.codigo, COALESCE(P.Parte, '') || ' ' || COALESCE(MA.Marca, '') || ' ' || "
                  u"COALESCE(MO.Modelo, '') || ' ' || COALESCE(P.Ano, '') AS producto, S.total, "
                  u"P.CodigoParte AS codigopar, S.SubTotal, P.Existencia AS ExistenciaActual, "
                  u"MP.Marca AS MarcaProd, S.PromPrecio "
                  u"FROM (SELECT K.Producto AS codigo, SUM(K.Cantidad) AS total, "_s +
                      sumaDinero(u"K.Cantidad * K.Precio"_s) +
                      u" AS SubTotal, CAST(ROUND(AVG(K.Precio)) AS BIGINT) AS PromPrecio "
                      u"FROM tblctrl_kardexventas K WHERE "_s +
                      lineas +
                      u" GROUP BY K.Producto) S LEFT JOIN tblcat_productos P ON P.Id = S.codigo "
                      u"LEFT JOIN tblcat_marcas MA ON MA.Id = P.Marca "
                      u"LEFT JOIN tblcat_modelos MO ON MO.Id = P.Modelo "
                      u"LEFT JOIN tblcat_MarcasProductos MP ON MP.Id = P.MarcaProducto "
                      u"ORDER BY S.total DESC, S.codigo"_s,
                  periodo, usuario),
        {u"SubTotal"_s, u"PromPrecio"_s});

    // At most two groups come back: 1 for notes with nonzero Credito and 0 for cash notes.
    vt::db::Query tipos =
        enPeriodo(db,
                  u"SELECT CASE WHEN A.Credito <> 0 THEN 1 ELSE 0 END AS credito, "
                  u"CAST(SUM(A.Total) AS BIGINT) AS venta FROM tblctrl_saldosventas A WHERE "_s +
                      notas + u" GROUP BY CASE WHEN A.Credito <> 0 THEN 1 ELSE 0 END"_s,
                  periodo, usuario);
    tipos.exec();
    QVariant contado, credito;
    while (tipos.next())
        (tipos.integer(u"credito"_s) ? credito : contado) =
            tipos.isNull(u"venta"_s) ? QVariant() : QVariant::fromValue(tipos.money(u"venta"_s));
    // The query is released before the next one runs.
    tipos.finish();
    // The dataset always has two rows, Contado first, whatever order the groups arrived in or
    // whether they exist.
    sets << std::make_shared<vt::report::TableDataset>(
        u"DSContadoCredito"_s, QStringList{u"TipoPago"_s, u"venta"_s},
        QList<QVariantList>{{u"Contado"_s, contado}, {u"Crédito"_s, credito}});

    // Only cash notes (Credito = 0) are summed here, each payment form in its own column.
    sets << correr(u"DSTotalesPagos"_s,
                   enPeriodo(db,
                             u"SELECT CAST(SUM(A.Efectivo) AS BIGINT) AS PagosEfectivo, "
                             u"CAST(SUM(A.Tarjeta) AS BIGINT) AS PagosTarjeta, "
                             u"CAST(SUM(A.Cheque) AS BIGINT) AS PagosCheque FROM tblctrl_saldosventas A "
                             u"WHERE A.Credito = 0 AND "_s +
                                 notas,
                             periodo, usuario),
                   {u"PagosEfectivo"_s, u"PagosTarjeta"_s, u"PagosCheque"_s});
    return sets;
}

// The code is compared case-insensitively with the Id and with three product codes. When several
// products match, ORDER BY Id makes the lowest Id win.
std::optional<ProductoMovimientos> buscarProductoMovimientos(const QSqlDatabase& db, const QString& codigo) {
    const vt::db::Dialect d(db);
    vt::db::Query q(db, u"SELECT Id, Parte FROM tblcat_productos WHERE "_s + d.equalsCi(u"Id"_s, u"c1"_s) +
                            u" OR "_s + d.equalsCi(u"CodigoDeBarras"_s, u"c2"_s) + u" OR "_s +
                            d.equalsCi(u"CodigoParte"_s, u"c3"_s) + u" OR "_s +
                            d.equalsCi(u"CodigoOriginal"_s, u"c4"_s) + u" ORDER BY Id"_s);
    for (const QString& p : {u"c1"_s, u"c2"_s, u"c3"_s, u"c4"_s})
        q.bind(p, codigo);
    q.exec();
    // A code that matches no product gives nullopt rather than an empty ProductoMovimientos.
    if (!q.next())
        return std::nullopt;
    // Only the first row is read; finish then releases the query.
    ProductoMovimientos p{q.text(u"Id"_s), q.text(u"Parte"_s)};
    q.finish();
    return p;
}

// No user is passed to enPeriodo, so only :f1 and :f2 are bound. The product list is bound below
// under the prefix p.
Datasets movimientosPorProducto(const QSqlDatabase& db, const QStringList& productos, const Periodo& periodo,
                                bool compras) {
    const QString tabla = compras ? u"tblctrl_kardexcompras"_s : u"tblctrl_kardexventas"_s;
    // Sales sort by the smallest Nombre among each product's lines (empty when NULL), then by
    // product; purchases sort by product alone.
    const QString orden = compras ? u"K.Producto"_s : u"MIN(COALESCE(K.Nombre, '')), K.Producto"_s;
    // A sale line keeps its unit price; a purchase line keeps its amount (quantity
    // times real cost), so its unit price is Precio / Cantidad.
    const QString total = compras ? u"K.Precio"_s : u"K.Precio * K.Cantidad"_s;
    // For a purchase, Precio 100, Costo 8 and Cantidad 10 give 100 - 8 * 10 = 20. For a sale,
    // Precio 12, Costo 8 and Cantidad 10 give (12 - 8) * 10 = 40.
    const QString ganancia =
        compras ? u"K.Precio - K.Costo * K.Cantidad"_s : u"(K.Precio - K.Costo) * K.Cantidad"_s;
    vt::db::Query q =
        enPeriodo(db,
                  u"SELECT SUM(K.Cantidad) AS vendidos, "_s + sumaDinero(total) + u" AS total, "_s +
                      sumaDinero(ganancia) +
                      u" AS ganancia, K.Producto AS Producto, P.CodigoDeBarras AS CodigoBarras, "
                      u"P.CodigoParte AS CodigoParte, P.Parte AS ParteNom FROM "_s +
                      tabla +
                      u" K LEFT JOIN tblcat_productos P ON P.Id = K.Producto "
                      u"WHERE K.Fecha BETWEEN :f1 AND :f2 AND "_s +
                      enLista(u"K.Producto"_s, u"p"_s, productos.size()) +
                      u" GROUP BY K.Producto, P.CodigoDeBarras, P.CodigoParte, P.Parte ORDER BY "_s + orden,
                  periodo);
    // Must bind exactly the list whose size enLista was given above.
    enlazarLista(q, u"p"_s, productos);
    return {correr(u"DSventasxproducto"_s, std::move(q), {u"total"_s, u"ganancia"_s})};
}

// Each form returns one dataset. Its name and columns match the template that
// plantillaVentasCliente gives for the same form.
Datasets ventasPorCliente(const QSqlDatabase& db, const Periodo& periodo, FormaVentasCliente forma) {
    // Shared client columns under the names the templates read. Ciudad is given twice, as Ciudad
    // and as Localidad.
    const QString datosCliente =
        u"C.Direccion AS DIreccionCompleta, C.Email AS Correo, C.Telefono1 AS Telefono, "
        u"C.NombreFiscal AS RazonSocial, C.RFC AS RFC, C.Colonia AS Colonia, C.Ciudad AS Ciudad, "
        u"C.Estado AS Estado, C.CP AS CP, C.LimiteCredito AS LimiteCredito, C.DiasCredito AS DiasCredito, "
        u"C.Numero AS NumeroExt, C.Numeroint AS NumeroInt, C.Ciudad AS Localidad"_s;
    switch (forma) {
    case FormaVentasCliente::General:
        // Only notes with a client above 0 that exists in tblcat_clientes are counted; the biggest
        // buyers come first.
        return {
            correr(u"FDVentasXCliente"_s,
                   enPeriodo(db,
                             u"SELECT C.Nombre AS Cliente, C.Id AS ClienteId, "
                             u"CAST(SUM(A.Total) AS BIGINT) AS CompraTotal, "_s +
                                 datosCliente +
                                 u" FROM tblctrl_saldosventas A INNER JOIN tblcat_clientes C "
                                 u"ON C.Id = A.Cliente WHERE A.Cliente > 0 AND A.Fecha BETWEEN :f1 AND :f2 "
                                 u"GROUP BY C.Id ORDER BY CompraTotal DESC, C.Id"_s,
                             periodo),
                   {u"CompraTotal"_s, u"LimiteCredito"_s})};
    // The client table drives the LEFT JOIN, so a client with no notes in the period still gets
    // one row, with NULL sumtotal, mes and ano.
    case FormaVentasCliente::Mensual: {
        const vt::db::Dialect d(db);
        return {correr(
            u"DSVentasxMes"_s,
            enPeriodo(db,
                      u"SELECT CAST(SUM(N.Total) AS BIGINT) AS sumtotal, C.Id AS id, N.mes, N.ano, "
                      u"C.Nombre AS ClienteNom, "_s +
                          datosCliente + u" FROM tblcat_clientes C LEFT JOIN (SELECT A.Cliente, A.Total, "_s +
                          parteFecha(d, u"A.Fecha"_s, 6, 2) + u" AS mes, "_s +
                          parteFecha(d, u"A.Fecha"_s, 1, 4) +
                          u" AS ano FROM tblctrl_saldosventas A WHERE A.Fecha BETWEEN :f1 AND :f2) N "
                          u"ON N.Cliente = C.Id GROUP BY C.Id, N.mes, N.ano "
                          u"ORDER BY "_s +
                          vt::db::nameOrder(u"COALESCE(C.Nombre, '')"_s) + u", C.Id, N.ano, N.mes"_s,
                      periodo),
            {u"sumtotal"_s, u"LimiteCredito"_s})};
    }
    // Leaves the switch so that the per-family query after it runs.
    case FormaVentasCliente::PorFamilia:
        break;
    }
    // Total is quantity times cost (K.Costo), not the sale price. Notes whose client does not
    // exist are dropped by the inner join.
    return {correr(
        u"DSPorFamilia"_s,
        enPeriodo(db,
                  u"SELECT "_s + sumaDinero(u"K.Cantidad * K.Costo"_s) +
                      u" AS Total, A.Cliente AS cliente, P.Familia AS Familia, F.Familia AS NomFamilia, "
                      u"C.Nombre AS NomCliente FROM tblctrl_saldosventas A "
                      u"INNER JOIN tblctrl_kardexventas K ON K.Saldo = A.Id "
                      u"INNER JOIN tblcat_clientes C ON C.Id = A.Cliente "
                      u"LEFT JOIN tblcat_productos P ON P.Id = K.Producto "
                      u"LEFT JOIN tblcat_familias F ON F.Id = P.Familia "
                      u"WHERE A.Fecha BETWEEN :f1 AND :f2 "
                      u"GROUP BY A.Cliente, P.Familia, F.Familia, C.Nombre "
                      u"ORDER BY "_s +
                      vt::db::nameOrder(u"COALESCE(F.Familia, '')"_s) + u", "_s +
                      vt::db::nameOrder(u"COALESCE(C.Nombre, '')"_s) + u", A.Cliente"_s,
                  periodo),
        {u"Total"_s})};
}

// General, and any value not listed, give VentasXCliente.
QString plantillaVentasCliente(FormaVentasCliente forma) {
    switch (forma) {
    case FormaVentasCliente::Mensual:
        return u"VentasxClientexMes"_s;
    case FormaVentasCliente::PorFamilia:
        return u"VentasxClientexFamilia"_s;
    case FormaVentasCliente::General:
        break;
    }
    return u"VentasXCliente"_s;
}

// Only datasets whose name occurs in the template get an entry. A name that occurs but has no
// column reference gets an empty set, so only its first column is selected later.
ColumnasUsadas columnasUsadas(const QString& plantilla, const QStringList& datasets) {
    ColumnasUsadas usadas;
    for (const QString& ds : datasets) {
        if (!plantilla.contains(ds, Qt::CaseInsensitive))
            continue;
        // Keys are lower-cased so that detalleNotas, which looks them up with name.toLower(),
        // finds them.
        QSet<QString>& columnas = usadas[ds.toLower()];
        // Dataset."columna" or Dataset.columna, quotes as written or as XML writes them.
        const QRegularExpression re(QRegularExpression::escape(ds) +
                                        u"\\.(?:\"|&quot;)?([A-Za-z0-9_ÁÉÍÓÚÑáéíóúñ]+)"_s,
                                    QRegularExpression::CaseInsensitiveOption);
        // For example, DSPagos.&quot;Saldo&quot; and dspagos.Saldo both add "saldo" to the set of
        // dspagos.
        for (auto it = re.globalMatch(plantilla); it.hasNext();)
            columnas.insert(it.next().captured(1).toLower());
    }
    return usadas;
}

Datasets detalleNotas(const QSqlDatabase& db, const Periodo& periodo, bool detallado,
                      const ColumnasUsadas& usadas) {
    // The columns of a dataset: every one, or those its template reads and the
    // first (the Id, so that a dataset read for its rows alone still has one).
    const auto columnas = [&](const QString& name, const QList<std::pair<QString, QString>>& todas) {
        // A dataset with no entry in usadas keeps every column.
        const auto lista = usadas.constFind(name.toLower());
        QStringList select;
        for (const auto& [alias, expr] : todas)
            if (lista == usadas.constEnd() || lista->contains(alias.toLower()) || select.isEmpty())
                select << (expr == alias ? expr : expr + u" AS "_s + alias);
        return select.join(u", "_s);
    };
    // Every column of a table under its own name, as "A.*" lists them.
    const auto deTabla = [&](const QString& alias, const QString& tabla) {
        QList<std::pair<QString, QString>> out;
        // (in lower case: PostgreSQL's catalogue holds the names unquoted tables were given so)
        const QSqlRecord rec = db.record(tabla.toLower());
        for (int i = 0; i < rec.count(); ++i)
            out.append({rec.fieldName(i), alias + u'.' + rec.fieldName(i)});
        return out;
    };
    // A dataset the template never names cannot show a row: its columns alone.
    const auto sinFilas = [&](const QString& name) {
        // An empty usadas means no narrowing was asked for, so every dataset returns rows.
        // Otherwise a dataset missing from usadas gets 1 = 0 and returns its columns with no rows.
        return usadas.isEmpty() || usadas.contains(name.toLower()) ? QString() : u" AND 1 = 0"_s;
    };
    // Each text is bound only when its placeholder is still in the SQL after the columns were
    // narrowed. :contado goes with :credito because tipoPago uses both.
    const auto conTextos = [](vt::db::Query& q, const QString& sql) -> vt::db::Query& {
        if (sql.contains(u":publico"_s))
            q.bind(u"publico"_s, u"Publico En General"_s);
        if (sql.contains(u":credito"_s))
            q.bind(u"credito"_s, u"Crédito"_s).bind(u"contado"_s, u"Contado"_s);
        return q;
    };
    // A note row has every column of its table, plus the client's name, the payment type and the
    // user's name, in date then Id order.
    const auto notas = [&](const QString& name, const QString& tabla, const QString& condicion) {
        const QString sql =
            u"SELECT "_s +
            columnas(name, deTabla(u"A"_s, tabla) +
                               QList<std::pair<QString, QString>>{{u"NomCliente"_s, nomCliente(u"C"_s)},
                                                                  {u"TipoPago"_s, tipoPago(u"A.Credito"_s)},
                                                                  {u"NomUsuario"_s, u"U.Nombre"_s}}) +
            u" FROM "_s + tabla +
            u" A LEFT JOIN tblcat_clientes C ON C.Id = A.Cliente "
            u"LEFT JOIN tblcat_usuarios U ON U.Id = A.Usuario "
            u"WHERE A.Fecha BETWEEN :f1 AND :f2"_s +
            condicion + sinFilas(name) + u" ORDER BY A.Fecha, A.Id"_s;
        vt::db::Query q = enPeriodo(db, sql, periodo);
        return correr(name, std::move(conTextos(q, sql)), kDineroNota);
    };
    const auto lineas = [&](const QString& name, const QString& kardex, const QString& saldos,
                            const QString& condicion, const QString& cliente) {
        // The line's own columns come first. The note's columns follow under their own names, and
        // then those that carry a Nota suffix, such as FechaNota and UsuarioNota, since the line
        // has Fecha and Usuario columns too.
        QList<std::pair<QString, QString>> todas = deTabla(u"K"_s, kardex);
        for (const QString& c :
             {u"Cliente"_s, u"Total"_s, u"Subtotal"_s, u"Efectivo"_s, u"Tarjeta"_s, u"Cheque"_s,
              u"EfectivoPagado"_s, u"Cambio"_s, u"Factura"_s, u"FechaFactura"_s, u"ClienteFactura"_s,
              u"Tipo"_s, u"TipoIVA"_s, u"NoDocumento"_s})
            todas.append({c, u"A."_s + c});
        todas += QList<std::pair<QString, QString>>{{u"FechaNota"_s, u"A.Fecha"_s},
                                                    {u"UsuarioNota"_s, u"A.Usuario"_s},
                                                    {u"CreditoNota"_s, u"A.Credito"_s},
                                                    {u"TotalIVANota"_s, u"A.TotalIVA"_s},
                                                    {u"IvaNota"_s, u"A.Iva"_s},
                                                    {u"VendedorNota"_s, u"A.Vendedor"_s},
                                                    {u"NomCliente"_s, nomCliente(u"C"_s)},
                                                    {u"TipoPago"_s, tipoPago(u"A.Credito"_s)},
                                                    {u"CodBarras"_s, u"P.CodigoDeBarras"_s},
                                                    {u"CodParte"_s, u"P.CodigoParte"_s},
                                                    {u"CodOriginal"_s, u"P.CodigoOriginal"_s}};
        const QString sql = u"SELECT "_s + columnas(name, todas) + u" FROM "_s + kardex +
                            u" K INNER JOIN "_s + saldos +
                            u" A ON A.Id = K.Saldo LEFT JOIN tblcat_clientes C ON C.Id = A."_s + cliente +
                            u" LEFT JOIN tblcat_productos P ON P.Id = K.Producto "
                            u"WHERE A.Fecha BETWEEN :f1 AND :f2"_s +
                            condicion + sinFilas(name) + u" ORDER BY K.Fecha, K.Id"_s;
        vt::db::Query q = enPeriodo(db, sql, periodo);
        return correr(name, std::move(conTextos(q, sql)), kDineroNota + kDineroLinea);
    };
    // A note with a NULL or 0 Factura counts as not invoiced.
    const QString sinFactura = u" AND COALESCE(A.Factura, 0) = 0"_s;
    const QString conFactura = u" AND COALESCE(A.Factura, 0) <> 0"_s;

    // The detailed form builds only the three line datasets that datasetsDetalleNotas(true) names.
    if (detallado)
        return {lineas(u"DSSFacturaDetalle"_s, u"tblctrl_kardexventas"_s, u"tblctrl_saldosventas"_s,
                       sinFactura, u"Cliente"_s),
                lineas(u"DsCFacturaDetalle"_s, u"tblctrl_kardexventas"_s, u"tblctrl_saldosventas"_s,
                       conFactura, u"ClienteFactura"_s),
                lineas(u"DSCanceladasDetalle"_s, u"tblctrl_kardexventasCancelaciones"_s,
                       u"tblctrl_saldosventascancelaciones"_s, QString(), u"Cliente"_s)};

    Datasets sets;
    sets << notas(u"DsNotasTodas"_s, u"tblctrl_saldosventas"_s, QString());
    sets << notas(u"DSSFactura"_s, u"tblctrl_saldosventas"_s, sinFactura);
    // Runs the same query as DSSFactura under another dataset name.
    sets << notas(u"DSDetalleKardex"_s, u"tblctrl_saldosventas"_s, sinFactura);
    // Per invoice: the sums of its notes and the data of its latest note.
    vt::db::Query facturas = enPeriodo(
        db,
        u"SELECT G.Factura, G.Total1, G.Efectivo1, G.Tarjeta1, G.Cheque1, L.Credito AS Credito1, "
        u"L.Cliente AS Cliente1, L.Usuario AS Usuario1, L.FechaFactura AS FEchaFactura1, L.Fecha AS Fecha1, "
        u"L.ClienteFactura AS ClienteFactura1, L.Tipo AS Tipo1, "_s +
            nomCliente(u"C"_s) + u" AS NomCliente1, U.Nombre AS NomUsuario1, "_s + tipoPago(u"L.Credito"_s) +
            u" AS TipoPago1 FROM (SELECT A.Factura, CAST(SUM(A.Total) AS BIGINT) AS Total1, "
            u"CAST(SUM(A.Efectivo) AS BIGINT) AS Efectivo1, CAST(SUM(A.Tarjeta) AS BIGINT) AS Tarjeta1, "
            u"CAST(SUM(A.Cheque) AS BIGINT) AS Cheque1, MAX(A.Id) AS ultima FROM tblctrl_saldosventas A "
            u"WHERE A.Fecha BETWEEN :f1 AND :f2"_s +
            conFactura +
            u" GROUP BY A.Factura) G INNER JOIN tblctrl_saldosventas L ON L.Id = G.ultima "
            u"LEFT JOIN tblcat_clientes C ON C.Id = L.ClienteFactura "
            u"LEFT JOIN tblcat_usuarios U ON U.Id = L.Usuario ORDER BY L.Fecha, G.Factura"_s,
        periodo);
    // textosNota fits here because this SQL uses all three placeholders.
    sets << correr(u"DSCFactura"_s, std::move(textosNota(facturas)),
                   {u"Total1"_s, u"Efectivo1"_s, u"Tarjeta1"_s, u"Cheque1"_s});
    // Cancelled notes are listed with no invoice filter.
    sets << notas(u"DSCanceladas"_s, u"tblctrl_saldosventascancelaciones"_s, QString());
    // Returns are filtered on FechaDevolucion and are not joined with any note.
    sets << correr(
        u"DSDevoluciones"_s,
        enPeriodo(db,
                  u"SELECT D.* FROM tblctrl_kardexventasdevoluciones D "
                  u"WHERE D.FechaDevolucion BETWEEN :f1 AND :f2 ORDER BY D.FechaDevolucion, D.Id"_s,
                  periodo),
        kDineroLinea);
    return sets;
}

// These names must match the ones detalleNotas builds, so that columnasUsadas looks for the right
// datasets in the template.
QStringList datasetsDetalleNotas(bool detallado) {
    if (detallado)
        return {u"DSSFacturaDetalle"_s, u"DsCFacturaDetalle"_s, u"DSCanceladasDetalle"_s};
    return {u"DsNotasTodas"_s, u"DSSFactura"_s,   u"DSDetalleKardex"_s,
            u"DSCFactura"_s,   u"DSCanceladas"_s, u"DSDevoluciones"_s};
}

QString plantillaDetalleNotas(bool detallado) {
    return detallado ? u"DetallesNotasConProductos"_s : u"DetallesNotas"_s;
}

// Counts the rows of the main datasets: note lines when detailed, notes otherwise, of sales plus
// cancellations. DSCFactura and DSDevoluciones are not counted.
qint64 renglonesDetalleNotas(const QSqlDatabase& db, const Periodo& periodo, bool detallado) {
    const auto contar = [&](const QString& kardex, const QString& saldos) {
        vt::db::Query q =
            detallado
                ? enPeriodo(db,
                            u"SELECT COUNT(*) FROM "_s + kardex + u" K INNER JOIN "_s + saldos +
                                u" A ON A.Id = K.Saldo WHERE A.Fecha BETWEEN :f1 AND :f2"_s,
                            periodo)
                : enPeriodo(db,
                            u"SELECT COUNT(*) FROM "_s + saldos + u" A WHERE A.Fecha BETWEEN :f1 AND :f2"_s,
                            periodo);
        // The query has a single COUNT(*) value, read as the result.
        return q.scalar().toLongLong();
    };
    return contar(u"tblctrl_kardexventas"_s, u"tblctrl_saldosventas"_s) +
           contar(u"tblctrl_kardexventasCancelaciones"_s, u"tblctrl_saldosventascancelaciones"_s);
}

QString fechaReporte(const QDate& dia, bool corto) {
    // Built once and shared by every call.
    static const QLocale spanish(QLocale::Spanish, QLocale::Mexico);
    // MMM gives the short month name and MMMM the full one. Any '.' in the result is removed, so a
    // short name written with a trailing dot loses it.
    QString texto = spanish.toString(dia, corto ? u"dd/MMM/yyyy"_s : u"dd/MMMM/yyyy"_s);
    return texto.remove(u'.');
}

} // namespace reports
