/*
 * Wires the invoicing module into the rest of the program: the two ribbon commands, the one-time
 * creation of the configuration and SAT picker dialogs into their globals, and the product
 * catalogue's SAT buttons. Each hook does nothing while its global dialog is null, so the pickers
 * must be created before conectarProductos runs.
 */
#include "invoicing/forms/invoicing_forms.h"

#include "core/forms/commands.h"
#include "core/forms/frm_main.h"
#include "core/permissions.h"
#include "inventory/forms/frm_busca_productos.h"
#include "inventory/forms/frm_productos.h"
#include "inventory/forms/product_search_caller.h"
#include "invoicing/forms/frm_config_factura.h"
#include "invoicing/forms/frm_facturacion.h"
#include "invoicing/forms/frm_seleccion_clave_sat.h"
#include "invoicing/forms/frm_seleccion_unidad.h"
#include "platform/errors.h"
#include "platform/logging.h"
#include "platform/ui/dialogs.h"

#include <QLabel>
#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace vt::invoicing::forms {
namespace {

// The key picker's bulk list as a caller of the product search: the chosen product
// joins the list and the code box takes the focus for the next one.
class BulkListCaller : public QObject, public inventory::forms::ProductSearchCaller {
public:
    // Parented to the picker, so Qt deletes this caller together with the picker.
    explicit BulkListCaller(TFrmSeleccionClaveSAT* picker)
        : QObject(picker)
        , m_picker(picker) {}
    // Each product chosen in the search joins the bulk list, and the code box gets the focus so
    // the next code can be typed at once.
    void productChosen(const QString& id) override {
        m_picker->AgregarProductoDesdeBusqueda(id);
        m_picker->TxtCodigo->setFocus();
    }

private:
    TFrmSeleccionClaveSAT* m_picker;
};

} // namespace

void registerCommands() {
    // Each run opens a new invoicing screen with a fresh context, and only while the main window
    // exists and the module is active. A DbError from the activation check or from building the
    // screen is logged and shown over the main window, so it does not escape the command.
    core::forms::setCommandHandler(u"Facturación"_s, [] {
        if (!FrmMain)
            return;
        try {
            if (!FrmMain->Activado(core::modulo::Facturacion))
                return;
            core::forms::showChild(new TFrmFacturacion(contextoFacturacion()));
        } catch (const vt::DbError& e) {
            qCWarning(lcInvoicing) << "opening the invoicing screen:" << e.text();
            vt::ui::dialogs().error(FrmMain, e);
        }
    });
    // Does nothing until createFrmConfigFactura has made the dialog.
    core::forms::setCommandHandler(u"Configuración Facturación"_s, [] {
        if (FrmConfigFactura)
            FrmConfigFactura->exec();
    });
}

void createFrmConfigFactura() {
    // Only one dialog is made. A second call, or a call before the main window exists, leaves the
    // global as it is.
    if (FrmConfigFactura || !FrmMain)
        return;
    FrmConfigFactura = new TFrmConfigFactura({FrmMain->Cnn, FrmMain.data(), FrmMain->installDir()}, FrmMain);
}

void createFrmSeleccionClaveSAT(const QSqlDatabase& db, QWidget* parent) {
    // Only the first call creates the dialog; later calls ignore their connection and parent.
    if (!FrmSeleccionClaveSAT)
        FrmSeleccionClaveSAT = new TFrmSeleccionClaveSAT(db, parent);
}

void createFrmSeleccionUnidad(const QSqlDatabase& db, QWidget* parent) {
    if (!FrmSeleccionUnidad)
        FrmSeleccionUnidad = new TFrmSeleccionUnidad(db, parent);
}

void conectarProductos() {
    // The guard keeps repeated calls from stacking new callers on the picker. The search dialog is
    // pointed at this caller and run modally.
    if (FrmSeleccionClaveSAT && !FrmSeleccionClaveSAT->abrirBusquedaProductos) {
        auto* caller = new BulkListCaller(FrmSeleccionClaveSAT);
        FrmSeleccionClaveSAT->abrirBusquedaProductos = [caller](TFrmSeleccionClaveSAT&) {
            if (!::FrmBuscaProductos)
                return;
            ::FrmBuscaProductos->Ventana = 5;
            ::FrmBuscaProductos->Padre6 = caller;
            ::FrmBuscaProductos->exec();
        };
    }
    TFrmProductos::setAccion(u"BtnBuscarClaveSAT"_s, [](TFrmProductos& f) {
        if (!FrmSeleccionClaveSAT)
            return;
        // The product window may close before the picker answers. The guarded pointer then turns
        // the answer into a no-op, so nothing is written into a destroyed window.
        QPointer<TFrmProductos> padre(&f);
        FrmSeleccionClaveSAT->seleccionar(TFrmSeleccionClaveSAT::VentanaProductos, &f,
                                          [padre](const vt::invoicing::ClaveSat& c) {
                                              if (!padre)
                                                  return;
                                              padre->TxtClaveSAT->setText(c.clave);
                                              padre->LblClaveSAT->setText(c.descripcion);
                                          });
    });
    TFrmProductos::setAccion(u"BitBtn12"_s, [](TFrmProductos& f) {
        // Bulk mode passes no callback, so nothing is written back into the product window.
        if (FrmSeleccionClaveSAT)
            FrmSeleccionClaveSAT->seleccionar(TFrmSeleccionClaveSAT::VentanaMasivo, &f);
    });
    TFrmProductos::setAccion(u"BtnBuscarUnidad"_s, [](TFrmProductos& f) {
        if (!FrmSeleccionUnidad)
            return;
        QPointer<TFrmProductos> padre(&f);
        FrmSeleccionUnidad->seleccionar(&f, [padre](const vt::invoicing::UnidadSat& u) {
            if (!padre)
                return;
            padre->LblClaveUnidad->setText(u.claveUnidad);
            padre->LblNombreUnidad->setText(u.nombre);
        });
    });
}

} // namespace vt::invoicing::forms
