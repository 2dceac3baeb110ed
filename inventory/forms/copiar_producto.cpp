#include "inventory/forms/copiar_producto.h"

#include "inventory/forms/frm_productos.h"
#include "inventory/semejantes.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/record_binder.h"

#include <QComboBox>

namespace inventory::forms {

void copiarProductoActual(TFrmProductos& pantalla) {
    if (pantalla.qproductos->isCapturing() || !pantalla.qproductos->hasRow())
        return;
    const QString id = pantalla.qproductos->currentKey().toString();
    if (!vt::ui::dialogs().question(&pantalla, mensaje::copiarProducto()))
        return;
    // The family shown in the family box, when it is one of its rows.
    std::optional<qint64> familia;
    const QComboBox* caja = pantalla.CmbFamilia;
    if (caja->currentIndex() >= 0 && caja->itemText(caja->currentIndex()) == caja->currentText())
        familia = caja->currentData().toLongLong();
    // Errors reach the caller's error box.
    const QString nuevo = copiarProducto(pantalla.contexto().db, id, familia);
    pantalla.qproductos->reload();
    pantalla.locate(nuevo);
}

} // namespace inventory::forms
