#include "core/mercancias.h"

#include "platform/clock.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

namespace core {

bool saveMercancias(const QSqlDatabase& db) {
    const QDateTime now = vt::clock::now();
    vt::db::Transaction tx(db);
    // Only a day later than the last snapshot's starts a new one: a workstation
    // whose clock is behind the others' finds today's already taken. The mark
    // moves first, by one conditional statement, so of two workstations only
    // the one that moved it writes the list.
    vt::db::Query mark(db, QStringLiteral("UPDATE Tbl_App_Consecutivos SET FechaActual = :fecha "
                                          "WHERE FechaActual IS NULL OR FechaActual < :dia"));
    mark.bind(QStringLiteral("fecha"), now).bind(QStringLiteral("dia"), now.date()).exec();
    const bool nuevoDia = mark.rowsAffected() > 0;
    mark.finish();
    if (!nuevoDia)
        return false;
    vt::db::Query(db, QStringLiteral("INSERT INTO tbl_hist_mercancias (familia, total, fecha) "
                                     "SELECT familia, total, :fecha FROM View_App_Mercancias"))
        .bind(QStringLiteral("fecha"), now)
        .exec()
        .finish();
    tx.commit();
    return true;
}

} // namespace core
