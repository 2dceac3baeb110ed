#include "installer/installation.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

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

    // Like copy(), but a file holding the installation's data is first kept
    // under a dated name when it differs from the package's.
    bool copyKeepingData(const QString& from, const QString& to) {
        const QString journal = to + QStringLiteral("-journal");
        const bool hasJournal = QFileInfo::exists(journal);
        if (QFileInfo::exists(to) && (hasJournal || !sameContents(from, to))) {
            const QString backup = backupName(to);
            if (!QFile::copy(to, backup)) {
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
        return copy(from, to);
    }

private:
    void fail(const QString& from, const QString& to) {
        m_r.failures << QStringLiteral("No se pudo copiar %1 a %2")
                            .arg(QDir::toNativeSeparators(from), QDir::toNativeSeparators(to));
    }

    InstallResult& m_r;
};

} // namespace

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
         {names::emptyDatabase(), setupFile(names::program()), setupFile(names::databaseIni()),
          setupFile(names::shortcutSource()), setupFile(names::settingsIni())}) {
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
    c.copy(pkg(setupFile(names::databaseIni())), target(names::databaseIni()));
    tell(3, StepState::Done);

    tell(4, StepState::Running);
    c.makeFolder(m_layout.desktopDir);
    c.copy(pkg(setupFile(names::shortcutSource())),
           QDir(m_layout.desktopDir).filePath(names::shortcutTarget()));
    c.copyKeepingData(pkg(setupFile(names::settingsIni())), target(names::settingsIni()));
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
