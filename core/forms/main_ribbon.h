#pragma once

#include "platform/ui/ribbon.h"

namespace core::forms {

// The main window's ribbon: its pages, groups and commands with the module id
// that guards each, and the application menu.
vt::ui::RibbonSpec mainRibbon();

} // namespace core::forms
