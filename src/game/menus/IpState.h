#pragma once

#include "game/shell/MusicBeatState.h"

namespace pxe {
class PxSprite;
class PxText;
}  // namespace pxe

namespace game {

// The scare screen that sometimes follows the title: the music pauses and
// the address-like string the title screen drew for this save shows in red
// under an animated sprite. It is made of random numbers: nothing is looked
// up. Accept leads to the flashing-lights warning or the main menu.
class IpState : public MusicBeatState {
  KIT_CLASS(IpState)
  explicit IpState(std::shared_ptr<pxe::TransitionData> transIn = nullptr,
                   std::shared_ptr<pxe::TransitionData> transOut = nullptr);

  std::shared_ptr<pxe::PxSprite> eyesmirk;
  std::shared_ptr<pxe::PxSprite> iknowurip;
  std::shared_ptr<pxe::PxText> ip;

  void create() override;
  void update(double elapsed) override;
};

}  // namespace game
