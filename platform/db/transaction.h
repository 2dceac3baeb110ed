#pragma once

#include <QSqlDatabase>

#include <optional>

namespace vt::db {

// One unit of work that rolls back unless committed. SQLite takes the write lock
// at the start (BEGIN IMMEDIATE) so that two workstations queue rather than fail
// half-way. Transactions on one connection nest: an inner one joins the outer,
// and only the outermost commit writes.
class Transaction {
public:
    explicit Transaction(const QSqlDatabase& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();
    bool isOuter() const { return m_outer; }

private:
    QSqlDatabase m_db;
    bool m_outer = false;
    bool m_done = false;
};

// A part of an open unit of work that can fail alone: unless released, what was
// written since it began is undone and the unit of work goes on (a failed inner
// Transaction no longer spoils it). Outside a unit of work it is one of its own.
class Savepoint {
public:
    explicit Savepoint(const QSqlDatabase& db);
    ~Savepoint();
    Savepoint(const Savepoint&) = delete;
    Savepoint& operator=(const Savepoint&) = delete;

    void release();

private:
    QSqlDatabase m_db;
    std::optional<Transaction> m_own;
    QString m_name;
    bool m_wasDoomed = false;
    bool m_done = false;
};

// True while a Transaction is open on the connection. (How many are open in the
// process, for the rule that nothing is held while waiting: vt::openTransactions().)
bool inTransaction(const QSqlDatabase& db);

} // namespace vt::db
