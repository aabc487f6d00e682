#pragma once

#include <functional>
#include <memory>
#include <string>

#include "pxe/PxSprite.h"

namespace game {

// A keyboard-driven picture button of the music player: a normal and a
// highlighted image that swap, a hover sound, and a confirm sound followed
// 0.2 s later by the button's action. The owner draws the two images and
// decides which button is highlighted; the button itself shows nothing and
// only keeps the highlighted image on the normal one.
class VorpexTextButton : public pxe::PxSprite {
  KIT_CLASS(VorpexTextButton)
  VorpexTextButton(int x = 0, int y = 0, const std::string& normalImage = "", const std::string& highlightImage = "",
                   double scale = 1, std::function<void()> func = nullptr, std::string label = "button");

  std::shared_ptr<pxe::PxSprite> spriteOne;
  std::shared_ptr<pxe::PxSprite> spriteTwo;
  std::string pognt;
  double trueX = 0, trueY = 0;
  std::function<void()> func;

  void highlight(bool playSound = true);
  void unHighlight();
  void select();
  void update(double elapsed) override;
  void destroy() override;
};

}  // namespace game
