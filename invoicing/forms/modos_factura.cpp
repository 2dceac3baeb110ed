/*
 * Runs the invoicing screen's "Generar Factura" in its two modes and registers both as screen
 * actions. Each mode reads the screen's marked notes, customer, payment forms and tax options into
 * a request and hands it to the invoicing core. It then turns the outcome into messages, the
 * invoice preview and a reset screen. Which outcomes keep the screen's data for a retry, and which
 * drop the customer, differs case by case. The provider-built service comes from a replaceable
 * source that is asked again on every click.
 */
#include "invoicing/forms/modos_factura.h"

#include "core/config.h"
#include "core/forms/commands.h"
#include "core/forms/frm_main.h"
#include "invoicing/correo_factura.h"
#include "invoicing/factura32.h"
#include "invoicing/factura33.h"
#include "invoicing/forms/frm_facturacion.h"
#include "invoicing/forms/frm_timbrado.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/logging.h"
#include "platform/report/report.h"
#include "platform/report/ui/preview.h"
#include "platform/ui/dialogs.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

using namespace Qt::StringLiterals;
namespace inv = vt::invoicing;

namespace vt::invoicing::forms {

namespace {

// Shows the prepared invoice as a child window of the main window (on its own in tests).
void mostrarVista(vt::report::Report& r, QWidget* parent) {
    // With a main window, the preview is handed to showChild without a parent. Without one (in
    // tests), it is parented to the screen and the flag below makes it a separate top-level
    // window.
    auto* vista = new vt::report::ui::ReportPreview(r, FrmMain ? nullptr : parent);
    vista->setObjectName(u"VistaCFDi"_s);
    if (!FrmMain)
        vista->setWindowFlag(Qt::Window);
    core::forms::showChild(vista);
}

void prepararYMostrar(TFrmFacturacion& w, qint64 folio) {
    try {
        vt::report::Report reporte;
        // The invoice of that folio is loaded into a local report and prepared before the preview
        // is built. If loading raises a DbError, it is logged and shown over the screen, and no
        // preview opens.
        cargarReporteCfdi(reporte, w.contexto().db, w.contexto().installDir, folio);
        reporte.prepare();
        mostrarVista(reporte, &w);
    } catch (const vt::DbError& e) {
        qCWarning(lcInvoicing) << "invoice preview:" << e.text();
        vt::ui::dialogs().error(&w, e);
    }
}

// The screen ready for the next invoice.
void reiniciar(TFrmFacturacion& w) {
    // QClientes is left as it is here. Callers reset it themselves only after an invoice is
    // generated or a document was stamped without being recorded, so a refusal keeps the customer
    // record even though its fields are cleared.
    w.FormActivate();
    w.txtfactura->clear();
    w.txtnocliente->clear();
    w.lblnombre->clear();
    w.lbldireccion->clear();
    w.txtiva->setText(u"16"_s);
    w.BitBtn1->setEnabled(true);
}

QStringList formasDePago(const TFrmFacturacion& w) {
    QStringList l;
    // Keeps the order of the list box.
    for (int i = 0; i < w.ListBox1->count(); ++i)
        l.append(w.ListBox1->item(i)->text());
    return l;
}

ServicioRemoto servicioDesdeFrmMain() {
    // Without a main window the service is default-constructed.
    return FrmMain ? servicioRemoto(FrmMain->settings()) : ServicioRemoto{};
}

} // namespace

void TimbradoFEL(TFrmFacturacion& w) {
    const ContextoFacturacion& ctx = w.contexto();
    // -1 marks the screen as busy for the whole run, and terminar puts 0 back. The button stays
    // disabled until then.
    w.HaciendoFactura = -1;
    w.BitBtn1->setEnabled(false);
    TFrmTimbrado* tw = ctx.timbrado ? ctx.timbrado() : nullptr;
    if (tw)
        tw->MostrarPaso(u"Creando Xml..."_s);
    // The one cleanup shared by every exit: it hides the stamping window, clears the busy mark and
    // re-enables the button. It captures the screen by reference, so it is only called within this
    // run.
    const auto terminar = [&w, tw] {
        if (tw)
            tw->hide();
        w.HaciendoFactura = 0;
        w.BitBtn1->setEnabled(true);
    };

    SolicitudFactura32 s;
    s.notas = w.notasMarcadas();
    s.cliente = w.QClientes ? w.QClientes->id : 0;
    s.formasDePago = formasDePago(w);
    s.formaPagoNA = w.CheckBox7->isChecked();
    s.cuenta = w.TxtCuenta->text();
    if (ctx.config) {
        s.impuestos.tasaIva = ctx.config->ConfIva;
        s.impuestos.impuestosDesdeVentas = ctx.config->ConfImpuestosDesdeVentas;
    }
    s.impuestos.noAumentarIva = w.chkiva->isChecked();
    s.impuestos.noDesglosarIva = w.ChkNoDesglosar->isChecked();

    ServiciosFactura32 sv;
    sv.installDir = ctx.installDir;
    // Without a stamping window, stamping answers as a refusal rather than a lost answer. The core
    // then sees a document that may give its folio back, not one that may have been stamped.
    sv.timbrar = [tw](const QString& referencia) {
        if (!tw) {
            StampResult r;
            r.outcome = StampResult::Outcome::Refused;
            return r;
        }
        return tw->Timbrar(referencia);
    };

    ResultadoFactura32 r;
    try {
        r = emitirFactura32(ctx.db, s, sv);
    } catch (const DocumentoTimbradoSinRegistrar& e) {
        // Stamped but not recorded: its notes leave the list until it is.
        terminar();
        vt::ui::dialogs().error(&w, e.message());
        w.QClientes.reset();
        reiniciar(w);
        return;
    } catch (const vt::BusinessError& e) {
        // Other business refusals keep the screen's data, so the clerk can correct it and try
        // again.
        terminar();
        vt::ui::dialogs().error(&w, e.message());
        return;
    } catch (const vt::DbError& e) {
        qCWarning(lcInvoicing) << "CFDI 3.2 invoice:" << e.text();
        terminar();
        vt::ui::dialogs().error(&w, e);
        return;
    }

    if (r.estado != ResultadoFactura32::Estado::Timbrada) {
        terminar();
        // An uncertain stamping adds the lost-answer text for its reference to the general
        // stamping problem; a refusal shows only the general text. Both paths still reach
        // reiniciar below.
        vt::ui::dialogs().error(&w, r.estado == ResultadoFactura32::Estado::Incierta
                                        ? kProblemaTimbrado + mensajePosibleTimbrado(r.referencia)
                                        : kProblemaTimbrado);
    } else {
        // The stamping window goes away before any mail is sent or any mail message is shown.
        if (tw)
            tw->hide();
        if (ctx.config && ctx.config->ConfCorreoAut) {
            // The invoice is already stamped at this point. A mail failure, whether reported or
            // thrown as BusinessError, is only shown, and the preview still follows. Missing
            // settings, account or sender default to empty values and to vt::net::sendMail.
            try {
                const DocumentoCorreo d{r.correoCliente, r.rutaPdf, r.rutaXml, r.referencia, r.uuid};
                const ResultadoCorreo rc = EnviarFacturaPorCorreo(
                    true, VarianteCorreo::Factura32,
                    ctx.ajustesCorreo ? ctx.ajustesCorreo() : AjustesCorreo{},
                    ctx.cuentaCorreo ? ctx.cuentaCorreo() : CuentaCorreo{}, emisorCorreo(ctx.db), d,
                    ctx.envioCorreo ? ctx.envioCorreo : EnvioCorreo(vt::net::sendMail));
                // A failed send is shown as an error; any other outcome that carries a message is
                // shown as information.
                if (rc.estado == ResultadoCorreo::Estado::Fallido)
                    vt::ui::dialogs().error(&w, rc.mensaje);
                else if (!rc.mensaje.isEmpty())
                    vt::ui::dialogs().information(&w, rc.mensaje);
            } catch (const vt::BusinessError& e) {
                vt::ui::dialogs().error(&w, e.message());
            }
        }
        terminar();
        prepararYMostrar(w, r.folio);
        w.QClientes.reset();
    }
    reiniciar(w);
}

void FacElectronica(TFrmFacturacion& w, const ServicioRemoto& servicio) {
    const ContextoFacturacion& ctx = w.contexto();
    // Only the button is disabled in this mode; HaciendoFactura is not set.
    w.BitBtn1->setEnabled(false);

    SolicitudFacturaRemota s;
    s.notas = w.notasMarcadas();
    s.cliente = w.QClientes ? w.QClientes->id : 0;
    s.formasDePago = formasDePago(w);
    s.formaPagoNA = w.CheckBox7->isChecked();
    s.cuenta = w.TxtCuenta->text();
    // The rate goes to the core as typed in the VAT box, alongside the configured rate.
    s.tasa = w.txtiva->text();
    if (ctx.config) {
        s.tasaConfig = ctx.config->ConfIva;
        s.impuestosDesdeVentas = ctx.config->ConfImpuestosDesdeVentas;
    }
    s.noAumentarIva = w.chkiva->isChecked();
    s.noDesglosarIva = w.ChkNoDesglosar->isChecked();

    ResultadoFacturaRemota r;
    try {
        r = emitirFacturaRemota(ctx.db, ctx.installDir, s, servicio, vt::clock::now());
    } catch (const DocumentoTimbradoSinRegistrar& e) {
        vt::ui::dialogs().error(&w, e.message());
        w.QClientes.reset();
        reiniciar(w);
        return;
    } catch (const vt::BusinessError& e) {
        // A business refusal is only a warning here, and the screen keeps its data for a retry.
        vt::ui::dialogs().warning(&w, e.message());
        w.BitBtn1->setEnabled(true);
        return;
    } catch (const vt::DbError& e) {
        qCWarning(lcInvoicing) << "provider-built invoice:" << e.text();
        vt::ui::dialogs().error(&w, e);
        w.BitBtn1->setEnabled(true);
        return;
    }

    using Estado = ResultadoFacturaRemota::Estado;
    switch (r.estado) {
    case Estado::SinConexion:
        // Nothing happened at the provider that is known: the screen keeps its
        // state for another try.
        vt::ui::dialogs().error(&w, r.mensaje);
        w.BitBtn1->setEnabled(true);
        return;
    case Estado::Incierta:
        // The invoice may exist at the provider: its notes leave the list and
        // show as held; the customer stays chosen.
        vt::ui::dialogs().error(&w, r.mensaje);
        w.FormActivate();
        w.BitBtn1->setEnabled(true);
        return;
    case Estado::Rechazada:
        // A refusal falls through to the reset, but the customer record is kept.
        vt::ui::dialogs().error(&w, r.mensaje);
        break;
    case Estado::Generada:
        // The mail result decides whether its message appears as information or as an error; the
        // preview opens in both cases.
        if (r.correoEnviado)
            vt::ui::dialogs().information(&w, r.mensajeCorreo);
        else
            vt::ui::dialogs().error(&w, r.mensajeCorreo);
        prepararYMostrar(w, r.folio);
        w.QClientes.reset();
        break;
    }
    reiniciar(w);
}

namespace {
FuenteServicioRemoto& fuenteRegistrada() {
    // Set on first use to the main window's settings. registrarModosFactura overwrites it, and
    // servicioRemotoRegistrado reads through it on every call.
    static FuenteServicioRemoto f = servicioDesdeFrmMain;
    return f;
}
} // namespace

ServicioRemoto servicioRemotoRegistrado() {
    // The source is called each time, so the service follows the settings of that moment.
    return fuenteRegistrada()();
}

void registrarModosFactura(FuenteServicioRemoto servicio) {
    // An empty source falls back to the main window's settings.
    if (!servicio)
        servicio = servicioDesdeFrmMain;
    fuenteRegistrada() = servicio;
    TFrmFacturacion::setAccion(u"TimbradoFEL"_s, [](TFrmFacturacion& w) { TimbradoFEL(w); });
    // The action captures the source, not a service, so each click reads the current service.
    TFrmFacturacion::setAccion(u"ConexionRemota"_s,
                               [servicio](TFrmFacturacion& w) { FacElectronica(w, servicio()); });
}

} // namespace vt::invoicing::forms
