#pragma once

#include <QString>

namespace core {

// Starts the remote-assistance program: `command` is a program and its
// arguments (quoted as a shell would, but no shell runs it); a relative
// program is looked for in the installation folder first. Nothing is waited
// for. False when there is no command or it could not be started.
bool iniciarAsistenciaRemota(const QString& command, const QString& installDir);

} // namespace core
