#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace core::forms {

// What a ribbon command does, filled by each subsystem's forms library at
// start-up. The ribbon names each command by its caption without the '&' key
// marker ("Clientes", "Vendedores", "Catálogo Productos"); a command without a
// handler stays in the ribbon and does nothing.
using CommandHandler = std::function<void()>;

void setCommandHandler(const QString& command, CommandHandler handler);
// Runs the handler of a command; false when it has none.
bool runCommand(const QString& command);
bool hasCommandHandler(const QString& command);

// Shows a new screen as a child window of the main window (freed when closed);
// shown on its own when no main window exists (tests).
void showChild(QWidget* screen);

} // namespace core::forms
