#pragma once

namespace pxe {

class PxGamepad;

// The buttons of one gamepad seen in one input state.
class PxBaseGamepadList {
 public:
  PxBaseGamepadList(int status, PxGamepad& gamepad) : status(status), gamepad(&gamepad) {}
  virtual ~PxBaseGamepadList() = default;

  int status;
  PxGamepad* gamepad;

  // Some existing raw button (stick axes included) is in the list's state.
  bool ANY() const;
};

}  // namespace pxe
