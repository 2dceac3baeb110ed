#include "installer/installation.h"

#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/schema_loader.h"
#include "platform/errors.h"
#include "platform/passwords.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSaveFile>
#include <QSet>
#include <QUrl>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace installer {

namespace names {
QStringList emptyFolders() {
    return {QStringLiteral("Imagenes"), QStringLiteral("CBBs"), QStringLiteral("XML"),
            QStringLiteral("Certificados"), QStringLiteral("CFDi")};
}
QString newVersionBeside(const QString& templateName) {
    const QFileInfo fi(templateName);
    return fi.completeBaseName() + QStringLiteral("-version-nueva.") + fi.suffix();
}
} // namespace names

namespace {

constexpr QFileDevice::Permissions kPrivate =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;
constexpr QFileDevice::Permissions kNormal = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                             QFileDevice::ReadUser | QFileDevice::WriteUser |
                                             QFileDevice::ReadGroup | QFileDevice::ReadOther;

QString setupFile(const QString& name) {
    return names::setupFiles() + u'/' + name;
}

// A string value of a desktop entry: backslashes and control characters escaped.
QString desktopString(const QString& s) {
    QString out;
    for (const QChar c : s) {
        if (c == u'\\')
            out += QStringLiteral("\\\\");
        else if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\t')
            out += QStringLiteral("\\t");
        else if (c == u'\r')
            out += QStringLiteral("\\r");
        else
            out += c;
    }
    return out;
}

// One argument of an Exec line: quoted, with " ` $ \ escaped inside the quotes
// and % doubled.
QString execArgument(const QString& s) {
    QString out = QStringLiteral("\"");
    for (const QChar c : s) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            out += u'\\';
        else if (c == u'%')
            out += u'%';
        out += c;
    }
    return out + u'"';
}

// Writes what `fill` gives over `to` through a temporary file made with mode
// 0600, so the file is readable by its owner only from the moment it has its name.
bool writePrivate(const QString& to, const std::function<bool(QFile&)>& fill) {
    const QFileInfo target(to);
    QByteArray temp =
        QFile::encodeName(target.dir().filePath(u'.' + target.fileName() + QStringLiteral(".XXXXXX")));
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = false;
    {
        QFile out;
        if (out.open(fd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
            ok = fill(out) && out.flush();
    }
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temp.constData(), QFile::encodeName(to).constData()) == 0;
    if (!ok)
        ::unlink(temp.constData());
    return ok;
}

// Copies `from` over `to`, readable by its owner only, a piece at a time (a
// store's database may be large).
bool copyPrivateFile(const QString& from, const QString& to) {
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    return writePrivate(to, [&](QFile& out) {
        constexpr qint64 chunk = 1 << 20;
        while (!in.atEnd()) {
            const QByteArray piece = in.read(chunk);
            if (piece.isEmpty() || out.write(piece) != piece.size())
                return false;
        }
        return in.error() == QFileDevice::NoError;
    });
}

bool sameContents(const QString& a, const QString& b) {
    QFile fa(a);
    QFile fb(b);
    if (fa.size() != fb.size() || !fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly))
        return false;
    constexpr qint64 chunk = 1 << 20;
    while (!fa.atEnd()) {
        if (fa.read(chunk) != fb.read(chunk))
            return false;
    }
    return true;
}

