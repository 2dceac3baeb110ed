/*
 * Builds the sale screens' context from the main window and keeps the run's open-ticket journal in
 * one function-local pointer. contextoVentas() hands out a copy of whatever journal
 * recuperarTicketsAlIniciar() last created. Contexts built before that call carry no journal, so
 * their tickets are not journalled.
 */
#include "sales/forms/contexto_ventas.h"

#include "core/forms/frm_main.h"
#include "platform/errors.h"
#include "platform/logging.h"
#include "platform/ui/dialogs.h"
#include "sales/forms/sales_forms.h"
#include "sales/ticket_abierto.h"

#include <QFileInfo>

namespace sales::forms {
namespace {
// A function-local static, so the journal pointer lasts the whole run and every context shares the
// same journal object through its own shared_ptr copy.
std::shared_ptr<sales::DiarioTickets>& diarioDelPrograma() {
    static std::shared_ptr<sales::DiarioTickets> d;
    return d;
}
} // namespace

ContextoVentas contextoVentas() {
    ContextoVentas c;
    // With no main window, db stays a default connection and conf stays null; activado and usuario
    // are still set.
    if (FrmMain) {
        c.db = FrmMain->Cnn;
        c.conf = FrmMain.data();
    }
    c.activado = &activado;
    // Reads FrmMain at each call, so the user who logs in after the context was built is the one
    // reported; 0 once the main window is gone.
    c.usuario = [] { return FrmMain ? FrmMain->usuario : 0; };
    c.diario = diarioDelPrograma();
    return c;
}

void recuperarTicketsAlIniciar() {
    if (!FrmMain)
        return;
    // The lock files go in the absolute folder that holds the workstation's own database file
    // (Cnn2).
    const QString carpeta = QFileInfo(FrmMain->Cnn2.databaseName()).absolutePath();
    // A database error while giving stock back is logged and shown, but the journal below is still
    // started.
    try {
        const QList<sales::ExistenciaDevuelta> devuelto =
            sales::recuperarTicketsAbiertos(FrmMain->Cnn, carpeta);
        if (!devuelto.isEmpty())
            vt::ui::dialogs().information(FrmMain, sales::mensajeRecuperacion(devuelto));
    } catch (const vt::DbError& e) {
        qCWarning(lcSales) << "open tickets left by an earlier run:" << e.text();
        vt::ui::dialogs().error(FrmMain, e);
    }
    // Replaces any earlier journal; contexts built before keep the old one through their own
    // shared_ptr copies.
    diarioDelPrograma() = std::make_shared<sales::DiarioTickets>(carpeta);
    // Without its lock the run goes on, and the user is warned that stock set aside by an
    // unfinished sale will not come back by itself.
    if (!diarioDelPrograma()->activo())
        vt::ui::dialogs().warning(
            FrmMain,
            QStringLiteral("No se pudo crear el candado de esta sesión en la carpeta ") + carpeta +
                QStringLiteral(": si el programa se cierra sin terminar una venta, la existencia que "
                               "aparte no se devolverá sola, gracias."));
}

} // namespace sales::forms
