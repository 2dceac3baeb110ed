#pragma once

#include <QSet>
#include <QSqlDatabase>

namespace core {

// Module ids. A module is granted to a user by a row of tblrel_permisos; the
// tree of tblctrl_modulos only serves the users screen.
namespace modulo {
// Ribbon commands.
constexpr int Ventas = 2;
constexpr int Productos = 12;
constexpr int Familias = 19;
constexpr int MarcasyModelos = 20;
constexpr int Facturacion = 21;
constexpr int Proveedores = 24;
constexpr int Compras = 28;
constexpr int Clientes = 32;
constexpr int ControlCredito = 36;
constexpr int Usuarios = 40;
constexpr int RepInventarios = 44; // report drop-down
constexpr int RepMaxyMin = 45;
constexpr int RepExistencias = 46;
constexpr int RepCorteCaja = 47;
constexpr int CuentasPorPagar = 49;
constexpr int RepSugPedido = 54;
constexpr int RepVentasDia = 56;
constexpr int Etiquetas = 61;
constexpr int PopFamilia = 62;
constexpr int MarcasProductos = 63;
constexpr int EgresosIngresos = 65;
constexpr int CategoriasFinanzas = 66;
constexpr int MovCuentas = 67;
constexpr int ChequesPre = 68;
constexpr int Cuentas = 69;
constexpr int Activos = 70;
constexpr int Pasivos = 71;
constexpr int MenuRepVentas = 72; // report drop-down
constexpr int RepFinanzas = 73;   // report drop-down
constexpr int RepCatalogos = 74;  // report drop-down
constexpr int RepCatPartes = 75;
constexpr int RepPagosVencimiento = 76;
constexpr int RepGanancias = 78;
constexpr int FlujoEfectivo = 79;
constexpr int Configuracion = 80; // application-menu group
constexpr int ConfGeneral = 81;
constexpr int Herramientas = 82; // application-menu group
constexpr int RepBalanceGeneral = 83;
constexpr int RepVentasxProducto = 85;
constexpr int Unidades = 86;
constexpr int OrdenDeCompra = 87;
constexpr int DevolucionCompras = 88;
constexpr int Vendedores = 91;

// Rights tested by the screens.
constexpr int FichaTecnica = 3;                 // sale screen: the product data sheet (at the action)
constexpr int PrecioEspecial = 4;               // sale screen
constexpr int ClienteParaDescuento = 5;         // sale screen
constexpr int Reimprimir = 6;                   // sale screen
constexpr int Cancelacion = 7;                  // sale screen
constexpr int Cotizacion = 8;                   // sale screen
constexpr int Traspaso = 10;                    // sale screen
constexpr int Cobrar = 11;                      // sale screen
constexpr int TipoDeCambio = 55;                // sale screen
constexpr int DevolucionYMovPasivos = 58;       // sale screen "Devolución"; liabilities tab
constexpr int NivelDePrecio = 89;               // sale screen: price-level choice
constexpr int VenderAbajoPrecio1 = 90;          // sale screen (at the action)
constexpr int AgregarProducto = 13;             // product catalogue
constexpr int BorrarProducto = 14;              // product catalogue
constexpr int ModificarProducto = 15;           // product catalogue
constexpr int AjusteInventarios = 16;           // product catalogue
constexpr int AgregarSimilar = 17;              // product catalogue
constexpr int BorrarSimilar = 18;               // product catalogue
constexpr int GenerarFactura = 22;              // invoicing screen
constexpr int CancelarFactura = 23;             // invoicing screen
constexpr int AgregarProveedor = 25;            // suppliers
constexpr int BorrarProveedor = 26;             // suppliers
constexpr int ModificarProveedor = 27;          // suppliers
constexpr int AbrirCompra = 29;                 // purchase screen
constexpr int GuardarCompra = 30;               // purchase screen
constexpr int ProcesarCompra = 31;              // purchase screen
constexpr int NuevoCliente = 33;                // customers
constexpr int BorrarCliente = 34;               // customers
constexpr int ModificarCliente = 35;            // customers
constexpr int EstadoDeCuenta = 37;              // credit control
constexpr int PagarCredito = 38;                // credit control: by amount and by note
constexpr int CancelacionPagosCredito = 39;     // credit control
constexpr int HistorialPagos = 60;              // credit control
constexpr int BorrarUsuario = 41;               // users screen
constexpr int AgregarUsuario = 42;              // users screen
constexpr int ModificarUsuarios = 43;           // users screen: editing users and their modules
constexpr int EstadoDeCuentaProveedores = 50;   // accounts payable
constexpr int CancelacionPagosProveedores = 51; // accounts payable
constexpr int PagarParcialmente = 52;           // accounts payable
constexpr int PestanaPasivos = 57;              // liabilities screen
constexpr int ModificarReportes = 84;           // template-design buttons
constexpr int NuevoVendedor = 92;               // seller catalogue
constexpr int ModificarVendedor = 93;           // seller catalogue
constexpr int BorrarVendedor = 94;              // seller catalogue
} // namespace modulo

// The permission test of one user. Rights are read from the database at each
// call; nothing is kept between calls. Database errors throw vt::DbError.
class Permisos {
public:
    Permisos(const QSqlDatabase& db, qint64 usuario);

    // True when the user holds the module (at least one row for the pair).
    bool activado(int modulo) const;
    // Every module the user holds, read in one query (for a whole ribbon).
    QSet<int> modulos() const;

private:
    QSqlDatabase m_db;
    qint64 m_usuario;
};

} // namespace core
