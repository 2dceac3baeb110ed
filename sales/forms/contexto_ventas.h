#pragma once

#include "core/config.h"

#include <QSqlDatabase>

#include <functional>
#include <memory>

namespace sales {
class DiarioTickets;
}

namespace sales::forms {

// What the sale screen and the payment dialog need from the running program:
// the connection, the permission test, the live configuration cache and the
// current user. Tests build one of their own.
struct ContextoVentas {
    QSqlDatabase db;
    std::function<bool(int modulo)> activado = [](int) { return true; };
    const core::ConfigCache* conf = nullptr; // read at each use: a change takes effect at once
    std::function<int()> usuario = [] { return 0; };
    // The run's open-ticket journal; none: tickets are not journalled.
    std::shared_ptr<sales::DiarioTickets> diario;
};

// The running program's context: the main window's connection, cache and user,
// and the run's open-ticket journal.
ContextoVentas contextoVentas();

// At start, before the login: gives back the stock of the tickets a run of this
// workstation that died left open (telling the user what came back) and starts
// this run's journal, kept in the shared database beside the stock; the runs'
// lock files live in the folder of the workstation's own database (Cnn2).
void recuperarTicketsAlIniciar();

} // namespace sales::forms
