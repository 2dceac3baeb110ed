/*
 * Turns the fixed-asset dialog's text into an Activo, stores assets in tbl_app_activos and values
 * one asset on a given day. The insert and the update bind their fields through one helper, so
 * both write the same five columns under the same names.
 */
#include "purchasing/activos.h"

#include "platform/db/query.h"
#include "platform/errors.h"
#include "purchasing/finanzas.h"

using namespace Qt::StringLiterals;
using vt::Money;
using vt::db::Query;

namespace purchasing {

QString mensajeFaltanDatos() {
    return u"Faltan datos importantes, gracias"_s;
}

Activo leerActivo(const QString& nombre, const QString& costo, const QString& vida, const QString& reventa,
                  const QDateTime& fecha) {
    // The boxes are checked before any conversion, so an empty box gives the missing-data message
    // rather than a conversion one.
    if (nombre.isEmpty() || costo.isEmpty() || vida.isEmpty() || reventa.isEmpty())
        throw vt::BusinessError(mensajeFaltanDatos());
    Activo a;
    a.nombre = nombre;
    // Amounts go through leerCantidad; the life is parsed here, after trimming, as a whole number.
    a.precio = leerCantidad(costo);
    a.precioReventa = leerCantidad(reventa);
    bool ok = false;
    a.tiempoVida = vida.trimmed().toInt(&ok);
    if (!ok)
        throw vt::BusinessError(u"\"%1\" no es un número"_s.arg(vida.trimmed()));
    a.fecha = fecha;
    return a;
}

namespace {
Query& valores(Query& q, const Activo& a) {
    return q.bind(u"nombre"_s, a.nombre)
        .bind(u"precio"_s, a.precio)
        .bind(u"reventa"_s, a.precioReventa)
        .bind(u"vida"_s, a.tiempoVida)
        .bind(u"fecha"_s, a.fecha);
}
} // namespace

qint64 agregarActivo(const QSqlDatabase& db, const Activo& a) {
    Query q(db, u"INSERT INTO tbl_app_activos (Nombre, Precio, PrecioReVenta, TiempoVida, Fecha) "
                "VALUES (:nombre, :precio, :reventa, :vida, :fecha) RETURNING Id"_s);
    return valores(q, a).insertReturningId();
}

void modificarActivo(const QSqlDatabase& db, qint64 id, const Activo& a) {
    Query q(db, u"UPDATE tbl_app_activos SET Nombre = :nombre, Precio = :precio, PrecioReVenta = :reventa, "
                "TiempoVida = :vida, Fecha = :fecha WHERE Id = :id"_s);
    valores(q, a).bind(u"id"_s, id).exec();
}

void borrarActivo(const QSqlDatabase& db, qint64 id) {
    Query(db, u"DELETE FROM tbl_app_activos WHERE Id = :id"_s).bind(u"id"_s, id).exec();
}

std::optional<Money> valorActivo(const QString& nombre, Money precio, Money precioReventa,
                                 std::optional<int> tiempoVida, const QDate& compra, const QDate& dia) {
    // An unknown life or an invalid purchase date gives no value rather than an error.
    if (!tiempoVida || !compra.isValid())
        return std::nullopt;
    if (*tiempoVida == 0)
        throw vt::BusinessError(
            u"El activo \"%1\" tiene 0 meses de vida; corrígelo en el catálogo de activos."_s.arg(nombre));
    // This counts whole calendar months and ignores the day: an asset bought on the last day of
    // one month and valued on the first day of the next counts 1 month.
    const qint64 meses = qint64(dia.year() - compra.year()) * 12 + (dia.month() - compra.month());
    // Past its life an asset is worth what it can be sold for, never less.
    if (*tiempoVida > 0 && meses >= *tiempoVida)
        return precioReventa;
    // Example: cost 1200, resale 200, life 10 months and 4 months gone give 1200 − (1000 × 4) / 10
    // = 800.
    return precio - ((precio - precioReventa) * meses).dividedBy(double(*tiempoVida));
}

} // namespace purchasing
