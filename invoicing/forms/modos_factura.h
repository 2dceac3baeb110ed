#pragma once

// "Generar Factura" of the invoicing screen in the CFDI 3.2 stamping mode
// (TimbradoFEL) and in the provider-built mode (ConexionRemota).

#include "invoicing/conexion_remota.h"

#include <functional>

class TFrmFacturacion;

namespace vt::invoicing::forms {

// Where the provider-built service is; by default the main window's
// installation settings.
using FuenteServicioRemoto = std::function<ServicioRemoto()>;

// Gives the invoicing screen its two modes. Called once at start-up.
void registrarModosFactura(FuenteServicioRemoto servicio = {});
// The provider-built service of the registration (for resending its invoices).
ServicioRemoto servicioRemotoRegistrado();

// The two actions, on a given screen.
void TimbradoFEL(TFrmFacturacion& w);
void FacElectronica(TFrmFacturacion& w, const ServicioRemoto& servicio);

} // namespace vt::invoicing::forms
