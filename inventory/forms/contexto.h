#pragma once

#include <QSqlDatabase>

#include <functional>

namespace inventory::forms {

// What the catalogue screens need from the running program: the connection, the
// permission test and the settings they read. Tests build one of their own.
struct Contexto {
    QSqlDatabase db;
    // True when the current user holds the module.
    std::function<bool(int modulo)> activado = [](int) { return true; };
    // Setting 165 is "1": prices before tax, the "No Causa IVA" box is shown.
    bool impuestosDesdeVentas = false;
    // The tax rate in percent (setting 70).
    double iva = 0;
    // Setting 160 is "0": codes may not repeat; read at each save.
    std::function<bool()> codigosUnicos = [] { return false; };
};

// The running program's context: the main window's connection, configuration
// cache and current user.
Contexto contextoPrincipal();

} // namespace inventory::forms
