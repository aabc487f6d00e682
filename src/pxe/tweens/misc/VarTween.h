#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pxe/tweens/PxTween.h"

namespace pxe {

// One field driven by a property tween.
struct VarTweenProperty {
  // The object that owns the field: the tweened object, or the member object
  // its path leads to.
  std::shared_ptr<kit::Object> object;
  std::string field;
  // The field's value when the tween began; NaN until read.
  double startValue;
  // First the target value; once the start is read, target minus start.
  double range;
};

// Tweens named numeric fields of an object through the by-name registry, so
// every write runs the field's setter (a sprite's alpha recomputes its colour
// transform). Paths through member objects ("scale.x") are resolved when the
// tween is made; the start values are read at the first update after the
// start delay, so a change made during the delay is tweened from.
class VarTween : public PxTween {
 public:
  explicit VarTween(TweenOptions options = {}, std::shared_ptr<PxTweenManager> manager = nullptr);

  // Starts the tween and resolves the paths; throws PxTweenError when the
  // values are not a record or a path leads through something that is not an object.
  VarTween& tween(std::shared_ptr<kit::Object> object, PxTweenValues properties, double duration);
  void initializeVars();
  // Throws PxTweenError when a field is missing or not a number.
  void setStartValues();

  void destroy() override;
  void update(double elapsed) override;
  bool isTweenOf(const kit::Object* object, std::optional<std::string_view> field = std::nullopt) const override;

  const std::vector<VarTweenProperty>& propertyInfos() const { return _propertyInfos; }

 private:
  std::shared_ptr<kit::Object> _object;
  std::optional<PxTweenValues> _properties;
  std::vector<VarTweenProperty> _propertyInfos;
};

}  // namespace pxe
