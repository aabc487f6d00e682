#pragma once

#include <memory>
#include <vector>

#include "platform/display/EventDispatcher.h"
#include "platform/geom/Geom.h"

namespace kit {

class DisplayObject;
class Stage;
struct MouseEvent;

// Gives the display objects of one stage the pointer's events.
//
// While a stage has its pointer targets, each "mouseMove", "mouseDown" and
// "mouseUp" on the stage first finds the topmost display object under the
// pointer that takes pointer events: a visible Sprite with mouseEnabled, hit
// by its own graphics, its bitmap or any visible child that is not itself
// such a Sprite (a Sprite with mouseEnabled false lets the pointer through,
// children and all). The stage event then names that object as its target,
// the object and its ancestors get a copy of a press or a release (from the
// object up, until a listener stops the propagation), and "mouseOut" /
// "mouseOver" go to the object the pointer left and the one it entered, in
// the same way. Hit tests use bounding boxes, not pixels.
//
// Finding the target walks the display list, so a stage has pointer targets
// only while somebody asks for them: the service lives while a holder keeps
// the pointer that `of` returns.
class PointerTargets {
 public:
  // The stage's service, made on first request and shared while held.
  static std::shared_ptr<PointerTargets> of(Stage& stage);
  ~PointerTargets();
  PointerTargets(const PointerTargets&) = delete;
  PointerTargets& operator=(const PointerTargets&) = delete;

  // The topmost object taking pointer events at a stage position; null for
  // the stage itself.
  DisplayObject* targetAt(double stageX, double stageY) const;
  // The object the pointer is over now (null: the stage).
  DisplayObject* over() const;

 private:
  explicit PointerTargets(Stage& stage);
  void onStageEvent(MouseEvent& event);
  void moveOver(DisplayObject* target, const MouseEvent& cause);

  Stage* stage_;
  std::weak_ptr<void> stageAlive_;
  bool stageTracked_ = false;
  std::weak_ptr<void> over_;
  DisplayObject* overRaw_ = nullptr;
  std::vector<std::pair<const char*, EventDispatcher::ListenerId>> ids_;
};

// A stage position in an object's own coordinates.
Point globalToLocal(const DisplayObject& object, double stageX, double stageY);

// Sends a copy of `cause`, typed `type`, to `target` and then to each of its
// ancestors below the stage, until a listener stops the propagation.
void dispatchUpward(DisplayObject& target, const char* type, const MouseEvent& cause);

}  // namespace kit
