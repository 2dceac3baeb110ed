// The sale screen's quotation and transfer buttons.

#include "sales/forms/frm_ventas.h"

#include "platform/errors.h"
#include "platform/logging.h"
#include "platform/paths.h"
#include "platform/report/report.h"
#include "platform/report/ui/preview.h"
#include "platform/ui/dialogs.h"
#include "sales/cotizaciones.h"
#include "sales/forms/frm_cotizaciones.h"
#include "sales/traspasos.h"

#include <QComboBox>
#include <QLineEdit>

// Does nothing when the quotations window does not exist; otherwise that window is shown over this
// screen.
void TFrmVentas::BtnCotizacionClick() {
    if (FrmCotizaciones)
        FrmCotizaciones->mostrar(this);
}

void TFrmVentas::AbrirCotizacion(qint64 id) {
    // The settings carry the taxes-from-sales flag and the VAT rate from the configuration, with a
    // third field of zero.
    const sales::Ajustes ajustes{conf().ConfImpuestosDesdeVentas, conf().ConfIva, 0};
    // If this throws, none of the steps below run, so the lookup boxes and the lookup stay as they
    // were.
    sales::abrirCotizacion(m_ctx.db, id, m_ticket, ajustes);
    mostrarTicket();
    CmbMarca->setCurrentIndex(-1);
    CmbModelo->setCurrentIndex(-1);
    TxtAno->setEditText(QString());
    txtcodigo->clear();
    // m_consulta is only set once a lookup has run; with none, there is nothing to refresh.
    if (m_consulta) {
        // The lookup shows the stock the lines took.
        try {
            releer();
        } catch (const vt::DbError& e) {
            vt::ui::dialogs().error(this, e);
        }
    }
}

void TFrmVentas::BtnTraspasoClick() {
    // An empty ticket, or one whose total is zero or less, makes no transfer.
    if (m_ticket.total() <= vt::Money())
        return;
    if (!vt::ui::dialogs().question(this, QStringLiteral("Estas seguro de querer realizar el traspaso?")))
        return;
    qint64 id = 0;
    try {
        // If saving fails, the early return skips limpiarTrasVenta, so the ticket stays on screen.
        id = sales::guardarTraspaso(m_ctx.db, m_ticket);
    } catch (const vt::DbError& e) {
        qCWarning(lcSales) << "saving a transfer:" << e.text();
        vt::ui::dialogs().error(this, e);
        return;
    }
    // The transfer is saved: a failure of its voucher is told but changes nothing.
    try {
        vt::report::Report r;
        // A missing template is only logged; filling and the preview still go ahead.
        if (!r.loadFromFile(vt::paths::path(QStringLiteral("Reportes/Traspaso.vtr"))))
            qCWarning(lcSales) << "transfer template missing";
        sales::datosTraspaso(r, m_ctx.db, id);
        r.prepare();
        vt::report::ui::showPreview(r, this);
    } catch (const vt::DbError& e) {
        qCWarning(lcSales) << "printing transfer" << id << e.text();
        vt::ui::dialogs().error(this, e);
    }
    // Reached once the transfer is saved, whether or not its voucher could be shown.
    limpiarTrasVenta();
}
