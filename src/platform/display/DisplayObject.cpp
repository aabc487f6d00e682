/*
 * Keeps the display tree. A container owns its children through shared pointers, while a child
 * holds a raw pointer to its parent, and position, alpha, visibility and stage are worked out by
 * walking those pointers on each call rather than cached. addChildAt and removeChildAt change the
 * list and hand the link to setParent, which compares the stage before and after and sends the
 * stage events through the subtree.
 */
#include "platform/display/DisplayObject.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/display/Stage.h"
#include "platform/gfx/Graphics.h"

namespace kit {

KIT_BIND(DisplayObject, Object, "kit.display.DisplayObject") {
  b.field("name", &DisplayObject::name);
  b.field("x", &DisplayObject::x);
  b.field("y", &DisplayObject::y);
  b.field("scaleX", &DisplayObject::scaleX);
  b.field("scaleY", &DisplayObject::scaleY);
  b.field("rotation", &DisplayObject::rotation);
  b.field("alpha", &DisplayObject::alpha);
  b.field("visible", &DisplayObject::visible);
}

KIT_BIND(DisplayObjectContainer, DisplayObject, "kit.display.DisplayObjectContainer") {
  b.readOnly("numChildren", &DisplayObjectContainer::numChildren);
}

KIT_BIND(Sprite, DisplayObjectContainer, "kit.display.Sprite") {}

DisplayObject::~DisplayObject() = default;

Stage* DisplayObject::stage() const {
  const DisplayObject* top = this;
  while (top->parent_) top = top->parent_;
  return const_cast<Stage*>(dynamic_cast<const Stage*>(top));
}

Matrix DisplayObject::localMatrix() const {
  Matrix m;
  // Scale, rotation and move run in that order, so x and y are in the parent's units: with scaleX
  // 2 and x 10, a local x of 3 lands at 16.
  m.scale(scaleX, scaleY);
  if (rotation != 0) m.rotate(rotation * std::numbers::pi / 180.0);
  m.translate(x, y);
  if (scrollRect) {
    // Content is shifted so the scroll rectangle's corner sits at the origin.
    Matrix s;
    s.translate(-scrollRect->x, -scrollRect->y);
    // s runs before m, so the shift is in unscaled local units: with scrollRect x 5, scaleX 2 and
    // x 10, a local x of 5 lands at 10.
    s.concat(m);
    m = s;
  }
  return m;
}

Matrix DisplayObject::concatenatedMatrix() const {
  Matrix m = localMatrix();
  for (const DisplayObject* p = parent_; p; p = p->parent_) m.concat(p->localMatrix());
  return m;
}

double DisplayObject::concatenatedAlpha() const {
  double a = alpha;
  for (const DisplayObject* p = parent_; p; p = p->parent_) a *= p->alpha;
  return a;
}

bool DisplayObject::isVisibleOnStage() const {
  for (const DisplayObject* p = this; p; p = p->parent_)
    if (!p->visible) return false;
  return true;
}

void DisplayObject::setParent(DisplayObjectContainer* p) {
  bool wasOnStage = stage() != nullptr;
  // Sent while parent_ still holds the old parent, so listeners can reach the stage they are
  // leaving; the added event waits for the new link.
  if (wasOnStage && !p) propagateStage(false);
  parent_ = p;
  bool nowOnStage = stage() != nullptr;
  if (!wasOnStage && nowOnStage) propagateStage(true);
}

void DisplayObject::propagateStage(bool added) {
  dispatchEvent(added ? Event::ADDED_TO_STAGE : Event::REMOVED_FROM_STAGE);
  if (auto* c = dynamic_cast<DisplayObjectContainer*>(this)) {
    auto kids = c->children();  // listeners may change the list
    for (auto& k : kids) k->propagateStage(added);
  }
}

DisplayObjectContainer::~DisplayObjectContainer() {
  // Children may outlive the container through other shared pointers, and their back-pointers
  // would dangle; no events are sent here.
  for (auto& c : children_) c->parent_ = nullptr;
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::addChild(std::shared_ptr<DisplayObject> child) {
  return addChildAt(std::move(child), numChildren());
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::addChildAt(std::shared_ptr<DisplayObject> child, int index) {
  if (!child || child.get() == this) return child;
  if (child->parent_ == this) {
    // A present child only moves, with no events. addChild passes numChildren(), so with three
    // children 3 becomes 2, the last place.
    setChildIndex(child, std::min(index, numChildren() - 1));
    return child;
  }
  if (child->parent_) child->parent_->removeChild(child.get());
  // Clamped after the removal, whose listeners may have changed this list.
  index = std::clamp(index, 0, numChildren());
  children_.insert(children_.begin() + index, child);
  child->setParent(this);
  child->dispatchEvent(Event::ADDED);
  return child;
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::removeChild(const std::shared_ptr<DisplayObject>& child) {
  return removeChild(child.get());
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::removeChild(DisplayObject* child) {
  int i = getChildIndex(child);
  return i < 0 ? nullptr : removeChildAt(i);
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::removeChildAt(int index) {
  if (index < 0 || index >= numChildren()) return nullptr;
  auto child = children_[index];
  // REMOVED goes out while the child is still listed and linked; REMOVED_FROM_STAGE follows after
  // the erase, but before the link is cleared.
  child->dispatchEvent(Event::REMOVED);
  children_.erase(children_.begin() + index);
  child->setParent(nullptr);
  return child;
}

void DisplayObjectContainer::removeChildren() {
  while (!children_.empty()) removeChildAt(numChildren() - 1);
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::getChildAt(int index) const {
  if (index < 0 || index >= numChildren()) return nullptr;
  return children_[index];
}

int DisplayObjectContainer::getChildIndex(const DisplayObject* child) const {
  for (size_t i = 0; i < children_.size(); ++i)
    if (children_[i].get() == child) return static_cast<int>(i);
  return -1;
}

void DisplayObjectContainer::setChildIndex(const std::shared_ptr<DisplayObject>& child, int index) {
  int from = getChildIndex(child.get());
  if (from < 0) return;
  index = std::clamp(index, 0, numChildren() - 1);
  // Holds the child across the erase. index counts places after it: moving A to 2 in A, B, C gives
  // B, C, A.
  auto keep = children_[from];
  children_.erase(children_.begin() + from);
  children_.insert(children_.begin() + index, keep);
}

bool DisplayObjectContainer::contains(const DisplayObject* child) const {
  for (const DisplayObject* p = child; p; p = p->parent()) if (p == this) return true;
  return false;
}

Sprite::Sprite() = default;
Sprite::~Sprite() = default;

Graphics& Sprite::graphics() {
  // Made on first use; until then displayGraphics() returns null.
  if (!graphics_) graphics_ = std::make_unique<Graphics>();
  return *graphics_;
}

}  // namespace kit
