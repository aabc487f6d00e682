// The main menu's sword selector: the character rolled at each visit, its
// sprite and theme, the sword's intro, and the mouse on the sword.
#include <algorithm>

#include "game/chart/Conductor.h"
#include "game/menus/Eased.h"
#include "game/menus/MenuInput.h"
#include "game/menus/MainMenuState.h"
#include "game/settings/SaveSlotData.h"
#include "game/shell/Paths.h"
#include "pxe/PxG.h"
#include "pxe/PxSprite.h"
#include "pxe/animation/PxAnimation.h"
#include "pxe/animation/PxAnimationController.h"
#include "pxe/graphics/frames/PxAtlasFrames.h"
#include "pxe/input/PxMouse.h"
#include "pxe/input/mouse/PxMouseButton.h"
#include "pxe/math/PxRandom.h"
#include "pxe/system/PxSound.h"
#include "pxe/system/frontEnds/SoundFrontEnd.h"
#include "pxe/tweens/PxEase.h"
#include "pxe/tweens/PxTween.h"
#include "pxe/util/PxTimer.h"

namespace game {

namespace {

// The last picture of the sword's intro, when the character shows.
constexpr int SWORD_FRAME = 29;

// Both ends belong to the range, so neighbouring rows that share a bound both match it.
struct Range {
  double from, to;
  const char* show;
};

// Every range that holds g overwrites the pick, so on a shared bound the
// later row wins.
std::string pick(double g, const std::vector<Range>& ranges, const char* fallback) {
  // The fallback stands for a roll outside every range, including the thin gaps between
  // whole-number bounds: in table A 3699.5 lies between 3699 and 3700, so it gives "mirelok".
  std::string show = fallback;
  for (const auto& range : ranges)
    if (g >= range.from && g <= range.to) show = range.show;
  return show;
}

// Upper end for a table's last row, far above the highest roll asked for (12500), so that row is
// open-ended.
constexpr double ABOVE = 1e300;

// Whether the intro, moving from atlas picture `last` (-1: none seen yet) to
// `now`, showed picture 29 or passed over it: a frame longer than a picture
// may carry the loop past it. An intro without that picture never gets there.
bool reachedSwordFrame(const pxe::PxAnimation* intro, int last, int now) {
  if (now == SWORD_FRAME) return true;
  if (!intro || !intro->frames ||
      std::find(intro->frames->begin(), intro->frames->end(), SWORD_FRAME) == intro->frames->end())
    return false;
  // Covers the skipped picture: 27 then 31 jumped over it, and 28 then 3 means the loop wrapped
  // past it. With `last` at -1 there is nothing to compare, so only an exact hit counts.
  return last >= 0 && last < SWORD_FRAME && (now > SWORD_FRAME || now < last);
}

}  // namespace

// The first column is the key that rollSword's picks are looked up by, so its spelling must match
// the range tables. Only "yorvane" does not loop, and armSwordIntro waits for that animation to
// finish.
const std::vector<MainMenuState::SwordCharacter> MainMenuState::SWORD_CHARACTERS = {
    {"harbek engineer", "swordharbek", "swordharbek", true, -213, -645, "nexus_engi"},
    {"mirelok", "swordmirk", "swordmirk", true, -213, -645, "nexus_mirelok"},
    {"boyfriend", "swordbf", "swordbf", true, -213, -645, "nexus_bf"},
    {"yorvane", "swordbreak", "swordanim_break", false, -493, -1083, "nexus_yorvane"},
    {"trelgo", "swordtrelgo", "swordtrelgo", true, -213, -645, "nexus_trelgo"},
    {"dorv", "sworddorv", "sworddorv", true, -213, -645, "nexus_dorv"},
    {"pellian", "swordpellian", "swordpellian", true, -213, -645, "nexus_pellian"},
    {"grib", "swordgribby", "swordgribby", true, -213, -645, "nexus_gribby"},
    {"griblet", "swordgriblet", "swordgriblet", true, -213, -645, "nexus_gribby"},
    {"vorpex", "swordvorpex", "swordvorpex", true, -213, -645, "nexus_vorpex"},
};

// Rolls below 2500 match no row and give "mirelok". A roll of 9000 gives "vorpex" with `week2` set
// and "boyfriend" without it, where one wide row covers both spans.
std::string MainMenuState::rollTableA(double g, bool week2) {
  std::vector<Range> ranges = {{2500, 3699, "dorv"},
                               {3700, 4899, "pellian"},
                               {4900, 6099, "trelgo"},
                               {6100, 7299, "harbek engineer"}};
  if (week2) {
    ranges.push_back({7300, 8499, "boyfriend"});
    ranges.push_back({8500, 9699, "vorpex"});
  } else {
    ranges.push_back({7300, 9699, "boyfriend"});
  }
  // Has to come after the rows above: 9699 also ends the row before it, and the later row takes
  // the shared bound, so exactly 9699 gives "grib".
  ranges.push_back({9699, 9949, "grib"});
  ranges.push_back({9950, ABOVE, "griblet"});
  return pick(g, ranges, "mirelok");
}

// Rolls below 3200 give "yorvane". The shared bounds go to the later row: 5000 gives "mirelok" and
// 12199 gives "grib".
std::string MainMenuState::rollTableB(double g) {
  return pick(g,
              {{3200, 5000, "dorv"},
               {5000, 6199, "mirelok"},
               {6200, 7399, "pellian"},
               {7400, 8599, "trelgo"},
               {8600, 9799, "harbek engineer"},
               {9800, 10999, "boyfriend"},
               {11000, 12199, "vorpex"},
               {12199, 12449, "grib"},
               {12450, ABOVE, "griblet"}},
              "yorvane");
}

// The pointer leads into the static table, so callers don't own it; an unknown name gives null.
const MainMenuState::SwordCharacter* MainMenuState::swordCharacter(const std::string& show) {
  for (const auto& row : SWORD_CHARACTERS)
    if (show == row.show) return &row;
  return nullptr;
}

// Runs before makeShower, armSwordIntro and makeSwordOutlineAndHitbox, which all read `show`.
// Stopping the music here lets makeShower start the rolled character's theme, since it leaves
// music that is still playing alone.
void MainMenuState::rollSword() {
  if (pxe::PxG::sound && pxe::PxG::sound->music) pxe::PxG::sound->music->stop();
  const bool yorvane = SaveSlotData::readBool("yorvaneUnlocked");
  if (!yorvane) {
    show = rollTableA(pxe::PxG::random->float_(0, 10000), SaveSlotData::readBool("week2"));
  } else if (!SaveSlotData::readBool("swordUnlocked")) {
    // The first visit after the hidden song was won shows the sword breaking.
    show = "yorvane";
    // Set as soon as the breaking sword is picked, so the next roll goes to table B, where
    // "yorvane" is one result among several.
    SaveSlotData::set("swordUnlocked", true);
  } else {
    show = rollTableB(pxe::PxG::random->float_(0, 12500));
  }
  characterMusic = show;
}

void MainMenuState::makeShower() {
  shower = std::make_shared<pxe::PxSprite>(200, 280);
  Conductor::changeBPM(165);
  if (const SwordCharacter* row = swordCharacter(show)) {
    shower->set_frames(Paths::getSparrowAtlas(std::string("menuu/char/") + row->atlas, "mirelok"));
    shower->animation->addByPrefix("idle", row->prefix, 24, row->loops);
    shower->set_x(row->x);
    shower->set_y(row->y);
    auto music = pxe::PxG::sound ? pxe::PxG::sound->music : nullptr;
    // The theme starts at volume 0, so it is silent until something raises it.
    if ((!music || !music->playing()) && pxe::PxG::sound)
      pxe::PxG::sound->playMusic(Paths::music(row->music, "mirelok"), 0);
    shower->setGraphicSize(static_cast<int>(shower->width() * 0.67));
    // All but invisible until armSwordIntro sets or tweens the alpha to 1.
    shower->set_alpha(1e-12);
  }
  shower->set_antialiasing(true);
}

// Needs the shower, swordappear and sword_cracks sprites to exist already. Both paths end by
// setting isSwordAppeared, which updateSwordMouse waits for. The callbacks hold the menu weakly,
// so they neither keep it alive nor touch it once it is gone.
void MainMenuState::armSwordIntro() {
  auto self = weakSelf();
  if (show == "yorvane") {
    shower->animation->play("idle");
    swordappear->kill();
    shower->set_alpha(1);
    // The breaking animation replaces the intro, so the sword counts as appeared only when that
    // animation has played to its end.
    shower->animation->finishCallback = [self](const std::string&) {
      if (auto menu = self.lock()) menu->isSwordAppeared = true;
    };
    return;
  }
  // Polled once a frame until the intro reaches its picture 29.
  auto lastFrame = std::make_shared<int>(-1);
  // The callback shares ownership of lastFrame, so the last picture seen survives from one poll to
  // the next after this function has returned.
  std::make_shared<pxe::PxTimer>()->start(0.001, [self, lastFrame](pxe::PxTimer& timer) {
    auto menu = self.lock();
    // Returning without a reset ends the polling once the menu is gone.
    if (!menu) return;
    const auto& intro = *menu->swordappear->animation;
    const int frame = intro.frameIndex();
    const bool reached = reachedSwordFrame(intro.curAnim().get(), *lastFrame, frame);
    *lastFrame = frame;
    if (!reached) {
      timer.reset(0.001);
      return;
    }
    if (SaveSlotData::readBool("peltriskUnlocked")) pxe::PxTween::tween(menu->sword_cracks, {{"alpha", 1}}, 0.41);
    menu->shower->animation->play("idle");
    // The mouse stays ignored during this 0.41 second fade, because isSwordAppeared is set only
    // when the tween completes.
    pxe::PxTween::tween(menu->shower, {{"alpha", 1}}, 0.41,
                        eased(pxe::PxEase::quadInOut, [self](pxe::PxTween&) {
                               if (auto m = self.lock()) {
                                 m->swordappear->kill();
                                 m->isSwordAppeared = true;
                               }
                             }));
  });
}

void MainMenuState::makeSwordOutlineAndHitbox() {
  // The exploded outline also serves other characters while "peltriskUnlocked" is unset; the
  // hitbox below depends on `show` alone.
  const bool broken = show == "yorvane" || !SaveSlotData::readBool("peltriskUnlocked");
  swordline = broken ? std::make_shared<pxe::PxSprite>(
                           -381, -770, Paths::image("menuu/sword_selection_outline_exploded", "mirelok"))
                     : std::make_shared<pxe::PxSprite>(-203, -635,
                                                       Paths::image("menuu/sword_selection_outline", "mirelok"));
  // Same 0.67 factor as the character sprite, cut to whole pixels: a width of 610 becomes 408.
  swordline->setGraphicSize(static_cast<int>(swordline->width() * 0.67));
  swordline->set_antialiasing(true);
  swordline->set_alpha(0);
  // The yorvane box spans x from -176 to 165, the other from -126 to 115; top and height are the
  // same.
  swordHitbox = show == "yorvane" ? std::make_shared<pxe::PxObject>(-176, -657, 341, 1273)
                                  : std::make_shared<pxe::PxObject>(-126, -657, 241, 1273);
}

void MainMenuState::updateSwordMouse() {
  auto mouse = pxe::PxG::mouse();
  if (!mouse) return;
  // Until all three hold, clicks on the sword do nothing and the outline stays hidden.
  const bool active = SaveSlotData::readBool("peltriskUnlocked") && isSwordAppeared && !inCutscene;
  if (active && mouse->_leftButton && mouse->_leftButton->justPressed() && mouse->overlaps(swordHitbox.get())) {
    MenuInput::playSound("confirmMenu");
    playStory(3);
  }
  if (active && mouse->overlaps(swordHitbox.get())) {
    // The outline's alpha doubles as the hover state: 0 means the mouse was not on the sword at
    // the last call, so the sound plays once on entry and not on every frame.
    if (swordline->alpha() == 0) MenuInput::playSound("scrollMenu");
    swordline->set_alpha(1);
  } else {
    swordline->set_alpha(0);
  }
}

}  // namespace game
