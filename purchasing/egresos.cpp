/*
 * Records income and expense movements in tbl_app_movimientosfinanzas, optionally mirrored as a
 * bank movement in the same transaction. It also serves the expenses window: its category and
 * account lists, its filtered query and ordering, and the report datasets for the list and for a
 * single voucher. The list query reuses filtrar and datosLista from the bank module, given this
 * table's columns.
 */
#include "purchasing/egresos.h"

#include "platform/db/query.h"
#include "platform/db/text_limits.h"
#include "platform/db/transaction.h"
#include "purchasing/bancos.h"

using namespace Qt::StringLiterals;
using vt::Money;
using vt::db::Query;

namespace purchasing {

namespace {
// Shared by insert and update: any type other than Retiro is stored as Deposito, and the amount is
// stored as cantidadFirmada makes it for that type.
Query& valores(Query& q, const MovimientoFinanzas& m) {
    return q.bind(u"titulo"_s, m.titulo)
        .bind(u"categoria"_s, m.categoria)
        .bind(u"tipo"_s, m.tipo == Retiro ? int(Retiro) : int(Deposito))
        .bind(u"cantidad"_s, cantidadFirmada(m.tipo, m.cantidad))
        .bind(u"descripcion"_s, m.descripcion)
        .bind(u"fecha"_s, m.fecha);
}

// Reads column 0 as the label and column 1 as the Id of each row, in the query's order.
QList<QPair<QString, qint64>> lista(const QSqlDatabase& db, const QString& sql) {
    QList<QPair<QString, qint64>> out;
    Query q(db, sql);
    q.exec();
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toLongLong()});
    return out;
}
} // namespace

// The width check runs before the transaction opens, and a width of 0 or less skips it. The bank
// movement takes the unsigned amount and the same type and concept, so the finance row and the
// bank row are committed together or not at all.
qint64 agregarMovimientoFinanzas(const QSqlDatabase& db, const MovimientoFinanzas& m,
                                 std::optional<qint64> cuentaBanco) {
    if (cuentaBanco) {
        // The bank movement's concept joins the title and the description: what
        // does not fit is said in the dialog's own words, before anything is written.
        const QString concepto = m.titulo + u'-' + m.descripcion;
        const int ancho = vt::db::textWidth(u"tbl_app_bancos", u"Concepto");
        // Counted in code points, so a character outside the BMP counts once. A 5-character title,
        // the hyphen and 40 characters of description make 46, which is refused when the column
        // holds 40.
        const qsizetype largo = concepto.toUcs4().size();
        if (ancho > 0 && largo > ancho)
            throw vt::BusinessError(
                u"El \"Título\" y la \"Descripción\" juntos forman el concepto del movimiento del banco, que "
                "admite hasta %1 caracteres, y tienen %2. Acórtalos, por favor."_s.arg(ancho)
                    .arg(largo));
    }
    vt::db::Transaction tx(db);
    Query q(db, u"INSERT INTO tbl_app_movimientosfinanzas (Titulo, Categoria, Tipo, Cantidad, Descripcion, "
                "Fecha) VALUES (:titulo, :categoria, :tipo, :cantidad, :descripcion, :fecha) RETURNING Id"_s);
    const qint64 id = valores(q, m).insertReturningId();
    if (cuentaBanco) {
        MovimientoBanco b;
        b.cuenta = *cuentaBanco;
        b.tipo = m.tipo;
        b.cantidad = m.cantidad;
        b.concepto = m.titulo + u'-' + m.descripcion;
        b.fecha = m.fecha;
        agregarMovimientoBanco(db, b);
    }
    tx.commit();
    return id;
}

// Updates only the finance row, outside any transaction; an unknown Id changes nothing.
void modificarMovimientoFinanzas(const QSqlDatabase& db, qint64 id, const MovimientoFinanzas& m) {
    Query q(db, u"UPDATE tbl_app_movimientosfinanzas SET Titulo = :titulo, Categoria = :categoria, "
                "Tipo = :tipo, Cantidad = :cantidad, Descripcion = :descripcion, Fecha = :fecha "
                "WHERE Id = :id"_s);
    valores(q, m).bind(u"id"_s, id).exec();
}