// "Db/Vorlim_Autopartes_DB.sqlite" -> "Db/Vorlim_Autopartes_DB-respaldo-20240131-174500.sqlite"
QString backupName(const QString& path) {
    const QFileInfo fi(path);
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString suffix = fi.suffix().isEmpty() ? QString() : u'.' + fi.suffix();
    QString candidate;
    for (int n = 1;; ++n) {
        candidate = fi.dir().filePath(fi.completeBaseName() + QStringLiteral("-respaldo-") + stamp +
                                      (n > 1 ? u'-' + QString::number(n) : QString()) + suffix);
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

class Copier {
public:
    explicit Copier(InstallResult& r)
        : m_r(r) {}

    void makeFolder(const QString& path) {
        if (!QDir().mkpath(path))
            m_r.failures
                << QStringLiteral("No se pudo crear la carpeta %1").arg(QDir::toNativeSeparators(path));
    }

    // Copies `from` over `to`. False when `to` was not replaced.
    bool copy(const QString& from, const QString& to) {
        if (QFileInfo::exists(to) && !QFile::remove(to)) {
            fail(from, to);
            return false;
        }
        if (!QFile::copy(from, to)) {
            fail(from, to);
            return false;
        }
        return true;
    }

    // Like copy(), but the copy is readable by its owner only.
    bool copyPrivate(const QString& from, const QString& to) {
        if (!copyPrivateFile(from, to)) {
            fail(from, to);
            return false;
        }
        return true;
    }

    // Writes `data` as the file `to`.
    bool write(const QString& to, const QByteArray& data, QFileDevice::Permissions permissions) {
        QSaveFile f(to);
        if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size() || !f.commit() ||
            !QFile::setPermissions(to, permissions)) {
            m_r.failures << QStringLiteral("No se pudo escribir %1").arg(QDir::toNativeSeparators(to));
            return false;
        }
        return true;
    }

    // Writes `data` as the file `to`, readable by its owner only.
    bool writePrivateData(const QString& to, const QByteArray& data) {
        if (!writePrivate(to, [&](QFile& out) { return out.write(data) == data.size(); })) {
            m_r.failures << QStringLiteral("No se pudo escribir %1").arg(QDir::toNativeSeparators(to));
            return false;
        }
        return true;
    }

    // Keeps a copy of the store's database (and of the journal an interrupted
    // write left beside it, which belongs to it) under a dated name, readable by
    // its owner only. False when no copy could be taken.
    bool backUp(const QString& file) {
        const QString backup = backupName(file);
        const QString journal = file + QStringLiteral("-journal");
        bool ok = copyPrivateFile(file, backup);
        if (ok && QFileInfo::exists(journal))
            ok = copyPrivateFile(journal, backup + QStringLiteral("-journal"));
        if (!ok) {
            QFile::remove(backup);
            m_r.failures << QStringLiteral("No se pudo guardar una copia de %1; no se cambió nada de ella")
                                .arg(QDir::toNativeSeparators(file));
            return false;
        }
        m_r.backups << backup;
        return true;
    }

private:
    void fail(const QString& from, const QString& to) {
        m_r.failures << QStringLiteral("No se pudo copiar %1 a %2")
                            .arg(QDir::toNativeSeparators(from), QDir::toNativeSeparators(to));
    }

    InstallResult& m_r;
};

// Every file under `dir`, relative to it.
QStringList filesUnder(const QString& dir) {
    QStringList out;
    QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(dir).relativeFilePath(it.next());
    out.sort();
    return out;
}

// One line of an INI file: its key ("" for a section header, a blank line or a
// comment) and, for a header, the section it opens.
struct IniLine {
    QString section; // set on a header line only
    QString key;
};

IniLine parseIniLine(const QByteArray& raw) {
    const QString line = QString::fromUtf8(raw).trimmed();
    if (line.startsWith(u'[') && line.endsWith(u']'))
        return {line.mid(1, line.size() - 2).trimmed(), {}};
    if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
        return {};
    const qsizetype eq = line.indexOf(u'=');
    return {{}, eq < 0 ? QString() : line.left(eq).trimmed()};
}

// The store's settings file with the keys of the package's that it lacks added,
// each under its section with the package's value; every line the store's file
// has stays as it is. `added` gets "Seccion/Clave" of each key added.
QByteArray mergeSettings(const QByteArray& store, const QByteArray& package, QStringList* added) {
    QList<QByteArray> lines = store.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // Where each section of the store's file ends (after its last non-blank line).
    QSet<QString> present;
    QMap<QString, qsizetype> sectionEnd;
    QString section = QStringLiteral("General");
    sectionEnd.insert(section, 0);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const IniLine l = parseIniLine(lines[i]);
        if (!l.section.isEmpty()) {
            section = l.section;
            sectionEnd.insert(section, i + 1);
        } else if (!l.key.isEmpty()) {
            present.insert(section + u'/' + l.key);
            sectionEnd.insert(section, i + 1);
        }
    }
    // What the package has that the store's file lacks, by section, in order.
    QStringList order;
    QMap<QString, QList<QByteArray>> missing;
    section = QStringLiteral("General");
    for (const QByteArray& raw : package.split('\n')) {
        const IniLine l = parseIniLine(raw);
        if (!l.section.isEmpty()) {
            section = l.section;
        } else if (!l.key.isEmpty() && !present.contains(section + u'/' + l.key)) {
            if (!missing.contains(section))
                order << section;
            QByteArray line = raw;
            if (line.endsWith('\r'))
                line.chop(1);
            missing[section] << line;
            *added << section + u'/' + l.key;
            present.insert(section + u'/' + l.key);
        }
    }
    // Inserted from the last section up, so earlier positions stay right.
    QList<std::pair<qsizetype, QList<QByteArray>>> inserts;
    QList<QByteArray> appended;
    for (const QString& s : std::as_const(order)) {
        if (sectionEnd.contains(s) && (s != u"General" || sectionEnd.value(s) > 0)) {
            inserts.append({sectionEnd.value(s), missing.value(s)});
        } else {
            if (!appended.isEmpty() || !lines.isEmpty())
                appended << QByteArray();
            appended << '[' + s.toUtf8() + ']';
            appended << missing.value(s);
        }
    }
    std::stable_sort(inserts.begin(), inserts.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [at, block] : std::as_const(inserts))
        for (qsizetype k = block.size() - 1; k >= 0; --k)
            lines.insert(at, block[k]);
    lines << appended;
    return lines.join('\n') + '\n';
}

