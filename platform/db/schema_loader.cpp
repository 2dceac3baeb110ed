/*
 * Builds a store's new database from the files of the db/ folder, and tells whether a database is
 * already there. createDatabase checks its options, then either fills an SQLite file built under a
 * ".building" name and renames it into place, or opens a PostgreSQL database (creating it through
 * the server's postgres database when opening fails) and fills it inside one transaction. fill
 * runs the engine's schema file, the fixed rows, the optional tax catalogues read from CSV, and
 * sets user 1's password. splitStatements and parseCsv are the text readers that runFile and
 * loadCsv use. Each connection is opened under a name made unique with a UUID.
 */
#include "platform/db/schema_loader.h"

#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/errors.h"
#include "platform/passwords.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#ifndef VORLIM_SOURCE_DB_DIR
// With no folder given by the build, this is empty text, which defaultSchemaDir returns as its
// last choice.
#define VORLIM_SOURCE_DB_DIR ""
#endif

namespace vt::db {
namespace {

// The whole file is read as UTF-8; a file that cannot be opened throws DbError naming the path and
// the system's reason.
QString readText(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("cannot read %1: %2").arg(path, f.errorString()));
    return QString::fromUtf8(f.readAll());
}

// Statements run one by one in file order; the first failure throws and the later ones never run.
// No transaction is opened here.
void runFile(const QSqlDatabase& db, const QString& path) {
    for (const QString& stmt : splitStatements(readText(path)))
        execRaw(db, stmt);
}

struct CatalogueFile {
    const char* file;
    const char* table;
};
// The tax catalogues, in load order: each CSV of sat/ and the table it fills.
constexpr CatalogueFile kCatalogues[] = {
    {"sat_claves_productos_servicios.csv", "Tbl_SAT_ClavesProductosYServicios"},
    {"sat_clasif_claves_productos_servicios.csv", "Tbl_SAT_Clasif_ClavesProductosYServicios"},
    {"sat_unidades.csv", "Tbl_SAT_Unidades"},
};

// The first CSV row names the columns, and each is bound as :c0, :c1… in header order. For
// example, "Clave,Descripcion" makes INSERT INTO t (Clave, Descripcion) VALUES (:c0, :c1). A file
// with no rows does nothing.
void loadCsv(const QSqlDatabase& db, const QString& path, const QString& table) {
    const QList<QStringList> rows = parseCsv(readText(path));
    if (rows.isEmpty())
        return;
    const QStringList header = rows.first();
    QStringList params;
    for (int i = 0; i < header.size(); ++i)
        params << QStringLiteral(":c%1").arg(i);
    // Column names come from our own shipped files; still only identifiers pass.
    for (const QString& h : header)
        if (h.isEmpty() ||
            !std::all_of(h.begin(), h.end(), [](QChar c) { return c.isLetterOrNumber() || c == u'_'; }))
            throw DbError(QStringLiteral("bad column name in %1").arg(path));
    // All data rows go in with one prepared statement inside one transaction.
    Transaction tx(db);
    Query insert(db, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                         .arg(table, header.join(QStringLiteral(", ")), params.join(QStringLiteral(", "))));
    for (qsizetype r = 1; r < rows.size(); ++r) {
        const QStringList& row = rows[r];
        // A row holding one empty field, such as a line with only "", is skipped.
        if (row.size() == 1 && row.first().isEmpty())
            continue;
        for (int i = 0; i < header.size(); ++i)
            insert.bind(QStringLiteral("c%1").arg(i), i < row.size() ? row[i] : QString());
        insert.exec();
    }
    // The statement is released before the commit, which SQLite needs.
    insert.finish();
    tx.commit();
}

// Order matters: tables first, then the fixed rows (user 1 among them), catalogues, the PostgreSQL
// after-load file, and the password. The progress callback may be empty.
void fill(const QSqlDatabase& db, Engine engine, const InitOptions& o) {
    const QDir dir(o.schemaDir);
    auto step = [&](const QString& s) {
        if (o.progress)
            o.progress(s);
    };
    step(QStringLiteral("Creando tablas"));
    runFile(db, dir.filePath(engine == Engine::SQLite ? QStringLiteral("sqlite/schema.sql")
                                                      : QStringLiteral("postgresql/schema.sql")));
    step(QStringLiteral("Cargando datos fijos"));
    {
        Transaction tx(db);
        runFile(db, dir.filePath(QStringLiteral("fixed_rows.sql")));
        tx.commit();
    }
    if (o.loadSatCatalogues) {
        for (const CatalogueFile& c : kCatalogues) {
            step(QStringLiteral("Cargando %1").arg(QLatin1StringView(c.table)));
            loadCsv(db, dir.filePath(QStringLiteral("sat/") + QLatin1StringView(c.file)),
                    QLatin1StringView(c.table));
        }
    }
    if (engine == Engine::PostgreSQL)
        runFile(db, dir.filePath(QStringLiteral("postgresql/after_load.sql")));
    // Only the password changes. The fixed rows must already hold user 1, or the missing row is
    // reported as an error.
    Query admin(db, QStringLiteral("UPDATE tblcat_usuarios SET Password = :p WHERE Id = 1"));
    admin.bind(QStringLiteral("p"), hashPassword(o.adminPassword)).exec();
    if (admin.rowsAffected() != 1)
        throw DbError(QStringLiteral("user 1 is missing from the fixed rows"));
    // Statistics only for the tax catalogues, which are full from the start. Those of
    // the store's own tables would describe them nearly empty and the planner would
    // go on scanning them (the catalogue search triggers included) as they grow.
    if (engine == Engine::SQLite && o.loadSatCatalogues)
        for (const CatalogueFile& c : kCatalogues)
            execRaw(db, QStringLiteral("ANALYZE %1").arg(QLatin1StringView(c.table)));
}

// Counts tables in the public schema; a failed query throws DbError with the driver's text.
bool pgHasTables(const QSqlDatabase& db) {
    QSqlQuery q(db);
    if (!q.exec(
            QStringLiteral("SELECT count(*) FROM information_schema.tables WHERE table_schema = 'public'")) ||
        !q.next())
        throw DbError(q.lastError().text());
    return q.value(0).toLongLong() > 0;
}

} // namespace

