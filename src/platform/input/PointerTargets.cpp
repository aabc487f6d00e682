#include "platform/input/PointerTargets.h"

#include <map>

#include "platform/display/DisplayObject.h"
#include "platform/display/Stage.h"
#include "platform/gfx/BitmapData.h"
#include "platform/gfx/Graphics.h"
#include "platform/input/InputEvent.h"

namespace kit {

namespace {

std::map<Stage*, std::weak_ptr<PointerTargets>>& services() {
  static std::map<Stage*, std::weak_ptr<PointerTargets>> map;
  return map;
}

bool takesPointer(const DisplayObject& o) {
  auto* s = dynamic_cast<const Sprite*>(&o);
  return s && s->mouseEnabled;
}

// Whether the object's own content (not its children) lies under `p`, given
// in the object's coordinates.
bool contentHit(DisplayObject& o, const Point& p) {
  if (Graphics* g = o.displayGraphics(); g && !g->empty() && g->bounds().contains(p.x, p.y)) return true;
  auto bmp = o.displayBitmap();
  return bmp && bmp->rect().contains(p.x, p.y);
}

// The object under `stagePoint` within `o`'s subtree: the object whose
// content or non-interactive descendant is hit, or the deepest taking object.
DisplayObject* pick(DisplayObject& o, double sx, double sy, bool& hit) {
  hit = false;
  if (!o.visible) return nullptr;
  auto* sprite = dynamic_cast<Sprite*>(&o);
  if (sprite && !sprite->mouseEnabled) return nullptr;
  const Point local = globalToLocal(o, sx, sy);
  // Outside its scroll rectangle (in content coordinates) nothing shows.
  if (o.scrollRect && !o.scrollRect->contains(local.x, local.y)) return nullptr;
  if (auto* c = dynamic_cast<DisplayObjectContainer*>(&o)) {
    const auto& kids = c->children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
      bool childHit = false;
      DisplayObject* found = pick(**it, sx, sy, childHit);
      if (!childHit) continue;
      hit = true;
      if (found) return found;
      // A hit child that takes no events makes this object the target.
      return takesPointer(o) ? &o : nullptr;
    }
  }
  if (contentHit(o, local)) {
    hit = true;
    return takesPointer(o) ? &o : nullptr;
  }
  return nullptr;
}

std::shared_ptr<DisplayObject> keep(DisplayObject* o) {
  return o ? std::dynamic_pointer_cast<DisplayObject>(o->weak_from_this().lock()) : nullptr;
}

}  // namespace

Point globalToLocal(const DisplayObject& object, double stageX, double stageY) {
  Matrix m = object.concatenatedMatrix();
  m.invert();
  return m.transformPoint(stageX, stageY);
}

void dispatchUpward(DisplayObject& target, const char* type, const MouseEvent& cause) {
  // The chain is fixed first and held, so that listeners may take objects
  // off the display list while the event travels.
  std::vector<std::shared_ptr<DisplayObject>> held;
  std::vector<DisplayObject*> chain;
  for (DisplayObject* o = &target; o && !dynamic_cast<Stage*>(o); o = o->parent()) {
    chain.push_back(o);
    if (auto h = keep(o)) held.push_back(std::move(h));
  }
  MouseEvent e(type);
  e.stageX = cause.stageX;
  e.stageY = cause.stageY;
  e.buttonDown = cause.buttonDown;
  e.ctrlKey = cause.ctrlKey;
  e.altKey = cause.altKey;
  e.shiftKey = cause.shiftKey;
  e.target = &target;
  for (DisplayObject* o : chain) {
    o->dispatchEvent(e);
    if (e.isPropagationStopped()) break;
  }
}

std::shared_ptr<PointerTargets> PointerTargets::of(Stage& stage) {
  auto& map = services();
  if (auto existing = map[&stage].lock()) return existing;
  std::shared_ptr<PointerTargets> made(new PointerTargets(stage));
  map[&stage] = made;
  return made;
}

PointerTargets::PointerTargets(Stage& stage) : stage_(&stage) {
  stageAlive_ = stage.weak_from_this();
  stageTracked_ = !stageAlive_.expired();
  // Ahead of every other stage listener: they see the object as the target.
  constexpr int kFirst = 1 << 30;
  for (const char* type : {MouseEvent::MOUSE_MOVE, MouseEvent::MOUSE_DOWN, MouseEvent::MOUSE_UP})
    ids_.emplace_back(type, stage.addEventListener(
                                type, [this](Event& e) { onStageEvent(static_cast<MouseEvent&>(e)); }, kFirst));
}

PointerTargets::~PointerTargets() {
  auto& map = services();
  if (auto it = map.find(stage_); it != map.end() && it->second.expired()) map.erase(it);
  if (stageTracked_ && stageAlive_.expired()) return;
  for (auto [type, id] : ids_) stage_->removeEventListener(type, id);
}

DisplayObject* PointerTargets::targetAt(double stageX, double stageY) const {
  bool hit = false;
  const auto& kids = stage_->children();
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
    DisplayObject* found = pick(**it, stageX, stageY, hit);
    if (hit) return found;
  }
  return nullptr;
}

DisplayObject* PointerTargets::over() const { return over_.expired() ? nullptr : overRaw_; }

void PointerTargets::moveOver(DisplayObject* target, const MouseEvent& cause) {
  DisplayObject* previous = over();
  if (previous == target) return;
  std::shared_ptr<DisplayObject> old = keep(previous);
  overRaw_ = target;
  over_ = keep(target);
  if (old) dispatchUpward(*old, MouseEvent::MOUSE_OUT, cause);
  if (auto now = keep(target)) dispatchUpward(*now, MouseEvent::MOUSE_OVER, cause);
}

void PointerTargets::onStageEvent(MouseEvent& event) {
  DisplayObject* target = targetAt(event.stageX, event.stageY);
  moveOver(target, event);
  if (!target) return;
  event.target = target;
  if (event.type != MouseEvent::MOUSE_MOVE) {
    if (auto held = keep(target)) dispatchUpward(*held, event.type.c_str(), event);
  }
}

}  // namespace kit
