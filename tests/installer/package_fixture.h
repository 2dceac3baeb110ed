#pragma once

#include "installer/installation.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/schema_loader.h"
#include "platform/passwords.h"
#include "tests/support/test_db.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <sys/stat.h>

// A small installation package, an installation folder and a desktop, all in
// one temporary folder. The package's database is the store's empty one and its
// schema files are this version's; its program and tool are stand-ins.
struct PackageFixture {
    QTemporaryDir tmp;
    installer::Layout layout;

    // The package's settings file: a key the store's earlier file may lack.
    static QByteArray packageSettings() {
        return "[BaseDeDatos]\nPassword=\nEsperaBloqueo=5\n\n[Timbrado]\nDireccion33=\n\n[Soporte]\nCorreo="
               "\n";
    }

    PackageFixture() {
        QVERIFY(tmp.isValid());
        vt::setPasswordIterationsForTests(1000);
        layout = {tmp.filePath(QStringLiteral("paquete")), tmp.filePath(QStringLiteral("Vorlim_Tamberio_2")),
                  tmp.filePath(QStringLiteral("Escritorio"))};
        QDir().mkpath(layout.packageDir);
        QVERIFY(QFile::copy(vt::test::emptySqliteFile(), pkg(QStringLiteral("trashdll.dll"))));
        put(QStringLiteral("SetupFiles/Vorlim_Tamberio_2"), "programa");
        QFile::setPermissions(pkg(QStringLiteral("SetupFiles/Vorlim_Tamberio_2")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        put(QStringLiteral("SetupFiles/vorlim-dbinit"), "herramienta");
        QFile::setPermissions(pkg(QStringLiteral("SetupFiles/vorlim-dbinit")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString schema = vt::test::schemaDir();
        QDirIterator it(schema, {QStringLiteral("*.sql")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = it.next();
            put(QStringLiteral("SetupFiles/db/") + QDir(schema).relativeFilePath(f), read(f));
        }
        put(QStringLiteral("SetupFiles/Vorlim.ini"), packageSettings());
        for (const char* t : {"NotaPI.vtr", "CFDi33.vtr", "CorteDeCaja.vtr"})
            put(QStringLiteral("SetupFiles/Reportes/") + QLatin1StringView(t), t);
    }

    // The files the package puts under db/ of the installation, relative to it.
    QStringList schemaFiles() const {
        QStringList out;
        const QString root = pkg(QStringLiteral("SetupFiles"));
        QDirIterator it(pkg(QStringLiteral("SetupFiles/db")), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            out << QDir(root).relativeFilePath(it.next());
        return out;
    }

    QString pkg(const QString& rel) const { return QDir(layout.packageDir).filePath(rel); }
    QString inst(const QString& rel) const { return QDir(layout.installDir).filePath(rel); }
    QString desk(const QString& rel) const { return QDir(layout.desktopDir).filePath(rel); }

    void put(const QString& rel, const QByteArray& data) const { write(pkg(rel), data); }

    static void write(const QString& path, const QByteArray& data) {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(data);
    }
    static QByteArray read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static mode_t mode(const QString& path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 0777) : 0;
    }
};

// Runs `work` on a connection of its own to an SQLite file.
template <typename Work> void onSqlite(const QString& file, Work&& work) {
    vt::db::ConnectionSpec spec;
    spec.sqliteFile = file;
    const QString name = QStringLiteral("prueba-") + QUuid::createUuid().toString(QUuid::Id128);
    {
        const QSqlDatabase db = vt::db::open(spec, name);
        work(db);
    }
    vt::db::close(name);
}

inline QVariant scalarOf(const QString& file, const QString& sql) {
    QVariant v;
    onSqlite(file, [&](const QSqlDatabase& db) { v = vt::db::Query(db, sql).scalar(); });
    return v;
}

// A store's database as the previous version made it (its schema files are kept
// in tests/data/db-anterior), holding data: a product, this workstation's ticket
// printers and the administrator's own password.
inline void makePreviousStore(const QString& file) {
    vt::db::ConnectionSpec spec;
    spec.sqliteFile = file;
    vt::db::InitOptions o;
    o.schemaDir = qEnvironmentVariable("VORLIM_SOURCE_DIR") + QStringLiteral("/tests/data/db-anterior");
    o.adminPassword = QStringLiteral("clave-de-la-tienda");
    o.loadSatCatalogues = false;
    vt::db::createDatabase(spec, o);
    onSqlite(file, [](const QSqlDatabase& db) {
        for (const char* sql :
             {"INSERT INTO tblcat_productos (Id, Parte) VALUES ('BAL1', 'Balata delantera')",
              "UPDATE tbl_app_configuracion SET Valor = 'Caja 1' WHERE Id = 42",
              "UPDATE tbl_app_configuracion SET Valor = 'Caja 2' WHERE Id = 46",
              "UPDATE tbl_app_configuracion SET Valor = '1' WHERE Id = 54"})
            vt::db::execRaw(db, QString::fromLatin1(sql));
    });
}

// What a desktop shortcut starts, read as a desktop environment reads it.
struct Shortcut {
    QStringList exec; // the program and its arguments
    QString path;     // the working folder
};

namespace shortcut_detail {
// A string value: \s \n \t \r and \\ stand for a blank, a new line, a tab, a
// carriage return and a backslash.
inline QString unescape(const QString& v) {
    QString out;
    for (qsizetype i = 0; i < v.size(); ++i) {
        if (v[i] != u'\\' || i + 1 == v.size()) {
            out += v[i];
            continue;
        }
        const QChar c = v[++i];
        out += c == u's'   ? QChar(u' ')
               : c == u'n' ? QChar(u'\n')
               : c == u't' ? QChar(u'\t')
               : c == u'r' ? QChar(u'\r')
                           : c;
    }
    return out;
}
// Exec: arguments split at blanks; inside double quotes a backslash escapes
// " ` $ and \; %% is a percent sign.
inline QStringList splitExec(const QString& line) {
    QStringList args;
    QString cur;
    bool inArg = false;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            if (c == u'\\' && i + 1 < line.size())
                cur += line[++i];
            else if (c == u'"')
                quoted = false;
            else
                cur += c;
        } else if (c == u' ') {
            if (inArg)
                args << cur;
            cur.clear();
            inArg = false;
        } else if (c == u'"') {
            quoted = inArg = true;
        } else {
            cur += c;
            inArg = true;
        }
    }
    if (inArg)
        args << cur;
    for (QString& a : args)
        a.replace(QStringLiteral("%%"), QStringLiteral("%"));
    return args;
}
} // namespace shortcut_detail

inline Shortcut readShortcut(const QString& file) {
    Shortcut s;
    bool inEntry = false;
    for (const QByteArray& raw : PackageFixture::read(file).split('\n')) {
        const QString line = QString::fromUtf8(raw);
        if (line.startsWith(u'['))
            inEntry = line == u"[Desktop Entry]";
        else if (inEntry && line.startsWith(u"Exec="))
            s.exec = shortcut_detail::splitExec(shortcut_detail::unescape(line.mid(5)));
        else if (inEntry && line.startsWith(u"Path="))
            s.path = shortcut_detail::unescape(line.mid(5));
    }
    return s;
}
