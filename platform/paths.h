#pragma once

#include <QString>
#include <QStringList>

namespace vt::paths {

// The installation folder: $VORLIM_HOME, else $HOME/Vorlim_Tamberio_2. Absolute,
// without a trailing separator. Every file of the installation is named from it.
QString installDir();
// A file or folder inside the installation folder ("Db", "Reportes/NotaPI.vtr").
QString path(const QString& relative);

// The subfolders every installation has.
QStringList subfolders();
// Creates the installation folder and its subfolders where missing; false with a
// reason when one cannot be made.
bool ensureLayout(QString* error = nullptr);

} // namespace vt::paths
