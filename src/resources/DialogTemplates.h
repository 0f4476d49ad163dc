#pragma once
// The program's dialog templates, looked up by dialog id.
#include "platform/gui/DialogTemplate.h"

namespace resources {

// The template of dialog idd; nullptr for an id that has none.
const platform::DialogTemplate* FindDialogTemplate(int idd);
// The same for ids the program knows exist (a missing one is a build fault).
const platform::DialogTemplate& DialogTemplateFor(int idd);

} // namespace resources
