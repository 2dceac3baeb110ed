// vorlim-dbinit: makes the empty store database and refuses to touch one that exists;
// with --upgrade, brings an existing database up to this version's tables, views,
// indexes, triggers, functions and rows; with --copy-from, moves a store from its
// SQLite file to a new PostgreSQL database. Speaks Spanish: the store's
// administrator runs it.
//
//   vorlim-dbinit [--schema-dir DIR] [--admin-password-file FILE] TARGET
//   vorlim-dbinit --upgrade [--schema-dir DIR] TARGET
//   vorlim-dbinit --copy-from FILE --postgresql URL
//   TARGET: --sqlite FILE | --folder DIR (the database file inside DIR) | --postgresql URL
//
// User 1 (the administrator) gets the password read from FILE, or from the
// VORLIM_ADMIN_PASSWORD variable, or a random one printed once on standard output.
// A PostgreSQL password comes from PGPASSWORD, else from the installation's
// Vorlim.ini ([BaseDeDatos] Password), else from libpq's own sources (~/.pgpass).
// A failed connection is told with its cause: no answer from the server, login
// refused, no such database.
#include "core/install_settings.h"
#include "platform/db/connection.h"
#include "platform/db/schema_loader.h"
#include "platform/errors.h"
#include "platform/passwords.h"
#include "platform/paths.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace {

// The installation whose Vorlim.ini gives the database password: the folder
// of this program when it holds one, else the program's installation folder.
QString installationWithSettings() {
    // Looks beside the executable first, so a copy run from its own folder reads that folder's
    // Vorlim.ini ahead of the one in the installation directory.
    const QString beside = QCoreApplication::applicationDirPath();
    if (QFileInfo::exists(QDir(beside).filePath(core::InstallSettings::fileName())))
        return beside;
    const QString dir = vt::paths::installDir();
    if (QFileInfo::exists(QDir(dir).filePath(core::InstallSettings::fileName())))
        return dir;
    // Neither folder holds the settings file, so pgPassword gets an empty string back.
    return {};
}

// A set but empty PGPASSWORD counts as unset and falls through to the settings file; an empty
// result means neither source gave a password.
QString pgPassword() {
    const QString env = qEnvironmentVariable("PGPASSWORD");
    if (!env.isEmpty())
        return env;
    const QString dir = installationWithSettings();
    return dir.isEmpty() ? QString() : core::InstallSettings(dir).databasePassword();
}

// The cause of a failed connection, when there is one to find.
QString causeOf(const vt::db::ConnectionSpec& spec) {
    // Used only after a failed databaseExists check or a DbError of kind ConnectionLost, to add a
    // "Causa:" line after the error.
    return vt::db::openFailureCause(spec);
}

} // namespace