// A statement ends only at a line whose trimmed text ends in ';'. That ';' is removed, e.g.
// "SELECT 1;\n" gives "SELECT 1". Text left without a final ';' becomes the last statement.
QStringList splitStatements(const QString& sqlText) {
    QStringList out;
    QString current;
    const QStringList lines = sqlText.split(u'\n');
    for (QString line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        // Only whole-line comments are dropped; a "--" after code on the same line stays in the
        // statement.
        if (line.trimmed().startsWith(u"--"))
            continue;
        current += line + u'\n';
        if (line.trimmed().endsWith(u';')) {
            QString stmt = current.trimmed();
            stmt.chop(1);
            // A line holding only ';' yields no statement.
            if (!stmt.trimmed().isEmpty())
                out << stmt;
            current.clear();
        }
    }
    if (!current.trimmed().isEmpty())
        out << current.trimmed();
    return out;
}

// quoted tracks being inside quotes, where commas and line ends are field text. any records that
// the line had content, so "," gives two empty fields while a blank line gives no row. For
// example, a,"b ""x""", gives a, b "x" and an empty third field.
QList<QStringList> parseCsv(const QString& text) {
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    bool any = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"') {
                // Inside quotes, a doubled quote is one literal quote.
                if (i + 1 < text.size() && text[i + 1] == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
            continue;
        }
        if (c == u'"') {
            quoted = true;
            any = true;
        } else if (c == u',') {
            row << field;
            field.clear();
            any = true;
        } else if (c == u'\n' || c == u'\r') {
            // CR LF counts as one line end, and so does a lone CR.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            if (any || !field.isEmpty()) {
                row << field;
                rows << row;
            }
            row.clear();
            field.clear();
            any = false;
        } else {
            field += c;
            any = true;
        }
    }
    // The last line needs no final line end.
    if (any || !field.isEmpty()) {
        row << field;
        rows << row;
    }
    return rows;
}

// SQLite: the file's presence alone. PostgreSQL: a database with at least one table in public.
bool databaseExists(const ConnectionSpec& spec) {
    if (spec.engine == Engine::SQLite)
        return QFileInfo::exists(spec.sqliteFile);
    const QString name = QStringLiteral("vt-probe-") + QUuid::createUuid().toString(QUuid::Id128);
    try {
        const bool has = pgHasTables(open(spec, name));
        close(name);
        return has;
    } catch (const DbError&) {
        close(name);
        // Any DbError from opening or counting reads as "no database", not only a missing one.
        return false; // no such database yet
    }
}

