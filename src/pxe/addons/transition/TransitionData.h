#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "pxe/graphics/PxGraphicAsset.h"
#include "pxe/tweens/PxTween.h"

namespace pxe {

class PxPoint;
class PxRect;

// Where a transition effect, or one of its tiles, stands or is heading.
enum class EffectStatus : int32_t {
  UNSET = -1,  // nothing pending (tiles only)
  IN = 0,      // moving towards covered
  OUT = 1,     // moving towards uncovered
  EMPTY = 2,   // nothing shown
  FULL = 3,    // screen fully covered
};

// The tile picture of a tile transition: a strip of square frames, the
// first empty, the last full.
struct TransitionTileData {
  PxGraphicAsset asset;
  int32_t width = 32;
  int32_t height = 32;
  std::optional<int32_t> frameRate;
};

// How a state fades or wipes in or out. One record is shared by every state
// that uses it (and by every run), so nothing owned by a state destroys it.
class TransitionData {
 public:
  // Missing arguments take the defaults: a white one-second full-screen
  // fade with no direction. The region is the game area at construction.
  explicit TransitionData(std::string type = "fade", uint32_t color = 0xFFFFFFFF, double duration = 1.0,
                          std::shared_ptr<PxPoint> direction = nullptr,
                          std::shared_ptr<TransitionTileData> tileData = nullptr,
                          std::shared_ptr<PxRect> region = nullptr);

  // "fade", "tiles" or "none".
  std::string type;
  // Filled in by the tile effect when none is given.
  std::shared_ptr<TransitionTileData> tileData;
  uint32_t color;
  double duration;
  // The sign of each component picks the wipe direction; tiles also use
  // the magnitude to space their start times.
  std::shared_ptr<PxPoint> direction;
  // The fade writes its own onComplete here at every start; an ease or type
  // put here applies to the fade's tween.
  TweenOptions tweenOptions;
  std::shared_ptr<PxRect> region;

  void destroy();
};

}  // namespace pxe
