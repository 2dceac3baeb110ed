/*
 * Joins nested units of work on one connection into one database transaction. A per-connection
 * depth counts the open Transaction and Savepoint levels. Only the first level begins the
 * transaction and at the end commits or rolls it back; inner levels either join it or run as named
 * savepoints. A per-connection flag records that an inner Transaction ended uncommitted, and while
 * it is set the outer commit refuses; a Savepoint that rolls back puts the flag back to what it
 * was before it began.
 */
#include "platform/db/transaction.h"

#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/errors.h"
#include "platform/holding.h"
#include "platform/logging.h"

#include <QHash>
#include <QSqlQuery>

namespace vt::db {
namespace {
// Open levels per connection name, shared by every Transaction and Savepoint on that connection,
// so they must end in the reverse order they began.
QHash<QString, int>& depths() {
    static QHash<QString, int> d;
    return d;
}
// Connections whose open unit of work lost an inner part: it can only roll back.
QHash<QString, bool>& doomed() {
    static QHash<QString, bool> d;
    return d;
}
} // namespace

bool inTransaction(const QSqlDatabase& db) {
    return depths().value(db.connectionName()) > 0;
}

Transaction::Transaction(const QSqlDatabase& db)
    : m_db(db) {
    int& depth = depths()[db.connectionName()];
    // Only the first level starts the database transaction; inner ones only raise the depth, so
    // their commit writes nothing.
    if (depth == 0) {
        execRaw(db,
                engineOf(db) == Engine::SQLite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
        m_outer = true;
        noteTransactionOpened();
    }
    ++depth;
}

Transaction::~Transaction() {
    if (!m_done) {
        --depths()[m_db.connectionName()];
        // An inner level cannot undo its own writes, so ending uncommitted spoils the whole unit.
        if (!m_outer)
            doomed()[m_db.connectionName()] = true;
        if (m_outer) {
            // The rollback discards whatever spoiled the unit as well, so the next unit starts
            // with the flag clear.
            doomed().remove(m_db.connectionName());
            QSqlQuery q(m_db);
            if (!q.exec(QStringLiteral("ROLLBACK")))
                qCWarning(lcDb) << "rollback failed on" << m_db.connectionName();
            noteTransactionClosed();
        }
    }
}

void Transaction::commit() {
    if (m_done)
        return;
    if (m_outer) {
        // Throws before marking itself done, so the destructor still rolls back.
        if (doomed().value(m_db.connectionName()))
            throw DbError(QStringLiteral("an inner unit of work failed; nothing was written"));
        execRaw(m_db, QStringLiteral("COMMIT"));
        noteTransactionClosed();
    }
    m_done = true;
    --depths()[m_db.connectionName()];
}

Savepoint::Savepoint(const QSqlDatabase& db)
    : m_db(db) {
    const int depth = depths().value(db.connectionName());
    if (depth == 0) {
        m_own.emplace(db);
        return;
    }
    // Named after the depth, so each nesting level has its own name: at depth 1 it is vt_sp1, and
    // one opened inside it gets vt_sp2.
    m_name = QStringLiteral("vt_sp%1").arg(depth);
    execRaw(db, QStringLiteral("SAVEPOINT ") + m_name);
    m_wasDoomed = doomed().value(db.connectionName());
    ++depths()[db.connectionName()];
}

Savepoint::~Savepoint() {
    if (m_own || m_done) // (m_own rolls back unless committed)
        return;
    --depths()[m_db.connectionName()];
    QSqlQuery q(m_db);
    // Rolling back to a savepoint leaves it open, so it is released as well.
    if (!q.exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + m_name) ||
        !q.exec(QStringLiteral("RELEASE SAVEPOINT ") + m_name)) {
        qCWarning(lcDb) << "rollback to a savepoint failed on" << m_db.connectionName();
        // The writes could not be undone, so the unit is barred from committing.
        doomed()[m_db.connectionName()] = true;
        return;
    }
    if (m_wasDoomed)
        doomed()[m_db.connectionName()] = true;
    else
        doomed().remove(m_db.connectionName());
}

void Savepoint::release() {
    if (m_own) {
        m_own->commit();
        return;
    }
    if (m_done)
        return;
    // An inner Transaction failed after this savepoint began; releasing would keep its writes, so
    // this throws and the destructor rolls back to the savepoint instead.
    if (!m_wasDoomed && doomed().value(m_db.connectionName()))
        throw DbError(QStringLiteral("an inner unit of work failed; nothing was written"));
    execRaw(m_db, QStringLiteral("RELEASE SAVEPOINT ") + m_name);
    m_done = true;
    --depths()[m_db.connectionName()];
}

} // namespace vt::db
