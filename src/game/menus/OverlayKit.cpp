/*
 * Gathers the helpers that the pause and results overlays call for input, sound, cameras, labels
 * and save keys. Two of them depend on each other through a sound's ID: startMenuLoop stamps the
 * loop with the ID it is given, and holdOtherSounds spares sounds that carry kOwnSoundID.
 */
#include "game/menus/OverlayKit.h"

#include <algorithm>
#include <cctype>

#include "game/menus/Alphabet.h"
#include "game/shell/CoolUtil.h"
#include "game/shell/Paths.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "pxe/PxBasic.h"
#include "pxe/PxG.h"
#include "pxe/PxState.h"
#include "pxe/input/actions/PxActionDigital.h"
#include "pxe/math/PxRandom.h"
#include "pxe/system/PxSound.h"
#include "pxe/system/frontEnds/CameraFrontEnd.h"
#include "pxe/system/frontEnds/SoundFrontEnd.h"

namespace game::overlay {

using pxe::PxG;

bool fires(const std::shared_ptr<pxe::PxActionDigital>& action) { return action && action->check(); }

void switchToMainMenu() {
  auto menu = std::dynamic_pointer_cast<pxe::PxState>(kit::ClassRegistry::create("game.menus.MainMenuState"));
  if (menu)
    PxG::switchState(menu);
  else
    kit::logWarning("The main menu is not available; staying on this screen.");
}

std::string difficultyLabel(int difficulty) {
  // 3 is handled before the lookup; a number for which the lookup has no name becomes an empty
  // label.
  std::string name = difficulty == 3 ? "reri" : CoolUtil::difficultyFromInt(difficulty).value_or("");
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
  return name;
}

std::shared_ptr<pxe::PxSound> startMenuLoop(int id) {
  auto loop = std::make_shared<pxe::PxSound>();
  loop->loadEmbedded(Paths::getPath("music/breakfast.ogg", "MUSIC", std::nullopt), true, true);
  loop->set_volume(0);
  loop->ID = id;
  // The start point is drawn from 0 to half the length, so a loop of 60000 starts somewhere up to
  // 30000.
  const int half = static_cast<int>(loop->length() * 0.5);
  loop->play(false, PxG::random ? PxG::random->int_(0, half) : 0);
  if (PxG::sound) PxG::sound->list->add(loop);
  return loop;
}

void holdOtherSounds() {
  if (!PxG::sound || !PxG::sound->list) return;
  for (const auto& sound : *PxG::sound->list->members)
    if (sound && sound->playing() && sound->ID != kOwnSoundID) sound->pause();
}

void drawOnTopCamera(pxe::PxBasic& object) {
  if (!PxG::cameras || PxG::cameras->list->empty()) return;
  object.set_cameras(std::make_shared<pxe::PxCameraList>(pxe::PxCameraList{PxG::cameras->list->back()}));
}

void highlightRows(pxe::PxTypedGroup<Alphabet>& rows, int selected) {
  int i = 0;
  for (const auto& row : *rows.members) {
    // Empty places are skipped without being counted, so slots stay consecutive. With three rows
    // and selected 1 they get -1, 0 and 1.
    if (!row) continue;
    row->targetY = i - selected;
    row->set_alpha(row->targetY == 0 ? 1 : 0.6);
    ++i;
  }
}

std::string scoreKey(const std::string& song) {
  std::string key = song;
  std::replace(key.begin(), key.end(), ' ', '-');
  // Compared after the blanks are replaced, so "Quarry Clash" and "Quarry-Clash" both end as
  // "Quarryclash".
  if (key == "Quarry-Clash") return "Quarryclash";
  if (key == "Lumen-Fair") return "Lumen";
  return key;
}

}  // namespace game::overlay
