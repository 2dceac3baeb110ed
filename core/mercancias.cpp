#include "core/mercancias.h"

#include "platform/clock.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

namespace core {

bool saveMercancias(const QSqlDatabase& db) {
    const QDateTime now = vt::clock::now();
    vt::db::Transaction tx(db);
    vt::db::Query last(db, QStringLiteral("SELECT FechaActual FROM Tbl_App_Consecutivos"));
    const QDateTime fecha = vt::db::fromDbValue(last.scalar());
    last.finish();
    if (fecha.isValid() && fecha.date() == now.date())
        return false;
    vt::db::Query(db, QStringLiteral("INSERT INTO tbl_hist_mercancias (familia, total, fecha) "
                                     "SELECT familia, total, :fecha FROM View_App_Mercancias"))
        .bind(QStringLiteral("fecha"), now)
        .exec()
        .finish();
    vt::db::Query(db, QStringLiteral("UPDATE Tbl_App_Consecutivos SET FechaActual = :fecha"))
        .bind(QStringLiteral("fecha"), now)
        .exec()
        .finish();
    tx.commit();
    return true;
}

} // namespace core
