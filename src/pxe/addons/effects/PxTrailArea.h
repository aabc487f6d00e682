#pragma once

#include <memory>
#include <optional>

#include "pxe/PxSprite.h"
#include "pxe/group/PxTypedGroup.h"

namespace pxe {

// Motion trails of a whole group of sprites in one bitmap: every `delay`
// draws it fades what the area holds by a colour transform and stamps the
// tracked sprites' current pictures on top, so old stamps fade away. It
// neither updates nor draws the tracked sprites themselves.
class PxTrailArea : public PxSprite {
  KIT_CLASS(PxTrailArea)
  // A size of 0 or less is the game's.
  explicit PxTrailArea(int x = 0, int y = 0, int width = 0, int height = 0, double alphaMultiplier = 0.8,
                       int delay = 2, bool simpleRender = false, bool antialiasing = false,
                       std::optional<kit::BlendMode> blendMode = std::nullopt);
  ~PxTrailArea() override;

  // Draws between two passes.
  int delay = 2;
  // Stamp with a plain copy: no scale, rotation, colour or blend.
  bool simpleRender = false;
  std::optional<kit::BlendMode> blendMode;
  // The tracked sprites; callers add to it. Destroyed with the area.
  std::shared_ptr<PxTypedGroup<PxSprite>> group;
  // Applied to the whole area before each pass.
  double redMultiplier = 1, greenMultiplier = 1, blueMultiplier = 1, alphaMultiplier = 0.8;
  double redOffset = 0, greenOffset = 0, blueOffset = 0, alphaOffset = 0;
  int _counter = 0;
  double _width = 1;
  double _height = 1;
  std::shared_ptr<kit::BitmapData> _areaPixels;

  // A changed size starts from an empty transparent area; the same size keeps it.
  void setSize(double width, double height);
  double get_width() const override { return _width; }
  double get_height() const override { return _height; }
  double set_width(double value) override;
  double set_height(double value) override;

  void draw() override;
  void destroy() override;

 private:
  void stamp(PxSprite& member);
};

}  // namespace pxe
