#include "installer/installation.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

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
} // namespace names

namespace {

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

// Writes `data` over `to` through a temporary file made with mode 0600, so the
// file is readable by its owner only from the moment it has its name.
bool writePrivate(const QString& to, const QByteArray& data) {
    const QFileInfo target(to);
    QByteArray temp =
        QFile::encodeName(target.dir().filePath(u'.' + target.fileName() + QStringLiteral(".XXXXXX")));
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = true;
    for (qsizetype done = 0; ok && done < data.size();) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        done += n;
    }
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temp.constData(), QFile::encodeName(to).constData()) == 0;
    if (!ok)
        ::unlink(temp.constData());
    return ok;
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
        QFile in(from);
        if (!in.open(QIODevice::ReadOnly) || !writePrivate(to, in.readAll())) {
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

    // Like copy(), but a file holding the installation's data is first kept
    // under a dated name when it differs from the package's. A secret file
    // (and its kept copy) is readable by its owner only.
    bool copyKeepingData(const QString& from, const QString& to, bool secret = false) {
        const QString journal = to + QStringLiteral("-journal");
        const bool hasJournal = QFileInfo::exists(journal);
        if (QFileInfo::exists(to) && (hasJournal || !sameContents(from, to))) {
            const QString backup = backupName(to);
            if (!(secret ? writePrivateCopy(to, backup) : QFile::copy(to, backup))) {
                m_r.failures << QStringLiteral("No se pudo respaldar %1; se dejó como estaba")
                                    .arg(QDir::toNativeSeparators(to));
                return false;
            }
            // A journal left by an interrupted write belongs to the old file:
            // it goes with the copy, never onto the new one.
            if (hasJournal && !QFile::rename(journal, backup + QStringLiteral("-journal"))) {
                m_r.failures << QStringLiteral("No se pudo respaldar %1; se dejó como estaba")
                                    .arg(QDir::toNativeSeparators(journal));
                return false;
            }
            m_r.backups << backup;
        }
        return secret ? copyPrivate(from, to) : copy(from, to);
    }

private:
    static bool writePrivateCopy(const QString& from, const QString& to) {
        QFile in(from);
        return in.open(QIODevice::ReadOnly) && writePrivate(to, in.readAll());
    }

    void fail(const QString& from, const QString& to) {
        m_r.failures << QStringLiteral("No se pudo copiar %1 a %2")
                            .arg(QDir::toNativeSeparators(from), QDir::toNativeSeparators(to));
    }

    InstallResult& m_r;
};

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
         {names::emptyDatabase(), setupFile(names::program()), setupFile(names::settingsIni())}) {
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
    Copier c(r);

    tell(1, StepState::Running);
    c.makeFolder(m_layout.installDir);
    tell(1, StepState::Done);

    tell(2, StepState::Running);
    c.makeFolder(target(QStringLiteral("Db")));
    const QString db = target(names::database());
    if (c.copyKeepingData(pkg(names::emptyDatabase()), db))
        QFile::setPermissions(db, kNormal);
    tell(2, StepState::Done);

    tell(3, StepState::Running);
    c.copy(pkg(setupFile(names::program())), target(names::program()));
    c.write(target(names::databaseIni()),
            (QDir(m_layout.installDir).filePath(QStringLiteral("Db")) + QStringLiteral("\r\n")).toUtf8(),
            kNormal);
    tell(3, StepState::Done);

    tell(4, StepState::Running);
    c.makeFolder(m_layout.desktopDir);
    c.write(QDir(m_layout.desktopDir).filePath(names::shortcutTarget()), desktopEntry(m_layout.installDir),
            kNormal | QFileDevice::ExeOwner | QFileDevice::ExeUser | QFileDevice::ExeGroup |
                QFileDevice::ExeOther);
    c.copyKeepingData(pkg(setupFile(names::settingsIni())), target(names::settingsIni()), true);
    const QString reports = setupFile(names::reports()) + u'/';
    c.makeFolder(target(names::reports()));
    for (const QString& t : packageTemplates())
        c.copy(pkg(reports + t), target(names::reports() + u'/' + t));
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

QStringList Installation::uninstall() {
    QStringList failures;
    const auto remove = [&](const QString& path) {
        if (QFileInfo::exists(path) && !QFile::remove(path))
            failures << QStringLiteral("No se pudo eliminar %1").arg(QDir::toNativeSeparators(path));
    };
    remove(target(names::database()));
    remove(target(names::program()));
    remove(target(names::databaseIni()));
    remove(target(names::settingsIni()));
    const QStringList templates = packageTemplates();
    for (const QString& t : templates)
        remove(target(names::reports() + u'/' + t));
    for (const QString& t : templates) {
        if (t != names::notRestored())
            remove(target(names::restoreReports() + u'/' + t));
    }
    remove(QDir(m_layout.desktopDir).filePath(names::shortcutTarget()));
    // A folder that still holds something stays.
    QDir root(m_layout.installDir);
    for (const QString& f : {names::reports(), names::restoreReports(), QStringLiteral("Db")})
        root.rmdir(f);
    QDir().rmdir(m_layout.installDir);
    return failures;
}

} // namespace installer
