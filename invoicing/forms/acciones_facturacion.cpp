/*
 * Implements the commands behind the invoicing screen's history buttons and its payment-complement
 * button, and registers each one under a button's object name so that TFrmFacturacion::accion can
 * find it. Each command reads the selected row from the screen, asks the invoicing layer to act on
 * the database, and reports the result through dialogs. protegido turns business and database
 * errors into messages. The stamping window, the optional automatic mail and the report preview
 * always follow one order: mail while the window still shows its step, then hide the window, then
 * open the preview. Registration must run before any button is clicked, because an unregistered
 * name does nothing.
 */
#include "invoicing/forms/acciones_facturacion.h"

#include "core/config.h"
#include "core/forms/commands.h"
#include "core/forms/frm_main.h"
#include "core/install_settings.h"
#include "core/permissions.h"
#include "invoicing/complemento_pagos.h"
#include "invoicing/factura33.h"
#include "invoicing/facturacion.h"
#include "invoicing/forms/frm_facturacion.h"
#include "invoicing/forms/frm_timbrado.h"
#include "invoicing/forms/modos_factura.h"
#include "platform/db/query.h"
#include "platform/errors.h"
#include "platform/logging.h"
#include "platform/report/report.h"
#include "platform/report/ui/preview.h"
#include "platform/ui/dialogs.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTreeWidget>

using namespace Qt::StringLiterals;
namespace inv = vt::invoicing;