// The first line of a BaseDeDatos.ini; empty when there is none.
QString firstLine(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString line = QString::fromUtf8(f.readLine());
    while (line.endsWith(u'\n') || line.endsWith(u'\r'))
        line.chop(1);
    return line;
}

// Runs `work` on a connection of its own to the SQLite file, closed afterwards.
template <typename Work> void withDatabase(const QString& file, Work&& work) {
    vt::db::ConnectionSpec spec;
    spec.sqliteFile = file;
    const QString name = QStringLiteral("vt-setup-") + QUuid::createUuid().toString(QUuid::Id128);
    try {
        {
            const QSqlDatabase db = vt::db::open(spec, name);
            work(db);
        }
        vt::db::close(name);
    } catch (...) {
        vt::db::close(name);
        throw;
    }
}

} // namespace

QByteArray desktopEntry(const QString& installDir) {
    const QString exec = QStringLiteral("env ") + execArgument(QStringLiteral("VORLIM_HOME=") + installDir) +
                         u' ' + execArgument(QDir(installDir).filePath(names::program()));
    return QString(QStringLiteral("[Desktop Entry]\n"
                                  "Type=Application\n"
                                  "Name=Vorlim Tamberio 2\n"
                                  "Comment=Punto de venta y administración de la refaccionaria\n"
                                  "Exec=") +
                   desktopString(exec) + QStringLiteral("\nPath=") + desktopString(installDir) +
                   QStringLiteral("\n"
                                  "Terminal=false\n"
                                  "Categories=Office;Finance;\n"))
        .toUtf8();
}

Installation::Installation(Layout layout)
    : m_layout(std::move(layout)) {}

QString Installation::pkg(const QString& relative) const {
    return QDir(m_layout.packageDir).filePath(relative);
}

QString Installation::target(const QString& relative) const {
    return QDir(m_layout.installDir).filePath(relative);
}

QStringList Installation::packageTemplates() const {
    QDir dir(pkg(setupFile(names::reports())));
    return dir.entryList({QStringLiteral("*.vtr")}, QDir::Files, QDir::Name);
}

QStringList Installation::missingPackageFiles() const {
    QStringList missing;
    for (const QString& f :
         {names::emptyDatabase(), setupFile(names::program()), setupFile(names::settingsIni()),
          setupFile(names::dbinit()), setupFile(names::schemaFolder() + QStringLiteral("/fixed_rows.sql"))}) {
        if (!QFileInfo(pkg(f)).isFile())
            missing << f;
    }
    if (packageTemplates().isEmpty())
        missing << setupFile(names::reports()) + QStringLiteral("/*.vtr");
    return missing;
}

