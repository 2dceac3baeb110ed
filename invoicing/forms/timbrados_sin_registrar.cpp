/*
 * A panel on the invoicing screen that lists stamping marks not yet settled and settles them,
 * either when the clerk clicks or through an automatic round of provider look-ups.
 * ResolverInciertos queues the marks whose answer was lost. siguienteConsulta prepares one look-up
 * on the GUI thread, runs it on the thread pool and posts the answer back to consultaTerminada,
 * which records it and starts the next look-up. When the queue is empty, terminarConsultas
 * refreshes the screen and shows the round's messages together. m_consultando keeps rounds from
 * overlapping, and m_acciones tells whether an invoice is in progress, whether notes are marked
 * and how to refresh.
 */
#include "invoicing/forms/timbrados_sin_registrar.h"

#include "invoicing/forms/frm_timbrado.h"
#include "invoicing/timbrados_pendientes.h"
#include "platform/errors.h"
#include "platform/logging.h"
#include "platform/ui/dialogs.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QThreadPool>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
namespace inv = vt::invoicing;

namespace {

// The provider is asked through the stamping window, by the service of the document's kind.
inv::ConsultaProveedor consultaDe(const ContextoFacturacion& c) {
    // The returned look-up holds the context by reference, so it is used only within the call that
    // made it, as in RegistrarClick. Provider-built invoices, or a missing stamping window, give
    // Unknown. 3.2 marks go through the 2015 service and every other kind goes through the CFDI
    // 3.3 service.
    return [&c](const inv::MarcaTimbrado& m) {
        TFrmTimbrado* tw = c.timbrado ? c.timbrado() : nullptr;
        if (!tw || m.tipo == inv::tipo_pendiente::Remota)
            return inv::LookupResult{inv::LookupResult::Outcome::Unknown,
                                     {},
                                     u"No hay servicio para consultar este comprobante."_s};
        return m.tipo == inv::tipo_pendiente::Factura32 ? tw->ConsultarTimbre(m.referencia)
                                                        : tw->ConsultarTimbre33(m.referencia);
    };
}

} // namespace

TimbradosSinRegistrar::TimbradosSinRegistrar(const ContextoFacturacion& contexto, QWidget& pantalla,
                                             PantallaDeTimbrados acciones)
    : QGroupBox(u"Comprobantes timbrados sin registrar"_s, &pantalla)
    , m_ctx(contexto)
    , m_pantalla(pantalla)
    , m_acciones(std::move(acciones)) {
    setObjectName(u"PnlTimbradosSinRegistrar"_s);
    LstTimbradosSinRegistrar = new QTreeWidget(this);
    LstTimbradosSinRegistrar->setObjectName(u"LstTimbradosSinRegistrar"_s);
    LstTimbradosSinRegistrar->setHeaderLabels({u"Comprobante"_s, u"Motivo"_s});
    LstTimbradosSinRegistrar->setRootIsDecorated(false);
    // The height cap keeps the list small inside the screen.
    LstTimbradosSinRegistrar->setMaximumHeight(110);
    BtnRegistrarTimbrado = new QPushButton(u"&Registrar"_s, this);
    BtnRegistrarTimbrado->setObjectName(u"BtnRegistrarTimbrado"_s);
    LblConsulta = new QLabel(this);
    LblConsulta->setObjectName(u"LblConsulta"_s);
    LblConsulta->setVisible(false);
    auto* l = new QHBoxLayout(this);
    auto* izquierda = new QVBoxLayout;
    izquierda->addWidget(LstTimbradosSinRegistrar, 1);
    izquierda->addWidget(LblConsulta);
    l->addLayout(izquierda, 1);
    auto* botones = new QVBoxLayout;
    botones->addWidget(BtnRegistrarTimbrado);
    botones->addStretch();
    l->addLayout(botones);
    connect(BtnRegistrarTimbrado, &QPushButton::clicked, this, [this] { RegistrarClick(); });
    // Stays hidden until Llenar finds marks or a look-up is in progress.
    setVisible(false);
}

void TimbradosSinRegistrar::Llenar() {
    // The chosen row is remembered by its mark id (0 when none) and chosen again after the refill,
    // if that mark is still pending.
    const qint64 elegido = LstTimbradosSinRegistrar->currentItem()
                               ? LstTimbradosSinRegistrar->currentItem()->data(0, Qt::UserRole).toLongLong()
                               : 0;
    LstTimbradosSinRegistrar->clear();
    for (const inv::MarcaTimbrado& m : inv::marcasPendientes(m_ctx.db)) {
        auto* item = new QTreeWidgetItem(LstTimbradosSinRegistrar, {inv::textoPendiente(m), m.motivo});
        // The mark id is kept in the first column's user data, and RegistrarClick reads it back
        // from there.
        item->setData(0, Qt::UserRole, m.id);
        item->setToolTip(1, m.motivo);
        if (m.id == elegido)
            LstTimbradosSinRegistrar->setCurrentItem(item);
    }
    // The document's name is read whole; the reason takes the rest of the width.
    LstTimbradosSinRegistrar->resizeColumnToContents(0);
    setVisible(LstTimbradosSinRegistrar->topLevelItemCount() > 0);
}

