#include "core/forms/program.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vorlim Tamberio 2"));
    QApplication::setApplicationDisplayName(QStringLiteral("Vorlim Tamberio"));

    core::forms::Program program;
    if (!program.start())
        return program.exitCode();

    // The dialogs that live for the whole run are made here, in this order, as
    // their screens land.

    return program.run();
}
