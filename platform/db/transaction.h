#pragma once

#include <QSqlDatabase>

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

// True while a Transaction is open on the connection.
bool inTransaction(const QSqlDatabase& db);

} // namespace vt::db