void createDatabase(const ConnectionSpec& spec, const InitOptions& options) {
    // An empty password is refused before anything is made.
    if (options.adminPassword.isEmpty())
        throw DbError(QStringLiteral("the administrator's password is empty"));
    // fixed_rows.sql is what marks schemaDir as a real db/ folder.
    if (!QFileInfo(QDir(options.schemaDir).filePath(QStringLiteral("fixed_rows.sql"))).exists())
        throw DbError(QStringLiteral("no schema files in %1").arg(options.schemaDir));
    const QString name = QStringLiteral("vt-init-") + QUuid::createUuid().toString(QUuid::Id128);

    if (spec.engine == Engine::SQLite) {
        if (QFileInfo::exists(spec.sqliteFile))
            throw DbError(
                QStringLiteral("the database %1 already exists; it was left untouched").arg(spec.sqliteFile));
        QDir().mkpath(QFileInfo(spec.sqliteFile).absolutePath());
        const QString temp = spec.sqliteFile + QStringLiteral(".building");
        // A leftover from an earlier failed build is removed, and the empty file is created before
        // SQLite opens it.
        QFile::remove(temp);
        {
            QFile create(temp);
            if (!create.open(QIODevice::WriteOnly))
                throw DbError(QStringLiteral("cannot create %1: %2").arg(temp, create.errorString()));
        }
        ConnectionSpec tempSpec = spec;
        tempSpec.sqliteFile = temp;
        try {
            QSqlDatabase db = open(tempSpec, name);
            // SQLite deletes its rollback journal after each transaction, so the one file holds
            // the database when it is renamed.
            execRaw(db, QStringLiteral("PRAGMA journal_mode = DELETE"));
            fill(db, Engine::SQLite, options);
            // The copy of the connection is dropped before close(name), so none is held when the
            // connection goes.
            db = QSqlDatabase();
            close(name);
        } catch (...) {
            close(name);
            QFile::remove(temp);
            throw;
        }
        // QFile::rename does not replace an existing file, so a file that appeared meanwhile is
        // not overwritten.
        if (!QFile::rename(temp, spec.sqliteFile)) {
            QFile::remove(temp);
            throw DbError(QStringLiteral("cannot move the new database into %1").arg(spec.sqliteFile));
        }
        return;
    }

    // PostgreSQL: make the database when the server lacks it, refuse when it holds tables.
    QSqlDatabase db;
    try {
        // An open that fails is taken to mean the server lacks the database.
        db = open(spec, name);
    } catch (const DbError&) {
        ConnectionSpec admin = spec;
        // CREATE DATABASE is issued from the server's postgres database.
        admin.database = QStringLiteral("postgres");
        const QString adminName = name + QStringLiteral("-admin");
        {
            QSqlDatabase a = open(admin, adminName);
            QString dbName = spec.database;
            // The name is placed into SQL text, so only letters, digits and '_' pass.
            if (dbName.isEmpty() || !std::all_of(dbName.begin(), dbName.end(),
                                                 [](QChar c) { return c.isLetterOrNumber() || c == u'_'; }))
                throw DbError(QStringLiteral("invalid database name: %1").arg(dbName));
            execRaw(a, QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(dbName));
        }
        close(adminName);
        db = open(spec, name);
    }
    try {
        // A database holding any table is refused.
        if (pgHasTables(db))
            throw DbError(QStringLiteral("the database %1 already holds tables; it was left untouched")
                              .arg(spec.database));
        // The whole fill is committed only when it finishes.
        Transaction tx(db);
        fill(db, Engine::PostgreSQL, options);
        tx.commit();
    } catch (...) {
        db = QSqlDatabase();
        close(name);
        throw;
    }
    db = QSqlDatabase();
    close(name);
}

QString defaultSchemaDir() {
    // Lookup order: $VORLIM_DB_DIR, then db/ beside the program when it holds fixed_rows.sql, then
    // the build's source folder.
    const QString env = qEnvironmentVariable("VORLIM_DB_DIR");
    if (!env.isEmpty())
        return env;
    if (QCoreApplication::instance()) {
        const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/db");
        if (QFileInfo::exists(beside + QStringLiteral("/fixed_rows.sql")))
            return beside;
    }
    return QStringLiteral(VORLIM_SOURCE_DB_DIR);
}

} // namespace vt::db