void TimbradosSinRegistrar::ResolverInciertos() {
    // A round that is already running is not restarted.
    if (m_consultando)
        return;
    try {
        m_porConsultar.clear();
        for (const inv::MarcaTimbrado& m : inv::marcasPendientes(m_ctx.db))
            // A provider-built invoice cannot be asked about: the clerk settles it.
            if (m.estado == inv::MarcaTimbrado::Estado::RespuestaPerdida &&
                m.tipo != inv::tipo_pendiente::Remota)
                m_porConsultar.append(m);
    } catch (const vt::DbError& e) {
        qCWarning(lcInvoicing) << "documents to ask about not read:" << e.text();
        // If the marks cannot be read, no round starts and nothing is shown.
        return;
    }
    if (m_porConsultar.isEmpty())
        return;
    // The messages and the change flag belong to this round only.
    m_consultando = true;
    m_avisos.clear();
    m_cambio = false;
    siguienteConsulta();
}

void TimbradosSinRegistrar::siguienteConsulta() {
    if (m_porConsultar.isEmpty()) {
        terminarConsultas();
        return;
    }
    // One look-up at a time: the next one starts only after this one's answer has been handled.
    m_enConsulta = m_porConsultar.takeFirst();
    const ContextoFacturacion& c = m_ctx;
    TFrmTimbrado* tw = c.timbrado ? c.timbrado() : nullptr;
    std::function<inv::LookupResult()> consulta;
    try {
        // The account and the addresses are read here, on the GUI thread, so the pool thread only
        // runs the prepared call. cfdi33 is true for every kind except Factura32.
        if (tw)
            consulta = tw->PrepararConsulta(m_enConsulta.referencia,
                                            m_enConsulta.tipo != inv::tipo_pendiente::Factura32);
    } catch (const vt::BusinessError& e) {
        qCWarning(lcInvoicing) << "provider not asked:" << e.message();
    } catch (const vt::DbError& e) {
        qCWarning(lcInvoicing) << "provider not asked:" << e.text();
    }
    // If no look-up could be prepared, an Unknown answer is handled at once, on this thread, and
    // the chain goes on.
    if (!consulta) {
        consultaTerminada(
            {inv::LookupResult::Outcome::Unknown, {}, u"No hay servicio para consultar este comprobante."_s});
        return;
    }
    LblConsulta->setText(u"Consultando al proveedor de timbrado el comprobante "_s + m_enConsulta.referencia +
                         u"…"_s);
    LblConsulta->setVisible(true);
    // The panel is shown so the progress line can be seen, even before Llenar has run.
    setVisible(true);
    // The look-up runs away from the window; its answer comes back to it, if
    // the screen is still open.
    QThreadPool::globalInstance()->start([consulta, panel = QPointer<TimbradosSinRegistrar>(this)] {
        // Blocks the pool thread until the provider answers or the transport times out.
        const inv::LookupResult r = consulta();
        QCoreApplication* app = QCoreApplication::instance();
        if (!app) // the program is ending
            return;
        // Queued to the application object, so the answer is handled on its thread. The panel
        // pointer is checked there, and a closed screen shows up as null.
        QMetaObject::invokeMethod(
            app,
            [panel, r] {
                if (panel)
                    panel->consultaTerminada(r);
            },
            Qt::QueuedConnection);
    });
}

