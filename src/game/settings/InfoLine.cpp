/*
 * Builds the help text and its band below the bottom edge, then tweens both up with the same
 * target, duration and easing so they move as one.
 */
#include "game/settings/InfoLine.h"

#include "pxe/PxG.h"
#include "pxe/PxSprite.h"
#include "pxe/math/PxPoint.h"
#include "pxe/text/PxText.h"
#include "pxe/tweens/PxEase.h"
#include "pxe/tweens/PxTween.h"

namespace game {

namespace {
double belowTheScreen() { return pxe::PxG::height + 40; }
}  // namespace

std::shared_ptr<pxe::PxText> InfoLine::makeText(const std::string& text, int size) {
  // A field width of 0 lets the text set its own width, which makeBand then measures.
  auto line = std::make_shared<pxe::PxText>(5, belowTheScreen(), 0, text, size);
  line->scrollFactor->set(0, 0);
  line->setFormat("VCR OSD Mono", 16, 0xFFFFFFFF, "left", pxe::PxTextBorderStyle::OUTLINE, 0xFF000000);
  return line;
}

std::shared_ptr<pxe::PxSprite> InfoLine::makeBand(pxe::PxText& text) {
  auto band = std::make_shared<pxe::PxSprite>(-30, belowTheScreen());
  // A text 300 pixels wide gets a 1200-pixel band, reaching from x = -30 to 1170.
  band->makeGraphic(static_cast<int>(text.width() + 900), static_cast<int>(text.height() + 600), 0xFF000000);
  band->set_alpha(0.5);
  return band;
}

void InfoLine::slideUp(const std::shared_ptr<pxe::PxText>& text, const std::shared_ptr<pxe::PxSprite>& band) {
  pxe::TweenOptions slide;
  // This easing overshoots its target; the band's extra height keeps its lower edge off the screen
  // meanwhile.
  slide.ease = pxe::PxEase::elasticInOut;
  const double top = pxe::PxG::height - 18.0;
  pxe::PxTween::tween(text, {{"y", top}}, 2, slide);
  pxe::PxTween::tween(band, {{"y", top}}, 2, slide);
}

}  // namespace game
