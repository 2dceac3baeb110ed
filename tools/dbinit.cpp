// vorlim-dbinit: makes the empty store database and refuses to touch one that exists;
// with --upgrade, brings an existing database up to this version's tables, views,
// indexes, triggers and functions, keeping its rows.
//
//   vorlim-dbinit [--schema-dir DIR] [--admin-password-file FILE] TARGET
//   vorlim-dbinit --upgrade [--schema-dir DIR] TARGET
//   TARGET: --sqlite FILE | --folder DIR (the database file inside DIR) | --postgresql URL
//
// User 1 (the administrator) gets the password read from FILE, or from the
// VORLIM_ADMIN_PASSWORD variable, or a random one printed once on standard output.
#include "platform/db/connection.h"
#include "platform/db/schema_loader.h"
#include "platform/errors.h"
#include "platform/passwords.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Makes the empty Vorlim Tamberio 2 database."));
    p.addHelpOption();
    const QCommandLineOption schemaDir(QStringLiteral("schema-dir"), QStringLiteral("The db/ folder."),
                                       QStringLiteral("DIR"), vt::db::defaultSchemaDir());
    const QCommandLineOption passwordFile(
        QStringLiteral("admin-password-file"),
        QStringLiteral("A file whose first line is the administrator's password."), QStringLiteral("FILE"));
    const QCommandLineOption sqlite(QStringLiteral("sqlite"), QStringLiteral("An SQLite file to create."),
                                    QStringLiteral("FILE"));
    const QCommandLineOption folder(QStringLiteral("folder"),
                                    QStringLiteral("A folder in which to create the database file."),
                                    QStringLiteral("DIR"));
    const QCommandLineOption pg(
        QStringLiteral("postgresql"),
        QStringLiteral("postgresql://user@host:port/dbname (password from PGPASSWORD or ~/.pgpass)."),
        QStringLiteral("URL"));
    const QCommandLineOption noSat(QStringLiteral("no-sat"),
                                   QStringLiteral("Skip the tax authority's catalogues."));
    const QCommandLineOption upgrade(
        QStringLiteral("upgrade"),
        QStringLiteral("Bring an existing database up to this version: add the tables, views, indexes, "
                       "triggers and functions it lacks and make again those whose definition changed; its "
                       "rows are kept."));
    p.addOptions({schemaDir, passwordFile, sqlite, folder, pg, noSat, upgrade});
    p.process(app);

    vt::db::ConnectionSpec spec;
    if (p.isSet(sqlite)) {
        spec.sqliteFile = p.value(sqlite);
    } else if (p.isSet(folder)) {
        spec = vt::db::specFromIniLine(p.value(folder));
    } else if (p.isSet(pg)) {
        spec = vt::db::specFromIniLine(p.value(pg), qEnvironmentVariable("PGPASSWORD"));
    } else {
        err << "Name the database: --sqlite, --folder or --postgresql\n";
        return 2;
    }

    if (p.isSet(upgrade)) {
        if (!vt::db::databaseExists(spec)) {
            err << "The database " << vt::db::describe(spec) << " does not exist; nothing was changed.\n";
            return 3;
        }
        const QString name = QStringLiteral("vt-upgrade");
        try {
            vt::db::UpgradeResult r;
            {
                const QSqlDatabase db = vt::db::open(spec, name);
                r = vt::db::upgradeDatabase(db, p.value(schemaDir));
            }
            vt::db::close(name);
            if (!r.changed())
                out << "The database " << vt::db::describe(spec)
                    << " already has every table, view, index, trigger and function of this version.\n";
            if (!r.added.isEmpty())
                out << "Added to " << vt::db::describe(spec) << ": " << r.added.join(QStringLiteral(", "))
                    << "\n";
            if (!r.replaced.isEmpty())
                out << "Made again with this version's definition: " << r.replaced.join(QStringLiteral(", "))
                    << "\n";
        } catch (const vt::DbError& e) {
            vt::db::close(name);
            err << "The database could not be upgraded (nothing was changed): " << e.text() << "\n";
            return 1;
        }
        return 0;
    }

    QString password = qEnvironmentVariable("VORLIM_ADMIN_PASSWORD");
    bool generated = false;
    if (p.isSet(passwordFile)) {
        QFile f(p.value(passwordFile));
        if (!f.open(QIODevice::ReadOnly)) {
            err << "Cannot read " << f.fileName() << "\n";
            return 2;
        }
        password = QString::fromUtf8(f.readLine()).trimmed();
    }
    if (password.isEmpty()) {
        password = vt::randomPassword();
        generated = true;
    }

    if (vt::db::databaseExists(spec)) {
        err << "The database " << vt::db::describe(spec) << " already exists; nothing was changed.\n";
        return 3;
    }
    try {
        vt::db::InitOptions o;
        o.schemaDir = p.value(schemaDir);
        o.adminPassword = password;
        o.loadSatCatalogues = !p.isSet(noSat);
        o.progress = [&](const QString& s) { out << s << "…\n" << Qt::flush; };
        vt::db::createDatabase(spec, o);
    } catch (const vt::DbError& e) {
        err << "The database could not be made: " << e.text() << "\n";
        return 1;
    }
    out << "Database ready: " << vt::db::describe(spec) << "\n";
    if (generated)
        out << "The administrator (user \"admin\") has the password: " << password
            << "\nWrite it down now; it is not shown again.\n";
    return 0;
}
