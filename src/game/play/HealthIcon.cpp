/*
 * Builds a character's icon sprite and keeps it beside another sprite. The constructor first looks
 * the id up among the characters with a sheet of their own and otherwise loads the shared grid,
 * then plays the animation named after the id. From then on each update moves the icon next to
 * sprTracker, if one is set.
 */
#include "game/play/HealthIcon.h"

#include <vector>

#include "game/shell/Paths.h"
#include "pxe/animation/PxAnimationController.h"

namespace game {

KIT_BIND(HealthIcon, pxe::PxSprite, "game.play.HealthIcon") { b.field("sprTracker", &HealthIcon::sprTracker); }

namespace {

struct OwnSheet {
  const char* id;
  const char* sheet;
  int cellWidth, cellHeight;
};
// Tested in this order; the first match wins.
constexpr OwnSheet kOwnSheets[] = {
    {"mirelok", "drellwinter/bigmirk", 140, 175},        {"mirelokH", "drellwinter/bigmirk", 140, 175},
    {"mirelokplayer", "drellwinter/bigmirk", 140, 175},  {"mevk", "drellwinter/icon-mevk", 150, 150},
    {"hellmirk", "hellbg/reriMrkIcons", 150, 150},       {"pallowin_mirk", "drellwinter/bigmirk", 140, 175},
    {"vorpexnew", "vorpexweek/vorpexIcons", 150, 150},
};

// A single frame, as for gf, leaves no index 1 to pick; bf-pixel repeats cell 21, so both its
// looks are the same.
struct GridIcon {
  const char* id;
  std::vector<int> frames;
};
// Cells of "iconGrid" in reading order; every icon made from the grid gets
// all of them, whatever its id.
const std::vector<GridIcon>& gridIcons() {
  static const std::vector<GridIcon> icons = {
      {"bf", {0, 1}},         {"bf-dark", {0, 1}},  {"bf-christmas", {0, 1}},      {"bf-pixel", {21, 21}},
      {"face", {10, 11}},     {"dad", {12, 13}},    {"bf-old", {14, 15}},          {"gf", {16}},
      {"gf-dark", {16}},      {"parents-christmas", {17}}, {"monster", {19, 20}}, {"zidiviv-edudodede", {19, 20}},
  };
  return icons;
}

}  // namespace

HealthIcon::HealthIcon(std::string character, bool isPlayer) : pxe::PxSprite(0, 0) {
  if (character.empty()) character = "bf";
  bool own = false;
  for (const auto& s : kOwnSheets) {
    if (character != s.id) continue;
    loadOwnSheet(character, s.sheet, s.cellWidth, s.cellHeight, isPlayer);
    own = true;
    break;
  }
  if (!own) loadGridSheet(isPlayer);
  // An id without an animation stays on the sheet's first cell.
  animation->play(character);
  set_antialiasing(true);
  scrollFactor->set(0, 0);
}

void HealthIcon::loadOwnSheet(const std::string& character, const std::string& sheet, int cellWidth, int cellHeight,
                              bool isPlayer) {
  loadGraphic(Paths::image(sheet), true, cellWidth, cellHeight);
  // Named after the id itself, so that the constructor's play(character) finds it just as it does
  // on the grid.
  animation->add(character, {0, 1}, 0, false, isPlayer);
  // This lift lasts only until followTracker sets an absolute position.
  set_y(y() - 25);
}

void HealthIcon::loadGridSheet(bool isPlayer) {
  loadGraphic(Paths::image("iconGrid"), true, 150, 150);
  set_antialiasing(true);
  for (const auto& icon : gridIcons()) animation->add(icon.id, icon.frames, 0, false, isPlayer);
}

void HealthIcon::update(double elapsed) {
  pxe::PxSprite::update(elapsed);
  followTracker();
}

// Places the icon 10 pixels past the tracker's right edge and 30 above its top: a tracker at (100,
// 50) and 200 wide puts it at (310, 20).
void HealthIcon::followTracker() {
  if (sprTracker) setPosition(sprTracker->x() + sprTracker->width() + 10, sprTracker->y() - 30);
}

}  // namespace game
