/*
 * Draws numbers from a counter column of a one-row table, and can give the last one back.
 * nextCounter raises and reads the column in one UPDATE … RETURNING inside a Transaction.
 * takeCounter refuses to start inside an open transaction, so the commit in nextCounter makes its
 * draw final at once. Table and column names pass checkedName before they are pasted into the
 * statement text, because names cannot be bound.
 */
#include "platform/db/counters.h"

#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/errors.h"

#include <QRegularExpression>

namespace vt::db {
namespace {
// Table and column names come from the program, never from a user; still, only
// plain identifiers reach the statement text.
const QString& checkedName(const QString& name) {
    static const QRegularExpression ident(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!ident.match(name).hasMatch())
        throw DbError(QStringLiteral("invalid identifier: %1").arg(name));
    return name;
}
} // namespace

qint64 nextCounter(const QSqlDatabase& db, const QString& table, const QString& column) {
    Transaction tx(db);
    const QString col = checkedName(column);
    Query q(
        db,
        QStringLiteral("UPDATE %1 SET %2 = COALESCE(%2, 0) + 1 RETURNING %2").arg(checkedName(table), col));
    q.exec();
    if (!q.next())
        throw DbError(QStringLiteral("the counter row of %1 is missing").arg(table));
    const qint64 n = q.value(0).toLongLong();
    q.finish();
    tx.commit();
    return n;
}

qint64 takeCounter(const QSqlDatabase& db, const QString& table, const QString& column) {
    if (inTransaction(db))
        throw DbError(QStringLiteral("takeCounter must run outside the document's transaction"));
    return nextCounter(db, table, column);
}

bool giveBackCounter(const QSqlDatabase& db, const QString& table, const QString& column, qint64 taken) {
    const QString col = checkedName(column);
    // The decrement only happens while the column still equals `taken`: with taken 7 and the
    // column at 7 it falls to 6. If another draw already moved it to 8, no row changes and false
    // is returned.
    Query q(db, QStringLiteral("UPDATE %1 SET %2 = %2 - 1 WHERE %2 = :taken").arg(checkedName(table), col));
    q.bind(QStringLiteral("taken"), taken).exec();
    return q.rowsAffected() > 0;
}

} // namespace vt::db
