/*
 * Renders a line of text into a coverage mask with FreeType and paints that mask, with an optional
 * outline, onto a canvas. A Font opens its face once; text() then draws glyph after glyph through
 * that face and merges them into one Ink. paintWord picks a size by rendering at several sizes and
 * hands the fitting Ink to paintOutlined, which paints the mask from grown() first and the letters
 * over it. Glyph tops count upwards from the base line while mask and canvas rows count downwards,
 * hence the subtractions of `top`.
 */
#include "GlyphPainter.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <ft2build.h>
#include <stdexcept>
#include FT_FREETYPE_H

namespace assetgen {

const std::vector<std::string> kBoldFonts{"/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf",
                                          "/usr/share/fonts/opentype/freefont/FreeSansBold.otf",
                                          "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"};
const std::vector<std::string> kPlainFonts{"/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
                                           "/usr/share/fonts/opentype/freefont/FreeSans.otf",
                                           "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};

namespace {

// Integer division: size 64 gives 4, and sizes below 28 give 1.
int outlineFor(int size, bool pixelated) { return pixelated ? 1 : std::max(1, size / 14); }

// Decodes UTF-8 leniently: a broken sequence reads as '?'.
std::vector<char32_t> codePoints(const std::string& s) {
  std::vector<char32_t> out;
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits tell how many bytes follow: 110 one, 1110 two, 11110 three. A
    // stray continuation byte (10...) gives -1.
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    // Only one byte is skipped, so a three-byte character cut off after two bytes at the end of
    // the text gives two '?'.
    if (extra < 0 || i + extra >= s.size()) {
      out.push_back('?');
      ++i;
      continue;
    }
    // The mask keeps the lead byte's payload bits: for C3 A9, C3 & 1F is 3, and 3 << 6 | 29 (hex)
    // gives E9.
    char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out.push_back(cp);
    i += extra + 1;
  }
  return out;
}

}  // namespace

struct Font::Face {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  // The face goes first, because closing the library destroys the faces it still holds. The null
  // tests cover a constructor that threw halfway, since face_ is destroyed then too.
  ~Face() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

Font::Font(const std::vector<std::string>& files, int pixelSize, bool pixelated)
    : face_(std::make_unique<Face>()), pixelated_(pixelated) {
  if (FT_Init_FreeType(&face_->library)) throw std::runtime_error("FreeType does not start");
  std::string tried;
  for (const std::string& file : files) {
    std::error_code ec;
    // With the error code, a path that cannot be examined counts as missing instead of throwing,
    // and the next file gets its turn.
    if (!std::filesystem::is_regular_file(file, ec)) {
      tried += " " + file;
      continue;
    }
    if (FT_New_Face(face_->library, file.c_str(), 0, &face_->face) == 0) break;
    // Reset so that the test after the loop and ~Face see no face unless one was really opened.
    face_->face = nullptr;
    tried += " " + file + " (unreadable)";
  }
  if (!face_->face) throw std::runtime_error("no font for the placeholder text (see scripts/setup):" + tried);
  if (FT_Set_Pixel_Sizes(face_->face, 0, static_cast<FT_UInt>(std::max(1, pixelSize))))
    throw std::runtime_error("the font cannot be set to " + std::to_string(pixelSize) + " pixels");
}

Font::~Font() = default;

int Font::descent() const {
  // FreeType gives the descender as a negative number in 64ths of a pixel: -867 becomes 13.55 and
  // is rounded up to 14, so that room reserved from it is not too small.
  return static_cast<int>(std::ceil(-static_cast<double>(face_->face->size->metrics.descender) / 64.0));
}

// Works in two passes: each glyph is rendered and copied to its own mask, as the next load
// overwrites the face's one glyph slot; then the common bounds are known and the masks are merged.
Ink Font::text(const std::string& line) const {
  struct Placed {
    Mask mask;
    int x, top;
  };
  FT_Face face = face_->face;
  const FT_Int32 flags = FT_LOAD_RENDER | (pixelated_ ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL);
  std::vector<Placed> glyphs;
  FT_Pos pen = 0;  // 26.6 fixed point
  FT_UInt previous = 0;
  for (char32_t c : codePoints(line)) {
    FT_UInt index = FT_Get_Char_Index(face, c);
    // Index 0 is the font's missing-glyph picture, which takes no part in kerning.
    if (previous && index && FT_HAS_KERNING(face)) {
      FT_Vector kern;
      if (!FT_Get_Kerning(face, previous, index, FT_KERNING_DEFAULT, &kern)) pen += kern.x;
    }
    if (FT_Load_Glyph(face, index, flags)) continue;
    const FT_Bitmap& b = face->glyph->bitmap;
    Mask m(static_cast<int>(b.width), static_cast<int>(b.rows));
    for (int y = 0; y < m.height; ++y) {
      // Rows are stepped by pitch, not width, since FreeType may pad them.
      const unsigned char* row = b.buffer + static_cast<ptrdiff_t>(y) * b.pitch;
      for (int x = 0; x < m.width; ++x) {
        // One-bit bitmaps hold the leftmost pixel in the highest bit: x = 10 reads bit 5 of byte
        // 1, and a set bit becomes 255.
        const uint8_t v = b.pixel_mode == FT_PIXEL_MODE_MONO ? ((row[x >> 3] >> (7 - (x & 7))) & 1) * 255 : row[x];
        m.values[static_cast<size_t>(y) * m.width + x] = v;
      }
    }
    // Adding 32 rounds to the nearest pixel: a pen at 100 (1.56 pixels) lands on 2. The pen itself
    // keeps its fraction, so rounding does not add up along the line.
    const int x = static_cast<int>((pen + 32) >> 6) + face->glyph->bitmap_left;
    if (m.width > 0 && m.height > 0) glyphs.push_back({std::move(m), x, face->glyph->bitmap_top});
    pen += face->glyph->advance.x;
    previous = index;
  }
  Ink ink;
  // Set before the return for inkless text, because GlyphFrames takes the width of a blank from
  // it.
  ink.advance = static_cast<int>((pen + 32) >> 6);
  if (glyphs.empty()) return ink;
  int left = glyphs[0].x, right = left, top = glyphs[0].top, bottom = top;
  for (const Placed& g : glyphs) {
    left = std::min(left, g.x);
    right = std::max(right, g.x + g.mask.width);
    top = std::max(top, g.top);
    // Heights run upwards here, so a glyph's lower edge is its top minus its height. Tops 10 and 7
    // with heights 10 and 10 give bottom -3 and a mask 13 rows high.
    bottom = std::min(bottom, g.top - g.mask.height);
  }
  ink.left = left;
  ink.top = top;
  ink.mask = Mask(right - left, top - bottom);
  for (const Placed& g : glyphs)
    for (int y = 0; y < g.mask.height; ++y)
      for (int x = 0; x < g.mask.width; ++x) {
        uint8_t& v = ink.mask.values[static_cast<size_t>(top - g.top + y) * ink.mask.width + (g.x - left + x)];
        // Kerned neighbours may overlap; the larger coverage wins, where a sum could overflow the
        // byte and a plain copy could erase ink.
        v = std::max(v, g.mask.at(x, y));
      }
  return ink;
}

// Each output pixel takes the strongest weighted coverage found under a disc centred on it. Output
// (x, y) lies over mask (x - radius, y - radius), and Mask::at gives 0 outside the mask, so the
// borders need no special case.
Mask grown(const Mask& mask, int radius, bool hardEdges) {
  Mask out(mask.width + 2 * radius, mask.height + 2 * radius);
  // The disc's offsets, with a soft rim so that outlines stay smooth.
  struct Offset {
    int dx, dy;
    int weight;  // of 256
  };
  std::vector<Offset> disc;
  for (int dy = -radius - 1; dy <= radius + 1; ++dy)
    for (int dx = -radius - 1; dx <= radius + 1; ++dx) {
      const double d = std::hypot(dx, dy);
      // With radius 2, a soft offset at distance 1 covers fully, at 2 half (weight 128), and at
      // 2.5 or more nothing.
      const double cover = hardEdges ? (d <= radius ? 1.0 : 0.0) : std::clamp(radius + 0.5 - d, 0.0, 1.0);
      const int weight = static_cast<int>(std::lround(cover * 256));
      if (weight > 0) disc.push_back({dx, dy, weight});
    }
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      int best = 0;
      for (const Offset& o : disc) {
        const int v = std::min(255, mask.at(x - radius + o.dx, y - radius + o.dy) * o.weight >> 8);
        best = std::max(best, v);
        if (best == 255) break;
      }
      out.values[static_cast<size_t>(y) * out.width + x] = static_cast<uint8_t>(best);
    }
  return out;
}

void paintMask(Canvas& canvas, const Mask& mask, int x, int y, Rgba colour) {
  for (int my = 0; my < mask.height; ++my)
    for (int mx = 0; mx < mask.width; ++mx)
      if (const uint8_t v = mask.values[static_cast<size_t>(my) * mask.width + mx])
        canvas.blend(x + mx, y + my, colour, v);
}

// The grown mask also covers the area under the letters, so the edge must be painted before the
// fill. It starts `radius` pixels further up and left because it is larger by that much on each
// side.
void paintOutlined(Canvas& canvas, const Ink& ink, int penX, int baseY, Rgba fill, Rgba edge, int radius,
                   bool hardEdges) {
  const int x = penX + ink.left, y = baseY - ink.top;
  if (radius > 0) paintMask(canvas, grown(ink.mask, radius, hardEdges), x - radius, y - radius, edge);
  paintMask(canvas, ink.mask, x, y, fill);
}

int paintWord(Canvas& canvas, int x, int y, int w, int h, const std::string& word,
              const std::vector<std::string>& fontFiles, Rgba fill, Rgba edge, bool pixelated) {
  // Measured once at the box's height, then scaled to fit; hinting can make
  // the scaled size a pixel too large, so it shrinks until it fits.
  const Ink probe = Font(fontFiles, h, pixelated).text(word);
  if (probe.mask.width == 0) return 0;
  const int probeEdge = 2 * outlineFor(h, pixelated);
  // The tighter direction decides. A box of 300 x 100 whose probe with outline measures 400 x 100
  // gives min(298/400, 98/100) = 0.745, so the search starts at size 74.
  const double factor = std::min(static_cast<double>(w - 2) / (probe.mask.width + probeEdge),
                                 static_cast<double>(h - 2) / (probe.mask.height + probeEdge));
  // A box too small for size 4 ends the loop without painting, as does a factor of zero or less.
  for (int size = static_cast<int>(h * factor); size >= 4; --size) {
    const int radius = outlineFor(size, pixelated);
    const Ink ink = Font(fontFiles, size, pixelated).text(word);
    const int inkW = ink.mask.width + 2 * radius, inkH = ink.mask.height + 2 * radius;
    if (inkW > w || inkH > h) continue;
    // The outlined word is centred, and adding the radius then steps from the outline's corner to
    // the ink's. The call below turns that corner back into a pen position, which paintOutlined
    // expects.
    const int left = x + (w - inkW) / 2 + radius, top = y + (h - inkH) / 2 + radius;
    paintOutlined(canvas, ink, left - ink.left, top + ink.top, fill, edge, radius, pixelated);
    return size;
  }
  return 0;
}

}  // namespace assetgen
