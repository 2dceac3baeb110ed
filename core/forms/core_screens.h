#pragma once

namespace core::forms {

// The ribbon commands of the core's screens: "Usuarios" (module 40) and
// "Configuración General" (module 81), each opening a new child window.
void registerScreenCommands();

} // namespace core::forms
