#pragma once

#include <memory>
#include <string>

namespace pxe {
class PxSprite;
class PxText;
}  // namespace pxe

namespace game {

// The help line of the settings screens: white outlined text on a
// half-transparent black band, both sliding up from below the screen.
class InfoLine {
 public:
  InfoLine() = delete;

  // The text, placed below the screen, fixed to the view.
  static std::shared_ptr<pxe::PxText> makeText(const std::string& text, int size = 8);
  // The band behind a text made by makeText, far wider and taller than it.
  static std::shared_ptr<pxe::PxSprite> makeBand(pxe::PxText& text);
  // Both rise to 18 pixels above the bottom edge over two seconds.
  static void slideUp(const std::shared_ptr<pxe::PxText>& text, const std::shared_ptr<pxe::PxSprite>& band);
};

}  // namespace game
