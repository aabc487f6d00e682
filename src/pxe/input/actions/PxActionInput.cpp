/*
 * Binds the fields and methods of an action's binding to their names; type, device and check are
 * left out.
 */
#include "pxe/input/actions/PxActionInput.h"

namespace pxe {

KIT_BIND(PxActionInput, kit::Object, "pxe.input.actions.PxActionInput") {
  b.field("deviceID", &PxActionInput::deviceID);
  b.field("destroyed", &PxActionInput::destroyed);
  b.field("inputID", &PxActionInput::inputID);
  b.field("trigger", &PxActionInput::trigger);
  b.method("update", &PxActionInput::update);
  b.method("destroy", &PxActionInput::destroy);
}

// Binds no members of its own and names PxActionInput as the parent.
KIT_BIND(PxActionInputDigital, PxActionInput, "pxe.input.actions.PxActionInputDigital") {}

}  // namespace pxe
