#pragma once

#include <memory>

#include "game/settings/BrelEngineData.h"
#include "game/shell/MusicBeatState.h"
#include "pxe/group/PxTypedGroup.h"

namespace pxe {
class PxCamera;
class PxObject;
class PxSprite;
class PxText;
}  // namespace pxe

namespace game {

class Boyfriend;
class Character;

// A screen for arranging the play screen's head-up display: the player drags
// the "sick" rating sprite with the mouse, changes the HUD zoom with Q and E,
// resets both with R and goes back to the options with the back action. The
// position is saved as "changedHitX", "changedHitY" and "changedHit", the
// zoom as "zoom". No screen opens it; it is registered by name.
class GameplayCustomizeState : public MusicBeatState {
  KIT_CLASS(GameplayCustomizeState)
  GameplayCustomizeState();

  static constexpr double MIN_ZOOM = BrelEngineData::HUD_ZOOM.low;
  static constexpr double MAX_ZOOM = BrelEngineData::HUD_ZOOM.high;

  double defaultX, defaultY;
  std::shared_ptr<pxe::PxSprite> background, curt, front, sick;
  std::shared_ptr<pxe::PxText> text;
  std::shared_ptr<pxe::PxSprite> blackBorder;
  std::shared_ptr<Boyfriend> bf;
  std::shared_ptr<Character> dad, gf;
  std::shared_ptr<pxe::PxSprite> strumLine;
  std::shared_ptr<pxe::PxTypedGroup<pxe::PxSprite>> strumLineNotes;
  std::shared_ptr<pxe::PxTypedGroup<pxe::PxSprite>> playerStrums;
  std::shared_ptr<pxe::PxCamera> camHUD;

  void create() override;
  void update(double elapsed) override;
  void beatHit() override;
  // The four receptor arrows of one side (0 opponent, 1 player).
  void generateStaticArrows(int player);

 private:
  void buildStage();
  void buildHelpText();
  void storeHitPosition(bool chosen);
  void setZoom(double zoom);

  std::shared_ptr<pxe::PxObject> camFollow_;
};

}  // namespace game
