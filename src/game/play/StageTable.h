#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/play/Stage.h"

namespace game {

// One animation of a scenery atlas, at 24 frames per second.
struct StageAnimation {
  std::string name;
  std::string prefix;
  bool looped = true;
};

// One scenery sprite of a stage, in drawing order. Images come from the
// library "mirelok" under "images/".
struct StageSprite {
  // The Stage field that holds it (null: none).
  Stage::SpritePtr Stage::*field = nullptr;
  // Its swagBacks key.
  std::string key{};
  std::string image{};
  bool atlas = false;
  double x = 0, y = 0;
  std::optional<double> scroll{};
  std::optional<double> scale{};
  bool inactive = false;
  std::optional<double> alpha{};
  bool flipX = false;
  std::optional<std::pair<double, double>> velocity{};
  bool centred = false;
  std::vector<StageAnimation> animations{};
  // Played in order after the animations are added: name and start frame.
  std::vector<std::pair<std::string, int>> plays{};
  // Neither in toAdd nor in swagBacks (the play screen adds it itself).
  bool inNoCollection = false;
  enum class Bounce { None, Below, Above } bounce = Bounce::None;
  double bounceSeconds = 0;
};

struct StageRow {
  std::string name;
  double camZoom = 1;
  // Images put into the graphic cache before the sprites are built.
  std::vector<std::string> precached;
  std::vector<StageSprite> sprites;
};

class StageTable {
 public:
  StageTable() = delete;

  // The named stages, in the order the builder tests them.
  static const std::vector<StageRow>& rows();
  // The row of a name (exact, case-sensitive), else the default stage.
  static const StageRow& find(const std::optional<std::string>& name);
};

}  // namespace game
