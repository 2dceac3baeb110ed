#pragma once

// The commands of the invoicing screen's history lists: the payment
// complement of the Pagos tab, and cancelling, reprinting and resending
// invoices and complements.

namespace vt::invoicing::forms {

// Gives TFrmFacturacion its actions for "BtnGenerarPagos",
// "BtnCancelarFactura", "BtnReimprimirFactura", "BtnReenviarCorreo",
// "BtnCancelarPagos", "BtnReimprimirPagos" and "BtnReenviarPagos". Called
// once at start-up.
void registrarAccionesFacturacion();

// The installation settings naming the tax authority's web site and its CFDI
// portal, shown by the cancel messages (no built-in value).
inline constexpr const char* kClavePaginaSat = "SAT/PaginaWeb";
inline constexpr const char* kClavePortalCfdi = "SAT/PortalCFDI";

} // namespace vt::invoicing::forms
