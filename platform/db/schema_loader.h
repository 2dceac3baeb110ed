#pragma once

#include "platform/db/connection.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

namespace vt::db {

// Makes the empty database of the store from the files of db/ (the schema, the
// engine's own files, the fixed rows, the tax authority's catalogues) and gives
// user 1 its password. It refuses to touch a database that already exists: an SQLite file
// that is there, or a PostgreSQL database that holds any table. An SQLite file is
// built under a temporary name and renamed at the end, so a failed run leaves
// nothing behind; it is readable by its owner only.
struct InitOptions {
    QString schemaDir;     // the db/ folder
    QString adminPassword; // user 1's password (stored hashed)
    bool loadSatCatalogues = true;
    std::function<void(const QString&)> progress; // optional step texts
};

void createDatabase(const ConnectionSpec& spec, const InitOptions& options);

// Whether the database already exists (see above).
bool databaseExists(const ConnectionSpec& spec);

// Brings a database made by an earlier version up to this version's files
// (tableFiles()), in one transaction, keeping its rows: every table, view, index,
// trigger and function they define that the database lacks (by name) is created,
// and every view, trigger, function or index (an SQLite full-text table too,
// whose index is then rebuilt from its rows) whose definition differs from the
// one the files make is replaced. Definitions are compared as the engine itself
// gives them back, from the files' objects made in a scratch place (an in-memory
// database on SQLite, a schema rolled back on PostgreSQL). Columns added to an
// existing table are not looked for. A second run changes nothing.
struct UpgradeResult {
    QStringList added;    // names of what was created
    QStringList replaced; // names of what was made again with a new definition
    bool changed() const { return !added.isEmpty() || !replaced.isEmpty(); }
};
UpgradeResult upgradeDatabase(const QSqlDatabase& db, const QString& schemaDir);

// Every table, view, index, trigger and function of the database (PostgreSQL:
// of its current schema, leaving out what an extension owns), by "kind name" in
// lower case, with its definition as the engine gives it back (a table by its
// columns on PostgreSQL). Two databases with equal objects have equal maps.
QMap<QString, QString> schemaObjects(const QSqlDatabase& db);

// What this program needs of the shared database and the database lacks, as
// "kind name" (the names its files define, read from db/ when it was built). One
// cheap query; empty when nothing is missing.
QStringList missingObjects(const QSqlDatabase& db);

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
