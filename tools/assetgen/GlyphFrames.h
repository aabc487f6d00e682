#pragma once

#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "Canvas.h"
#include "GlyphPainter.h"

namespace assetgen {

// The frames of a letter atlas, each one glyph, sized and aligned for the way
// the game sets atlas text: letters of one style side by side, each as wide
// as its frame. The atlas entry's "glyphs" object holds one style per name:
//   "bold":  {"font": "bold", "size": 64, "outline": 4, "fill": "FFFFFF", "edge": "000000"}
//            frames of one height, every glyph on the same base line
//   "plain": {..., "bottom": 110}
//            frames of their glyph's height, standing on a line `bottom`
//            below the text's top with room for descenders under the base
//            line; an animation with "top" is hung from that height instead
//            (digits and signs) with its glyph on the same base line
// An animation names its character and style: {"glyph": "A", "style": "bold"}.
class GlyphFrames {
 public:
  explicit GlyphFrames(const nlohmann::json& entry);
  ~GlyphFrames();

  static bool draws(const nlohmann::json& anim) { return anim.contains("glyph"); }
  // Frame size of an animation that draws a glyph.
  std::pair<int, int> size(const nlohmann::json& anim) const;
  // Frame `index` of `count`; later frames are a shade darker, so the
  // animation's playback shows.
  void paint(Canvas& canvas, int x, int y, const nlohmann::json& anim, int index, int count) const;

 private:
  struct Style;
  struct Layout {
    const Style* style;
    Ink ink;
    int top;  // where an animation hung from a height hangs; -1 for letters
    int width = 0, height = 0, penX = 0, baseY = 0;
  };
  const Layout& layoutOf(const nlohmann::json& anim) const;

  std::map<std::string, std::unique_ptr<Style>> styles_;
  std::map<std::string, Layout> layouts_;  // by style and glyph
};

}  // namespace assetgen