void borrarMovimientoFinanzas(const QSqlDatabase& db, qint64 id) {
    Query(db, u"DELETE FROM tbl_app_movimientosfinanzas WHERE Id = :id"_s).bind(u"id"_s, id).exec();
}

QList<QPair<QString, qint64>> categoriasFinanzas(const QSqlDatabase& db) {
    return lista(db, u"SELECT COALESCE(Categoria, ''), Id FROM tbl_app_categoriasfinanzas ORDER BY Id"_s);
}

QList<QPair<QString, qint64>> cuentasParaEgresos(const QSqlDatabase& db) {
    return lista(db, u"SELECT COALESCE(Banco, '') || '-' || COALESCE(Cuenta, ''), Id "
                     "FROM tbl_app_cuentasbancos ORDER BY Banco, Id"_s);
}

Consulta consultaEgresos(const QSqlDatabase& db, const Filtro& f) {
    ColumnasFiltro c;
    c.id = u"a.Id"_s;
    c.titulo = u"a.Titulo"_s;
    c.fecha = u"a.Fecha"_s;
    c.grupo = u"a.Categoria"_s;
    c.cantidad = u"a.Cantidad"_s;
    c.texto = u"a.Descripcion"_s;
    c.tipo = u"a.Tipo"_s;
    return filtrar(db,
                   u"SELECT a.Id AS id, a.Titulo AS titulo, a.Fecha AS fecha, b.Id AS cateid, "
                   "b.Categoria AS categoria, a.Cantidad AS cantidad, a.Descripcion AS descripcion, "
                   "a.Tipo AS tipo FROM tbl_app_movimientosfinanzas a "
                   "LEFT JOIN tbl_app_categoriasfinanzas b ON b.Id = a.Categoria"_s,
                   f, c);
}

// An index outside 0 to 5 falls back to Fecha. The Id tie-break follows the same direction, so
// column 4 descending gives " ORDER BY a.Cantidad DESC, a.Id DESC".
QString ordenEgresos(int columna, bool descendente) {
    static const char16_t* const columnas[] = {u"a.Id",        u"a.Titulo",   u"a.Fecha",
                                               u"b.Categoria", u"a.Cantidad", u"a.Descripcion"};
    const QString col = QString::fromUtf16(columnas[(columna >= 0 && columna < 6) ? columna : 2]);
    return u" ORDER BY "_s + col + (descendente ? u" DESC"_s : u" ASC"_s) + u", a.Id"_s +
           (descendente ? u" DESC"_s : u" ASC"_s);
}

// Tiporet labels Tipo 1 as 'Retiro' and every other value as 'Depósito'.
QString consultaVoucher() {
    return u"SELECT a.*, b.Categoria AS Catnom, "
           "CASE WHEN a.Tipo = 1 THEN 'Retiro' ELSE 'Depósito' END AS Tiporet "
           "FROM tbl_app_movimientosfinanzas a LEFT JOIN tbl_app_categoriasfinanzas b ON b.Id = a.Categoria "
           "WHERE a.Id = :id"_s;
}

vt::report::DatasetPtr datosEgresos(const QSqlDatabase& db, const Consulta& lista) {
    return datosLista(db, u"DSMovimientosEgresos"_s, lista, {u"cantidad"_s});
}

// Two datasets for the voucher: the movement bound to :id, and every row of View_App_Datos.
QList<vt::report::DatasetPtr> datosVoucher(const QSqlDatabase& db, qint64 id) {
    return {datosLista(db, u"DSMovimientos"_s, {consultaVoucher(), {{u"id"_s, id}}}, {u"Cantidad"_s}),
            datosLista(db, u"frxDBDataset2"_s, {u"SELECT * FROM View_App_Datos"_s, {}}, {})};
}

} // namespace purchasing
