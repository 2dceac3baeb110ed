#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace core::forms {

// What a ribbon command does, filled by each subsystem's forms library at
// start-up. The ribbon names each command by its action's caption without the
// '&' key marker ("Clientes", "Vendedores", "Reporte de Ventas por Cliente");
// where the button shows another text ("Ventas por Cliente") that text is
// tried too. A command without a handler stays in the ribbon and does nothing.
//
//     core::forms::setCommandHandler(QStringLiteral("Clientes"), [] {
//         auto* w = new TFrmClientes;
//         FrmClientes = w; // the newest window of the screen
//         core::forms::showChild(w);
//     });
using CommandHandler = std::function<void()>;

void setCommandHandler(const QString& command, CommandHandler handler);
// Runs the handler of a command; false when it has none.
bool runCommand(const QString& command);
bool hasCommandHandler(const QString& command);

// Shows a new screen as a child window of the main window (freed when closed,
// whether the window or the screen itself is closed); shown on its own when no
// main window exists (tests).
void showChild(QWidget* screen);

// The commands of the core: "Cambiar Usuario" (F12).
void registerCoreCommands();

} // namespace core::forms
