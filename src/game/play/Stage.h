#pragma once

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Object.h"

namespace pxe {
class PxSprite;
}

namespace game {

// The scenery of one stage, built by stage name (the table is in
// StageTable.cpp). The stage draws nothing itself: the play screen adds the
// sprites of `toAdd` to its state in order, takes `camZoom` and animates the
// sprites through the named fields from its own handlers.
class Stage : public kit::Object {
  KIT_CLASS(Stage)
  using SpritePtr = std::shared_ptr<pxe::PxSprite>;
  using SpriteList = std::vector<SpritePtr>;

  // An unknown or absent name builds the default stage.
  explicit Stage(std::optional<std::string> name = std::nullopt);

  std::optional<std::string> curStage;
  // The camera zoom the play screen starts at and returns to.
  double camZoom = 1.05;
  // How the play screen switches `slowBacks`: false toggles visibility,
  // true cross-fades over `tweenDuration` seconds.
  bool hideLastBG = false;
  double tweenDuration = 2.0;
  // Every sprite the play screen adds, back first.
  SpriteList toAdd;
  // Every built sprite under its key.
  std::map<std::string, SpritePtr> swagBacks;
  // Sprites drawn in front of the partner (0), the opponent (1) and the
  // player (2).
  std::array<SpriteList, 3> layInFront;
  // Step number -> sprites that switch at that step.
  std::map<int, SpriteList> slowBacks;
  // The play screen's rage effect runs once per stage.
  bool firsttime = true;

  // The sprites the play screen's effects address; null unless built.
  SpritePtr redlightcool, rocks, bgdrell, bgdrell2, blac, daTrelgo, dorvpelk, daPellian, floorbye, biglight,
      floorbye_static, pellian, dodgespikes, breaking, trail1, trail2, bg, pipes, wowdark, trelgo, background,
      vorpRoom, meteor1, meteor2, meteor3, sky, beam, rok, pillar1, pillar2, ground, thumpVG;
};

}  // namespace game
