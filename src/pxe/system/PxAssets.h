#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/text/TextFormat.h"

namespace kit {
class Graphics;
}

namespace pxe {

// The engine's own font names and its logo in vectors.
class PxAssets {
 public:
  PxAssets() = delete;

  static constexpr const char* FONT_DEFAULT = "Pxe Pixel Small";
  static constexpr const char* FONT_DEBUGGER = "Monsterrat";

  // One coloured polygon of the logo, in the logo's 100 x 100 square.
  struct LogoPart {
    uint32_t color;
    std::vector<std::pair<double, double>> points;
  };
  // Centre, top left, top right, bottom left, bottom right.
  static const std::array<LogoPart, 5>& logoParts();

  // The five-part engine logo in a 100 x 100 square.
  static void drawLogo(kit::Graphics& graphics);
  // One part, moved by (dx, dy).
  static void drawLogoPart(kit::Graphics& graphics, int index, double dx = 0, double dy = 0);

  // Registers the engine's fonts from the asset tree under their family
  // names, unless those families are known already. A missing font file is
  // reported once for each asset root it was looked for under, and text
  // falls back to the default.
  static void registerFonts();
  // A text format in the default font (registered first when needed).
  static kit::TextFormat defaultFontFormat(double size, uint32_t color);
};

}  // namespace pxe
