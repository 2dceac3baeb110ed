/*
 * Finds the installation folder from VORLIM_HOME or the user's home folder, names files inside it,
 * and creates its fixed subfolder layout.
 */
#include "platform/paths.h"

#include <QDir>
#include <QFileInfo>

namespace vt::paths {

QString installDir() {
    QString dir = qEnvironmentVariable("VORLIM_HOME");
    if (dir.isEmpty())
        dir = QDir::homePath() + QStringLiteral("/Vorlim_Tamberio_2");
    // A relative VORLIM_HOME is made absolute against the current directory. cleanPath drops
    // trailing separators and "." or ".." parts.
    return QDir::cleanPath(QFileInfo(dir).absoluteFilePath());
}

QString path(const QString& relative) {
    return QDir::cleanPath(installDir() + u'/' + relative);
}

QStringList subfolders() {
    return {QStringLiteral("Db"),           QStringLiteral("Reportes"), QStringLiteral("RestoreReports"),
            QStringLiteral("Imagenes"),     QStringLiteral("CBBs"),     QStringLiteral("XML"),
            QStringLiteral("Certificados"), QStringLiteral("CFDi")};
}

// Stops at the first folder that cannot be made; folders already created stay.
bool ensureLayout(QString* error) {
    QDir root(installDir());
    if (!root.mkpath(QStringLiteral("."))) {
        if (error)
            *error = QStringLiteral("No se pudo crear la carpeta %1").arg(root.path());
        return false;
    }
    for (const QString& sub : subfolders()) {
        if (!root.mkpath(sub)) {
            if (error)
                *error = QStringLiteral("No se pudo crear la carpeta %1").arg(root.filePath(sub));
            return false;
        }
    }
    return true;
}

} // namespace vt::paths