void TimbradosSinRegistrar::consultaTerminada(const inv::LookupResult& respuesta) {
    // An invoice being issued goes first: its documents are not these.
    if (m_acciones.ocupada && m_acciones.ocupada()) {
        // While the screen issues an invoice, the same answer is retried every 250 ms.
        // m_enConsulta stays the mark that was asked about, because no new look-up has started.
        QTimer::singleShot(250, this, [this, respuesta] { consultaTerminada(respuesta); });
        return;
    }
    const ContextoFacturacion& c = m_ctx;
    const inv::MarcaTimbrado& m = m_enConsulta;
    try {
        // Settled meanwhile (from this list, or elsewhere): its number may
        // even name a newer mark by now.
        const std::optional<inv::MarcaTimbrado> actual = inv::leerMarca(c.db, m.id);
        // Date, kind and reference are compared as well as the id. For example, if mark 12 was
        // settled and a new mark 12 was written meanwhile, its date or reference differs, so the
        // old answer is not applied to it; the case counts as a change and is skipped.
        if (!actual || actual->fecha != m.fecha || actual->tipo != m.tipo ||
            actual->referencia != m.referencia) {
            m_cambio = true;
            siguienteConsulta();
            return;
        }
        // The answer already received stands in for the provider, so resolverPendiente asks
        // nothing more.
        const inv::ResultadoPendiente r = inv::resolverPendiente(
            c.db, c.installDir, *actual, [respuesta](const inv::MarcaTimbrado&) { return respuesta; });
        using Estado = inv::ResultadoPendiente::Estado;
        // Recorded and not stamped both change the pending list, and their message waits until the
        // round ends. Already recorded is a silent change; any other outcome leaves the mark for a
        // later round or for the clerk.
        if (r.estado == Estado::Registrado || r.estado == Estado::NoTimbrado) {
            m_avisos.append(r.mensaje);
            m_cambio = true;
        } else if (r.estado == Estado::YaRegistrado) {
            m_cambio = true;
        } else {
            qCInfo(lcInvoicing) << "document" << m.referencia << "still unsettled:" << r.mensaje;
        }
    } catch (const vt::BusinessError& e) {
        // An error on one mark does not stop the round: business messages join the round's
        // messages, and database failures are only logged.
        m_avisos.append(e.message());
    } catch (const vt::DbError& e) {
        qCWarning(lcInvoicing) << "documents not recorded:" << e.text();
    }
    siguienteConsulta();
}

void TimbradosSinRegistrar::terminarConsultas() {
    m_consultando = false;
    LblConsulta->clear();
    LblConsulta->setVisible(false);
    // A note list the clerk has begun to check is left as it is; the notes
    // given back show at the next activation.
    if (m_cambio && !(m_acciones.hayNotasMarcadas && m_acciones.hayNotasMarcadas()) && m_acciones.refrescar)
        m_acciones.refrescar();
    else
        Llenar();
    if (!m_avisos.isEmpty())
        vt::ui::dialogs().information(&m_pantalla, m_avisos.join(u"\n\n"_s));
    m_avisos.clear();
}

void TimbradosSinRegistrar::RegistrarClick() {
    const QTreeWidgetItem* item = LstTimbradosSinRegistrar->currentItem();
    if (!item)
        return;
    const ContextoFacturacion& c = m_ctx;
    // Disabled during the work below, which may block while waiting for the provider, and enabled
    // again whatever the outcome.
    BtnRegistrarTimbrado->setEnabled(false);
    try {
        const std::optional<inv::MarcaTimbrado> m =
            inv::leerMarca(c.db, item->data(0, Qt::UserRole).toLongLong());
        if (m && m->tipo == inv::tipo_pendiente::Remota &&
            m->estado == inv::MarcaTimbrado::Estado::RespuestaPerdida) {
            // The provider cannot be asked about an invoice it builds: the
            // clerk checks with it, and only the clerk's word gives the notes back.
            QStringList notas;
            for (qint64 n : m->notas)
                notas.append(QString::number(n));
            if (vt::ui::dialogs().question(
                    &m_pantalla,
                    u"No se recibió la respuesta del proveedor al crear la factura de las notas "_s +
                        notas.join(u", "_s) +
                        u", y el sistema no puede consultarla.\n\n¿Verificaste con el proveedor que la "
                        u"factura NO se creó? Si respondes Sí, sus notas vuelven a ofrecerse. Si se creó, "
                        u"responde No y no la generes de nuevo."_s)) {
                // Only a Yes removes the mark; a No leaves it in the list.
                inv::quitarMarca(c.db, m->id);
                vt::ui::dialogs().information(&m_pantalla, u"Las notas "_s + notas.join(u", "_s) +
                                                               u" vuelven a ofrecerse."_s);
            }
        } else if (m) {
            // Any other mark is settled through resolverPendiente, which asks the provider through
            // the stamping window where that applies. The three settled states are shown as
            // information, and anything else as an error.
            const inv::ResultadoPendiente r = inv::resolverPendiente(c.db, c.installDir, *m, consultaDe(c));
            using Estado = inv::ResultadoPendiente::Estado;
            if (r.estado == Estado::Registrado || r.estado == Estado::NoTimbrado ||
                r.estado == Estado::YaRegistrado)
                vt::ui::dialogs().information(&m_pantalla, r.mensaje);
            else
                vt::ui::dialogs().error(&m_pantalla, r.mensaje);
        }
    } catch (const vt::BusinessError& e) {
        vt::ui::dialogs().error(&m_pantalla, e.message());
    } catch (const vt::DbError& e) {
        qCWarning(lcInvoicing) << "recording a stamped document:" << e.text();
        vt::ui::dialogs().error(&m_pantalla, e);
    }
    BtnRegistrarTimbrado->setEnabled(true);
    // The screen is refreshed after every attempt, so the list matches the stored marks.
    if (m_acciones.refrescar)
        m_acciones.refrescar();
}
