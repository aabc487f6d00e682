#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

struct Rgba {
  uint8_t r = 0, g = 0, b = 0, a = 255;
};

// A colour from a name: same name, same colour, readable under white text.
Rgba colourOf(const std::string& name);
Rgba shade(Rgba c, float factor);  // factor < 1 darkens, > 1 lightens
Rgba rgb(uint32_t hex);

// An RGBA picture with the few drawing operations placeholders need. Text is
// drawn with stb's built-in segment font, so generation needs no font file.
class Canvas {
 public:
  Canvas(int width, int height, Rgba fill = {0, 0, 0, 0});

  int width() const { return width_; }
  int height() const { return height_; }
  Rgba at(int x, int y) const;
  void set(int x, int y, Rgba c);
  // Paints a colour over what is there, weighted by a coverage of 0 to 255
  // (source over); outside the picture nothing happens.
  void blend(int x, int y, Rgba c, uint8_t coverage);

  // Paints a colour over the pixel where a shape's signed distance (negative
  // inside, in pixels, at the pixel's centre) is below `limit`: edges get
  // partial coverage, or none with hard edges.
  void blendInside(int x, int y, double distance, double limit, Rgba c, bool hardEdges = false);

  // Rectangles are clipped to the picture; colours replace what is there.
  void fillRect(int x, int y, int w, int h, Rgba c);
  void outline(int x, int y, int w, int h, int thickness, Rgba c);
  // Text at a whole-number scale, white with a dark shadow, clipped to the
  // given box; lines split at "\n".
  void text(int x, int y, const std::string& s, int scale, Rgba c = {255, 255, 255, 255});
  // Text centred in the box at the largest scale that fits (capped); nothing
  // when even scale 1 does not fit.
  void label(int x, int y, int w, int h, const std::string& s, int maxScale = 8);

  static int textWidth(const std::string& s, int scale);
  static int textHeight(const std::string& s, int scale);

  // RGBA, or RGB (alpha dropped) for pictures that must carry no alpha.
  std::vector<uint8_t> png(bool withAlpha = true) const;

 private:
  int width_;
  int height_;
  std::vector<uint8_t> pixels_;
};

}  // namespace assetgen
