/*
 * Makes a set of sprites behave as one sprite by turning each change to the group into calls on
 * its members. A setter compares the new value with the stored one, reaches the members through
 * transformChildren() or passOn(), and only then stores the value through PxSprite, since relative
 * changes need the old value. The member group is held by a raw pointer that a subclass supplies
 * and that can become null in the middle of a loop, so loops that call members' setters test it on
 * each pass. Members joining or leaving are converted between group-relative and world positions
 * by preAdd() and postRemove().
 */
#include "pxe/group/PxBaseSpriteGroup.h"

#include <algorithm>
#include <limits>

#include "pxe/animation/PxAnimationController.h"
#include "pxe/math/PxCallbackPoint.h"
#include "pxe/util/PxDestroyUtil.h"

namespace pxe {

KIT_BIND(PxBaseSpriteGroup, PxSprite, "pxe.group.PxTypedSpriteGroup") {
  b.field("directAlpha", &PxBaseSpriteGroup::directAlpha);
  b.field("_skipTransformChildren", &PxBaseSpriteGroup::_skipTransformChildren);
  b.custom("group", [](const PxBaseSpriteGroup& g) {
    // asGroup() is not const, hence the cast. The value handed out shares ownership of the member
    // group, or is empty when there is none.
    auto* inner = const_cast<PxBaseSpriteGroup&>(g).asGroup();
    return inner ? kit::Value(std::static_pointer_cast<kit::Object>(inner->shared_from_this())) : kit::Value();
  });
}

PxBaseSpriteGroup::PxBaseSpriteGroup(double x, double y) : PxSprite(x, y) {
  // The object's and the sprite's set-up ran in their constructors; this
  // class's replaces them.
  initVars();
}

PxBaseSpriteGroup::~PxBaseSpriteGroup() = default;

void PxBaseSpriteGroup::initVars() {
  pxeType = PXE_SPRITEGROUP;
  // Hand back what the base set-ups took: a group has no picture, no
  // animation and no previous position.
  for (auto* p : {&offset, &origin, &scale, &scrollFactor, &_halfSize, &last, &velocity, &acceleration, &drag,
                  &maxVelocity}) {
    // Pooled points are given back before the pointers are dropped. `last` is not created again
    // below and stays null.
    if (*p) (*p)->put();
    *p = nullptr;
  }
  if (auto* controller = animation.made()) controller->destroy();
  animation = nullptr;

  // Each callback captures the raw `this`, so these points must not be written to after the group
  // is gone; destroyCallbackPoints() disposes of them.
  offset = std::make_shared<PxCallbackPoint>([this](PxPoint& p) { copyPointToMembers(p, &PxSprite::offset); });
  origin = std::make_shared<PxCallbackPoint>([this](PxPoint& p) { copyPointToMembers(p, &PxSprite::origin); });
  scale = std::make_shared<PxCallbackPoint>([this](PxPoint& p) { copyPointToMembers(p, &PxSprite::scale); });
  scrollFactor =
      std::make_shared<PxCallbackPoint>([this](PxPoint& p) { copyPointToMembers(p, &PxSprite::scrollFactor); });
  // During construction there is no member group yet, so these writes reach no member.
  scale->set(1, 1);
  scrollFactor->set(1, 1);
  velocity = PxPoint::get(0, 0);
  acceleration = PxPoint::get(0, 0);
  drag = PxPoint::get(0, 0);
  maxVelocity = PxPoint::get(10000, 10000);
  pixelPerfectPosition = true;
}

std::shared_ptr<PxSprite> PxBaseSpriteGroup::spriteAt(int32_t index) const {
  if (!memberGroup_) return nullptr;
  // Every member of a sprite group is a sprite: the typed group admits no other.
  return std::static_pointer_cast<PxSprite>(memberGroup_->basicAt(index));
}

void PxBaseSpriteGroup::multiTransformChildren(const std::vector<Transform>& functions,
                                               const std::vector<double>& values) {
  if (values.size() < functions.size()) return;
  // One member receives all its functions before the next member is visited. The local shared
  // pointer keeps it alive even if one of its setters removes it from the group.
  for (int32_t i = 0; memberGroup_ && i < memberGroup_->memberCount(); ++i) {
    auto member = spriteAt(i);
    if (!member || !member->exists()) continue;
    for (size_t f = 0; f < functions.size(); ++f) functions[f](*member, values[f]);
  }
}

void PxBaseSpriteGroup::copyPointToMembers(const PxPoint& point, std::shared_ptr<PxPoint> PxSprite::*memberPoint) {
  transformChildren(
      [memberPoint](PxSprite& member, const PxPoint& p) {
        // Members without this point are skipped. When the member is itself a sprite group, its
        // point is a callback point, so the write travels on to its own members.
        if (const auto& target = member.*memberPoint) {
          target->set_x(p.x());
          target->set_y(p.y());
        }
      },
      point);
}

// ---- transforms ----------------------------------------------------------------------

void PxBaseSpriteGroup::xTransform(PxSprite& sprite, double dx) { sprite.set_x(sprite.x() + dx); }
void PxBaseSpriteGroup::yTransform(PxSprite& sprite, double dy) { sprite.set_y(sprite.y() + dy); }
// Only the member's own angle changes; its position is not rotated around the group.
void PxBaseSpriteGroup::angleTransform(PxSprite& sprite, double delta) { sprite.set_angle(sprite.angle() + delta); }

void PxBaseSpriteGroup::alphaTransform(PxSprite& sprite, double factor) {
  // A factor of 0 takes the multiplying branch, which keeps the division below from dividing by
  // zero. Otherwise an alpha of 0.8 with factor 0.5 becomes 0.4, while a member at 0 given factor
  // 2 becomes 0.5.
  if (sprite.alpha() != 0 || factor == 0)
    sprite.set_alpha(sprite.alpha() * factor);
  else
    sprite.set_alpha(1 / factor);
}

void PxBaseSpriteGroup::directAlphaTransform(PxSprite& sprite, double alpha) { sprite.set_alpha(alpha); }

std::shared_ptr<PxRect> PxBaseSpriteGroup::memberClipRect(const PxRect& rect, const PxSprite& member) const {
  // With the group at x 100, a member at 130 and a rectangle at x 10, the member gets 10 - 130 +
  // 100 = -20. The size is unchanged.
  return PxRect::get(rect.x - member.x() + x(), rect.y - member.y() + y(), rect.width, rect.height);
}

// ---- setters ---------------------------------------------------------------------------

double PxBaseSpriteGroup::set_x(double value) {
  // The difference must be taken before the base setter overwrites x(): moving the group from 100
  // to 150 adds 50 to each member, so one at 130 goes to 180. Members that do not exist move too,
  // unlike in setPosition().
  if (!_skipTransformChildren && exists() && value != x()) transformChildren(xTransform, value - x());
  return PxSprite::set_x(value);
}

double PxBaseSpriteGroup::set_y(double value) {
  if (!_skipTransformChildren && exists() && value != y()) transformChildren(yTransform, value - y());
  return PxSprite::set_y(value);
}

double PxBaseSpriteGroup::set_angle(double value) {
  if (exists() && value != angle()) transformChildren(angleTransform, value - angle());
  return PxSprite::set_angle(value);
}

double PxBaseSpriteGroup::set_alpha(double value) {
  // Clamping comes first, so the comparison and the ratio use the value asked of the base setter.
  value = std::clamp(value, 0.0, 1.0);
  if (exists() && value != alpha()) {
    // From a group alpha of 0 no ratio can be formed, so the members take the new value itself and
    // lose their differences. Otherwise going from 0.5 to 0.25 gives the factor 0.5, and a member
    // at 0.4 goes to 0.2.
    if (directAlpha || alpha() == 0)
      transformChildren(directAlphaTransform, value);
    else
      transformChildren(alphaTransform, alpha() > 0 ? value / alpha() : 0.0);
  }
  return PxSprite::set_alpha(value);
}

uint32_t PxBaseSpriteGroup::set_color(uint32_t value) {
  // Colour is copied as an absolute value, so a member's own earlier colour is replaced, not
  // blended.
  if (exists() && value != color())
    passOn(&PxSprite::set_color, value);
  return PxSprite::set_color(value);
}

std::optional<kit::BlendMode> PxBaseSpriteGroup::set_blend(std::optional<kit::BlendMode> value) {
  if (exists() && value != blend())
    passOn(&PxSprite::set_blend, value);
  return PxSprite::set_blend(value);
}

bool PxBaseSpriteGroup::set_flipX(bool value) {
  if (exists() && value != flipX()) passOn(&PxSprite::set_flipX, value);
  return PxSprite::set_flipX(value);
}

bool PxBaseSpriteGroup::set_flipY(bool value) {
  if (exists() && value != flipY()) passOn(&PxSprite::set_flipY, value);
  return PxSprite::set_flipY(value);
}

bool PxBaseSpriteGroup::set_moves(bool value) {
  if (exists() && value != moves()) passOn(&PxSprite::set_moves, value);
  return PxSprite::set_moves(value);
}

bool PxBaseSpriteGroup::set_immovable(bool value) {
  if (exists() && value != immovable()) passOn(&PxSprite::set_immovable, value);
  return PxSprite::set_immovable(value);
}

bool PxBaseSpriteGroup::set_solid(bool value) {
  if (exists() && value != solid()) passOn(&PxSprite::set_solid, value);
  return PxSprite::set_solid(value);
}

bool PxBaseSpriteGroup::set_visible(bool value) {
  if (exists() && value != visible()) passOn(&PxSprite::set_visible, value);
  return PxSprite::set_visible(value);
}

bool PxBaseSpriteGroup::set_active(bool value) {
  if (exists() && value != active()) passOn(&PxSprite::set_active, value);
  return PxSprite::set_active(value);
}

bool PxBaseSpriteGroup::set_alive(bool value) {
  // There is no exists() test here or in set_exists(): a group that does not exist must still be
  // able to bring its members back.
  if (value != alive()) passOn(&PxSprite::set_alive, value);
  return PxSprite::set_alive(value);
}

bool PxBaseSpriteGroup::set_exists(bool value) {
  if (value != exists()) passOn(&PxSprite::set_exists, value);
  return PxSprite::set_exists(value);
}

PxCameraListPtr PxBaseSpriteGroup::set_cameras(PxCameraListPtr value) {
  if (value != get_cameras())
    passOn(&PxSprite::set_cameras, value);
  // The pointer is moved only after the members have received their copies; moving it earlier
  // would hand them null.
  return PxSprite::set_cameras(std::move(value));
}

std::shared_ptr<PxRect> PxBaseSpriteGroup::set_clipRect(std::shared_ptr<PxRect> rect) {
  if (exists()) {
    // Each member gets a rectangle of its own because the result depends on its position; a null
    // rectangle clears theirs. Without a test for change, setting the same rectangle again after
    // editing it refreshes the members.
    transformChildren(
        [this](PxSprite& s, const std::shared_ptr<PxRect>& r) {
          s.set_clipRect(r ? memberClipRect(*r, s) : nullptr);
        },
        rect);
  }
  return PxSprite::set_clipRect(std::move(rect));
}

void PxBaseSpriteGroup::setPosition(double newX, double newY) {
  // Both differences are needed before set_x() and set_y() replace the old position. Going from
  // (10, 10) to (15, 20) moves the members by 5 and 10.
  double dx = newX - x(), dy = newY - y();
  multiTransformChildren({xTransform, yTransform}, {dx, dy});
  // The members have already moved, so the flag stops set_x() and set_y() from moving them a
  // second time.
  _skipTransformChildren = true;
  set_x(newX);
  set_y(newY);
  _skipTransformChildren = false;
}

// ---- the members as one object -------------------------------------------------------

void PxBaseSpriteGroup::preAdd(PxSprite& sprite) {
  // A sprite's position counts as relative to the group until it joins: 20 in a group at 100
  // becomes 120.
  sprite.set_x(sprite.x() + x());
  sprite.set_y(sprite.y() + y());
  sprite.set_alpha(sprite.alpha() * alpha());
  if (sprite.scrollFactor) sprite.scrollFactor->set(scrollFactor->x(), scrollFactor->y());
  sprite.set_cameras(ownCameras());
  // This has to come after the move, because memberClipRect() reads the sprite's world position.
  if (clipRect()) sprite.set_clipRect(memberClipRect(*clipRect(), sprite));
}

void PxBaseSpriteGroup::postRemove(PxSprite& sprite) {
  // Only the position is converted back; the alpha, scroll factor and clip rectangle keep the
  // values they had in the group.
  sprite.set_x(sprite.x() - x());
  sprite.set_y(sprite.y() - y());
  sprite.set_cameras(nullptr);
}

void PxBaseSpriteGroup::update(double elapsed) {
  // A member's update may drop the last other reference to this group.
  const std::shared_ptr<kit::Object> alive = weak_from_this().lock();
  // Members update before the group's own motion is applied in this step.
  if (PxGroup* members = memberGroup_) {
    members->update(elapsed);
    // Destroyed by a member meanwhile: nothing is left to move.
    if (!memberGroup_) return;
  }
  if (moves()) updateMotion(elapsed);
}

void PxBaseSpriteGroup::draw() {
  // Holds the group for the length of the draw, as update() does, in case a member drops the last
  // other reference.
  const std::shared_ptr<kit::Object> alive = weak_from_this().lock();
  if (memberGroup_) memberGroup_->draw();
}

void PxBaseSpriteGroup::kill() {
  // The flags reach every member through the setters; the member group then
  // finds nobody left to kill and only marks itself.
  PxBasic::kill();
  if (memberGroup_) memberGroup_->kill();
}

void PxBaseSpriteGroup::revive() {
  // As in kill(), the group's own flags change first and pass to the members through the setters,
  // before the member group is revived.
  PxBasic::revive();
  if (memberGroup_) memberGroup_->revive();
}

template <class Pred>
bool PxBaseSpriteGroup::anyVisibleMember(Pred pred) const {
  if (!memberGroup_) return false;
  for (int32_t i = 0; i < memberGroup_->memberCount(); ++i) {
    auto member = spriteAt(i);
    // The predicate runs only for members that exist and are visible, and the search stops at the
    // first match.
    if (member && member->exists() && member->visible() && pred(*member)) return true;
  }
  return false;
}

bool PxBaseSpriteGroup::isOnScreen(const std::shared_ptr<PxCamera>& camera) {
  // The test is per member, so a group whose members lie on either side of the view is not on
  // screen merely because its span covers it.
  return anyVisibleMember([&](PxSprite& m) { return m.isOnScreen(camera); });
}

bool PxBaseSpriteGroup::overlapsPoint(const std::shared_ptr<PxPoint>& point, bool inScreenSpace,
                                      std::shared_ptr<PxCamera> camera) {
  if (!point) return false;
  // A temporary point goes back to its pool after its first use; every
  // member must read the same values, so they get a copy of their own.
  std::shared_ptr<PxPoint> asked = point;
  if (point->isWeak()) {
    // The values must be copied before putWeak() gives the caller's point back.
    asked = PxPoint::get(point->x(), point->y());
    point->putWeak();
  }
  bool hit = anyVisibleMember([&](PxSprite& m) { return m.overlapsPoint(asked, inScreenSpace, camera); });
  // Only a copy made here is returned to the pool; a point that was not weak still belongs to the
  // caller.
  if (asked != point) asked->put();
  return hit;
}

double PxBaseSpriteGroup::memberSpan(bool vertical) const {
  if (!memberGroup_ || memberGroup_->length == 0) return 0;
  // Starting from opposite infinities lets the first member set both ends. If every slot is empty,
  // high stays below low and the result is 0.
  double low = std::numeric_limits<double>::infinity(), high = -low;
  for (int32_t i = 0; i < memberGroup_->memberCount(); ++i) {
    auto member = spriteAt(i);
    if (!member) continue;
    double start = vertical ? member->y() : member->x();
    low = std::min(low, start);
    // Members at x 10 with width 20 and at x 50 with width 30 give 80 - 10 = 70, gap included.
    // Hidden members and those that do not exist count as well.
    high = std::max(high, start + (vertical ? member->get_height() : member->get_width()));
  }
  return high >= low ? high - low : 0;
}

double PxBaseSpriteGroup::get_width() const { return memberSpan(false); }

double PxBaseSpriteGroup::get_height() const { return memberSpan(true); }

// ---- no picture of its own -----------------------------------------------------------

PxSprite& PxBaseSpriteGroup::loadGraphic(const PxGraphicAsset&, bool, int, int, bool, const std::string&) {
  // Returning the group unchanged lets chained calls written for an ordinary sprite carry on.
  return *this;
}

PxSprite& PxBaseSpriteGroup::loadGraphicFromSprite(PxSprite&) { return *this; }

PxSprite& PxBaseSpriteGroup::makeGraphic(int, int, uint32_t, bool, const std::string&) { return *this; }

void PxBaseSpriteGroup::destroyCallbackPoints() {
  // These four are the points whose callbacks refer to this group; the pooled velocity,
  // acceleration and drag points are not touched here.
  for (auto* p : {&offset, &origin, &scale, &scrollFactor}) *p = PxDestroyUtil::destroy(*p);
}

}  // namespace pxe
