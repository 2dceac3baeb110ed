#include "platform/paths.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QTimer>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vorlim Tamberio 2"));
    QApplication::setApplicationDisplayName(QStringLiteral("Vorlim Tamberio"));

    QString error;
    if (!vt::paths::ensureLayout(&error)) {
        QMessageBox::critical(nullptr, QStringLiteral("Vorlim Tamberio"), error);
        return 1;
    }
    QDir::setCurrent(vt::paths::installDir());

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Vorlim Tamberio"));
    window.setCentralWidget(new QLabel(QStringLiteral("Vorlim Tamberio 2")));
    window.resize(1024, 700);
    window.show();
    if (qEnvironmentVariableIsSet("VORLIM_QUIT_AFTER_MS"))
        QTimer::singleShot(qEnvironmentVariableIntValue("VORLIM_QUIT_AFTER_MS"), &app, &QApplication::quit);
    return app.exec();
}
