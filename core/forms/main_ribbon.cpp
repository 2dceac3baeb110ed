/*
 * Builds the main window's ribbon as plain data and leaves the drawing to vt::ui. Three helpers
 * fill RibbonCommand values: cmd sets every field it takes, item makes a small entry for a
 * drop-down or the application menu, and named adds a command text beside the caption. mainRibbon
 * nests these into four pages, each with a colour and groups of commands, then adds the page shown
 * first and the application menu. Each command carries a module id from core::modulo, and some
 * entries carry 0 instead.
 */
#include "core/forms/main_ribbon.h"

#include "core/permissions.h"

namespace core::forms {
namespace {
using vt::ui::RibbonCommand;
using Size = RibbonCommand::Size;
namespace m = core::modulo;

// Copies each argument into a fresh RibbonCommand. The name and the icon are given as C strings
// and read as Latin-1 views. The children are moved in, so a command built with sub-entries owns
// that list.
RibbonCommand cmd(const char* name, const QString& caption, int module, Size size, const char* icon,
                  QList<RibbonCommand> children = {}) {
    RibbonCommand c;
    c.name = QLatin1StringView(name);
    c.caption = caption;
    c.module = module;
    c.size = size;
    c.icon = QLatin1StringView(icon);
    c.children = std::move(children);
    return c;
}
// A drop-down entry or menu item (size does not apply).
RibbonCommand item(const char* name, const QString& caption, int module, const char* icon = "reporte") {
    // Size is always Small here, as the size does not apply to entries. The icon falls back to
    // "reporte", which the report drop-downs rely on since they pass none.
    return cmd(name, caption, module, Size::Small, icon);
}
// Takes the command by value, sets its command text and returns the copy. It is used where that
// text differs from the caption: "V&entas por Cliente" gets "Reporte de Ventas por Cliente".
RibbonCommand named(RibbonCommand c, const QString& command) {
    c.command = command;
    return c;
}
} // namespace

vt::ui::RibbonSpec mainRibbon() {
    // Short names for the two sizes, to keep the table below readable.
    constexpr Size L = Size::Large;
    constexpr Size S = Size::Small;
    vt::ui::RibbonSpec r;
    r.caption = QStringLiteral("Vorlim Tamberio 2");
    // Each page is {caption, colour, groups} and each group is {caption, commands}. The first
    // Finanzas group and the only Reportes group have an empty QString() caption. Only the
    // Reportes commands have children; these are built with item, so they are all Small.
    r.pages = {
        {QStringLiteral("Ventas"),
         QColor(0x2e, 0x8b, 0x57),
         {
             {QStringLiteral("Caja"), {cmd("AcVentas", QStringLiteral("&Ventas"), m::Ventas, L, "caja")}},
             {QStringLiteral("Facturación"),
              {cmd("AcFacturacion", QStringLiteral("F&acturación"), m::Facturacion, L, "factura")}},
             {QStringLiteral("Crédito"),
              {cmd("AcClientes", QStringLiteral("&Clientes"), m::Clientes, L, "personas"),
               cmd("AcControlCredito", QStringLiteral("C&ontrol de Crédito"), m::ControlCredito, L,
                   "credito"),
               cmd("AcVendedores", QStringLiteral("V&endedores"), m::Vendedores, L, "usuario")}},
         }},
        {QStringLiteral("Inventarios"),
         QColor(0x2f, 0x6d, 0xb5),
         {
             {QStringLiteral("Compras"),
              {cmd("AcCompras", QStringLiteral("&Compras"), m::Compras, L, "compras"),
               cmd("AcDEvolucionCompras", QStringLiteral("&Devoluciones"), m::DevolucionCompras, S,
                   "devolucion"),
               cmd("AcOrdenDeCompra", QStringLiteral("&Orden de Compra"), m::OrdenDeCompra, L, "orden")}},
             {QStringLiteral("Catálogos"),
              {cmd("AcProductos", QStringLiteral("&Productos"), m::Productos, L, "productos"),
               cmd("AcFamilias", QStringLiteral("Fam&ilias"), m::Familias, S, "familias"),
               cmd("AcMarcasyModelos", QStringLiteral("&Marcas y Modelos"), m::MarcasyModelos, S, "autos"),
               cmd("AcProveedores", QStringLiteral("P&roveedores"), m::Proveedores, S, "proveedores"),
               cmd("Action2", QStringLiteral("M&arcas Productos"), m::MarcasProductos, S, "marcas")}},
         }},
        {QStringLiteral("Finanzas"),
         QColor(0xc0, 0x7a, 0x10),
         {
             {QString(),
              {cmd("AcCuentasPorPagar", QStringLiteral("&Cuentas Por Pagar"), m::CuentasPorPagar, L,
                   "dinero")}},
             {QStringLiteral("Movimientos"),
              {cmd("AcEgresosIngresos", QStringLiteral("&Egresos y Otros Ingresos"), m::EgresosIngresos, L,
                   "dinero"),
               cmd("AcCategoriasfinanzas", QStringLiteral("Ca&tegorías"), m::CategoriasFinanzas, S,
                   "categorias")}},
             {QStringLiteral("Bancos"),
              {cmd("AcMovCuentas", QStringLiteral("&Movimientos Cuentas"), m::MovCuentas, L, "banco"),
               cmd("AcChequesPre", QStringLiteral("C&heques Prefechados"), m::ChequesPre, S, "cheque"),
               cmd("AcCuentas", QStringLiteral("C&uentas"), m::Cuentas, S, "banco")}},
             {QStringLiteral("Activos"),
              {cmd("AcActivos", QStringLiteral("&Activos"), m::Activos, L, "activos")}},
             {QStringLiteral("Pasivos"),
              {cmd("AcPasivos", QStringLiteral("&Pasivos"), m::Pasivos, L, "pasivos")}},
         }},
        {QStringLiteral("Reportes"),
         QColor(0x7b, 0x4a, 0xa8),
         {
             {QString(),
              {
                  cmd("AcMenuRepVentas", QStringLiteral("&Ventas"), m::MenuRepVentas, L, "reporte",
                      {item("AcRepVentasDia", QStringLiteral("&Ventas por Día"), m::RepVentasDia),
                       item("AcPopFamilia", QStringLiteral("&Popularidad por Familia"), m::PopFamilia),
                       item("AcRepCorteCaja", QStringLiteral("&Corte de Caja"), m::RepCorteCaja),
                       named(item("AcRepVentasXCliente", QStringLiteral("V&entas por Cliente"), 0),
                             QStringLiteral("Reporte de Ventas por Cliente")),
                       item("AcRepDetalleNotas", QStringLiteral("&Detalle de Notas"), 0),
                       item("AcRepComVendedores", QStringLiteral("C&omisiones Vendedores"), 0)}),
                  cmd("AcRepInventarios", QStringLiteral("&Inventarios"), m::RepInventarios, L, "productos",
                      {item("AcRepMaxyMin", QStringLiteral("&Máximos y Mínimos"), m::RepMaxyMin),
                       item("AcRepExistencias", QStringLiteral("&Existencias"), m::RepExistencias),
                       item("AcRepSugPedido", QStringLiteral("&Sugerencia de Pedido"), m::RepSugPedido),
                       named(item("AcRepVentasxproducto", QStringLiteral("M&ovimientos por Producto"),
                                  m::RepVentasxProducto),
                             QStringLiteral("Reporte de Ventas por Producto"))}),
                  cmd("AcRepCatalogos", QStringLiteral("&Catálogos"), m::RepCatalogos, L, "orden",
                      {item("AcRepCatPartes", QStringLiteral("&Catálogo de Partes"), m::RepCatPartes),
                       item("AcCatExcel", QStringLiteral("Catálogo Exportación &Excel"), 0)}),
                  cmd("AcRepFinanzas", QStringLiteral("Fi&nanzas"), m::RepFinanzas, L, "dinero",
                      {item("AcRepPagosVencimiento", QStringLiteral("&Pagos Por Vencimiento"),
                            m::RepPagosVencimiento),
                       item("AcRepGanancias", QStringLiteral("&Ganancias"), m::RepGanancias),
                       item("AcFlujoEfectivo", QStringLiteral("&Flujo de Efectivo"), m::FlujoEfectivo),
                       item("AcRepBalanceGeneral", QStringLiteral("&Balance General"), m::RepBalanceGeneral),
                       item("AcRepPagosProveedores", QStringLiteral("P&agos a Proveedores"), 0)}),
              }},
         }},
    };
    // The index counts from zero over the pages above: Ventas 0, Inventarios 1, Finanzas 2,
    // Reportes 3. Adding, removing or reordering pages changes which page this picks.
    r.currentPage = 3; // "Reportes"
    // Alt+F opens the application menu on every page, so no page command uses F.
    r.applicationMenuKeyTip = QStringLiteral("F");
    // Built apart from the list so that the F12 shortcut can be set on it before it joins the
    // menu. Its module is 0 and its icon is "usuario".
    RibbonCommand cambiar = item("Action4", QStringLiteral("C&ambiar Usuario"), 0, "usuario");
    cambiar.shortcut = QKeySequence(Qt::Key_F12);
    // Two commands with children, Configuraciones and Herramientas, are followed by the
    // change-of-user entry as the last item.
    r.applicationMenu = {
        cmd("AcConfiguracion", QStringLiteral("&Configuraciones"), m::Configuracion, S, "configuracion",
            {item("AcUsuarios", QStringLiteral("&Usuarios"), m::Usuarios, "usuario"),
             item("Action5", QStringLiteral("C&onfiguración Facturación"), 0, "factura"),
             item("AcUnidades", QStringLiteral("U&nidades de Medida"), m::Unidades, "orden"),
             item("AcConfGeneral", QStringLiteral("&Configuración General"), m::ConfGeneral,
                  "configuracion")}),
        cmd("AcHerramientas", QStringLiteral("&Herramientas"), m::Herramientas, S, "herramientas",
            {item("AcEtiquetas", QStringLiteral("&Etiquetas de Código de Barras"), m::Etiquetas, "etiqueta"),
             item("Action3", QStringLiteral("&Importación Productos desde Excel"), 0, "productos")}),
        cambiar,
    };
    return r;
}

} // namespace core::forms
