#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Canvas.h"

namespace assetgen {

// Font files of the system, most wanted first (scripts/setup installs them).
extern const std::vector<std::string> kBoldFonts;
extern const std::vector<std::string> kPlainFonts;

// A coverage picture: 0 (clear) to 255 (fully covered) per pixel.
struct Mask {
  int width = 0, height = 0;
  std::vector<uint8_t> values;

  Mask() = default;
  Mask(int w, int h) : width(w), height(h), values(static_cast<size_t>(w) * h) {}
  uint8_t at(int x, int y) const {
    return x < 0 || y < 0 || x >= width || y >= height ? 0 : values[static_cast<size_t>(y) * width + x];
  }
};

// Rendered text relative to its pen: the mask's top-left corner lies `left`
// pixels right of the pen and `top` pixels above the base line.
struct Ink {
  Mask mask;
  int left = 0, top = 0;
  int advance = 0;
  int bottom() const { return mask.height - top; }  // pixels below the base line
};

// Text drawn from one of the system's font files through FreeType, so that
// placeholder letters and words read as type, not as labelled boxes.
class Font {
 public:
  // Opens the first of the files that exists; throws std::runtime_error
  // naming them all when none does. Pixelated fonts render without
  // anti-aliasing, for the pixel-art pictures.
  Font(const std::vector<std::string>& files, int pixelSize, bool pixelated = false);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // One line of text, kerned; an empty mask for text without ink.
  Ink text(const std::string& line) const;
  // The font's descent below the base line at this size, in whole pixels.
  int descent() const;

 private:
  struct Face;
  std::unique_ptr<Face> face_;
  bool pixelated_;
};

// The mask grown by `radius` pixels in every direction (a round pen), as
// large as the original plus the radius on each side; hard edges leave no
// partly covered pixels.
Mask grown(const Mask& mask, int radius, bool hardEdges = false);

// Paints the mask's coverage in a colour over what the canvas holds, with its
// top-left corner at (x, y).
void paintMask(Canvas& canvas, const Mask& mask, int x, int y, Rgba colour);

// Ink in `fill` with an outline of `radius` pixels in `edge`, its pen at
// (penX, baseY).
void paintOutlined(Canvas& canvas, const Ink& ink, int penX, int baseY, Rgba fill, Rgba edge, int radius,
                   bool hardEdges = false);

// A word centred in a box at the largest size whose outlined ink fits, for
// pictures that show what they say. Returns the pixel size used (0 when even
// the smallest does not fit).
int paintWord(Canvas& canvas, int x, int y, int w, int h, const std::string& word,
              const std::vector<std::string>& fontFiles, Rgba fill, Rgba edge, bool pixelated);

}  // namespace assetgen
