/*
 * Ties the ribbon's command names and two product-screen buttons to the code that opens their
 * windows; each handler runs later, when the command is chosen.
 */
#include "inventory/forms/commands.h"

#include "core/forms/commands.h"
#include "inventory/forms/copiar_producto.h"
#include "inventory/forms/frm_ajustes.h"
#include "inventory/forms/frm_catalogos.h"
#include "inventory/forms/frm_importar.h"
#include "inventory/forms/frm_productos.h"
#include "inventory/forms/frm_proveedores.h"

using namespace Qt::StringLiterals;

namespace inventory::forms {

void registerCommands() {
    using core::forms::setCommandHandler;
    using core::forms::showChild;
    // Each choice builds a new window with a fresh context, so several windows of one kind can be
    // open at once.
    setCommandHandler(u"Productos"_s, [] { showChild(new TFrmProductos(contextoPrincipal())); });
    setCommandHandler(u"Familias"_s, [] { showChild(new TFrmFamilias(contextoPrincipal())); });
    setCommandHandler(u"Marcas y Modelos"_s, [] { showChild(new TFrmMarcas(contextoPrincipal())); });
    setCommandHandler(u"Proveedores"_s, [] { showChild(new TFrmProveedores(contextoPrincipal())); });
    setCommandHandler(u"Marcas Productos"_s, [] { showChild(new TFrmMarcasProductos(contextoPrincipal())); });
    setCommandHandler(u"Importación Productos desde Excel"_s,
                      [] { showChild(new TFrmImportar(contextoPrincipal())); });
    // The catalogue's "Ajuste de Inventarios" opens a new adjustments window.
    TFrmProductos::setAccion(u"BitBtn11"_s,
                             [](TFrmProductos&) { showChild(new TFrmAjustes(contextoPrincipal())); });
    // The copy keeps the product screen's own context, since the action receives the screen.
    TFrmProductos::setAccion(u"BtnCopiar"_s, copiarProductoActual);
    // The units dialog is not built here: it opens modally only while the start-up instance
    // exists, and otherwise the command does nothing.
    setCommandHandler(u"Unidades de Medida"_s, [] {
        if (FrmUnidades)
            FrmUnidades->exec();
    });
}

} // namespace inventory::forms
