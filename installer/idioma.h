#pragma once

namespace installer {

// Spanish for Qt's own texts (the "Sí"/"No" of a question, "Aceptar"), as the
// store program speaks: Qt's translations for the workstation's Spanish locale,
// Spanish of Mexico when the workstation is not Spanish, else plain Spanish.
// Call once the application exists; false when none could be loaded.
bool usarEspanol();

} // namespace installer
