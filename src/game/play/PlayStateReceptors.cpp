#include "game/play/PlayState.h"

#include <cctype>

#include "game/play/Character.h"
#include "game/play/Note.h"
#include "game/play/StaticArrow.h"
#include "game/settings/SaveSlotData.h"
#include "game/shell/CoolUtil.h"
#include "game/shell/Paths.h"
#include "pxe/PxG.h"
#include "pxe/animation/PxAnimationController.h"
#include "pxe/graphics/frames/PxAtlasFrames.h"
#include "pxe/tweens/PxEase.h"
#include "pxe/tweens/PxTween.h"

// The two receptor rows: the opponent's (row 0) and the player's (row 1).

namespace game {

namespace {

void pixelSkin(StaticArrow& arrow, int32_t lane) {
  arrow.loadGraphic(Paths::image("tamble/pixelUI/arrows-pixels", "week6"), true, 17, 17);
  auto& anim = *arrow.animation;
  anim.add("green", {6});
  anim.add("red", {7});
  anim.add("blue", {5});
  anim.add("purplel", {4});
  anim.add("static", {lane});
  anim.add("pressed", {4 + lane, 8 + lane}, 12, false);
  anim.add("confirm", {12 + lane, 16 + lane}, 24, false);
  for (int32_t j = 0; j < 4; ++j) anim.add("dirCon" + std::to_string(j), {12 + j, 16 + j}, 24, false);
  arrow.setGraphicSize(static_cast<int>(arrow.width() * PlayState::daPixelZoom));
  arrow.updateHitbox();
  arrow.set_antialiasing(false);
}

void normalSkin(StaticArrow& arrow, int32_t lane, const std::array<std::string, 4>& suffix) {
  arrow.set_frames(Paths::getSparrowAtlas("NOTE_assets"));
  auto& anim = *arrow.animation;
  anim.addByPrefix("green", "arrowUP");
  anim.addByPrefix("blue", "arrowDOWN");
  anim.addByPrefix("purple", "arrowLEFT");
  anim.addByPrefix("red", "arrowRIGHT");
  for (int32_t j = 0; j < 4; ++j)
    anim.addByPrefix("dirCon" + std::to_string(j), CoolUtil::lowerCase(suffix[j]) + " confirm", 24, false);
  const std::string lower = CoolUtil::lowerCase(suffix[lane]);
  anim.addByPrefix("static", "arrow" + suffix[lane]);
  anim.addByPrefix("pressed", lower + " press", 24, false);
  anim.addByPrefix("confirm", lower + " confirm", 24, false);
  arrow.set_antialiasing(SaveSlotData::readBool("antialiasing"));
  arrow.setGraphicSize(static_cast<int>(arrow.width() * 0.7));
}

}  // namespace

void PlayState::generateStaticArrows(int32_t player) {
  const bool hiddenOpponent = dad && dad->curCharacter == "pallowin_mirk";
  for (int32_t i = 0; i < 4; ++i) {
    if (PlayStateChangeables::Optimize && player == 0) continue;
    auto arrow = std::make_shared<StaticArrow>(-20, strumLine->y());
    if (SONG.noteStyle() == "pixel")
      pixelSkin(*arrow, i);
    else
      normalSkin(*arrow, i, dataSuffix);
    arrow->set_x(arrow->x() + Note::swagWidth * i);
    arrow->updateHitbox();
    arrow->scrollFactor->set(0, 0);
    arrow->set_alpha(0);

    if (!isStoryMode) {
      arrow->set_y(arrow->y() - 10);
      if (!hiddenOpponent)
        pxe::PxTween::tween(arrow, {{"y", arrow->y() + 10}, {"alpha", 1}}, 1,
                            {.ease = pxe::PxEase::circOut, .startDelay = 0.5 + 0.2 * i});
    }
    arrow->ID = i;
    if (player == 0) {
      if (hiddenOpponent) arrow->set_x(arrow->x() - 700);
      arrow->set_x(arrow->x() + 15);
      cpuStrums->add(arrow);
    } else {
      playerStrums->add(arrow);
    }
    arrow->playAnim("static");
    arrow->set_x(arrow->x() + 110);
    arrow->set_x(arrow->x() + pxe::PxG::width * 0.5 * player);
    strumLineNotes->add(arrow);
  }
}

void PlayState::appearStaticArrows() {
  if (!isStoryMode) return;
  strumLineNotes->forEach([](const std::shared_ptr<StaticArrow>& arrow) { arrow->set_alpha(1); });
}

void PlayState::pressArrow(const std::shared_ptr<StaticArrow>& spr, int32_t idCheck,
                           const std::shared_ptr<Note>& daNote) {
  if (std::abs(daNote->noteData) != idCheck) return;
  if (SaveSlotData::readBool("stepMania")) {
    spr->playAnim("dirCon" + std::to_string(daNote->originColor), true);
    spr->localAngle = daNote->originAngle;
  } else {
    spr->playAnim("confirm", true);
  }
}

}  // namespace game
