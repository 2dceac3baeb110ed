#pragma once

#include <QSqlDatabase>

namespace sales {

// Module ids that guard the customer and seller screens.
namespace modulo {
constexpr int Clientes = 32;
constexpr int ClientesNuevo = 33;
constexpr int ClientesBorrar = 34;
constexpr int ClientesModificar = 35;
constexpr int Vendedores = 91;
constexpr int VendedoresNuevo = 92;
constexpr int VendedoresModificar = 93;
constexpr int VendedoresBorrar = 94;
} // namespace modulo

// True when the user holds the module (a row of tblrel_permisos), read at each call.
bool userHoldsModule(const QSqlDatabase& db, qint64 usuario, int modulo);

} // namespace sales
