// The sale screen's photos: the information window and the gallery of the lookup.
#include "sales/forms/frm_ventas.h"

#include "core/permissions.h"
#include "inventory/forms/frm_fotos.h"
#include "inventory/fotos.h"
#include "platform/errors.h"
#include "platform/logging.h"
#include "platform/ui/dialogs.h"
#include "sales/forms/modelo_partes.h"

#include <QCoreApplication>
#include <QSqlRecord>
#include <QTableView>

void TFrmVentas::MasInformacion(std::optional<int> fila) {
    if (!FrmMasInfo)
        return;
    // An out-of-range row is ignored and the current row is used; the current column is kept, or
    // clamped to 0 when there is none.
    if (fila && *fila >= 0 && *fila < m_partes->rowCount())
        DBGrid1->setCurrentIndex(m_partes->index(*fila, std::max(0, DBGrid1->currentIndex().column())));
    const QModelIndex actual = DBGrid1->currentIndex();
    if (!actual.isValid())
        return;
    // The product id is read from the record's "id" column as text.
    const QString id = m_partes->registro(actual.row()).value(QStringLiteral("id")).toString();
    try {
        // The right is looked at each time: a change of user applies at once.
        const bool conDatos = m_ctx.activado(core::modulo::FichaTecnica);
        // Without the right, the window gets an empty data list and false, so it shows only the
        // photos.
        FrmMasInfo->cargar(
            id, conDatos ? inventory::datosProducto(m_ctx.db, id) : QList<inventory::DatoProducto>{},
            conDatos);
    } catch (const vt::DbError& e) {
        vt::ui::dialogs().error(this, e);
        return;
    }
    // "Seleccionar" returns to the newest sale window.
    FrmMasInfo->alSeleccionar = [] {
        if (FrmVentas)
            FrmVentas->DBGrid1->setFocus();
    };
    FrmMasInfo->exec();
}

void TFrmVentas::SeleccionarFoto(int fila) {
    // An out-of-range row leaves the current row as it is; accept then ends the gallery's exec.
    if (fila >= 0 && fila < m_partes->rowCount())
        DBGrid1->setCurrentIndex(m_partes->index(fila, std::max(0, DBGrid1->currentIndex().column())));
    if (FrmFotProductos)
        FrmFotProductos->accept();
    DBGrid1->setFocus();
}

void TFrmVentas::BtnFotografiasClick() {
    // m_galeria keeps a second build from starting while one is still in progress.
    if (!FrmFotProductos || m_galeria)
        return;
    // The gallery shows every row of the list, up to its limit.
    try {
        m_partes->leerHasta(inventory::kMaxFotografias);
    } catch (const vt::DbError& e) {
        vt::ui::dialogs().error(this, e);
        return;
    }
    const int filas = m_partes->rowCount();
    // Rows are read up to the limit first; if there are still more, no gallery is built at all.
    if (filas > inventory::kMaxFotografias) {
        vt::ui::dialogs().warning(this, inventory::mensajeDemasiadasFotografias());
        return;
    }
    m_galeria = true;
    // processEvents below can destroy this window, so each step, and the panel callbacks run
    // later, check this guarded pointer first.
    const QPointer<TFrmVentas> yo(this);
    // Kept so the row chosen before the build can be restored afterwards.
    const QModelIndex antes = DBGrid1->currentIndex();
    FrmFotProductos->limpiar();
    const auto seleccionar = [yo](int f) {
        if (yo)
            yo->SeleccionarFoto(f);
    };
    const auto masInfo = [yo](int f) {
        if (yo)
            yo->MasInformacion(f);
    };
    bool completa = true;
    try {
        for (int r = 0; r < filas; ++r) {
            // The window stays painted while the photos load; no input reaches it meanwhile.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            // The loop stops early if this window or the gallery is gone, or if the list has
            // shrunk below r.
            if (!yo || !FrmFotProductos || r >= m_partes->rowCount()) {
                completa = false;
                break;
            }
            const QSqlRecord rec = m_partes->registro(r);
            TFrmFotProductos::Fila datos;
            datos.id = rec.value(QStringLiteral("id")).toString();
            datos.parte = rec.value(QStringLiteral("parte")).toString();
            datos.codigoParte = rec.value(QStringLiteral("codigoparte")).toString();
            datos.existencia = rec.value(QStringLiteral("existencia")).toDouble();
            FrmFotProductos->agregarPanel(r, datos, seleccionar, masInfo);
        }
    } catch (const std::exception& e) {
        qCWarning(lcSales) << "building the photo gallery:" << e.what();
        completa = false;
    }
    // Once destroyed, no member may be touched, m_galeria included.
    if (!yo)
        return;
    m_galeria = false;
    // The old row is restored only while it still lies inside the list.
    if (antes.isValid() && antes.row() < m_partes->rowCount())
        DBGrid1->setCurrentIndex(antes);
    if (completa && FrmFotProductos)
        FrmFotProductos->exec();
}
