/*
 * Launches the remote-assistance program from a command line split into program and arguments
 * without a shell. A relative program name is resolved against the installation folder when a file
 * exists there. The process runs detached with the installation folder as its working directory.
 */
#include "core/soporte.h"

#include "platform/logging.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace core {

bool iniciarAsistenciaRemota(const QString& command, const QString& installDir) {
    QStringList args = QProcess::splitCommand(command);
    if (args.isEmpty())
        return false;
    QString program = args.takeFirst();
    // When no such file exists in the installation folder, the name is left as given.
    if (QFileInfo(program).isRelative()) {
        const QString local = QDir(installDir).filePath(program);
        if (QFileInfo(local).isFile())
            program = local;
    }
    const bool started = QProcess::startDetached(program, args, installDir);
    if (!started)
        qCWarning(lcCore) << "the remote-assistance program could not be started:" << program;
    return started;
}

} // namespace core
