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
QStringList emptyFolders();
} // namespace names

enum class StepState { Running, Done };

struct InstallResult {
    // Package files that are not there (relative to the package); nothing was
    // installed when this is not empty.
    QStringList missing;
    // What could not be done, one Spanish line each.
    QStringList failures;
    // Copies kept of data files that the install replaced.
    QStringList backups;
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
    // when each starts and ends, and writes BaseDeDatos.ini and the shortcut for
    // the installation folder. Existing files are overwritten; an existing
    // database or settings file that differs from the package's is first
    // copied aside under a dated name. The settings file and its copies are
    // readable by their owner only. An incomplete package installs nothing.
    InstallResult install(const std::function<void(int, StepState)>& step = {});

    // Deletes what install() placed and removes the folders it made when they
    // are empty. Returns what could not be deleted.
    QStringList uninstall();

private:
    QString pkg(const QString& relative) const;
    QString target(const QString& relative) const;

    Layout m_layout;
};

} // namespace installer
