#include "invoicing/forms/timbrados_sin_registrar.h"

#include "invoicing/forms/frm_facturacion.h"
#include "invoicing/forms/frm_timbrado.h"
#include "invoicing/timbrados_pendientes.h"
#include "platform/errors.h"
#include "platform/logging.h"
#include "platform/ui/dialogs.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
namespace inv = vt::invoicing;

namespace {

// The provider is asked through the stamping window, by the service of the document's kind.
inv::ConsultaProveedor consultaDe(const ContextoFacturacion& c) {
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

TimbradosSinRegistrar::TimbradosSinRegistrar(TFrmFacturacion& pantalla)
    : QGroupBox(u"Comprobantes timbrados sin registrar"_s, &pantalla)
    , m_pantalla(pantalla) {
    setObjectName(u"PnlTimbradosSinRegistrar"_s);
    LstTimbradosSinRegistrar = new QTreeWidget(this);
    LstTimbradosSinRegistrar->setObjectName(u"LstTimbradosSinRegistrar"_s);
    LstTimbradosSinRegistrar->setHeaderLabels({u"Comprobante"_s, u"Motivo"_s});
    LstTimbradosSinRegistrar->setRootIsDecorated(false);
    LstTimbradosSinRegistrar->setMaximumHeight(110);
    BtnRegistrarTimbrado = new QPushButton(u"&Registrar"_s, this);
    BtnRegistrarTimbrado->setObjectName(u"BtnRegistrarTimbrado"_s);
    auto* l = new QHBoxLayout(this);
    l->addWidget(LstTimbradosSinRegistrar, 1);
    auto* botones = new QVBoxLayout;
    botones->addWidget(BtnRegistrarTimbrado);
    botones->addStretch();
    l->addLayout(botones);
    connect(BtnRegistrarTimbrado, &QPushButton::clicked, this, [this] { RegistrarClick(); });
    setVisible(false);
}

void TimbradosSinRegistrar::Llenar() {
    const qint64 elegido = LstTimbradosSinRegistrar->currentItem()
                               ? LstTimbradosSinRegistrar->currentItem()->data(0, Qt::UserRole).toLongLong()
                               : 0;
    LstTimbradosSinRegistrar->clear();
    for (const inv::MarcaTimbrado& m : inv::marcasPendientes(m_pantalla.contexto().db)) {
        auto* item = new QTreeWidgetItem(LstTimbradosSinRegistrar, {inv::textoPendiente(m), m.motivo});
        item->setData(0, Qt::UserRole, m.id);
        item->setToolTip(1, m.motivo);
        if (m.id == elegido)
            LstTimbradosSinRegistrar->setCurrentItem(item);
    }
    // The document's name is read whole; the reason takes the rest of the width.
    LstTimbradosSinRegistrar->resizeColumnToContents(0);
    setVisible(LstTimbradosSinRegistrar->topLevelItemCount() > 0);
}

bool TimbradosSinRegistrar::ResolverInciertos() {
    const ContextoFacturacion& c = m_pantalla.contexto();
    QStringList avisos;
    bool cambio = false;
    try {
        for (const inv::MarcaTimbrado& m : inv::marcasPendientes(c.db)) {
            if (m.estado != inv::MarcaTimbrado::Estado::RespuestaPerdida)
                continue;
            const inv::ResultadoPendiente r = inv::resolverPendiente(c.db, c.installDir, m, consultaDe(c));
            using Estado = inv::ResultadoPendiente::Estado;
            if (r.estado == Estado::Registrado || r.estado == Estado::NoTimbrado) {
                avisos.append(r.mensaje);
                cambio = true;
            } else {
                qCInfo(lcInvoicing) << "document" << m.referencia << "still unsettled:" << r.mensaje;
            }
        }
    } catch (const vt::BusinessError& e) {
        avisos.append(e.message());
    } catch (const vt::DbError& e) {
        qCWarning(lcInvoicing) << "documents not recorded:" << e.text();
    }
    if (!avisos.isEmpty())
        vt::ui::dialogs().information(&m_pantalla, avisos.join(u"\n\n"_s));
    return cambio;
}

void TimbradosSinRegistrar::RegistrarClick() {
    const QTreeWidgetItem* item = LstTimbradosSinRegistrar->currentItem();
    if (!item)
        return;
    const ContextoFacturacion& c = m_pantalla.contexto();
    BtnRegistrarTimbrado->setEnabled(false);
    try {
        const std::optional<inv::MarcaTimbrado> m =
            inv::leerMarca(c.db, item->data(0, Qt::UserRole).toLongLong());
        if (m) {
            const inv::ResultadoPendiente r = inv::resolverPendiente(c.db, c.installDir, *m, consultaDe(c));
            using Estado = inv::ResultadoPendiente::Estado;
            if (r.estado == Estado::Registrado || r.estado == Estado::NoTimbrado)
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
    m_pantalla.FormActivate();
}
