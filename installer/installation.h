#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace installer {

// Where Setup takes its files from and where it puts them. The package names no
// installation folder: what points at the installation (BaseDeDatos.ini, the
// shortcut) is written for installDir as it installs.
struct Layout {
    QString packageDir; // the installation package (Setup's working folder)
    QString installDir;
    QString desktopDir;
};

// Names inside the package and the installation.
namespace names {
inline QString emptyDatabase() {
    return QStringLiteral("trashdll.dll");
}
inline QString setupFiles() {
    return QStringLiteral("SetupFiles");
}
inline QString program() {
    return QStringLiteral("Vorlim_Tamberio_2");
}
// Written by Setup: its first line names the installation's own Db folder.
inline QString databaseIni() {
    return QStringLiteral("BaseDeDatos.ini");
}
// The installation's settings, the remote-assistance command among them.
inline QString settingsIni() {
    return QStringLiteral("Vorlim.ini");
}
// The desktop shortcut, written by Setup for the folder it installs into.
inline QString shortcutTarget() {
    return QStringLiteral("Vorlim Tamberioa 2.desktop");
}
inline QString database() {
    return QStringLiteral("Db/Vorlim_Autopartes_DB.sqlite");
}
inline QString reports() {
    return QStringLiteral("Reportes");
}
inline QString restoreReports() {
    return QStringLiteral("RestoreReports");
}
// The one template that RestoreReports does not get.
inline QString notRestored() {
    return QStringLiteral("CFDi33.vtr");
}
// The database tool and the schema files it and Setup upgrade a database with.
inline QString dbinit() {
    return QStringLiteral("vorlim-dbinit");
}
inline QString schemaFolder() {
    return QStringLiteral("db");
}
// Where the package's new version of a template the store edited is kept:
// "NotaPI.vtr" -> "NotaPI-version-nueva.vtr".
QString newVersionBeside(const QString& templateName);
QStringList emptyFolders();
} // namespace names

enum class StepState { Running, Done };

struct InstallResult {
    // Package files that are not there (relative to the package); nothing was
    // installed when this is not empty.
    QStringList missing;
    // What could not be done, one Spanish line each.
    QStringList failures;
    // Copies taken of the store's files before the install changed them.
    QStringList backups;
    // What the install kept of the installation as it was, one Spanish line each.
    QStringList kept;
    // The administrator's password of a database the install made; empty when the
    // store's own database was kept. Shown once.
    QString adminPassword;
    bool ok() const { return missing.isEmpty() && failures.isEmpty(); }
};

// The desktop entry that starts the program installed in `installDir`, with that
// folder as its working folder.
QByteArray desktopEntry(const QString& installDir);

class Installation {
public:
    explicit Installation(Layout layout);

    const Layout& layout() const { return m_layout; }

    // The package files an install needs that are not there.
    QStringList missingPackageFiles() const;
    // The report templates of the package (file names, sorted).
    QStringList packageTemplates() const;

    // Copies the package into the installation in four steps; `step` is told
    // when each starts and ends. An incomplete package installs nothing.
    // Over an installation the store's data stays: its database is copied aside
    // under a dated name and then upgraded in place with the package's schema
    // files; BaseDeDatos.ini stays as it is; Vorlim.ini keeps every value and gets
    // the keys it lacks with the package's values; a template the store edited
    // stays in use, the package's version beside it. Into a new folder the
    // package's empty database is placed with a new administrator's password,
    // and BaseDeDatos.ini and the shortcut are written for the folder. The
    // database, the settings file and their copies are readable by their owner
    // only.
    InstallResult install(const std::function<void(int, StepState)>& step = {});

    struct UninstallResult {
        QStringList failures; // what could not be deleted, one Spanish line each
        QStringList kept;     // the copies of the store's database left behind
    };
    // Deletes what install() placed and removes the folders it made when they
    // are empty. A database that differs from the package's empty one holds the
    // store's data: it is kept under a dated name, never deleted.
    UninstallResult uninstall();

private:
    QString pkg(const QString& relative) const;
    QString target(const QString& relative) const;

    Layout m_layout;
};

} // namespace installer