InstallResult Installation::install(const std::function<void(int, StepState)>& step) {
    InstallResult r;
    r.missing = missingPackageFiles();
    if (!r.missing.isEmpty())
        return r;
    // BaseDeDatos.ini takes the folder as its first line.
    if (m_layout.installDir.contains(u'\n') || m_layout.installDir.contains(u'\r')) {
        r.failures << QStringLiteral(
                          "El nombre de la carpeta de instalación no puede llevar saltos de línea: %1")
                          .arg(QDir::toNativeSeparators(m_layout.installDir));
        return r;
    }
    const auto tell = [&](int n, StepState s) {
        if (step)
            step(n, s);
    };
    const auto native = [](const QString& path) { return QDir::toNativeSeparators(path); };
    Copier c(r);

    tell(1, StepState::Running);
    c.makeFolder(m_layout.installDir);
    tell(1, StepState::Done);

    // Where this workstation's data is: its own Db folder, unless BaseDeDatos.ini
    // already names another database (a server, another workstation's folder).
    const QString ini = target(names::databaseIni());
    const QString localFolder = QDir(m_layout.installDir).filePath(QStringLiteral("Db"));
    const QString line = firstLine(ini);
    const bool elsewhere = !line.isEmpty() && QDir::cleanPath(line) != QDir::cleanPath(localFolder);

    tell(2, StepState::Running);
    c.makeFolder(target(QStringLiteral("Db")));
    const QString db = target(names::database());
    const QString schema = pkg(setupFile(names::schemaFolder()));
    if (QFileInfo::exists(db)) {
        // The store's database: a copy first, then upgraded in place in one
        // transaction (a failed upgrade leaves it as it was).
        if (c.backUp(db)) {
            try {
                vt::db::UpgradeResult u;
                withDatabase(db, [&](const QSqlDatabase& d) { u = vt::db::upgradeDatabase(d, schema); });
                r.kept << QStringLiteral(
                              "Se conservó la base de datos %1 con todos sus datos%2; antes se guardó "
                              "una copia en %3.")
                              .arg(native(db),
                                   u.changed() ? QStringLiteral(" y se actualizó a esta versión")
                                               : QStringLiteral(" (ya estaba al día)"),
                                   native(r.backups.last()));
            } catch (const vt::DbError& e) {
                r.failures << QStringLiteral(
                                  "No se pudo actualizar la base de datos %1; quedó como estaba: %2")
                                  .arg(native(db), e.message());
            }
        }
    } else if (c.copyPrivate(pkg(names::emptyDatabase()), db)) {
        // A password of this install's own: the package's was known only to
        // whoever made the package.
        const QString password = vt::randomPassword();
        try {
            withDatabase(db, [&](const QSqlDatabase& d) {
                vt::db::Query q(d, QStringLiteral("UPDATE tblcat_usuarios SET Password = :p WHERE Id = 1"));
                q.bind(QStringLiteral("p"), vt::hashPassword(password)).exec();
                if (q.rowsAffected() != 1)
                    throw vt::DbError(QStringLiteral("user 1 is missing"));
            });
            // The administrator logs in to this database only where it is the store's.
            if (!elsewhere)
                r.adminPassword = password;
        } catch (const vt::DbError& e) {
            r.failures << QStringLiteral("No se pudo poner la contraseña del administrador en %1: %2")
                              .arg(native(db), e.message());
        }
    }
    tell(2, StepState::Done);

    tell(3, StepState::Running);
    c.copy(pkg(setupFile(names::program())), target(names::program()));
    c.copy(pkg(setupFile(names::dbinit())), target(names::dbinit()));
    for (const QString& f : filesUnder(schema)) {
        const QString to = target(names::schemaFolder() + u'/' + f);
        c.makeFolder(QFileInfo(to).path());
        c.copy(QDir(schema).filePath(f), to);
    }
    if (line.isEmpty()) {
        c.write(ini, (localFolder + QStringLiteral("\r\n")).toUtf8(), kNormal);
    } else if (elsewhere) {
        // Another workstation's folder or a server: this workstation stays on it.
        // That database is shared, so it is upgraded once every workstation is closed.
        const bool pg = vt::db::specFromIniLine(line).engine == vt::db::Engine::PostgreSQL;
        // A password written into the address is not shown.
        const QString shown = pg ? QUrl(line.trimmed()).toString(QUrl::RemovePassword) : line;
        r.kept << QStringLiteral(
                      "Se conservó BaseDeDatos.ini: esta estación sigue usando la base de datos %1. "
                      "Para actualizarla, cierra el programa en todas las estaciones y ejecuta:\n%2 "
                      "--upgrade %3 %4")
                      .arg(shown, native(target(names::dbinit())),
                           pg ? QStringLiteral("--postgresql") : QStringLiteral("--folder"),
                           pg ? shown : u'"' + line + u'"');
    }
    tell(3, StepState::Done);

    tell(4, StepState::Running);
    c.makeFolder(m_layout.desktopDir);
    c.write(QDir(m_layout.desktopDir).filePath(names::shortcutTarget()), desktopEntry(m_layout.installDir),
            kNormal | QFileDevice::ExeOwner | QFileDevice::ExeUser | QFileDevice::ExeGroup |
                QFileDevice::ExeOther);
    const QString settings = target(names::settingsIni());
    if (QFileInfo::exists(settings)) {
        QFile store(settings);
        QFile package(pkg(setupFile(names::settingsIni())));
        if (!store.open(QIODevice::ReadOnly) || !package.open(QIODevice::ReadOnly)) {
            r.failures << QStringLiteral("No se pudo leer %1; se dejó como estaba").arg(native(settings));
        } else {
            QStringList added;
            const QByteArray merged = mergeSettings(store.readAll(), package.readAll(), &added);
            store.close();
            if (added.isEmpty() || c.writePrivateData(settings, merged))
                r.kept << (added.isEmpty()
                               ? QStringLiteral("Se conservó %1 con todos sus valores.").arg(native(settings))
                               : QStringLiteral("Se conservó %1 con todos sus valores; se agregaron "
                                                "las claves nuevas de esta versión: %2.")
                                     .arg(native(settings), added.join(QStringLiteral(", "))));
        }
    } else {
        c.copyPrivate(pkg(setupFile(names::settingsIni())), settings);
    }
    const QString reports = setupFile(names::reports()) + u'/';
    c.makeFolder(target(names::reports()));
    for (const QString& t : packageTemplates()) {
        const QString from = pkg(reports + t);
        const QString to = target(names::reports() + u'/' + t);
        const QString original = target(names::restoreReports() + u'/' + t);
        // Edited by the store: differs from what the package brings and from the
        // copy an earlier install kept of its own version (a template with no
        // such copy that differs counts as edited).
        const bool edited = QFileInfo::exists(to) && !sameContents(from, to) &&
                            (!QFileInfo::exists(original) || !sameContents(original, to));
        if (!edited) {
            c.copy(from, to);
            continue;
        }
        const QString beside = target(names::reports() + u'/' + names::newVersionBeside(t));
        if (c.copy(from, beside))
            r.kept << QStringLiteral("La plantilla %1 que editó la tienda sigue en uso; la de esta versión "
                                     "quedó al lado como %2.")
                          .arg(native(to), QFileInfo(beside).fileName());
    }
    c.makeFolder(target(names::restoreReports()));
    for (const QString& t : packageTemplates()) {
        if (t != names::notRestored())
            c.copy(pkg(reports + t), target(names::restoreReports() + u'/' + t));
    }
    for (const QString& f : names::emptyFolders())
        c.makeFolder(target(f));
    tell(4, StepState::Done);
    return r;
}

