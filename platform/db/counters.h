#pragma once

#include <QSqlDatabase>
#include <QString>

namespace vt::db {

// Raises a counter column of a one-row table by one and returns the new value, in
// one statement, so two workstations never draw the same number. Runs inside the
// caller's transaction when there is one (the number is given back if that rolls
// back), else in a transaction of its own.
qint64 nextCounter(const QSqlDatabase& db, const QString& table, const QString& column);

// Draws a number in a committed transaction of its own: it stays taken even if
// the document that uses it fails (product keys, invoice folios).
qint64 takeCounter(const QSqlDatabase& db, const QString& table, const QString& column);

// Sets a counter back by one, only while it still holds `taken` (nobody drew a
// later number meanwhile). True when it was given back.
bool giveBackCounter(const QSqlDatabase& db, const QString& table, const QString& column, qint64 taken);

} // namespace vt::db
