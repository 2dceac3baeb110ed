#pragma once

#include "platform/db/connection.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace vt::db {

// Makes the empty database of the store from the files of db/ (the schema, the
// engine's own files, the fixed rows, the tax authority's catalogues) and gives
// user 1 its password. It refuses to touch a database that already exists: an SQLite file
// that is there, or a PostgreSQL database that holds any table. An SQLite file is
// built under a temporary name and renamed at the end, so a failed run leaves
// nothing behind.
struct InitOptions {
    QString schemaDir;     // the db/ folder
    QString adminPassword; // user 1's password (stored hashed)
    bool loadSatCatalogues = true;
    std::function<void(const QString&)> progress; // optional step texts
};

void createDatabase(const ConnectionSpec& spec, const InitOptions& options);

// Whether the database already exists (see above).
bool databaseExists(const ConnectionSpec& spec);

// Brings a database made by an earlier version up to the tables, indexes and
// views of schema.sql and of the engine's lookups.sql: each one the database
// lacks (by name) is created, in one transaction; what exists is left as it is,
// rows included. Columns added to an existing table are not looked for. Returns
// the names of what was created (empty when nothing was missing).
QStringList addMissingObjects(const QSqlDatabase& db, const QString& schemaDir);

// The files of db/ that make an engine's tables, indexes and views, in load order
// and relative to db/: the schema both engines share (schema.sql, whose type names
// in braces are written in the engine's own SQL as they load; an unknown name is
// an error), then the engine's own files (the indexes of its case-insensitive
// lookups, its catalogue search).
QStringList tableFiles(Engine engine);

// Statements of a .sql file of db/: each ends with ';' at the end of a line;
// whole-line '--' comments are dropped.
QStringList splitStatements(const QString& sqlText);

// RFC 4180 rows of a CSV text (the first row is the header).
QList<QStringList> parseCsv(const QString& text);

// The db/ folder of the source tree or of an installation: $VORLIM_DB_DIR, else
// next to the program, else the source tree the program was built from.
QString defaultSchemaDir();

} // namespace vt::db