Installation::UninstallResult Installation::uninstall() {
    UninstallResult res;
    const auto remove = [&](const QString& path) {
        if (QFileInfo::exists(path) && !QFile::remove(path))
            res.failures << QStringLiteral("No se pudo eliminar %1").arg(QDir::toNativeSeparators(path));
    };
    // A database that is not the package's empty one holds the store's data:
    // it stays, under a dated name, with the journal an interrupted write left.
    const QString db = target(names::database());
    if (QFileInfo::exists(db)) {
        if (sameContents(pkg(names::emptyDatabase()), db) &&
            !QFileInfo::exists(db + QStringLiteral("-journal"))) {
            remove(db);
        } else {
            const QString kept = backupName(db);
            const QString journal = db + QStringLiteral("-journal");
            if (!QFile::rename(db, kept) ||
                (QFileInfo::exists(journal) && !QFile::rename(journal, kept + QStringLiteral("-journal"))))
                res.failures << QStringLiteral("No se pudo guardar %1").arg(QDir::toNativeSeparators(db));
            else
                res.kept << kept;
        }
    }
    remove(target(names::program()));
    remove(target(names::dbinit()));
    remove(target(names::databaseIni()));
    remove(target(names::settingsIni()));
    const QString schema = pkg(setupFile(names::schemaFolder()));
    QStringList schemaFolders;
    for (const QString& f : filesUnder(schema)) {
        remove(target(names::schemaFolder() + u'/' + f));
        for (QString d = QFileInfo(f).path(); d != u"."; d = QFileInfo(d).path())
            schemaFolders << names::schemaFolder() + u'/' + d;
    }
    schemaFolders.removeDuplicates();
    std::sort(schemaFolders.begin(), schemaFolders.end(),
              [](const QString& a, const QString& b) { return a.size() > b.size(); });
    const QStringList templates = packageTemplates();
    for (const QString& t : templates) {
        remove(target(names::reports() + u'/' + t));
        remove(target(names::reports() + u'/' + names::newVersionBeside(t)));
    }
    for (const QString& t : templates) {
        if (t != names::notRestored())
            remove(target(names::restoreReports() + u'/' + t));
    }
    remove(QDir(m_layout.desktopDir).filePath(names::shortcutTarget()));
    // A folder that still holds something stays.
    QDir root(m_layout.installDir);
    for (const QString& f : std::as_const(schemaFolders))
        root.rmdir(f);
    for (const QString& f :
         {names::schemaFolder(), names::reports(), names::restoreReports(), QStringLiteral("Db")})
        root.rmdir(f);
    QDir().rmdir(m_layout.installDir);
    return res;
}

} // namespace installer
