#pragma once

// What the invoicing screen and the panels it holds need from the running
// program: the databases, the installation folder, the settings, the rights
// of the user logged in, the stamping window and the mail account. Tests
// build their own.

#include "invoicing/correo_factura.h"

#include <QSqlDatabase>
#include <QString>

#include <functional>

class TFrmTimbrado;

namespace core {
struct ConfigCache;
}

// What the screen needs from the running program. Tests build their own.
struct ContextoFacturacion {
    QSqlDatabase db;
    QString installDir;
    // The configuration cache (the main window's): mode, tax rate, mail settings.
    const core::ConfigCache* config = nullptr;
    // True when the current user holds the module.
    std::function<bool(int modulo)> activado = [](int) { return true; };
    // The stamping window.
    std::function<TFrmTimbrado*()> timbrado;
    // The mail account and the fixed parts of the message.
    std::function<vt::invoicing::CuentaCorreo()> cuentaCorreo;
    std::function<vt::invoicing::AjustesCorreo()> ajustesCorreo;
    vt::invoicing::EnvioCorreo envioCorreo;
};
