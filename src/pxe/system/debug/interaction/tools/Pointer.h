#pragma once

#include <memory>

#include "pxe/system/debug/interaction/tools/Tool.h"

namespace pxe {

class PxPoint;
class PxRect;

// The selection tool: a cross cursor and the selection rectangle it holds,
// drawn while a selection is under way. A press starts the rectangle, the
// release selects the objects on screen that it touches; a click (a
// rectangle of under two pixels) selects the topmost object under the
// pointer. The selection replaces the old one, or joins it while shift is
// held.
class Pointer : public Tool {
  KIT_CLASS(Pointer)
  Pointer();

  Tool& init(Interaction& brain) override;
  void update() override;
  void draw() override;

  bool _selectionHappening = false;
  // In world coordinates.
  std::shared_ptr<PxRect> _selectionArea;

 private:
  void select();
  double startX_ = 0, startY_ = 0;
  bool wasPressed_ = false;
};

// The moving tool: a button and a cursor with the shortcut "Shift". While
// the pointer is pressed outside the debugger, the selected objects follow it.
class Mover : public Tool {
  KIT_CLASS(Mover)
  Mover() = default;

  Tool& init(Interaction& brain) override;
  void update() override;

  std::shared_ptr<PxPoint> _lastCursorPosition;
};

}  // namespace pxe
