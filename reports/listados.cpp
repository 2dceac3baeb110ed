/*
 * Builds the datasets for the listing and finance reports, each from a single SQL query, or five
 * queries in the case of the cash-flow report. Queries over a period go through enPeriodo(), which
 * binds :f1 and :f2. run() executes a query and wraps its result under the dataset name the
 * template uses, passing along the columns listed as money. catalogoExcel() narrows its SELECT to
 * the columns a template prints when it is given that list. productosCatalogoExcel() supplies a
 * single COUNT of the products table.
 */
#include "reports/listados.h"

#include "platform/db/dialect.h"
#include "platform/db/query.h"

#include <QSqlRecord>

using namespace Qt::StringLiterals;

namespace reports {
namespace {

// A query over a period: :f1 and :f2 are its first and last moments.
vt::db::Query enPeriodo(const QSqlDatabase& db, const QString& sql, const Periodo& periodo) {
    vt::db::Query q(db, sql);
    // Both ends come from the day values, so a one-day period covers its whole day under BETWEEN.
    q.bind(u"f1"_s, vt::db::rangeStart(periodo.del)).bind(u"f2"_s, vt::db::rangeEnd(periodo.al));
    return q;
}

vt::report::DatasetPtr run(const QString& name, vt::db::Query q, const QStringList& money = {}) {
    // The query is executed before it is wrapped; a failing execution never yields a dataset.
    q.exec();
    return fromQuery(name, q, money);
}

} // namespace

Datasets pagosPorVencimiento(const QSqlDatabase& db) {
    // Only unpaid accounts (Pagado = 0) are listed, by due date, with the Id breaking ties; a
    // supplier that is missing gives a null name.
    return {run(
        u"DSEstadoCuenta"_s,
        vt::db::Query(db, u"SELECT A.*, (SELECT B.Nombre FROM tblcat_proveedores B WHERE B.Id = A.Proveedor) "
                          u"AS nomproveedor FROM tblctrl_cuentasxpagar A WHERE A.Pagado = 0 "
                          u"ORDER BY A.FechaVencimiento, A.Id"_s),
        {u"Cantidad"_s, u"Saldo"_s})};
}

Datasets historialPagos(const QSqlDatabase& db, const Periodo& periodo) {
    // The account's columns are renamed where they would clash with the payment's own Cantidad and
    // Fecha; payments without an account are dropped by the inner join.
    return {run(
        u"DSPagos"_s,
        enPeriodo(db,
                  u"SELECT A.*, B.Documento, B.Compra, B.Cantidad AS CantidadCuenta, B.Saldo, "
                  u"B.Fecha AS FechaCuenta, B.FechaVencimiento, B.Pagado, B.Status "
                  u"FROM tblCtrl_Kardexcuentasxpagar A INNER JOIN tblctrl_cuentasxpagar B ON A.Cuenta = B.Id "
                  u"WHERE A.Fecha BETWEEN :f1 AND :f2 ORDER BY A.Fecha, A.Id"_s,
                  periodo),
        {u"Cantidad"_s, u"CantidadCuenta"_s, u"Saldo"_s})};
}

Datasets catalogoExcel(const QSqlDatabase& db, const ColumnasUsadas& usadas) {
    // Every column of the products, or those the template prints (and the Id).
    const auto lista = usadas.constFind(u"dscatalogoexcel"_s);
    const auto usada = [&](const QString& columna) {
        return lista == usadas.constEnd() || lista->contains(columna.toLower());
    };
    QStringList select;
    if (lista == usadas.constEnd()) {
        select << u"P.*"_s;
    } else {
        // (in lower case: PostgreSQL's catalogue holds the names unquoted tables were given so)
        const QSqlRecord rec = db.record(u"tblcat_productos"_s);
        for (int i = 0; i < rec.count(); ++i)
            if (usada(rec.fieldName(i)) || rec.fieldName(i).compare(u"Id"_s, Qt::CaseInsensitive) == 0)
                select << u"P."_s + rec.fieldName(i);
    }
    const QList<std::pair<QString, QString>> nombres{
        {u"NomMarca"_s, u"(SELECT M.Marca FROM tblcat_marcas M WHERE M.Id = P.Marca)"_s},
        {u"NomModelo"_s, u"(SELECT O.Modelo FROM tblcat_modelos O WHERE O.Id = P.Modelo)"_s},
        {u"NomProveedor"_s, u"(SELECT R.Nombre FROM tblcat_proveedores R WHERE R.Id = P.Proveedor)"_s},
        {u"NomFamilia"_s, u"(SELECT F.Familia FROM tblcat_familias F WHERE F.Id = P.Familia)"_s},
        {u"NomMarcaProducto"_s,
         u"(SELECT B.Marca FROM tblcat_MarcasProductos B WHERE B.Id = P.MarcaProducto)"_s}};
    for (const auto& [alias, expr] : nombres)
        if (usada(alias))
            select << expr + u" AS "_s + alias;
    vt::db::Query q(db, u"SELECT "_s + select.join(u", "_s) + u" FROM tblcat_productos P ORDER BY P.Id"_s);
    // Read once, in order: the driver keeps no second copy of the catalogue's rows.
    q.raw().setForwardOnly(true);
    return {run(u"DSCatalogoExcel"_s, std::move(q), {u"Precio3"_s, u"Precio4"_s, u"Precio5"_s})};
}

qint64 productosCatalogoExcel(const QSqlDatabase& db) {
    // A single COUNT(*) over all products, not filtered the way catalogoExcel is.
    return vt::db::Query(db, u"SELECT COUNT(*) FROM tblcat_productos"_s).scalar().toLongLong();
}

Datasets popularidadFamilias(const QSqlDatabase& db, const Periodo& periodo) {
    // The period's lines are summed per product first; the few columns of each
    // product are then read from its tables.
    return {run(u"DSPopFamilias"_s,
                enPeriodo(db,
                          u"SELECT S.total, S.producto, P.CodigoParte AS codigoparte, P.Parte AS parte, "
                          u"MA.Marca AS marca, MO.Modelo AS modelo, P.Ano AS ano, F.Familia AS familia "
                          u"FROM (SELECT A.Producto AS producto, SUM(A.Cantidad) AS total "
                          u"FROM tblctrl_kardexventas A WHERE A.Fecha BETWEEN :f1 AND :f2 "
                          u"GROUP BY A.Producto) S INNER JOIN tblcat_productos P ON P.Id = S.producto "
                          u"LEFT JOIN tblcat_marcas MA ON MA.Id = P.Marca "
                          u"LEFT JOIN tblcat_modelos MO ON MO.Id = P.Modelo "
                          u"LEFT JOIN tblcat_familias F ON F.Id = P.Familia "
                          u"ORDER BY "_s +
                              vt::db::nameOrder(u"F.Familia"_s) + u", S.total DESC, S.producto"_s,
                          periodo))};
}

Datasets ganancias(const QSqlDatabase& db, const Periodo& periodo) {
    return {run(u"DSGanancias"_s,
                enPeriodo(db,
                          u"SELECT S.codigo, S.vendidos, S.total, S.ganancia, "
                          u"COALESCE(P.Parte, '') || ' ' || COALESCE(MA.Marca, '') || ' ' || "
                          u"COALESCE(MO.Modelo, '') || ' ' || COALESCE(P.Ano, '') AS producto, "
                          u"F.Familia AS familianom, P.CodigoParte AS codparte "
                          u"FROM (SELECT A.Producto AS codigo, SUM(A.Cantidad) AS vendidos, "_s +
                              sumaDinero(u"A.Precio * A.Cantidad"_s) + u" AS total, "_s +
                              sumaDinero(u"(A.Precio - A.Costo) * A.Cantidad"_s) +
                              u" AS ganancia FROM tblctrl_kardexventas A WHERE A.Fecha BETWEEN :f1 AND :f2 "
                              u"GROUP BY A.Producto) S INNER JOIN tblcat_productos P ON P.Id = S.codigo "
                              u"LEFT JOIN tblcat_marcas MA ON MA.Id = P.Marca "
                              u"LEFT JOIN tblcat_modelos MO ON MO.Id = P.Modelo "
                              u"LEFT JOIN tblcat_familias F ON F.Id = P.Familia "
                              u"ORDER BY "_s +
                              vt::db::nameOrder(u"F.Familia"_s) + u", S.codigo"_s,
                          periodo),
                {u"total"_s, u"ganancia"_s})};
}

Datasets comisionesVendedores(const QSqlDatabase& db, const Periodo& periodo) {
    return {run(
        u"FdComVendedores"_s,
        enPeriodo(db,
                  // The lines are grouped per note and seller first; each group then
                  // reads its seller's name.
                  u"SELECT S.totalComision, S.vendedor, V.Nombre AS NomVendedor, S.Saldo, S.fecha "
                  u"FROM (SELECT SUM(A.Comision) AS totalComision, A.Vendedor AS vendedor, A.Saldo AS Saldo, "
                  u"MAX(A.Fecha) AS fecha FROM tblctrl_kardexventas A "
                  u"WHERE A.Vendedor <> 0 AND A.Fecha BETWEEN :f1 AND :f2 GROUP BY A.Saldo, A.Vendedor) S "
                  u"LEFT JOIN tbl_app_vendedores V ON V.Id = S.vendedor ORDER BY S.vendedor, S.Saldo"_s,
                  periodo))};
}

Datasets flujoEfectivo(const QSqlDatabase& db, const Periodo& periodo) {
    Datasets sets;
    sets << run(u"FDFlujoVentas"_s,
                enPeriodo(db,
                          u"SELECT CAST(SUM(Total) AS BIGINT) AS totalventas FROM tblctrl_saldosventas "
                          u"WHERE Credito = 0 AND Fecha BETWEEN :f1 AND :f2"_s,
                          periodo),
                {u"totalventas"_s});
    // Movements with no category are kept by the left join and sort by their null category.
    sets << run(u"FDFlujoMovimientos"_s,
                enPeriodo(db,
                          u"SELECT M.*, C.Categoria AS NomCategoria FROM tbl_app_movimientosfinanzas M "
                          u"LEFT JOIN tbl_app_categoriasfinanzas C ON C.Id = M.Categoria "
                          u"WHERE M.Fecha BETWEEN :f1 AND :f2 ORDER BY C.Categoria, M.Fecha, M.Id"_s,
                          periodo),
                {u"Cantidad"_s});
    sets << run(u"FDPagosCredito"_s,
                enPeriodo(db,
                          u"SELECT CAST(SUM(Cantidad) AS BIGINT) AS total FROM tblctrl_kardexcredito "
                          u"WHERE Fecha BETWEEN :f1 AND :f2"_s,
                          periodo),
                {u"total"_s});
    sets << run(u"FDKardexCXP"_s,
                enPeriodo(db,
                          u"SELECT CAST(SUM(Cantidad) AS BIGINT) AS total FROM tblCtrl_Kardexcuentasxpagar "
                          u"WHERE Fecha BETWEEN :f1 AND :f2"_s,
                          periodo),
                {u"total"_s});
    sets << run(
        u"FDGrafica"_s,
        enPeriodo(db,
                  u"SELECT C.Categoria AS Categoria, CAST(SUM(ABS(M.Cantidad)) AS BIGINT) AS total "
                  u"FROM tbl_app_movimientosfinanzas M LEFT JOIN tbl_app_categoriasfinanzas C "
                  u"ON C.Id = M.Categoria WHERE M.Fecha BETWEEN :f1 AND :f2 "
                  u"GROUP BY M.Categoria, C.Categoria ORDER BY SUM(ABS(M.Cantidad)) DESC, C.Categoria"_s,
                  periodo),
        {u"total"_s});
    return sets;
}

QString fechaFlujo(const QDate& dia) {
    // Day and month are zero-padded: the fifth of March gives "05/03/" followed by the four-digit
    // year.
    return dia.toString(u"dd/MM/yyyy"_s);
}

} // namespace reports