int main(int argc, char* argv[]) {
    // The application object must exist before applicationDirPath is asked for in
    // installationWithSettings.
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "Crea la base de datos vacía de Vorlim Tamberio 2, actualiza una de una versión anterior "
        "(--upgrade) o pasa una tienda de SQLite a PostgreSQL (--copy-from)."));
    // Declared as an ordinary option with three names (-h, --help, --ayuda) rather than the
    // parser's built-in help, so the help branch below can print the text with its headings
    // translated.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help"), QStringLiteral("ayuda")},
                                  QStringLiteral("Muestra esta ayuda."));
    p.addOption(help);
    // Has a default value, so p.value(schemaDir) returns defaultSchemaDir() when the option is not
    // given.
    const QCommandLineOption schemaDir(QStringLiteral("schema-dir"),
                                       QStringLiteral("La carpeta db/ de esta versión."),
                                       QStringLiteral("CARPETA"), vt::db::defaultSchemaDir());
    const QCommandLineOption passwordFile(
        QStringLiteral("admin-password-file"),
        QStringLiteral("Un archivo cuya primera línea es la contraseña del administrador."),
        QStringLiteral("ARCHIVO"));
    const QCommandLineOption sqlite(QStringLiteral("sqlite"),
                                    QStringLiteral("El archivo SQLite de la base de datos."),
                                    QStringLiteral("ARCHIVO"));
    const QCommandLineOption folder(QStringLiteral("folder"),
                                    QStringLiteral("La carpeta que guarda el archivo de la base de datos (la "
                                                   "primera línea de BaseDeDatos.ini)."),
                                    QStringLiteral("CARPETA"));
    const QCommandLineOption pg(
        QStringLiteral("postgresql"),
        QStringLiteral(
            "postgresql://usuario@servidor:puerto/base[?sslmode=require…]. La contraseña se toma de "
            "PGPASSWORD, si no de Password en [BaseDeDatos] de Vorlim.ini de la instalación, si no de "
            "~/.pgpass."),
        QStringLiteral("URL"));
    const QCommandLineOption noSat(QStringLiteral("no-sat"),
                                   QStringLiteral("No carga los catálogos del SAT."));
    const QCommandLineOption upgrade(
        QStringLiteral("upgrade"),
        QStringLiteral(
            "Actualiza una base de datos existente a esta versión: agrega las tablas, vistas, índices, "
            "disparadores y funciones que le faltan y rehace los que cambiaron; sus datos se "
            "conservan."));
    const QCommandLineOption copyFrom(
        QStringLiteral("copy-from"),
        QStringLiteral(
            "Copia la tienda del archivo SQLite ARCHIVO a la base de datos PostgreSQL de --postgresql, "
            "que no debe tener tablas: todos los renglones, consecutivos y numeradores."),
        QStringLiteral("ARCHIVO"));
    p.addOptions({schemaDir, passwordFile, sqlite, folder, pg, noSat, upgrade, copyFrom});
    // Uses parse rather than process, so a bad command line is reported in Spanish and ends with
    // exit code 2, the code used for every usage error here.
    if (!p.parse(app.arguments())) {
        if (!p.unknownOptionNames().isEmpty())
            err << "Opción desconocida: " << p.unknownOptionNames().join(QStringLiteral(", ")) << "\n";
        else
            err << "Falta el valor de una opción o sobra un argumento; vea --ayuda.\n";
        return 2;
    }
    if (p.isSet(help)) {
        // The parser's own headings are English.
        QString text = p.helpText();
        text.replace(QStringLiteral("Usage:"), QStringLiteral("Uso:"))
            .replace(QStringLiteral("[options]"), QStringLiteral("[opciones]"))
            .replace(QStringLiteral("Options:"), QStringLiteral("Opciones:"));
        out << text;
        return 0;
    }

    // When several targets are given, the first in the order --sqlite, --folder, --postgresql wins
    // and the others are ignored.
    vt::db::ConnectionSpec spec;
    try {
        if (p.isSet(sqlite)) {
            spec.sqliteFile = p.value(sqlite);
        } else if (p.isSet(folder)) {
            // The folder is read the same way as the first line of BaseDeDatos.ini; only the
            // --postgresql branch passes a password.
            spec = vt::db::specFromIniLine(p.value(folder));
        } else if (p.isSet(pg)) {
            spec = vt::db::specFromIniLine(p.value(pg), pgPassword());
        } else {
            err << "Indica la base de datos: --sqlite, --folder o --postgresql\n";
            return 2;
        }
    } catch (const vt::DbError& e) {
        err << e.text() << "\n";
        return 2;
    }

    // Copy mode is checked before upgrade and create, so --copy-from wins when --upgrade is also
    // given.
    if (p.isSet(copyFrom)) {
        // The source is always the SQLite file named by --copy-from; only the destination's engine
        // is checked.
        if (spec.engine != vt::db::Engine::PostgreSQL) {
            err << "--copy-from copia a una base de datos PostgreSQL: indícala con --postgresql\n";
            return 2;
        }
        vt::db::ConnectionSpec from;
        from.sqliteFile = p.value(copyFrom);
        try {
            // Each step name is printed with an ellipsis and flushed at once, so progress shows
            // while the copy runs.
            const vt::db::CopyResult r = vt::db::copyStore(
                from, spec, p.value(schemaDir), [&](const QString& s) { out << s << "…\n"
                                                                            << Qt::flush; });
            out << "Se copiaron " << r.rows << " renglones de " << r.tables << " tablas de "
                << from.sqliteFile << " a " << vt::db::describe(spec)
                << ".\nPara trabajar ahí, escribe en la primera línea de BaseDeDatos.ini de cada estación:\n"
                << p.value(pg) << "\n";
        } catch (const vt::DbError& e) {
            // A refused copy prints only its own text and exits 3; any other DbError exits 1.
            if (e.kind() == vt::DbError::Kind::Refused) {
                err << e.text() << "\n";
                return 3;
            }
            err << "No se pudo copiar la tienda (la base de datos PostgreSQL quedó sin tablas): " << e.text()
                << "\n";
            // The cause is looked up only for a lost connection; other errors carry their reason
            // in e.text().
            if (e.kind() == vt::DbError::Kind::ConnectionLost)
                err << "Causa: " << causeOf(spec) << ".\n";
            return 1;
        }
        return 0;
    }

    if (p.isSet(upgrade)) {
        // An upgrade needs an existing database; a missing or unreachable one exits 3 before the
        // named connection is opened.
        if (!vt::db::databaseExists(spec)) {
            err << "No se pudo abrir la base de datos " << vt::db::describe(spec)
                << "; no se cambió nada.\nCausa: " << causeOf(spec) << ".\n";
            return 3;
        }
        // The connection is registered under a fixed name, so both the success path and the catch
        // block can close it by name.
        const QString name = QStringLiteral("vt-upgrade");
        try {
            vt::db::UpgradeResult r;
            {
                const QSqlDatabase db = vt::db::open(spec, name);
                r = vt::db::upgradeDatabase(db, p.value(schemaDir));
            }
            vt::db::close(name);
            // Each part of the report is printed only when it has entries; an upgrade that changed
            // nothing prints just the "no se cambió nada" line.
            if (!r.changed())
                out << "La base de datos " << vt::db::describe(spec)
                    << " ya tiene todo lo de esta versión; no se cambió nada.\n";
            if (!r.added.isEmpty())
                out << "Se agregó a " << vt::db::describe(spec) << ": " << r.added.join(QStringLiteral(", "))
                    << "\n";
            if (!r.replaced.isEmpty())
                out << "Se rehízo con la definición de esta versión: "
                    << r.replaced.join(QStringLiteral(", ")) << "\n";
            for (const QString& l : r.released)
                out << l << "\n";
            if (!r.released.isEmpty())
                out << "Revisa los comprobantes liberados en la lista «Comprobantes timbrados sin registrar» "
                       "de "
                       "la facturación: si ambos quedaron timbrados, uno debe cancelarse ante el SAT.\n";
            for (const QString& l : r.converted)
                out << l << "\n";
            for (const QString& l : r.notConverted)
                out << l << "\n";
            if (!r.options.isEmpty())
                out << "Se ajustaron las opciones de almacenamiento de: "
                    << r.options.join(QStringLiteral(", ")) << "\n";
            for (const QString& l : r.advice)
                out << "Recomendación: " << l << "\n";
            // The version line appears only when the stored version before the upgrade differs
            // from kSchemaVersion.
            if (r.versionBefore != vt::db::kSchemaVersion)
                out << "La base de datos quedó en la versión " << vt::db::kSchemaVersion << " (era la "
                    << r.versionBefore << ").\n";
        } catch (const vt::DbError& e) {
            // The named connection is closed on failure as well, before the error is reported.
            vt::db::close(name);
            if (e.kind() == vt::DbError::Kind::Refused) {
                err << e.text() << "\n";
                return 3;
            }
            err << "No se pudo actualizar la base de datos (no se cambió nada): " << e.text() << "\n";
            if (e.kind() == vt::DbError::Kind::ConnectionLost)
                err << "Causa: " << causeOf(spec) << ".\n";
            return 1;
        }
        return 0;
    }

    // A password file overrides VORLIM_ADMIN_PASSWORD; only the file's first line is used,
    // trimmed, so "  secreto\r\n" gives "secreto".
    QString password = qEnvironmentVariable("VORLIM_ADMIN_PASSWORD");
    bool generated = false;
    if (p.isSet(passwordFile)) {
        QFile f(p.value(passwordFile));
        // An unreadable password file exits 2 before the database is checked or created.
        if (!f.open(QIODevice::ReadOnly)) {
            err << "No se puede leer " << f.fileName() << "\n";
            return 2;
        }
        password = QString::fromUtf8(f.readLine()).trimmed();
    }
    // An empty file, a blank first line or an unset variable all lead to a random password.
    if (password.isEmpty()) {
        password = vt::randomPassword();
        generated = true;
    }

    // Creation refuses any database that already exists and exits 3, so a second run never
    // overwrites a store.
    if (vt::db::databaseExists(spec)) {
        err << "La base de datos " << vt::db::describe(spec) << " ya existe; no se cambió nada.\n";
        return 3;
    }
    try {
        vt::db::InitOptions o;
        o.schemaDir = p.value(schemaDir);
        o.adminPassword = password;
        // The SAT catalogues are loaded unless --no-sat is given.
        o.loadSatCatalogues = !p.isSet(noSat);
        o.progress = [&](const QString& s) { out << s << "…\n" << Qt::flush; };
        // The progress callback is the same as in copy mode: step name, ellipsis, immediate flush.
        vt::db::createDatabase(spec, o);
    } catch (const vt::DbError& e) {
        err << "No se pudo crear la base de datos: " << e.text() << "\n";
        if (e.kind() == vt::DbError::Kind::ConnectionLost)
            err << "Causa: " << causeOf(spec) << ".\n";
        return 1;
    }
    out << "Base de datos lista: " << vt::db::describe(spec) << "\n";
    // Only a generated password is printed, and only after creation succeeded; a password from the
    // file or the variable is never echoed.
    if (generated)
        out << "El administrador (usuario \"admin\") tiene la contraseña: " << password
            << "\nAnótala ahora; no se vuelve a mostrar.\n";
    return 0;
}
