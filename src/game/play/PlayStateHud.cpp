/*
 * Builds the play state's on-screen display in one pass and then hands its members to the HUD
 * camera. The health-bar picture is placed first, because the bar, the score line, the labels and,
 * through the bar, the icons take their positions from it. Downscroll moves the whole group to the
 * top of the screen. buildHud has to run before giveHudCameras, which dereferences what it
 * created.
 */
#include "game/play/PlayState.h"

#include "game/play/Character.h"
#include "game/play/DialogueBox.h"
#include "game/play/HealthIcon.h"
#include "game/settings/SaveSlotData.h"
#include "game/shell/CoolUtil.h"
#include "game/shell/Main.h"
#include "game/shell/Paths.h"
#include "pxe/PxCamera.h"
#include "pxe/PxG.h"
#include "pxe/text/PxText.h"
#include "pxe/text/PxTextBorderStyle.h"
#include "pxe/ui/PxBar.h"

// The heads-up display: the health-bar picture with the (hidden) bar, the
// band and text of the score, the replay and bot-play labels and the icons.

namespace game {

namespace {

std::shared_ptr<pxe::PxText> hudText(double x, double y, const std::string& text, int size, int formatSize,
                                     const std::string& alignment) {
  auto t = std::make_shared<pxe::PxText>(x, y, 0, text, size);
  t->setFormat(Paths::font("vcr.ttf"), formatSize, 0xFFFFFFFF, alignment, pxe::PxTextBorderStyle::OUTLINE,
               0xFF000000);
  t->scrollFactor->set(0, 0);
  return t;
}

// A label over the health bar ("REPLAY", "BOTPLAY").
std::shared_ptr<pxe::PxText> label(const pxe::PxSprite& bar, const std::string& text) {
  // The label keeps 100 pixels toward the middle of the screen. In downscroll the bar is at 50 and
  // the label at 150; on a 720-high screen the upscroll bar is at 612 and the label at 512.
  const double y = PlayStateChangeables::useDownscroll ? bar.y() + 100 : bar.y() - 100;
  auto t = hudText(bar.x() + bar.width() / 2 - 75, y, text, 20, 42, "right");
  t->set_borderSize(4);
  t->set_borderQuality(2);
  return t;
}

// The bar's empty and fill colours by the opponent, when the "colour"
// setting asks for them; none keeps the bar's own.
std::optional<std::pair<uint32_t, uint32_t>> healthColours(const std::string& opponent) {
  // With the setting off the opponent is not looked at and the pair is red and green. The empty
  // result needs the setting on and an opponent that neither test below names.
  if (!SaveSlotData::readBool("colour")) return std::pair<uint32_t, uint32_t>{0xFFFF0000, 0xFF66FF33};
  if (opponent == "mirelok" || opponent == "mirelokH" || opponent == "mirelokplayer" || opponent == "mireloksmall")
    return std::pair<uint32_t, uint32_t>{0xFFFF0000, 0xFF13B0D1};
  if (opponent == "gf" || opponent == "gf-dark") return std::pair<uint32_t, uint32_t>{0xFFFF0000, 0xFF0097C4};
  return std::nullopt;
}

}  // namespace

void PlayState::buildHud() {
  const bool down = PlayStateChangeables::useDownscroll;
  healthBarBG = std::make_shared<pxe::PxSprite>(0, pxe::PxG::height * 0.85, Paths::image("healthBarLayer"));
  if (down) healthBarBG->set_y(50);
  healthBarBG->screenCenter(pxe::PxAxes::X);
  healthBarBG->scrollFactor->set(0, 0);
  add(healthBarBG);

  // The bar sits 4 pixels inside its picture on each side, hence 8 less in width and height. It
  // follows this state's "health" from 0 to 2, and shared_from_this needs the state to be owned by
  // a shared_ptr already, so this cannot run from the constructor.
  healthBar = std::make_shared<pxe::PxBar>(
      healthBarBG->x() + 4, healthBarBG->y() + 4, pxe::PxBarFillDirection::RIGHT_TO_LEFT,
      static_cast<int>(healthBarBG->width() - 8), static_cast<int>(healthBarBG->height() - 8),
      std::static_pointer_cast<kit::Object>(shared_from_this()), "health", 0, 2);
  healthBar->scrollFactor->set(0, 0);
  healthBar->set_visible(false);
  if (auto colours = healthColours(SONG.player2())) healthBar->createFilledBar(colours->first, colours->second);
  add(healthBar);

  const std::string difficulty = CoolUtil::difficultyFromInt(storyDifficulty).value_or("null");
  brelEngineWatermark = hudText(4, healthBarBG->y() + 50,
                                SONG.song() + " - " + difficulty + (Main::watermarks ? " | BQE " : ""), 16, 16,
                                "right");
  if (down) brelEngineWatermark->set_y(pxe::PxG::height * 0.9 + 45);

  scoreBand = std::make_shared<pxe::PxSprite>(-1000, 0);
  scoreBand->makeGraphic(pxe::PxG::width * 7, 30, 0xFF000000);
  scoreBand->set_alpha(0.5);
  add(scoreBand);
  // The fixed heights put the 30-pixel band behind the score text: in downscroll the text is at 50
  // + 50 = 100, inside 95 to 125, and on a 720-high screen at 612 + 50 = 662, inside 655 to 685.
  scoreBand->set_y(down ? 95 : 655);

  scoreTxt = hudText(pxe::PxG::width * 0.5 - 335, healthBarBG->y() + 50, "", 20, 16, "center");
  scoreTxt->screenCenter(pxe::PxAxes::X);
  originalX = scoreTxt->x();
  add(scoreTxt);
  // The first fill of the score line counts no judgement, so a song of
  // perfect hits can still reach 100 %.
  updateAccuracy();
  // updateAccuracy has just counted one judgement. Left at 1, a first "sick" hit worth 1 would
  // show 1 / 2, or 50 %.
  totalPlayed = 0;

  replayTxt = label(*healthBarBG, "REPLAY");
  if (loadRep) add(replayTxt);
  botPlayState = label(*healthBarBG, "BOTPLAY");
  // A replay takes precedence, so the two labels are not added together.
  if (PlayStateChangeables::botPlay && !loadRep) add(botPlayState);

  iconP1 = std::make_shared<HealthIcon>(boyfriend->curCharacter, true);
  iconP1->set_y(healthBar->y() - iconP1->height() / 2 + 10);
  add(iconP1);
  iconP2 = std::make_shared<HealthIcon>(dad->curCharacter, false);
  iconP2->set_y(healthBar->y() - iconP2->height() / 2 + 10);
  add(iconP2);
}

void PlayState::giveHudCameras() {
  auto hud = std::make_shared<pxe::PxCameraList>(pxe::PxCameraList{camHUD});
  for (const std::shared_ptr<pxe::PxBasic>& member : std::initializer_list<std::shared_ptr<pxe::PxBasic>>{
           strumLineNotes, notes, healthBar, healthBarBG, scoreBand, iconP1, iconP2, scoreTxt})
    member->set_cameras(hud);
  if (doof) doof->set_cameras(hud);
  if (loadRep) replayTxt->set_cameras(hud);
}

}  // namespace game
