#pragma once

#include <memory>

#include "pxe/system/debug/interaction/tools/Tool.h"

namespace pxe {

class PxPoint;
class PxRect;

// The selection tool: a cross cursor and the selection rectangle it holds,
// drawn while a selection is under way.
class Pointer : public Tool {
  KIT_CLASS(Pointer)
  Pointer();

  Tool& init(Interaction& brain) override;
  void draw() override;

  bool _selectionHappening = false;
  // In world coordinates.
  std::shared_ptr<PxRect> _selectionArea;
};

// The moving tool: a button and a cursor with the shortcut "Shift".
class Mover : public Tool {
  KIT_CLASS(Mover)
  Mover() = default;

  Tool& init(Interaction& brain) override;

  std::shared_ptr<PxPoint> _lastCursorPosition;
};

}  // namespace pxe
