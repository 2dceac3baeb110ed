/*
 * Gives Setup the current user's folders: the working folder as the package, the installation
 * folder, and the desktop.
 */
#include "installer/paths.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace installer {

QString installDir() {
    QString dir = qEnvironmentVariable("VORLIM_HOME");
    if (dir.isEmpty())
        dir = QDir::homePath() + QStringLiteral("/Vorlim_Tamberio_2");
    // A relative $VORLIM_HOME resolves against the working folder, and cleanPath drops any
    // trailing separator.
    return QDir::cleanPath(QFileInfo(dir).absoluteFilePath());
}

QString desktopDir() {
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

Layout currentUserLayout() {
    return {QDir::currentPath(), installDir(), desktopDir()};
}

} // namespace installer
