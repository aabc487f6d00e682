#pragma once

#include <memory>

#include "pxe/system/debug/interaction/tools/Tool.h"

namespace pxe {

class PxBasic;
class PxGroup;

// The deletion tool, without button or cursor: activating it kills the
// selected objects (and with shift held also takes them out of every group
// of the current state), empties the selection and leaves no tool active.
class Eraser : public Tool {
  KIT_CLASS(Eraser)
  Eraser() = default;

  static constexpr int SHIFT = 16;

  Tool& init(Interaction& brain) override;
  void activate() override;

  void doDeletion(bool remove);
  void findAndDelete(PxGroup& items, bool remove = false);
  void removeFromMemory(const std::shared_ptr<PxBasic>& item, PxGroup& parent);
};

}  // namespace pxe
