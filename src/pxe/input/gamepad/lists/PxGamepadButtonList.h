#pragma once

#include "pxe/input/gamepad/PxGamepadInputID.h"
#include "pxe/input/gamepad/lists/PxBaseGamepadList.h"

namespace pxe {

// A gamepad's buttons in one state, asked by logical id:
// `gamepad->justPressed->START()`. An id the model lacks, or a button the
// gamepad has not seen yet, is in no state at all (not even released).
class PxGamepadButtonList : public PxBaseGamepadList {
 public:
  using PxBaseGamepadList::PxBaseGamepadList;

  bool check(int id) const;

#define PXE_GAMEPAD_BUTTON_QUERY(name, id) \
  bool name() const { return check(id); }
  PXE_GAMEPAD_INPUT_NAMES(PXE_GAMEPAD_BUTTON_QUERY)
#undef PXE_GAMEPAD_BUTTON_QUERY
};

}  // namespace pxe
