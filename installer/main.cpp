// Setup: installs the store program on this workstation from the installation
// package in the working folder, and removes it again.
#include "installer/forms/frm_instalacion.h"
#include "installer/idioma.h"
#include "installer/paths.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    installer::usarEspanol();
    TFrminstalacion w(installer::currentUserLayout());
    w.show();
    return app.exec();
}
