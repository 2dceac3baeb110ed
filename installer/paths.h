#pragma once

#include <QString>

namespace installer {

// The installation folder: $VORLIM_HOME, else $HOME/Vorlim_Tamberio_2; absolute,
// without a trailing separator.
QString installDir();
// The current user's desktop folder.
QString desktopDir();

} // namespace installer
