/*
 * Keeps a box in world space, moves it by its velocity and tells where it lies on a camera and
 * what it overlaps. An update notes the old position, steps an active path, integrates the motion
 * and then turns the touching flags into wasTouching. The motion points sit in one block held by
 * objectPoints_, and initVars hands them out with starting values, so it has to run before update.
 * The screen tests share the scratch point _point, which getScreenPosition fills through
 * pointHandle; a result there lasts until the next such call.
 */
#include "pxe/PxObject.h"

#include <cmath>

#include "pxe/PxCamera.h"
#include "pxe/PxG.h"
#include "pxe/group/PxGroup.h"
#include "pxe/system/frontEnds/DebuggerFrontEnd.h"
#include "pxe/math/PxVelocity.h"
#include "pxe/util/PxPath.h"
#include "pxe/util/PxStringUtil.h"

namespace pxe {

bool PxObject::defaultPixelPerfectPosition = false;

KIT_BIND(PxObject, PxBasic, "pxe.PxObject") {
  b.property("x", &PxObject::x, &PxObject::set_x);
  b.property("y", &PxObject::y, &PxObject::set_y);
  b.property("width", &PxObject::width, &PxObject::set_width);
  b.property("height", &PxObject::height, &PxObject::set_height);
  b.property("angle", &PxObject::angle, &PxObject::set_angle);
  b.property("moves", &PxObject::moves, &PxObject::set_moves);
  b.property("immovable", &PxObject::immovable, &PxObject::set_immovable);
  b.field("allowCollisions", &PxObject::allowCollisions);
  b.field("pixelPerfectPosition", &PxObject::pixelPerfectPosition);
  b.field("angularVelocity", &PxObject::angularVelocity);
  b.field("angularAcceleration", &PxObject::angularAcceleration);
  b.field("angularDrag", &PxObject::angularDrag);
  b.field("maxAngular", &PxObject::maxAngular);
  b.field("touching", &PxObject::touching);
  b.field("wasTouching", &PxObject::wasTouching);
  b.field("scrollFactor", &PxObject::scrollFactor);
  b.field("velocity", &PxObject::velocity);
  b.field("acceleration", &PxObject::acceleration);
  b.field("drag", &PxObject::drag);
  b.field("maxVelocity", &PxObject::maxVelocity);
  b.field("last", &PxObject::last);
  b.method("setPosition", &PxObject::setPosition);
  // A missing or null argument centres on both axes. The object itself is returned, so calls can
  // be chained.
  b.method("screenCenter", [](PxObject& o, const std::vector<kit::Value>& args) {
    o.screenCenter(args.empty() || args[0].isNull() ? PxAxes::XY : static_cast<PxAxes>(args[0].asInt()));
    return kit::Value(std::static_pointer_cast<kit::Object>(o.shared_from_this()));
  });
}

PxObject::PxObject(double x, double y, double width, double height)
    : PxObject(x, y, width, height, std::make_shared<OwnPoints>()) {}

// The block may be part of a larger one made by a subclass: the shared pointer then owns the whole
// allocation, and the points live as long as it does.
PxObject::PxObject(double x, double y, double width, double height, std::shared_ptr<OwnPoints> points)
    : objectPoints_(std::move(points)) {
  // The scratch point is handed out here and not in initVars, so a subclass that runs initVars
  // again leaves it alone.
  _point = PxPoint::resident(objectPoints_, objectPoints_->point);
  set_x(x);
  set_y(y);
  set_width(width);
  set_height(height);
  initVars();
}

PxObject::~PxObject() = default;

void PxObject::initVars() {
  pxeType = PXE_OBJECT;
  OwnPoints& own = *objectPoints_;
  // Starts at the current position, which is why the constructor sets x and y before it calls
  // initVars; the object then begins with no movement on record.
  last = PxPoint::resident(objectPoints_, own.last, x_, y_);
  scrollFactor = PxPoint::resident(objectPoints_, own.scrollFactor, 1, 1);
  // Copied at this moment: a later change of the default reaches this object only if initVars runs
  // again.
  pixelPerfectPosition = defaultPixelPerfectPosition;
  velocity = PxPoint::resident(objectPoints_, own.velocity, 0, 0);
  acceleration = PxPoint::resident(objectPoints_, own.acceleration, 0, 0);
  drag = PxPoint::resident(objectPoints_, own.drag, 0, 0);
  maxVelocity = PxPoint::resident(objectPoints_, own.maxVelocity, 10000, 10000);
}

void PxObject::destroy() {
  PxBasic::destroy();
  // The handles are cleared once put, so a second pass finds null and puts nothing back twice.
  for (auto* p : {&velocity, &acceleration, &drag, &maxVelocity, &scrollFactor, &last, &_point}) {
    if (*p) (*p)->put();
    *p = nullptr;
  }
}

// The motion step, setPosition and screenCenter write through these virtual setters, not the
// fields, so an override sees those moves.
double PxObject::set_x(double value) { return x_ = value; }
double PxObject::set_y(double value) { return y_ = value; }
double PxObject::set_width(double value) { return width_ = value; }
double PxObject::set_height(double value) { return height_ = value; }
double PxObject::set_angle(double value) { return angle_ = value; }
bool PxObject::set_moves(bool value) { return moves_ = value; }
bool PxObject::set_immovable(bool value) { return immovable_ = value; }

bool PxObject::set_solid(bool value) {
  // Solid has no field of its own. Setting it to true opens all four sides, so an earlier
  // one-sided value such as PX_UP is lost, although solid() was already true for it.
  allowCollisions = value ? PX_ANY : PX_NONE;
  return value;
}

// For an update the range runs from the start of the block up to maxVelocity, which takes in last,
// scrollFactor, velocity, acceleration and drag. It relies on the declaration order in OwnPoints.
void PxObject::prefetch(PrefetchFor walk) const {
  const OwnPoints* own = objectPoints_.get();
  if (!own) return;
  // A draw reads the scroll factor alone.
  if (walk == PrefetchFor::Draw)
    prefetchBlock(&own->scrollFactor, sizeof(PxPoint));
  else
    prefetchBlock(own, size_t(reinterpret_cast<const char*>(&own->maxVelocity) - reinterpret_cast<const char*>(own)));
}

void PxObject::update(double elapsed) {
  // Must come before the path and the motion: the difference between x and last is then the
  // movement of this step.
  if (last) last->assign(x_, y_);
  // The path steps before the motion, so a velocity it leaves behind is applied in this same
  // update.
  if (path && path->active) path->update(elapsed);
  if (moves_) updateMotion(elapsed);
  // The flags are shifted after the move, so collision checks made after the update start from an
  // empty set and can still compare with the step before.
  wasTouching = touching;
  touching = PX_NONE;
}

namespace {

// Half the change of one velocity over a step: the move uses the average of
// the old and new velocities. A body at rest with nothing pushing it stays
// at rest, which most objects are on most axes; the limit is read only when
// it can matter.
template <class Max>
double halfVelocityChange(double velocity, double acceleration, double drag, const Max& max, double elapsed) {
  if (velocity == 0 && acceleration == 0 && drag == 0) return 0;
  return 0.5 * (PxVelocity::computeVelocity(velocity, acceleration, drag, max(), elapsed) - velocity);
}

}  // namespace

// Adds half of the velocity change, moves, then adds the other half. With an old velocity of 0 and
// a computed one of 10 over 0.1 seconds, delta is 5, the move is 5 * 0.1 = 0.5 and the velocity
// ends at 10.
void PxObject::updateMotion(double elapsed) {
  double delta = halfVelocityChange(angularVelocity, angularAcceleration, angularDrag, [&] { return maxAngular; },
                                    elapsed);
  angularVelocity += delta;
  set_angle(angle_ + angularVelocity * elapsed);
  angularVelocity += delta;

  PxPoint& v = *velocity;
  delta = halfVelocityChange(v.x(), acceleration->x(), drag->x(), [&] { return maxVelocity->x(); }, elapsed);
  v.assignX(v.x() + delta);
  double move = v.x() * elapsed;
  v.assignX(v.x() + delta);
  // Set after the second half is in, so an override of set_x reads the final velocity of the step.
  set_x(x_ + move);

  delta = halfVelocityChange(v.y(), acceleration->y(), drag->y(), [&] { return maxVelocity->y(); }, elapsed);
  v.assignY(v.y() + delta);
  move = v.y() * elapsed;
  v.assignY(v.y() + delta);
  set_y(y_ + move);
}

std::shared_ptr<PxPoint> PxObject::getScreenPosition(std::shared_ptr<PxPoint> point,
                                                     const std::shared_ptr<PxCamera>& cameraArg) {
  const PxCamera* camera = cameraArg ? cameraArg.get() : PxG::camera.get();
  if (!point) point = PxPoint::get();
  PxPoint& p = *point;
  p.assign(x_, y_);
  // Rounds before the scroll is taken off: x 10.7 with scroll 3.5 and factor 1 gives 10 - 3.5 =
  // 6.5. A scroll factor of 0 pins the object to the screen, and without a camera the world
  // position comes back.
  if (pixelPerfectPosition) p.assign(std::floor(p.x()), std::floor(p.y()));
  if (camera) p.assign(p.x() - camera->scroll->x() * scrollFactor->x(), p.y() - camera->scroll->y() * scrollFactor->y());
  return point;
}

bool PxObject::isOnScreen(const std::shared_ptr<PxCamera>& cameraArg) {
  const std::shared_ptr<PxCamera>& camera = cameraArg ? cameraArg : PxG::camera;
  if (!camera) return false;
  auto p = getScreenPosition(pointHandle(), camera);
  double w = width(), h = height();
  // Edges that merely touch do not count: at x -20 with width 20 and a view starting at 0, 0 > 0
  // fails.
  return p->x() + w > camera->viewOffsetX && p->x() < camera->viewOffsetWidth && p->y() + h > camera->viewOffsetY &&
         p->y() < camera->viewOffsetHeight;
}

// Has the signature the group walk calls; the two offsets are not used here.
bool PxObject::overlapsCallback(PxBasic* objectOrGroup, double, double, bool inScreenSpace,
                                const std::shared_ptr<PxCamera>& camera) {
  return overlaps(objectOrGroup, inScreenSpace, camera);
}

bool PxObject::overlaps(PxBasic* objectOrGroup, bool inScreenSpace, std::shared_ptr<PxCamera> camera) {
  if (!objectOrGroup) return false;
  // The members are tested through overlapsCallback, which comes back to overlaps, so a member
  // that is a group is resolved in turn.
  if (PxGroup* group = PxGroup::resolveGroup(objectOrGroup)) {
    return PxGroup::overlaps(
        [this](PxBasic& m, double x, double y, bool screen, const std::shared_ptr<PxCamera>& cam) {
          return overlapsCallback(&m, x, y, screen, cam);
        },
        group, 0, 0, inScreenSpace, camera);
  }
  auto* other = dynamic_cast<PxObject*>(objectOrGroup);
  if (!other) return false;
  // The roles swap, so the tilemap's overlaps decides the result.
  if (objectOrGroup->pxeType == PXE_TILEMAP) return other->overlaps(this, inScreenSpace, camera);
  if (!inScreenSpace) {
    return other->x() + other->width() > x_ && other->x() < x_ + width() && other->y() + other->height() > y_ &&
           other->y() < y_ + height();
  }
  if (!camera) camera = PxG::camera;
  // The other position goes into a pooled point, because _point holds this object's own; it is put
  // back before the return.
  auto s = other->getScreenPosition(nullptr, camera);
  auto p = getScreenPosition(pointHandle(), camera);
  bool hit = s->x() + other->width() > p->x() && s->x() < p->x() + width() && s->y() + other->height() > p->y() &&
             s->y() < p->y() + height();
  s->put();
  return hit;
}

bool PxObject::overlapsPoint(const std::shared_ptr<PxPoint>& point, bool inScreenSpace,
                             std::shared_ptr<PxCamera> camera) {
  if (!inScreenSpace) {
    // The left and top edges belong to the box, the right and bottom ones do not: a box from 0 to
    // 10 holds 0 but not 10.
    return point->x() >= x_ && point->x() < x_ + width() && point->y() >= y_ && point->y() < y_ + height();
  }
  if (!camera) camera = PxG::camera;
  double xPos = point->x() - (camera ? camera->scroll->x() : 0);
  double yPos = point->y() - (camera ? camera->scroll->y() : 0);
  auto p = getScreenPosition(pointHandle(), camera);
  // The coordinates are already in xPos and yPos, since a weak point may go back to the pool here.
  point->putWeak();
  return xPos >= p->x() && xPos < p->x() + width() && yPos >= p->y() && yPos < p->y() + height();
}

void PxObject::setPosition(double x, double y) {
  set_x(x);
  set_y(y);
}

std::shared_ptr<PxPoint> PxObject::getPosition(std::shared_ptr<PxPoint> point) {
  if (!point) point = PxPoint::get();
  point->set(x_, y_);
  return point;
}

std::shared_ptr<PxPoint> PxObject::getMidpoint(std::shared_ptr<PxPoint> point) {
  if (!point) point = PxPoint::get();
  point->set(x_ + width() * 0.5, y_ + height() * 0.5);
  return point;
}

bool PxObject::isPixelPerfectRender(const std::shared_ptr<PxCamera>& cameraArg) const {
  const std::shared_ptr<PxCamera>& camera = cameraArg ? cameraArg : PxG::camera;
  // The object's own setting wins even when it is false; the camera decides when it is unset.
  if (pixelPerfectRender) return *pixelPerfectRender;
  return camera && camera->pixelPerfectRender;
}

// Centres in world coordinates without looking at a camera's scroll: with a game width of 1280 and
// a width of 100, x becomes 640 - 50 = 590.
PxObject& PxObject::screenCenter(PxAxes axes) {
  if (axes != PxAxes::Y) set_x(PxG::width * 0.5 - width() * 0.5);
  if (axes != PxAxes::X) set_y(PxG::height * 0.5 - height() * 0.5);
  return *this;
}

std::string PxObject::toString() const {
  return PxStringUtil::getDebugString({
      LabelValuePair::weak("x", x_),
      LabelValuePair::weak("y", y_),
      LabelValuePair::weak("w", width()),
      LabelValuePair::weak("h", height()),
      LabelValuePair::weak("visible", visible_),
      LabelValuePair::weak("velocity", velocity ? kit::Value(velocity) : kit::Value()),
  }, PxG::debugger ? PxG::debugger->precision : PxStringUtil::DEFAULT_DEBUG_PRECISION);
}

}  // namespace pxe
