#include "core/forms/frm_ayuda.h"
#include "core/forms/frm_cambia_usuario.h"
#include "core/forms/frm_main.h"
#include "core/forms/program.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vorlim Tamberio 2"));
    QApplication::setApplicationDisplayName(QStringLiteral("Vorlim Tamberio"));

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
    FrmCambiaUsuario = new TFrmCambiaUsuario(FrmMain);
    FrmAyuda = new TFrmAyuda(FrmMain);

    return program.run();
}
