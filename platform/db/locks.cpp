#include "platform/db/locks.h"

#include "platform/db/dialect.h"
#include "platform/db/query.h"

namespace vt::db {

void lockKey(const QSqlDatabase& db, const QString& key) {
    if (Dialect(db).isSqlite())
        return;
    // A transaction-scoped advisory lock on a hash of the key: two keys that share
    // a hash only wait for each other a moment longer.
    Query(db, QStringLiteral("SELECT pg_advisory_xact_lock(hashtext(:key))"))
        .bind(QStringLiteral("key"), key)
        .exec()
        .finish();
}

} // namespace vt::db
