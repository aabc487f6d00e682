#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/display/EventDispatcher.h"
#include "platform/geom/Geom.h"

namespace kit {

class BitmapData;
class DisplayObjectContainer;
class Graphics;
class Stage;

// A filter applied to a display object when it is drawn (shader filters).
class BitmapFilter : public Object {
 public:
  ~BitmapFilter() override = default;
};

// A node of the display list. Parent links are plain back-pointers: a parent
// owns its children, and clears their parent link when it lets them go.
class DisplayObject : public Object, public EventDispatcher {
  KIT_CLASS(DisplayObject)
  DisplayObject() = default;
  ~DisplayObject() override;

  std::string name;
  double x = 0, y = 0;
  double scaleX = 1, scaleY = 1;
  double rotation = 0;  // degrees
  double alpha = 1;
  bool visible = true;
  BlendMode blendMode = BlendMode::Normal;
  ColorTransform colorTransform;
  std::vector<std::shared_ptr<BitmapFilter>> filters;
  std::optional<Rectangle> scrollRect;

  DisplayObjectContainer* parent() const { return parent_; }
  Stage* stage() const;

  // The transform from this object's space to its parent's space.
  Matrix localMatrix() const;
  // The transform from this object's space to the stage.
  Matrix concatenatedMatrix() const;
  // Alpha times every ancestor's alpha.
  double concatenatedAlpha() const;
  // True when this object and every ancestor are visible.
  bool isVisibleOnStage() const;

  // What the renderers draw for this object, under its children: first its
  // vector graphics, then its bitmap. Objects that render themselves into
  // pixels (text fields, video) return that bitmap from displayBitmap(); it
  // is drawn with its top-left corner at the object's origin, smoothed when
  // displaySmoothing() says so. Renderers call it once per draw on the
  // frame-loop thread, so an object may bring its pixels up to date there.
  virtual std::shared_ptr<BitmapData> displayBitmap() { return nullptr; }
  virtual bool displaySmoothing() const { return false; }
  virtual Graphics* displayGraphics() { return nullptr; }

 protected:
  friend class DisplayObjectContainer;
  virtual void setParent(DisplayObjectContainer* p);
  void propagateStage(bool added);

  DisplayObjectContainer* parent_ = nullptr;
};

class DisplayObjectContainer : public DisplayObject {
  KIT_CLASS(DisplayObjectContainer)
  ~DisplayObjectContainer() override;

  int numChildren() const { return static_cast<int>(children_.size()); }
  // Adding a child that already has a parent moves it here.
  std::shared_ptr<DisplayObject> addChild(std::shared_ptr<DisplayObject> child);
  std::shared_ptr<DisplayObject> addChildAt(std::shared_ptr<DisplayObject> child, int index);
  std::shared_ptr<DisplayObject> removeChild(const std::shared_ptr<DisplayObject>& child);
  std::shared_ptr<DisplayObject> removeChild(DisplayObject* child);
  std::shared_ptr<DisplayObject> removeChildAt(int index);
  void removeChildren();
  std::shared_ptr<DisplayObject> getChildAt(int index) const;
  int getChildIndex(const DisplayObject* child) const;  // -1 when not a child
  void setChildIndex(const std::shared_ptr<DisplayObject>& child, int index);
  bool contains(const DisplayObject* child) const;  // itself or a descendant
  const std::vector<std::shared_ptr<DisplayObject>>& children() const { return children_; }

 private:
  std::vector<std::shared_ptr<DisplayObject>> children_;
};

class Graphics;

// A container with its own vector graphics.
class Sprite : public DisplayObjectContainer {
  KIT_CLASS(Sprite)
  Sprite();
  ~Sprite() override;

  Graphics& graphics();
  bool hasGraphics() const { return graphics_ != nullptr; }
  Graphics* displayGraphics() override { return graphics_.get(); }
  bool buttonMode = false;
  bool mouseEnabled = true;

 private:
  std::unique_ptr<Graphics> graphics_;
};

}  // namespace kit
