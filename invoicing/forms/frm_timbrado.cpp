/*
 * Drives a small frameless, non-modal progress window around the calls of vt::invoicing::Stamper.
 * Each call fetches a fresh EntornoTimbrado from the stored provider and builds a Stamper whose
 * progress callback writes into the window's labels. The window is hidden when the call returns or
 * throws. Refusals and lost responses are shown in an error box and still returned to the caller,
 * while exceptions are rethrown after hiding. createFrmTimbrado builds the single global instance
 * from the main window's connection, install folder and settings.
 */
#include "invoicing/forms/frm_timbrado.h"

#include "ui_frm_timbrado.h"

#include "core/forms/frm_main.h"
#include "invoicing/stamping_settings.h"
#include "platform/errors.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/ventanas.h"

#include <QCoreApplication>
#include <QDir>
#include <QShowEvent>

using namespace Qt::StringLiterals;

QPointer<TFrmTimbrado> FrmTimbrado;

TFrmTimbrado::TFrmTimbrado(FuenteEntornoTimbrado entorno, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , ui(std::make_unique<Ui::TFrmTimbrado>())
    , m_entorno(std::move(entorno)) {
    ui->setupUi(this);
    setObjectName(u"FrmTimbrado"_s);
    // Fixed size and no frame; Label1, Label2 and LblInfo are shortcuts to the widgets created by
    // setupUi.
    setFixedSize(806, 237);
    setWindowModality(Qt::NonModal);
    Label1 = ui->Label1;
    Label2 = ui->Label2;
    LblInfo = ui->LblInfo;
}

TFrmTimbrado::~TFrmTimbrado() = default;

void TFrmTimbrado::showEvent(QShowEvent* event) {
    // Centred on the main window (or on the screen without one).
    vt::ui::centrarSobre(this, parentWidget());
    QWidget::showEvent(event);
}

// processEvents repaints the label while the stamping call blocks the GUI thread, but excluding
// user input keeps clicks and keys from running other handlers in the meantime.
void TFrmTimbrado::MostrarPaso(const QString& paso) {
    LblInfo->setText(paso);
    show();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Progress callback given to each Stamper; it updates the labels but does not show the window.
void TFrmTimbrado::paso(const QString& titulo, const QString& texto) {
    Label1->setText(titulo);
    LblInfo->setText(texto);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TFrmTimbrado::mostrarFalla(const QString& mensaje) {
    vt::ui::dialogs().error(this, mensaje);
}

// The account is read through a callback that captures the database and folder by value. The
// progress callback captures this, so the returned Stamper must not outlive the window.
vt::invoicing::Stamper TFrmTimbrado::stamper(const EntornoTimbrado& entorno) {
    return vt::invoicing::Stamper(
        entorno.services,
        [db = entorno.db, dir = entorno.installDir] { return vt::invoicing::leerCuentaTimbrado(db, dir); },
        [this](const QString& titulo, const QString& texto) { paso(titulo, texto); });
}

QString TFrmTimbrado::mensajeRespuestaPerdida(const QString& dato) {
    return u"No se recibió la respuesta del proveedor de timbrado, por lo que el comprobante con referencia "_s +
           dato +
           u" pudo haber quedado timbrado. El sistema lo consultará con el proveedor antes de volver a "
           u"ofrecer "
           u"sus notas o su pago; no lo emitas de nuevo."_s;
}

// cfdi33 selects Factura.xml in the install folder; otherwise CFDi/Factura.xml is used. An Unknown
// outcome gets the lost-response warning with the reference appended before the error box. Every
// outcome hides the window and returns r.
TFrmTimbrado::Resultado TFrmTimbrado::timbrarDocumento(const QString& dato, bool cfdi33) {
    Resultado r;
    try {
        const EntornoTimbrado entorno = m_entorno();
        const QDir folder(entorno.installDir);
        const vt::invoicing::Stamper s = stamper(entorno);
        r = cfdi33 ? s.timbrar33(folder.filePath(u"Factura.xml"_s), dato)
                   : s.timbrar(folder.filePath(u"CFDi/Factura.xml"_s), dato);
    } catch (...) {
        // The working file or the account could not be read: nothing was
        // sent; the caller reports the error.
        hide();
        throw;
    }
    switch (r.outcome) {
    case Outcome::Stamped:
        break;
    case Outcome::Refused:
        mostrarFalla(r.message);
        break;
    case Outcome::Unknown:
        r.message += u"\n\n"_s + mensajeRespuestaPerdida(dato);
        mostrarFalla(r.message);
        break;
    }
    hide();
    return r;
}

TFrmTimbrado::Resultado TFrmTimbrado::Timbrar3_3(const QString& Dato) {
    return timbrarDocumento(Dato, true);
}

TFrmTimbrado::Resultado TFrmTimbrado::Timbrar(const QString& Dato) {
    return timbrarDocumento(Dato, false);
}

// Shows the window before the lookup, so progress appears even when no stamping step preceded it.
vt::invoicing::LookupResult TFrmTimbrado::consultarTimbre(const QString& dato, bool cfdi33) {
    vt::invoicing::LookupResult r;
    try {
        show();
        const vt::invoicing::Stamper s = stamper(m_entorno());
        r = cfdi33 ? s.consultarReferencia33(dato) : s.consultarReferencia(dato);
    } catch (...) {
        hide();
        throw;
    }
    hide();
    return r;
}

vt::invoicing::LookupResult TFrmTimbrado::ConsultarTimbre33(const QString& Dato) {
    return consultarTimbre(Dato, true);
}

vt::invoicing::LookupResult TFrmTimbrado::ConsultarTimbre(const QString& Dato) {
    return consultarTimbre(Dato, false);
}

// Reads the account now, so errors from that read are thrown here. The returned function holds
// copies of the services, account, reference and flag and captures no pointer to the window.
std::function<vt::invoicing::LookupResult()> TFrmTimbrado::PrepararConsulta(const QString& Dato,
                                                                            bool cfdi33) {
    const EntornoTimbrado e = m_entorno();
    const vt::invoicing::CuentaTimbrado cuenta = vt::invoicing::leerCuentaTimbrado(e.db, e.installDir);
    return [services = e.services, cuenta, Dato, cfdi33] {
        const vt::invoicing::Stamper s(services, [cuenta] { return cuenta; });
        return cfdi33 ? s.consultarReferencia33(Dato) : s.consultarReferencia(Dato);
    };
}

// Dato is not used. On failure the message is shown while the window may still be visible, and an
// empty string is returned.
QString TFrmTimbrado::Consultar33(const QString& Dato) {
    Q_UNUSED(Dato)
    vt::invoicing::CreditsResult r;
    try {
        r = stamper(m_entorno()).consultar33();
    } catch (...) {
        hide();
        throw;
    }
    if (!r.ok)
        mostrarFalla(r.message);
    hide();
    return r.ok ? r.listado : QString();
}

// Here the window is hidden before the failure box appears; an empty string means the query
// failed.
QString TFrmTimbrado::Consultar(const QString& Dato) {
    Q_UNUSED(Dato)
    vt::invoicing::CreditsResult r;
    try {
        r = stamper(m_entorno()).consultar();
    } catch (...) {
        hide();
        throw;
    }
    hide();
    if (!r.ok)
        mostrarFalla(r.message);
    return r.ok ? r.listado : QString();
}

namespace vt::invoicing::forms {

// Read on every stamping call, so changes to the main window's settings apply to the next call.
EntornoTimbrado entornoDesdeFrmMain() {
    if (!FrmMain)
        throw BusinessError(u"No hay ventana principal para leer la configuración de timbrado."_s);
    return {FrmMain->Cnn, FrmMain->installDir(), stampingServices(FrmMain->settings())};
}

// Does nothing while an instance exists; since FrmTimbrado is a QPointer, a later call builds a
// new one after the old is destroyed.
void createFrmTimbrado() {
    if (FrmTimbrado)
        return;
    FrmTimbrado = new TFrmTimbrado(entornoDesdeFrmMain, FrmMain);
}

} // namespace vt::invoicing::forms
