#pragma once

#include <memory>
#include <string>

#include "pxe/PxSprite.h"

namespace game {

// The small head of a character on the health bar. Frame index 0 of its one
// animation is the normal look, 1 the losing look; the owner picks one by
// setting the current animation's frame (the animations never advance).
// Most ids share one grid sheet; a few antagonists have sheets of their own.
class HealthIcon : public pxe::PxSprite {
  KIT_CLASS(HealthIcon)
  // A null id counts as "bf". The player's icon is mirrored.
  explicit HealthIcon(std::string character = "bf", bool isPlayer = false);

  // When set, the icon follows this sprite.
  std::shared_ptr<pxe::PxSprite> sprTracker;
  // Takes the icon to its place by sprTracker now (each update does).
  void followTracker();

  void update(double elapsed) override;

 private:
  // Loads `sheet` as a grid of cells and adds the id's one animation.
  void loadOwnSheet(const std::string& character, const std::string& sheet, int cellWidth, int cellHeight,
                    bool isPlayer);
  void loadGridSheet(bool isPlayer);
};

}  // namespace game
