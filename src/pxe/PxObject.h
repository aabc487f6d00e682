#pragma once

#include <memory>
#include <optional>

#include "pxe/PxBasic.h"
#include "pxe/math/PxPoint.h"
#include "pxe/math/PxRect.h"
#include "pxe/util/PxAxes.h"

namespace pxe {

class PxPath;

// Collision direction flags, one per hexadecimal digit.
constexpr int32_t PX_LEFT = 0x0001;
constexpr int32_t PX_RIGHT = 0x0010;
constexpr int32_t PX_UP = 0x0100;
constexpr int32_t PX_DOWN = 0x1000;
constexpr int32_t PX_NONE = 0x0000;
constexpr int32_t PX_ANY = 0x1111;

// A basic object with a position and size in world coordinates, a motion
// step, screen positions through cameras and overlap tests.
class PxObject : public PxBasic {
  KIT_CLASS(PxObject)
  // The constructor runs the setters and initVars of this class; a subclass
  // whose overrides must see construction calls them again in its own
  // constructor (C++ does not dispatch to it before it exists).
  PxObject(double x = 0, double y = 0, double width = 0, double height = 0);
  ~PxObject() override;

  // Objects built afterwards snap their screen positions to whole pixels.
  static bool defaultPixelPerfectPosition;

  double x() const { return x_; }
  double y() const { return y_; }
  double width() const { return get_width(); }
  double height() const { return get_height(); }
  double angle() const { return angle_; }
  bool moves() const { return moves_; }
  bool immovable() const { return immovable_; }

  virtual double set_x(double value);
  virtual double set_y(double value);
  virtual double set_width(double value);
  virtual double set_height(double value);
  virtual double get_width() const { return width_; }
  virtual double get_height() const { return height_; }
  virtual bool set_solid(bool value);
  virtual double set_angle(double value);
  virtual bool set_moves(bool value);
  virtual bool set_immovable(bool value);
  int32_t set_allowCollisions(int32_t value) { return allowCollisions = value; }
  bool solid() const { return (allowCollisions & PX_ANY) > PX_NONE; }

  // The fields are declared in the order a frame reads them, those a draw
  // reads first: every frame goes through thousands of objects, and what it
  // reads of each should take as few cache lines as it can.
 protected:
  double x_ = 0, y_ = 0;
  double angle_ = 0;
  bool moves_ = true;

 public:
  bool pixelPerfectPosition = true;
  std::optional<bool> pixelPerfectRender;
  std::shared_ptr<PxPoint> scrollFactor;
  std::shared_ptr<PxPoint> velocity;
  std::shared_ptr<PxPoint> acceleration;
  std::shared_ptr<PxPoint> drag;
  std::shared_ptr<PxPoint> maxVelocity;
  std::shared_ptr<PxPoint> last;
  double angularVelocity = 0;
  double angularAcceleration = 0;
  double angularDrag = 0;
  double maxAngular = 10000;
  int32_t touching = PX_NONE;
  int32_t wasTouching = PX_NONE;
  int32_t allowCollisions = PX_ANY;
  std::shared_ptr<PxPath> path;

  void destroy() override;
  void update(double elapsed) override;
  void prefetch(PrefetchFor walk) const override;
  std::string toString() const override;

  // Sets the kind and the motion points; subclasses install their own.
  virtual void initVars();
  void updateMotion(double elapsed);

  virtual bool overlaps(PxBasic* objectOrGroup, bool inScreenSpace = false,
                        std::shared_ptr<PxCamera> camera = nullptr);
  bool overlapsCallback(PxBasic* objectOrGroup, double x, double y, bool inScreenSpace,
                        const std::shared_ptr<PxCamera>& camera);
  virtual bool overlapsPoint(const std::shared_ptr<PxPoint>& point, bool inScreenSpace = false,
                             std::shared_ptr<PxCamera> camera = nullptr);
  // Writes the position on the camera's screen into `point` (a new pooled
  // point when null) and returns it.
  virtual std::shared_ptr<PxPoint> getScreenPosition(std::shared_ptr<PxPoint> point = nullptr,
                                                     const std::shared_ptr<PxCamera>& camera = nullptr);
  virtual bool isOnScreen(const std::shared_ptr<PxCamera>& camera = nullptr);
  virtual void setPosition(double x = 0, double y = 0);
  std::shared_ptr<PxPoint> getPosition(std::shared_ptr<PxPoint> point = nullptr);
  std::shared_ptr<PxPoint> getMidpoint(std::shared_ptr<PxPoint> point = nullptr);
  bool isPixelPerfectRender(const std::shared_ptr<PxCamera>& camera = nullptr) const;
  PxObject& screenCenter(PxAxes axes = PxAxes::XY);

 protected:
  double width_ = 0, height_ = 0;
  bool immovable_ = false;
  std::shared_ptr<PxPoint> _point;

  // _point as a handle that owns nothing, to hand to getScreenPosition and
  // the like: copying it costs no reference counting. Valid while this
  // object keeps _point.
  std::shared_ptr<PxPoint> pointHandle() const { return std::shared_ptr<PxPoint>(std::shared_ptr<void>(), _point.get()); }

  // The points an update reads, in one block made with the object (and so
  // next to it), handed out as resident points: those of every update
  // first, then the limit (read only while moving) and the screen point.
  struct OwnPoints {
    PxPoint last, scrollFactor, velocity, acceleration, drag, maxVelocity, point;
  };
  // For a subclass that makes the block as part of a larger one of its
  // own: one allocation for every point of the object.
  PxObject(double x, double y, double width, double height, std::shared_ptr<OwnPoints> points);

 private:
  std::shared_ptr<OwnPoints> objectPoints_;
};

}  // namespace pxe
