#pragma once

#include <QSqlDatabase>
#include <QString>

namespace vt::db {

// Inside a unit of work: holds `key` (a name the program chose, such as a saved
// draft's) against every other workstation until the unit of work ends, so that
// two writers of one thing that has no row of its own to lock take turns.
// SQLite needs nothing: a writing transaction holds the whole file from its start.
void lockKey(const QSqlDatabase& db, const QString& key);

} // namespace vt::db