namespace vt::invoicing::forms {

namespace {

// The tax rate put back into the screen's IVA box after a reprint, the same value the box holds
// when the screen is built.
const QString kTasaInicial = u"16"_s;

// Shows a prepared report as a child window of the main window (on its own in tests).
void mostrarVista(vt::report::Report& r, const QString& nombre, QWidget* parent) {
    // With no main window the preview gets the given parent and is made a top-level window below,
    // so it still opens on its own. With a main window it starts without a parent and is handed to
    // showChild.
    auto* vista = new vt::report::ui::ReportPreview(r, FrmMain ? nullptr : parent);
    vista->setObjectName(nombre);
    if (!FrmMain)
        vista->setWindowFlag(Qt::Window);
    core::forms::showChild(vista);
}

// A setting of the installation; one left empty reads as what it is, followed by
// the line of the settings to fill.
QString ajusteInstalacion(const TFrmFacturacion& f, const char* clave, const QString& queEs) {
    // The value is read anew from the installation folder on each call and trimmed, so a value of
    // only spaces counts as empty. Example: with "SAT/PaginaWeb" empty, the cancel message reads
    // "la página del SAT " followed by what InstallSettings::missing returns for that key.
    const QString v =
        core::InstallSettings(f.contexto().installDir).value(QString::fromLatin1(clave)).trimmed();
    return v.isEmpty() ? queEs + u' ' + core::InstallSettings::missing(QString::fromLatin1(clave)) : v;
}

// Clears only the Notas tab's client box and labels. The chosen client kept in QClientes is reset
// separately by the callers that need it.
void limpiarClienteNotas(TFrmFacturacion& f) {
    f.txtnocliente->clear();
    f.lblnombre->clear();
    f.lbldireccion->clear();
}

// Runs an action, showing what stops it; no exception leaves the screen.
template <typename Fn> void protegido(TFrmFacturacion& f, const char* que, Fn&& fn) {
    // A BusinessError is shown with its message alone. A DbError is also logged under the label
    // que before it is shown, so the log tells which command failed.
    try {
        fn();
    } catch (const vt::BusinessError& e) {
        vt::ui::dialogs().error(&f, e.message());
    } catch (const vt::DbError& e) {
        qCWarning(lcInvoicing) << que << e.text();
        vt::ui::dialogs().error(&f, e);
    }
}

// Mails a document when the automatic mail setting is on and shows the outcome.
void enviarCorreo(TFrmFacturacion& f, inv::VarianteCorreo variante, const inv::DocumentoCorreo& d) {
    // Does nothing without a configuration cache or with automatic mail off, so resending a
    // document only mails it when that setting is on.
    const ContextoFacturacion& c = f.contexto();
    if (!c.config || !c.config->ConfCorreoAut)
        return;
    TFrmTimbrado* tw = c.timbrado ? c.timbrado() : nullptr;
    if (tw)
        tw->MostrarPaso(u"Enviando correo..."_s);
    // Hides the stamping window on both the normal path and the exception path before any message
    // box appears.
    const auto ocultar = [tw] {
        if (tw)
            tw->hide();
    };
    try {
        // Each mail source falls back to an empty value when the context lacks it, and sending
        // falls back to vt::net::sendMail. A failed result is shown as an error, any other result
        // that carries a message as information, and a result without a message shows nothing.
        const inv::ResultadoCorreo rc = inv::EnviarFacturaPorCorreo(
            true, variante, c.ajustesCorreo ? c.ajustesCorreo() : inv::AjustesCorreo{},
            c.cuentaCorreo ? c.cuentaCorreo() : inv::CuentaCorreo{}, inv::emisorCorreo(c.db), d,
            c.envioCorreo ? c.envioCorreo : inv::EnvioCorreo(vt::net::sendMail));
        ocultar();
        if (rc.estado == inv::ResultadoCorreo::Estado::Fallido)
            vt::ui::dialogs().error(&f, rc.mensaje);
        else if (!rc.mensaje.isEmpty())
            vt::ui::dialogs().information(&f, rc.mensaje);
    } catch (const vt::BusinessError& e) {
        ocultar();
        vt::ui::dialogs().error(&f, e.message());
    }
}

void TimbradoFelPagos(TFrmFacturacion& f) {
    const ContextoFacturacion& c = f.contexto();
    const QTreeWidgetItem* item = f.LstPagos->currentItem();
    // An empty first column counts as no payment chosen. That column holds the payment id, which
    // is converted to a number below.
    if (!item || item->text(0).isEmpty()) {
        vt::ui::dialogs().warning(&f, inv::kSinPagoElegido);
        return;
    }
    TFrmTimbrado* tw = c.timbrado ? c.timbrado() : nullptr;
    if (tw)
        tw->MostrarPaso(u"Creando Xml..."_s);

    inv::SolicitudComplemento s;
    s.pago = item->text(0).toLongLong();
    // Without a chosen client the request carries 0.
    s.cliente = f.QClientesPagos ? f.QClientesPagos->id : 0;
    inv::ServiciosComplemento sv;
    sv.installDir = c.installDir;
    // Without a stamping window, stamping is answered as refused, so the complement ends as not
    // stamped instead of throwing.
    sv.timbrar = [tw](const QString& referencia) {
        if (!tw) {
            inv::StampResult r;
            r.outcome = inv::StampResult::Outcome::Refused;
            return r;
        }
        return tw->Timbrar3_3(referencia);
    };

    inv::ResultadoComplemento r;
    bool emitido = false;
    // The inner catch hides the stamping window and rethrows so that protegido still shows the
    // error. emitido then stays false, which skips the result handling below.
    protegido(f, "payment complement:", [&] {
        try {
            r = inv::emitirComplementoPago(c.db, s, sv);
            emitido = true;
        } catch (...) {
            if (tw)
                tw->hide();
            throw;
        }
    });
    if (emitido) {
        // An uncertain result adds the possible-stamp message built from the folio. A refused
        // result shows only the general problem text.
        if (r.estado != inv::ResultadoComplemento::Estado::Timbrado) {
            if (tw)
                tw->hide();
            vt::ui::dialogs().error(&f, r.estado == inv::ResultadoComplemento::Estado::Incierto
                                            ? inv::kProblemaTimbrado + inv::mensajePosibleTimbrado(r.folio)
                                            : inv::kProblemaTimbrado);
        } else {
            // The mail goes out before the window is hidden so the window can show the mail step.
            // The preview comes last, inside its own protegido, so a preview error does not affect
            // the stamped complement.
            enviarCorreo(f, inv::VarianteCorreo::Complemento,
                         {r.correoCliente, r.rutaPdf, r.rutaXml, r.folio, r.uuid});
            if (tw)
                tw->hide();
            protegido(f, "payment complement preview:", [&] {
                vt::report::Report reporte;
                inv::cargarReporteComplemento(reporte, c.db, c.installDir, r.folio);
                reporte.prepare();
                mostrarVista(reporte, u"VistaCFDI33Pagos"_s, &f);
            });
        }
    }
    // Runs on every outcome, including errors and refusals.
    limpiarClienteNotas(f);
}

// The invoice number of the selected row of the invoice history; empty without one.
QString facturaElegida(const TFrmFacturacion& f) {
    // currentRow alone is not enough. The current item must also be selected, and the row must lie
    // inside IndiceFacturas, which pairs each list row with its invoice number. Any failed check
    // yields an empty string, which the callers treat as nothing to do.
    const int fila = f.LstFacturas->currentRow();
    if (fila < 0 || fila >= f.IndiceFacturas.size() || !f.LstFacturas->currentItem() ||
        !f.LstFacturas->currentItem()->isSelected())
        return {};
    return f.IndiceFacturas[fila];
}

QString complementoElegido(const TFrmFacturacion& f) {
    const QTreeWidgetItem* item = f.LstFacturasPagos->currentItem();
    // The complement's folio is the first column of the selected row. When no item is selected the
    // result is an empty string.
    return item && item->isSelected() ? item->text(0) : QString();
}

void cancelarFactura(TFrmFacturacion& f) {
    const QString n = facturaElegida(f);
    // Does nothing when the user lacks the cancel module; the constructor also hides the button
    // for such users.
    if (n.isEmpty() || !f.contexto().activado(core::modulo::CancelarFactura))
        return;
    if (!vt::ui::dialogs().question(&f, u"Eliminar la factura No. "_s + n + u'?'))
        return;
    // The notice is shown before the cancellation runs, and the cancellation itself touches only
    // the local database.
    vt::ui::dialogs().information(
        &f, u"La cancelación de la factura sólo se realizará en el sistema, para cancelar la factura ante el "
            u"SAT, favor de ingresar a "_s +
                ajusteInstalacion(f, kClavePaginaSat, u"la página del SAT"_s) + u", Gracias!"_s);
    protegido(f, "cancelling an invoice:", [&] { inv::cancelarFactura(f.contexto().db, n.toLongLong()); });
}

void reimprimirFactura(TFrmFacturacion& f) {
    const QString n = facturaElegida(f);
    if (n.isEmpty())
        return;
    const ContextoFacturacion& c = f.contexto();
    // The mode read when the screen was built decides the template here, not the cache's current
    // mode. Resending below uses the cache's current value instead.
    const int modo = f.modoAlCrear();
    const auto limpiar = [&f] {
        f.FormActivate();
        f.txtfactura->clear();
        limpiarClienteNotas(f);
        f.txtiva->setText(kTasaInicial);
    };
    protegido(f, "reprinting an invoice:", [&] {
        // For the remote mode and both stamping modes, the CFDI 3.3 loader fills the report, and
        // the two older modes then load CFDi.vtr as well. These modes return early and skip
        // limpiar.
        if (modo == inv::modo::ConexionRemota || modo == inv::modo::Timbrado32 ||
            modo == inv::modo::Timbrado33) {
            vt::report::Report r;
            inv::cargarReporteCfdi33(r, c.db, c.installDir, n.toLongLong());
            if (modo != inv::modo::Timbrado33) // the datasets stay across the load
                r.loadFromFile(QDir(c.installDir).filePath(u"Reportes/CFDi.vtr"_s));
            r.prepare();
            mostrarVista(r, u"VistaReimpresionFactura"_s, &f);
            return;
        }
        // The printed mode rebuilds the report from the stored invoice rows, ordered by Id. The
        // listed fields are passed to the dataset together with the query.
        if (modo == inv::modo::Impresa) {
            vt::report::Report r;
            r.loadFromFile(QDir(c.installDir).filePath(u"Reportes/FacturaCB.vtr"_s));
            vt::db::Query q(c.db, u"SELECT * FROM tblCtrl_Facturas WHERE Factura = :f ORDER BY Id"_s);
            q.bind(u"f"_s, n).exec();
            r.addDataset(std::make_shared<vt::report::SqlDataset>(
                u"DSFacturas"_s, q.raw(),
                QStringList{u"PrecioUnitario"_s, u"Importe"_s, u"Subtotal"_s, u"IVa"_s, u"Total"_s}));
            r.prepare();
            mostrarVista(r, u"VistaReimpresionFactura"_s, &f);
        }
        // Reached for the printed mode and for any mode that has no reprint. It reloads the
        // screen, clears the client and puts the tax rate back.
        limpiar();
    });
}

void reenviarFactura(TFrmFacturacion& f) {
    const QString n = facturaElegida(f);
    if (n.isEmpty())
        return;
    const ContextoFacturacion& c = f.contexto();
    const int modo = c.config ? c.config->ConfTipoFactura : 0;
    // The remote result shows its message as information when the invoice was sent and as an error
    // when it was not. A failure without a message shows nothing.
    if (modo == inv::modo::ConexionRemota) {
        // The provider mails its own invoices.
        protegido(f, "resending a provider-built invoice:", [&] {
            const inv::ResultadoEnvioRemoto r =
                inv::reenviarFacturaRemota(c.db, c.installDir, n.toLongLong(), servicioRemotoRegistrado());
            if (r.enviado)
                vt::ui::dialogs().information(&f, r.mensaje);
            else if (!r.mensaje.isEmpty())
                vt::ui::dialogs().error(&f, r.mensaje);
        });
        f.QClientes.reset();
        limpiarClienteNotas(f);
        return;
    }
    // Other modes have nothing to resend.
    if (modo != inv::modo::Timbrado32 && modo != inv::modo::Timbrado33)
        return;
    protegido(f, "resending an invoice:", [&] {
        // The file prefix follows the mode: "CFDi33" for CFDI 3.3 stamping, "CFDi" otherwise.
        // Nothing is mailed when the files are not found.
        const inv::ArchivosReenvio a = inv::archivosFactura(
            c.db, c.installDir, n.toLongLong(), modo == inv::modo::Timbrado33 ? u"CFDi33"_s : u"CFDi"_s);
        if (a.encontrado)
            enviarCorreo(f, inv::VarianteCorreo::ReenvioFactura,
                         {a.correoCliente, a.rutaPdf, a.rutaXml, {}, a.uuid});
    });
    f.QClientes.reset();
    limpiarClienteNotas(f);
}

void cancelarComplemento(TFrmFacturacion& f) {
    const QString folio = complementoElegido(f);
    if (folio.isEmpty())
        return;
    if (!vt::ui::dialogs().question(&f, u"Eliminar la factura de pago No. "_s + folio + u'?'))
        return;
    // Uses valueOrMissing, so an unset portal address still yields a readable message.
    vt::ui::dialogs().information(
        &f, u"La factura debe de cancelarse directamente en el portal del SAT en la siguiente dirección: "_s +
                core::InstallSettings(f.contexto().installDir).valueOrMissing(QString::fromLatin1(kClavePortalCfdi)));
    // The success message is shown only when cancelarComplemento returns without throwing.
    protegido(f, "cancelling a payment complement:", [&] {
        inv::cancelarComplemento(f.contexto().db, folio);
        vt::ui::dialogs().information(&f, u"Factura de pago cancelada!"_s);
    });
}

void reimprimirComplemento(TFrmFacturacion& f) {
    const QString folio = complementoElegido(f);
    if (folio.isEmpty())
        return;
    protegido(f, "reprinting a payment complement:", [&] {
        vt::report::Report r;
        inv::cargarReporteComplemento(r, f.contexto().db, f.contexto().installDir, folio);
        r.prepare();
        mostrarVista(r, u"VistaCFDI33Pagos"_s, &f);
    });
}

void reenviarComplemento(TFrmFacturacion& f) {
    const QString folio = complementoElegido(f);
    if (folio.isEmpty())
        return;
    protegido(f, "resending a payment complement:", [&] {
        const inv::ArchivosReenvio a =
            inv::archivosComplemento(f.contexto().db, f.contexto().installDir, folio);
        if (a.encontrado)
            enviarCorreo(f, inv::VarianteCorreo::ReenvioComplemento,
                         {a.correoCliente, a.rutaPdf, a.rutaXml, {}, a.uuid});
    });
    f.QClientes.reset();
    limpiarClienteNotas(f);
}

} // namespace

// Each name is a button's object name. setAccion replaces any earlier action for the same name, so
// calling this twice leaves the same set of actions.
void registrarAccionesFacturacion() {
    TFrmFacturacion::setAccion(u"BtnGenerarPagos"_s, TimbradoFelPagos);
    TFrmFacturacion::setAccion(u"BtnCancelarFactura"_s, cancelarFactura);
    TFrmFacturacion::setAccion(u"BtnReimprimirFactura"_s, reimprimirFactura);
    TFrmFacturacion::setAccion(u"BtnReenviarCorreo"_s, reenviarFactura);
    TFrmFacturacion::setAccion(u"BtnCancelarPagos"_s, cancelarComplemento);
    TFrmFacturacion::setAccion(u"BtnReimprimirPagos"_s, reimprimirComplemento);
    TFrmFacturacion::setAccion(u"BtnReenviarPagos"_s, reenviarComplemento);
}

} // namespace vt::invoicing::forms
