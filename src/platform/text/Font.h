#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/geom/Geom.h"

struct FT_Outline_;

namespace kit {

// Vertical metrics of a face at one size, in whole pixels.
struct FontMetrics {
  double ascent = 0;   // baseline to the top of the tallest glyphs
  double descent = 0;  // baseline to the bottom of the deepest glyphs (positive)
  double underlinePosition = 0;  // below the baseline (positive)
  double underlineThickness = 1;
};

// Anti-aliased coverage of one glyph, placed in target pixels.
struct GlyphImage {
  int left = 0, top = 0;  // target pixel of coverage[0]
  int width = 0, height = 0;
  std::vector<uint8_t> coverage;  // width * height values, row by row
};

// One loaded font face. Sizes are in pixels per em. Every call locks the
// face, so fonts may be measured from loader threads too.
class Font {
 public:
  // Loads a face from the bytes of a font file (TrueType, OpenType, ...).
  // Null, with one logged line, when the bytes are no font. `family` is the
  // name the font answers to (empty: the name stored inside it); the face's
  // own name is kept apart.
  static std::shared_ptr<Font> load(std::vector<uint8_t> bytes, const std::string& family,
                                    const std::string& source);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // The family name under which the font was registered.
  const std::string& fontName() const { return family_; }
  // The family name stored inside the font file.
  const std::string& internalName() const { return internalName_; }
  // The asset id or file the font came from.
  const std::string& source() const { return source_; }

  FontMetrics metrics(double size);
  // Advance of one character in whole pixels; a bold face that the font does
  // not provide itself is synthesised one stroke wider.
  double advance(char32_t c, double size, bool bold);
  // Kerning between two characters in whole pixels (usually negative or 0).
  double kerning(char32_t left, char32_t right, double size);
  bool hasGlyph(char32_t c);

  // Rasterises `c` with its origin (on the baseline) at `origin` in target
  // pixels. The linear part of `m` (a, b, c, d) scales, rotates or skews the
  // glyph; its translation is ignored (it is already in `origin`). Bold and
  // italic are synthesised when the face itself is not bold or italic.
  // Returns false when the character draws nothing (a space, say).
  // A glyph wider or taller than kGlyphEms times the size draws nothing; the
  // first such glyph of a font is reported once.
  bool renderGlyph(char32_t c, double size, bool bold, bool italic, const Matrix& m, Point origin,
                   GlyphImage& out);

  // Real glyphs, swashes and wide ligatures included, stay within a few em
  // squares.
  static constexpr int kGlyphEms = 4;
  // The rendered glyphs a font keeps, coverage and bookkeeping together.
  static constexpr size_t kGlyphCacheBytes = size_t(8) << 20;
  static constexpr size_t kGlyphCacheEntries = 4096;
  size_t cachedGlyphBytes();

 private:
  struct Face;
  Font() = default;
  void selectSize(double size);
  int boldExtra(double size) const;
  bool withinBounds(char32_t c, double size, const FT_Outline_& outline);
  void cache(uint64_t key, const GlyphImage& img);

  std::unique_ptr<Face> face_;
  std::vector<uint8_t> bytes_;  // FreeType reads the face from here
  std::string family_, internalName_, source_;
  bool faceIsBold_ = false, faceIsItalic_ = false;
  long currentSize_ = -1;  // 26.6 pixels
  std::mutex mutex_;
  std::unordered_map<uint64_t, double> advances_;
  std::unordered_map<uint64_t, GlyphImage> glyphCache_;
  size_t glyphCacheBytes_ = 0;
  bool oversizeReported_ = false;
};

}  // namespace kit
