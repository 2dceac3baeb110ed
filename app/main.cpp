#include "core/forms/core_screens.h"
#include "core/forms/frm_ayuda.h"
#include "core/forms/frm_cambia_usuario.h"
#include "core/forms/frm_login.h"
#include "core/forms/frm_main.h"
#include "core/forms/program.h"
#include "core/install_settings.h"
#include "inventory/forms/commands.h"
#include "inventory/forms/frm_ajustes.h"
#include "inventory/forms/frm_busca_productos.h"
#include "inventory/forms/frm_catalogos.h"
#include "inventory/forms/frm_fotos.h"
#include "invoicing/forms/acciones_facturacion.h"
#include "invoicing/forms/frm_timbrado.h"
#include "invoicing/forms/invoicing_forms.h"
#include "invoicing/forms/modos_factura.h"
#include "platform/paths.h"
#include "platform/report/report.h"
#include "platform/report/ui/printing.h"
#include "platform/ui/dialogs.h"
#include "purchasing/forms/commands.h"
#include "purchasing/forms/finanzas_forms.h"
#include "reports/forms/commands.h"
#include "sales/forms/contexto_ventas.h"
#include "sales/forms/frm_tipo_de_cambio.h"
#include "sales/forms/sales_forms.h"

#include <QApplication>
#include <QDialog>
#include <QFile>

#include <cstdio>

#include <termios.h>
#include <unistd.h>

namespace {

// "--guardar-secreto Seccion/Clave": stores a secret of the installation's
// settings file encrypted, reading it from standard input (never from the
// command line, which other users of the machine can see), without echo at
// a terminal. Nothing else of the program runs.
int guardarSecreto(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    termios antes{};
    const bool terminal = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &antes) == 0;
    if (terminal) {
        termios sinEco = antes;
        sinEco.c_lflag &= tcflag_t(~ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &sinEco);
        std::fputs("Valor: ", stderr);
    }
    QFile entrada;
    entrada.open(stdin, QIODevice::ReadOnly);
    QString mensaje;
    const int r = core::InstallSettings::storeSecretFromInput(
        vt::paths::installDir(), QString::fromLocal8Bit(argv[2]), entrada, mensaje);
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSANOW, &antes);
        std::fputs("\n", stderr);
    }
    std::fputs(mensaje.toLocal8Bit().append('\n').constData(), stderr);
    return r;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc == 3 && QString::fromLocal8Bit(argv[1]) == core::InstallSettings::secretOption())
        return guardarSecreto(argc, argv);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vorlim Tamberio 2"));
    QApplication::setApplicationDisplayName(QStringLiteral("Vorlim Tamberio"));

    vt::report::setPrinters(&vt::report::ui::systemPrinters());

    core::forms::Program program;
    if (!program.start())
        return program.exitCode();

    // The dialogs that live for the whole run, made right after the login dialog
    // in this order: FrmAbrirCompras, FrmAjustesRapidos, FrmBuscaCliente,
    // FrmBuscaProductos, FrmCancelacionesCredito, FrmCancelacionesVentas,
    // FrmCancelaCuentasxpagar, FrmCotizaciones, FrmHistorialPagos, FrmPago,
    // FrmReimpresionVentas, FrmTipoDeCambio, FrmFotProductos, FrmMasInfo,
    // FrmDevoluciones, FrmMovPasivos, FrmHistorialOrdenesCompra, FrmCambiaUsuario,
    // FrmCopiar, FrmAyuda, FrmConfigFactura, FrmAddBancos, FrmMovCheques,
    // FrmModMovimientos, FrmModActivos, FrmModPasivos, FrmTimbrado, FrmUnidades,
    // FrmBuscaVendedores, FrmSeleccionClaveSAT, FrmSeleccionUnidad.
    // Each is added in its place as its screen lands.
    purchasing::forms::crearFrmAbrirCompras(purchasing::forms::contextoPrincipal(), FrmMain);
    inventory::forms::crearFrmAjustesRapidos(inventory::forms::contextoPrincipal(), FrmMain);
    sales::forms::createFrmBuscaCliente(FrmMain->Cnn, FrmMain);
    inventory::forms::createFrmBuscaProductos();
    sales::forms::createFrmCancelacionesCredito(FrmMain);
    sales::forms::createFrmCancelacionesVentas(FrmMain);
    purchasing::forms::crearFrmCancelaCuentasxpagar(purchasing::forms::contextoPrincipal(), FrmMain);
    sales::forms::createFrmCotizaciones(FrmMain);
    sales::forms::createFrmHistorialPagos(FrmMain);
    sales::forms::createFrmPago(FrmMain);
    sales::forms::createFrmReimpresionVentas(FrmMain);
    sales::forms::createFrmTipoDeCambio(FrmMain->Cnn, FrmMain);
    inventory::forms::crearFrmFotProductos(FrmMain);
    inventory::forms::crearFrmMasInfo(FrmMain);
    sales::forms::createFrmDevoluciones(FrmMain);
    purchasing::forms::crearFrmMovPasivos(purchasing::forms::contextoPrincipal(), FrmMain);
    purchasing::forms::crearFrmHistorialOrdenesCompra(purchasing::forms::contextoPrincipal(), FrmMain);
    FrmCambiaUsuario = new TFrmCambiaUsuario(FrmMain);
    sales::forms::createFrmCopiar(FrmMain);
    FrmAyuda = new TFrmAyuda(FrmMain->settings(), FrmMain->installDir(), FrmMain);
    vt::invoicing::forms::createFrmConfigFactura();
    purchasing::forms::crearDialogosFinanzas(purchasing::forms::contextoPrincipal(), FrmMain);
    vt::invoicing::forms::createFrmTimbrado();
    inventory::forms::crearFrmUnidades(inventory::forms::contextoPrincipal(), FrmMain);
    sales::forms::createFrmBuscaVendedores(FrmMain->Cnn, FrmMain);
    vt::invoicing::forms::createFrmSeleccionClaveSAT(FrmMain->Cnn, FrmMain);
    vt::invoicing::forms::createFrmSeleccionUnidad(FrmMain->Cnn, FrmMain);
    // Each of them starts every showing as it was built (default button, focus, enabled buttons).
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w); d && d != FrmLogin.data())
            vt::ui::startEachShowingFresh(d);

    // Stock left taken by tickets of a run that died comes back before anyone sells.
    sales::forms::recuperarTicketsAlIniciar();

    core::forms::registerScreenCommands();
    inventory::forms::registerCommands();
    sales::forms::registerCommands();
    purchasing::forms::registerCommands();
    vt::invoicing::forms::registerCommands();
    vt::invoicing::forms::conectarProductos();
    vt::invoicing::forms::registrarAccionesFacturacion();
    vt::invoicing::forms::registrarModosFactura();
    reports::forms::registerCommands();

    return program.run();
}
