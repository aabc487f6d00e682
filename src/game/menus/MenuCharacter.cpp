/*
 * Shows one menu character at a time from a single atlas that holds the animations of them all.
 * The constructor registers every animation, mostly under the character's own id; setCharacter
 * then switches the id, pose, offset, scale and facing, and bopHead replays the dance. The two
 * share `character` and `danceLeft`, so the id must be set before a bop.
 */
#include "game/menus/MenuCharacter.h"

#include <vector>

#include "game/settings/SaveSlotData.h"
#include "game/shell/Paths.h"
#include "pxe/animation/PxAnimationController.h"
#include "pxe/graphics/frames/PxAtlasFrames.h"
#include "pxe/math/PxPoint.h"

namespace game {

KIT_BIND(MenuCharacter, pxe::PxSprite, "game.menus.MenuCharacter") {
  b.field("character", &MenuCharacter::character);
  b.field("danceLeft", &MenuCharacter::danceLeft);
}

const std::map<std::string, CharacterSetting> MenuCharacter::settings = {
    {"bf", {0, -20, 1.0, true}},
    {"gf", {50, 80, 1.5, true}},
    {"dad", {-15, 130, 1.0, false}},
    {"tessaly", {0, 0, 1.0, true}},
    {"mom", {-30, 140, 0.85, false}},
    {"parents-christmas", {100, 130, 1.8, false}},
    {"kovrin", {-40, -45, 1.4, false}},
};

namespace {

// Both ends are included: range(0, 14) gives 15 indices.
std::vector<int> range(int from, int to) {
  std::vector<int> indices;
  for (int i = from; i <= to; ++i) indices.push_back(i);
  return indices;
}

}  // namespace

MenuCharacter::MenuCharacter(int x, int y, double scale, bool flipped) : pxe::PxSprite(x, y), flipped(flipped) {
  set_antialiasing(SaveSlotData::readBool("antialiasing"));
  set_frames(Paths::getSparrowAtlas("campaign_menu_UI_characters"));
  auto& anims = *animation;
  anims.addByPrefix("bf", "BF idle dance white", 24, false);
  anims.addByPrefix("bfConfirm", "BF HEY!!", 24, false);
  // The left dance opens on frame 30 and goes on with 0 to 14; the right one takes 15 to 29.
  std::vector<int> left = {30};
  for (int i : range(0, 14)) left.push_back(i);
  anims.addByIndices("gf-left", "GF Dancing Beat WHITE", left, "", 24, false);
  anims.addByIndices("gf-right", "GF Dancing Beat WHITE", range(15, 29), "", 24, false);
  anims.addByPrefix("dad", "Dad idle dance BLACK LINE", 24, false);
  anims.addByIndices("spooky-left", "spooky dance idle BLACK LINES", {0, 2, 6}, "", 12, false);
  anims.addByIndices("spooky-right", "spooky dance idle BLACK LINES", {8, 10, 12, 14}, "", 12, false);
  anims.addByPrefix("tessaly", "Tessaly Idle Dance", 24, false);
  anims.addByPrefix("mom", "Mom Idle BLACK LINES", 24, false);
  anims.addByPrefix("parents-christmas", "Parent Christmas Idle", 24, false);
  anims.addByPrefix("kovrin", "KOVRIN idle Black Lines", 24, false);
  setGraphicSize(static_cast<int>(width() * scale));
  updateHitbox();
}

void MenuCharacter::setCharacter(const std::string& id) {
  const bool same = id == character;
  character = id;
  if (id.empty()) {
    set_visible(false);
    return;
  }
  set_visible(true);
  // A new id rests on its animation's last frame until the next bop, while a repeated id leaves
  // the running animation alone. Coming before the table lookup, this also switches ids that have
  // no row.
  if (!same) bopHead(true);
  auto row = settings.find(id);
  if (row == settings.end()) return;
  offset->set(row->second.x, row->second.y);
  setGraphicSize(static_cast<int>(width() * row->second.scale));
  // Facing is mirrored when row and sprite disagree: "bf" (true) is flipped on an unflipped sprite
  // and left as drawn on a flipped one.
  set_flipX(row->second.flipped != flipped);
}

void MenuCharacter::bopHead(bool lastFrame) {
  if (character == "gf" || character == "spooky") {
    // Flipped before use, so from the initial false the first bop plays the left half.
    danceLeft = !danceLeft;
    animation->play(character + (danceLeft ? "-left" : "-right"), true);
  } else {
    // Keeps a beat from cutting off the confirm pose.
    if (animation->name() == std::optional<std::string>("bfConfirm")) return;
    animation->play(character, true);
  }
  if (lastFrame) animation->finish();
}

}  // namespace game
