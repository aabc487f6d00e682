#include "GlyphFrames.h"

#include <algorithm>
#include <stdexcept>

namespace assetgen {

struct GlyphFrames::Style {
  std::unique_ptr<Font> font;
  int size = 0, outline = 0, gap = 0;
  Rgba fill, edge;
  int bottom = -1;  // the line plain letters stand on; -1: one height for all
  // Shared by every frame of the style: base line and height (one-height
  // styles), or room under the base line (standing styles).
  int baseY = 0, height = 0, below = 0;
};

namespace {

Rgba colourNamed(const nlohmann::json& style, const char* key, uint32_t fallback) {
  return rgb(style.contains(key) ? static_cast<uint32_t>(std::stoul(style.at(key).get<std::string>(), nullptr, 16))
                                 : fallback);
}

std::string keyOf(const nlohmann::json& anim) {
  return anim.at("style").get<std::string>() + "\n" + anim.at("glyph").get<std::string>() + "\n" +
         std::to_string(anim.value("top", -1));
}

}  // namespace

GlyphFrames::GlyphFrames(const nlohmann::json& entry) {
  if (!entry.contains("glyphs")) return;
  for (const auto& [name, s] : entry.at("glyphs").items()) {
    auto style = std::make_unique<Style>();
    style->size = s.at("size");
    style->outline = s.value("outline", 0);
    style->gap = std::max(2, style->size / 16);
    style->fill = colourNamed(s, "fill", 0xFFFFFF);
    style->edge = colourNamed(s, "edge", 0x000000);
    style->bottom = s.value("bottom", -1);
    style->font = std::make_unique<Font>(s.value("font", "bold") == "bold" ? kBoldFonts : kPlainFonts, style->size);
    styles_[name] = std::move(style);
  }
  // Every glyph of a style is measured first: the shared base line depends
  // on the tallest and deepest of them.
  std::map<std::string, std::pair<int, int>> reach;  // style -> (above, below) the base line
  for (const auto& anim : entry.at("anims")) {
    if (!draws(anim)) continue;
    const std::string styleName = anim.at("style");
    auto it = styles_.find(styleName);
    if (it == styles_.end()) throw std::runtime_error("no glyph style \"" + styleName + "\"");
    const Style& style = *it->second;
    Layout layout{&style, style.font->text(anim.at("glyph").get<std::string>()), anim.value("top", -1)};
    auto& [above, below] = reach[styleName];
    if (!anim.contains("top") && layout.ink.mask.width > 0) {
      above = std::max(above, layout.ink.top);
      below = std::max(below, layout.ink.bottom());
    }
    layouts_.emplace(keyOf(anim), std::move(layout));
  }
  for (auto& [name, style] : styles_) {
    const auto [above, below] = reach[name];
    const int pad = style->outline + 1;
    style->below = std::max(style->font->descent(), below) + pad;
    style->baseY = above + pad;
    style->height = style->baseY + style->below;
  }
  for (auto& entry : layouts_) {
    Layout& l = entry.second;
    const Style& s = *l.style;
    const Ink& ink = l.ink;
    const int pad = s.outline + 1;
    if (ink.mask.width == 0) {
      // A blank: as wide as the font sets it, with nothing to show.
      l.width = std::max(1, ink.advance);
      l.height = std::max(1, s.size / 2);
      continue;
    }
    l.width = ink.mask.width + 2 * s.outline + s.gap;
    l.penX = s.outline + s.gap / 2 - ink.left;
    if (s.bottom < 0) {
      l.baseY = s.baseY;
      l.height = s.height;
    } else if (l.top < 0) {
      l.baseY = ink.top + pad;
      l.height = l.baseY + s.below;
    } else {
      // Hung from `top`: the glyph sits on the letters' base line when it
      // fits below that height, else right under the frame's top.
      l.baseY = std::max(s.bottom - s.below - l.top, ink.top + pad);
      l.height = l.baseY + std::max(0, ink.bottom()) + pad;
    }
  }
}

GlyphFrames::~GlyphFrames() = default;

const GlyphFrames::Layout& GlyphFrames::layoutOf(const nlohmann::json& anim) const { return layouts_.at(keyOf(anim)); }

std::pair<int, int> GlyphFrames::size(const nlohmann::json& anim) const {
  const Layout& l = layoutOf(anim);
  return {l.width, l.height};
}

void GlyphFrames::paint(Canvas& canvas, int x, int y, const nlohmann::json& anim, int index, int count) const {
  const Layout& l = layoutOf(anim);
  if (l.ink.mask.width == 0) return;
  const float dim = count > 1 ? 1.0f - 0.08f * static_cast<float>(index) / static_cast<float>(count - 1) : 1.0f;
  paintOutlined(canvas, l.ink, x + l.penX, y + l.baseY, shade(l.style->fill, dim), l.style->edge, l.style->outline);
}

}  // namespace assetgen
