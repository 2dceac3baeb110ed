#include "sales/permissions.h"

#include "platform/db/query.h"

namespace sales {

bool userHoldsModule(const QSqlDatabase& db, qint64 usuario, int modulo) {
    return vt::db::Query(db, QStringLiteral("SELECT COUNT(*) FROM tblrel_permisos "
                                            "WHERE Usuario = :usuario AND Modulo = :modulo"))
               .bind(QStringLiteral("usuario"), usuario)
               .bind(QStringLiteral("modulo"), modulo)
               .scalar()
               .toLongLong() > 0;
}

} // namespace sales
