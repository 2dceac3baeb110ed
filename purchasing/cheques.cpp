/*
 * Validates, stores and lists cheques in tbl_app_cheques, and picks the colour of each listed row.
 * The insert and the update share one binding helper, so both write the same columns and always
 * set Status to "Activo". The list query adds the account's name and its current balance, and
 * colorCheque compares that balance with the amount.
 */
#include "purchasing/cheques.h"

#include "platform/db/query.h"
#include "platform/errors.h"

using namespace Qt::StringLiterals;
using vt::Money;
using vt::db::Query;

namespace purchasing {

QString mensajeFaltanDatosCheque() {
    return u"Faltan datos importantes! Gracias!"_s;
}

// A field that holds only spaces is not empty, so it passes this check.
void revisarDatosCheque(const QString& noCheque, const QString& cantidad, const QString& proveedor) {
    if (noCheque.isEmpty() || cantidad.isEmpty() || proveedor.isEmpty())
        throw vt::BusinessError(mensajeFaltanDatosCheque());
}

namespace {
// Every write goes through this helper, so an update also resets Status to "Activo".
Query& valores(Query& q, const Cheque& c) {
    return q.bind(u"nocheque"_s, c.noCheque)
        .bind(u"cuenta"_s, c.cuenta)
        .bind(u"cantidad"_s, c.cantidad)
        .bind(u"proveedor"_s, c.proveedor)
        .bind(u"emision"_s, c.fechaEmision)
        .bind(u"vencimiento"_s, c.fechaVencimiento)
        .bind(u"status"_s, u"Activo"_s);
}
} // namespace

qint64 agregarCheque(const QSqlDatabase& db, const Cheque& c) {
    Query q(db, u"INSERT INTO tbl_app_cheques (NoCheque, Cuenta, Cantidad, Proveedor, FechaEmision, "
                "FechaVencimiento, Status) VALUES (:nocheque, :cuenta, :cantidad, :proveedor, :emision, "
                ":vencimiento, :status) RETURNING Id"_s);
    return valores(q, c).insertReturningId();
}

void modificarCheque(const QSqlDatabase& db, qint64 id, const Cheque& c) {
    Query q(db, u"UPDATE tbl_app_cheques SET NoCheque = :nocheque, Cuenta = :cuenta, Cantidad = :cantidad, "
                "Proveedor = :proveedor, FechaEmision = :emision, FechaVencimiento = :vencimiento, "
                "Status = :status WHERE Id = :id"_s);
    valores(q, c).bind(u"id"_s, id).exec();
}

void borrarCheque(const QSqlDatabase& db, qint64 id) {
    Query(db, u"DELETE FROM tbl_app_cheques WHERE Id = :id"_s).bind(u"id"_s, id).exec();
}

QString consultaCheques() {
    // Both subqueries give NULL when the cheque's account no longer exists.
    return u"SELECT A.*, (SELECT COALESCE(Z.Cuenta, '') || ' ' || COALESCE(Z.Banco, '') "
           "FROM tbl_app_cuentasbancos Z WHERE Z.Id = A.Cuenta) AS NomCuenta, "
           "(SELECT Y.Saldo FROM tbl_app_cuentasbancos Y WHERE Y.Id = A.Cuenta) AS SaldoCuenta "
           "FROM tbl_app_cheques A ORDER BY A.Id"_s;
}

ColorCheque colorCheque(const QDateTime& vencimiento, std::optional<Money> saldoCuenta, Money cantidad,
                        const QDateTime& ahora) {
    // The cutoff is 120 hours before `ahora`. With `ahora` at noon on the 10th, a cheque due at
    // noon on the 6th is coloured, and one due on the 4th stays Normal. An invalid due date also
    // stays Normal.
    if (!vencimiento.isValid() || vencimiento < ahora.addSecs(-120 * 3600))
        return ColorCheque::Normal;
    // A missing balance counts as zero. For example, a balance of 500 against a cheque for 800
    // gives Descubierto, and exactly 800 gives Cubierto.
    return saldoCuenta.value_or(Money()) < cantidad ? ColorCheque::Descubierto : ColorCheque::Cubierto;
}

} // namespace purchasing
