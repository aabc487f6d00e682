/*
 * Shows one of two overlaid pictures by setting their alphas and runs a stored action a moment
 * after the button is confirmed. The constructor leaves the normal picture visible; highlight and
 * unHighlight each set both alphas, so repeated calls do no harm. update copies the position from
 * spriteOne to spriteTwo, so moving spriteOne carries the other along.
 */
#include "game/menus/VorpexTextButton.h"

#include "game/shell/Paths.h"
#include "pxe/PxG.h"
#include "pxe/system/PxSound.h"
#include "pxe/system/frontEnds/SoundFrontEnd.h"
#include "pxe/util/PxTimer.h"

namespace game {

KIT_BIND(VorpexTextButton, pxe::PxSprite, "game.menus.VorpexTextButton") {
  b.field("pognt", &VorpexTextButton::pognt);
  b.method("select", &VorpexTextButton::select);
  b.method("unHighlight", &VorpexTextButton::unHighlight);
}

namespace {

// The scaled width is cut to a whole pixel: a picture 125 wide at scale 0.5 asks for 62.
std::shared_ptr<pxe::PxSprite> image(double x, double y, const std::string& key, double scale) {
  auto sprite = std::make_shared<pxe::PxSprite>(x, y, Paths::image(key, "mirelok"));
  sprite->set_antialiasing(true);
  // Scaled about the centre; the position stays the unscaled picture's.
  sprite->setGraphicSize(static_cast<int>(sprite->width() * scale));
  return sprite;
}

// One-shot sounds go through the sound service, which owns them while they
// play and recycles them after.
void playOnce(const std::string& key) {
  if (pxe::PxG::sound) pxe::PxG::sound->play(Paths::sound(key, "mirelok"));
}

}  // namespace

VorpexTextButton::VorpexTextButton(int x, int y, const std::string& normalImage, const std::string& highlightImage,
                                   double scale, std::function<void()> func, std::string label)
    : pxe::PxSprite(-100, -100), pognt(std::move(label)), trueX(x), trueY(y), func(std::move(func)) {
  spriteOne = image(trueX, trueY, normalImage, scale);
  spriteTwo = image(trueX, trueY, highlightImage, scale);
  spriteTwo->set_alpha(0);
}

void VorpexTextButton::highlight(bool playSound) {
  if (playSound) playOnce("Hover");
  spriteTwo->set_alpha(1);
  spriteOne->set_alpha(0);
}

void VorpexTextButton::unHighlight() {
  spriteTwo->set_alpha(0);
  spriteOne->set_alpha(1);
}

void VorpexTextButton::select() {
  playOnce("confirm");
  // shared_from_this needs a button already owned by a shared_ptr. The timer keeps only a weak
  // reference, so a pending action does not hold the button alive.
  std::weak_ptr<VorpexTextButton> self = std::static_pointer_cast<VorpexTextButton>(shared_from_this());
  std::make_shared<pxe::PxTimer>()->start(0.2, [self](pxe::PxTimer&) {
    if (auto button = self.lock(); button && button->func) button->func();
  });
}

void VorpexTextButton::update(double elapsed) {
  pxe::PxSprite::update(elapsed);
  spriteTwo->set_x(spriteOne->x());
  spriteTwo->set_y(spriteOne->y());
}

void VorpexTextButton::destroy() {
  // A select timer still running then finds no action and does nothing.
  func = nullptr;
  pxe::PxSprite::destroy();
}

}  // namespace game
