#pragma once

#include "installer/installation.h"

#include <QString>

namespace installer {

// The installation folder: $VORLIM_HOME, else $HOME/Vorlim_Tamberio_2; absolute,
// without a trailing separator.
QString installDir();
// The current user's desktop folder.
QString desktopDir();
// What Setup works with when the current user runs it: the package in the working
// folder, that user's installation folder and desktop.
Layout currentUserLayout();

} // namespace installer
