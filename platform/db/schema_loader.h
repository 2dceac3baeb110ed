#pragma once

#include "platform/db/connection.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

namespace vt::db {

// The version of the tables and rows this program works with, written as the
// database's mark (tbl_app_esquema) when it is made or upgraded. Raised by every
// version whose upgrade changes tables or rows that an earlier program would then
// write wrongly.
constexpr int kSchemaVersion = 2;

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
//
// Before the objects are made, a sales note or a payment that an earlier version
// left held by more than one document not yet recorded (which the unique keys of
// the held documents refuse) is settled: the hold of the stamped document, else
// of the first one, is kept and the others are released, each named in Spanish
// in `released` (the released document keeps a note of it in its Motivo). A
// database of a version before 2 has the cost of a dollar product's sale lines in
// dollars: they are converted to pesos at the stored exchange rate, or listed in
// `notConverted` when there is none. On PostgreSQL the storage options of the
// files' tables (fillfactor) are set on a table that lacks them; what only
// rewriting its pages gives is said in `advice`. Last the version mark is
// written. A database whose mark is later than this program's is refused
// (DbError of kind Refused, in Spanish) and left untouched.
struct UpgradeResult {
    QStringList added;        // names of what was created
    QStringList replaced;     // names of what was made again with a new definition
    QStringList released;     // holds settled, one Spanish line each
    QStringList converted;    // sale-line costs converted to pesos, one Spanish line per table
    QStringList notConverted; // sale-line costs left in dollars, in Spanish
    QStringList options;      // tables whose storage options were set (PostgreSQL)
    QStringList advice;       // what must wait for a quiet moment, in Spanish
    int versionBefore = 0;    // the mark found (1: none)
    bool changed() const {
        return !added.isEmpty() || !replaced.isEmpty() || !released.isEmpty() || !converted.isEmpty() ||
               !notConverted.isEmpty() || !options.isEmpty() || versionBefore != kSchemaVersion;
    }
};
UpgradeResult upgradeDatabase(const QSqlDatabase& db, const QString& schemaDir);

// The version mark of a database (tbl_app_esquema): 1 when it has none (made
// before the mark existed). Runs no failing statement, so it may be read
// inside a transaction.
int storedSchemaVersion(const QSqlDatabase& db);

// Moves a store from its SQLite file (`from`, of this version: see
// kSchemaVersion) to a PostgreSQL database (`to`, made when the server lacks it,
// refused when it holds any table): this version's tables are made there and
// every row of every table of the shared schema is copied as it is (a date or a
// number left empty on SQLite becomes null), in one transaction; the identity
// sequences are moved past the copied ids, so the program goes on numbering
// where it stopped; the search text is written by its triggers as the rows
// arrive; the planner's statistics are gathered at the end. The counts of rows
// of both sides are compared before it commits. Spanish DbError (Refused) for a
// refused source or target.
struct CopyResult {
    qint64 rows = 0;
    int tables = 0;
};
CopyResult copyStore(const ConnectionSpec& from, const ConnectionSpec& to, const QString& schemaDir,
                     const std::function<void(const QString&)>& progress = {});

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

// The statements of the engine's files of `schemaDir` that make its tables,
// views, indexes, triggers and functions, in load order and in the engine's SQL.
QStringList engineStatements(Engine engine, const QString& schemaDir);

// Statements of a .sql file of db/: each ends with ';' at the end of a line;
// whole-line '--' comments are dropped.
QStringList splitStatements(const QString& sqlText);

// RFC 4180 rows of a CSV text (the first row is the header).
QList<QStringList> parseCsv(const QString& text);

// The db/ folder of the source tree or of an installation: $VORLIM_DB_DIR, else
// next to the program, else the source tree the program was built from.
QString defaultSchemaDir();

} // namespace vt::db
