#pragma once

#include "core/config.h"

#include <QSqlDatabase>

#include <functional>

namespace sales::forms {

// What the sale screen and the payment dialog need from the running program:
// the connection, the permission test, the live configuration cache and the
// current user. Tests build one of their own.
struct ContextoVentas {
    QSqlDatabase db;
    std::function<bool(int modulo)> activado = [](int) { return true; };
    const core::ConfigCache* conf = nullptr; // read at each use: a change takes effect at once
    std::function<int()> usuario = [] { return 0; };
};

// The running program's context: the main window's connection, cache and user.
ContextoVentas contextoVentas();

} // namespace sales::forms
