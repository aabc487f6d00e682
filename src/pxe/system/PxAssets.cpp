#include "pxe/system/PxAssets.h"

#include <filesystem>
#include <mutex>
#include <optional>

#include "platform/assets/Assets.h"
#include "platform/gfx/Graphics.h"
#include "platform/text/FontRegistry.h"

namespace pxe {

const std::array<PxAssets::LogoPart, 5>& PxAssets::logoParts() {
  static const std::array<LogoPart, 5> parts{{
      {0x00B922, {{50, 13}, {51, 13}, {87, 50}, {87, 51}, {51, 87}, {50, 87}, {13, 51}, {13, 50}, {50, 13}}},
      {0xFFC132, {{0, 0}, {25, 0}, {50, 13}, {13, 50}, {0, 25}, {0, 0}}},
      {0xF5274E, {{100, 0}, {75, 0}, {51, 13}, {87, 50}, {100, 25}, {100, 0}}},
      {0x3641FF, {{0, 100}, {25, 100}, {50, 87}, {13, 51}, {0, 75}, {0, 100}}},
      {0x04CDFB, {{100, 100}, {75, 100}, {51, 87}, {87, 51}, {100, 75}, {100, 100}}},
  }};
  return parts;
}

void PxAssets::drawLogoPart(kit::Graphics& g, int index, double dx, double dy) {
  const LogoPart& part = logoParts().at(static_cast<size_t>(index));
  // Every part is convex, so a fan of triangles from its first corner fills it.
  std::vector<double> vertices;
  for (auto [x, y] : part.points) {
    vertices.push_back(x + dx);
    vertices.push_back(y + dy);
  }
  std::vector<int> fan;
  for (int i = 1; i + 1 < static_cast<int>(part.points.size()); ++i) fan.insert(fan.end(), {0, i, i + 1});
  g.beginFill(part.color, 1);
  g.drawTriangles(vertices, fan);
  g.endFill();
}

void PxAssets::drawLogo(kit::Graphics& g) {
  for (int i = 0; i < static_cast<int>(logoParts().size()); ++i) drawLogoPart(g, i);
}

void PxAssets::registerFonts() {
  // A font file found missing is looked for again only under another root,
  // so that it is reported once, not at every text made; a font that was
  // there and is no longer registered (the registry emptied) is read again.
  static std::mutex mutex;
  static std::optional<std::filesystem::path> missingUnder;
  std::lock_guard lock(mutex);
  const std::filesystem::path& root = kit::Assets::root();
  const bool lookedHere = missingUnder == root;
  for (auto [id, family] : {std::pair{"pxe/fonts/pxepixel.ttf", FONT_DEFAULT},
                            std::pair{"pxe/fonts/monsterrat.ttf", FONT_DEBUGGER}}) {
    if (kit::FontRegistry::findFamily(family) || lookedHere) continue;
    if (!kit::FontRegistry::registerFont(id, family)) missingUnder = root;
  }
  if (kit::FontRegistry::defaultFamily().empty()) kit::FontRegistry::setDefaultFamily(FONT_DEFAULT);
}

kit::TextFormat PxAssets::defaultFontFormat(double size, uint32_t color) {
  registerFonts();
  kit::TextFormat format;
  format.font = FONT_DEFAULT;
  format.size = size;
  format.color = color;
  return format;
}

}  // namespace pxe
