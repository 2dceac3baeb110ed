/*
 * Builds the two reorder suggestions and picks their templates. resurtidoMinMax compares each
 * product's stock with its limits in one query. resurtidoVentas lets the database sum recent sales
 * per product and drop the ones too small to count, then computes Prom row by row while copying
 * the rows. plantillaResurtido maps the same grouping and method to a template name, so callers
 * give it the choices they gave the query function.
 */
#include "reports/sugerencia_pedido.h"

#include "platform/errors.h"
#include "platform/money.h"
#include "reports/consultas.h"

using namespace Qt::StringLiterals;

namespace reports {

Datasets resurtidoMinMax(const QSqlDatabase& db, Agrupacion agrupacion, const QList<qint64>& familias) {
    const bool proveedor = agrupacion == Agrupacion::Proveedor;
    QString sql =
        u"SELECT E.Maximo - E.Existencia AS Sugerido, E.CodigoParte AS codigoparte, F.Familia AS familia, "
        u"E.Minimo AS minimo, E.Maximo AS maximo, E.Existencia AS existencia, E.Id AS id, E.Parte AS parte, "
        u"MA.Marca AS marca, MO.Modelo AS modelo, E.Ano AS ano, E.Costo1 AS costo1"_s;
    // Grouped by supplier, the rows also carry the supplier's name, and the ORDER BY below sorts
    // by it first.
    if (proveedor)
        sql += u", PR.Nombre AS proveedornom"_s;
    // COALESCE(..., '') sorts rows that have no supplier, family, brand, model or year as an empty
    // name, and E.Id breaks ties. The family condition is built for familias.size() entries under
    // the prefix f, and enlazarLista must bind that same list.
    sql += u" FROM tblcat_productos E LEFT JOIN tblcat_familias F ON F.Id = E.Familia "
           u"LEFT JOIN tblcat_marcas MA ON MA.Id = E.Marca LEFT JOIN tblcat_modelos MO ON MO.Id = E.Modelo "
           u"LEFT JOIN tblcat_proveedores PR ON PR.Id = E.Proveedor "
           u"WHERE E.Existencia <= E.Minimo AND "_s +
           enLista(u"E.Familia"_s, u"f"_s, familias.size()) + u" ORDER BY "_s +
           (proveedor ? u"COALESCE(PR.Nombre, ''), "_s : QString()) +
           u"COALESCE(F.Familia, ''), COALESCE(MA.Marca, ''), COALESCE(MO.Modelo, ''), "
           u"COALESCE(E.Parte, ''), COALESCE(E.Ano, ''), E.Id"_s;
    vt::db::Query q(db, sql);
    enlazarLista(q, u"f"_s, familias);
    q.exec();
    return {fromQuery(proveedor ? u"DSResurtidoporproveedor"_s : u"DSResurtido"_s, q)};
}

Datasets resurtidoVentas(const QSqlDatabase& db, Agrupacion agrupacion, int diasVentas, int diasStock,
                         const QDateTime& ahora) {
    // Prom divides by diasVentas, so a window of 0 or fewer days is refused before any query runs.
    if (diasVentas < 1)
        throw vt::BusinessError(u"Los días de ventas deben ser al menos 1."_s);
    const QString orden =
        agrupacion == Agrupacion::Proveedor ? u"COALESCE(V.NomProveedor, '')"_s : u"COALESCE(V.NomFam, '')"_s;
    vt::db::Query q(db, u"SELECT V.*, S.vendidos AS vendidos_ FROM view_productos V INNER JOIN "
                        u"(SELECT K.Producto, SUM(K.Cantidad) AS vendidos FROM tblctrl_kardexventas K "
                        u"WHERE K.Fecha >= :desde GROUP BY K.Producto "
                        u"HAVING SUM(K.Cantidad) * :diasStock >= :minimo) S ON S.Producto = V.id "
                        u"ORDER BY "_s +
                            orden + u", V.id"_s);
    // The rows are read once, in order, while they are copied.
    q.raw().setForwardOnly(true);
    // The window starts diasVentas days before ahora, at the same time of day. For example, 7 days
    // before 10:00 is 10:00 seven days earlier.
    q.bind(u"desde"_s, ahora.addDays(-diasVentas));
    // Only the products whose suggestion comes to a whole unit or more are read
    // with their names (the rest would be left out below): the sold quantity
    // rounds up from half a unit, kept here with a margin for the division.
    q.bind(u"diasStock"_s, diasStock).bind(u"minimo"_s, 0.4999 * diasVentas);
    q.exec();
    return {copiarFilas(u"DRResurtidoVentas"_s, q, {u"precio3"_s, u"precio4"_s, u"precio5"_s},
                        {u"vendidos_"_s}, {u"Prom"_s}, [&](const vt::db::Query& fila) -> QVariantList {
                            // For example, 10 units sold over diasVentas 30 with diasStock 15
                            // gives 10 / 30 * 15 = 5. One unit gives 0.5, which rounds to 1; the
                            // HAVING above keeps it because 1 * 15 >= 0.4999 * 30 = 14.997.
                            const double prom =
                                vt::decimalRound(fila.real(u"vendidos_"_s) / diasVentas * diasStock, 0);
                            // Written as !(prom > 0), the test also drops a NaN. The empty list
                            // leaves the row out of the dataset.
                            if (!(prom > 0))
                                return {};
                            return {prom};
                        })};
}

QString plantillaResurtido(Agrupacion agrupacion, bool porVentas) {
    const bool proveedor = agrupacion == Agrupacion::Proveedor;
    if (porVentas)
        return proveedor ? u"ResurtidoVentasxProveedor"_s : u"ResurtidoVentas"_s;
    return proveedor ? u"ResurtidoxProveedor"_s : u"Resurtido"_s;
}

} // namespace reports
