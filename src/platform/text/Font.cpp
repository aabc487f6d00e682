#include "platform/text/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/core/HeldBytes.h"
#include "platform/core/Log.h"
#include "platform/core/Parse.h"

namespace kit {
namespace {

// One FreeType library for every face; faces keep it alive through their
// shared pointer, so it goes last whatever the order of static destruction.
// Creating and destroying faces changes the library, hence the lock.
std::mutex& libraryMutex() {
  static std::mutex m;
  return m;
}

std::shared_ptr<FT_LibraryRec_> library() {
  static std::shared_ptr<FT_LibraryRec_> lib = [] {
    FT_Library raw = nullptr;
    if (FT_Init_FreeType(&raw) != 0) {
      logError("FreeType could not be started; text will not be drawn");
      return std::shared_ptr<FT_LibraryRec_>();
    }
    return std::shared_ptr<FT_LibraryRec_>(raw, [](FT_Library l) { FT_Done_FreeType(l); });
  }();
  return lib;
}

constexpr FT_Int32 kLoadFlags = FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT;
constexpr double kItalicSlant = 0.2;  // about 11 degrees
// What a cached glyph costs besides its coverage: the image, the key and
// the table's node.
constexpr size_t kGlyphEntryBytes = sizeof(GlyphImage) + 4 * sizeof(void*);

long to26_6(double v) { return std::lround(v * 64.0); }
FT_Fixed to16_16(double v) { return static_cast<FT_Fixed>(std::lround(v * 65536.0)); }

bool isIdentityLinear(const Matrix& m) { return m.a == 1 && m.b == 0 && m.c == 0 && m.d == 1; }

}  // namespace

struct Font::Face {
  std::shared_ptr<FT_LibraryRec_> lib;
  FT_Face face = nullptr;
  ~Face() {
    if (face) {
      std::lock_guard lock(libraryMutex());
      FT_Done_Face(face);
    }
  }
};

std::shared_ptr<Font> Font::load(std::vector<uint8_t> bytes, const std::string& family, const std::string& source) {
  auto lib = library();
  if (!lib) return nullptr;
  std::shared_ptr<Font> font(new Font());
  font->bytes_ = std::move(bytes);
  HeldBytes::add(Held::Fonts, int64_t(font->bytes_.size()));
  font->face_ = std::make_unique<Face>();
  font->face_->lib = lib;
  FT_Error err;
  {
    std::lock_guard lock(libraryMutex());
    err = FT_New_Memory_Face(lib.get(), font->bytes_.data(), static_cast<FT_Long>(font->bytes_.size()), 0,
                             &font->face_->face);
  }
  if (err != 0 || !font->face_->face) {
    font->face_->face = nullptr;
    logWarning("not a font file, it is ignored: " + logQuote(source, kLogQuotePathBytes));
    return nullptr;
  }
  FT_Face f = font->face_->face;
  if (!FT_IS_SCALABLE(f)) {
    logWarning("font has no outlines and cannot be sized, it is ignored: " + source);
    return nullptr;
  }
  font->internalName_ = f->family_name ? f->family_name : "";
  font->family_ = family.empty() ? font->internalName_ : family;
  font->source_ = source;
  font->faceIsBold_ = (f->style_flags & FT_STYLE_FLAG_BOLD) != 0;
  font->faceIsItalic_ = (f->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
  return font;
}

Font::~Font() { HeldBytes::add(Held::Fonts, -int64_t(bytes_.size())); }

void Font::selectSize(double size) {
  long s = std::max(1L, to26_6(size));
  if (s == currentSize_) return;
  FT_Set_Char_Size(face_->face, 0, s, 72, 72);  // at 72 dpi a point is a pixel
  currentSize_ = s;
}

int Font::boldExtra(double size) const {
  if (faceIsBold_) return 0;
  return std::max(1, static_cast<int>(std::lround(size / 16.0)));
}

FontMetrics Font::metrics(double size) {
  std::lock_guard lock(mutex_);
  selectSize(size);
  FT_Face f = face_->face;
  const FT_Size_Metrics& sm = f->size->metrics;
  FontMetrics m;
  // FreeType rounds the scaled ascender up and the descender down already.
  m.ascent = std::ceil(sm.ascender / 64.0);
  m.descent = std::ceil(-sm.descender / 64.0);
  double scale = sm.y_scale / 65536.0 / 64.0;  // font units to pixels
  m.underlinePosition = std::max(1.0, std::round(-f->underline_position * scale));
  m.underlineThickness = std::max(1.0, std::round(f->underline_thickness * scale));
  return m;
}

double Font::advance(char32_t c, double size, bool bold) {
  std::lock_guard lock(mutex_);
  uint64_t key = (static_cast<uint64_t>(c) << 32) | static_cast<uint64_t>(std::max(1L, to26_6(size)));
  double extra = bold ? boldExtra(size) : 0;
  if (auto it = advances_.find(key); it != advances_.end()) return it->second + extra;
  selectSize(size);
  double adv = 0;
  FT_UInt index = FT_Get_Char_Index(face_->face, c);
  if (FT_Load_Glyph(face_->face, index, kLoadFlags) == 0) adv = std::round(face_->face->glyph->advance.x / 64.0);
  advances_.emplace(key, adv);
  return adv + extra;
}

double Font::kerning(char32_t left, char32_t right, double size) {
  std::lock_guard lock(mutex_);
  FT_Face f = face_->face;
  if (!FT_HAS_KERNING(f)) return 0;
  selectSize(size);
  FT_Vector delta{0, 0};
  if (FT_Get_Kerning(f, FT_Get_Char_Index(f, left), FT_Get_Char_Index(f, right), FT_KERNING_DEFAULT, &delta) != 0)
    return 0;
  return std::round(delta.x / 64.0);
}

bool Font::hasGlyph(char32_t c) {
  std::lock_guard lock(mutex_);
  return FT_Get_Char_Index(face_->face, c) != 0;
}

bool Font::renderGlyph(char32_t c, double size, bool bold, bool italic, const Matrix& m, Point origin,
                       GlyphImage& out) {
  std::lock_guard lock(mutex_);
  FT_Face f = face_->face;
  FT_UInt index = FT_Get_Char_Index(f, c);
  bool embolden = bold && !faceIsBold_;
  bool slant = italic && !faceIsItalic_;

  // Far beyond any bitmap (or not a number): nothing to draw.
  if (!(std::abs(origin.x) < 1e7 && std::abs(origin.y) < 1e7)) return false;
  double ix = std::floor(origin.x), iy = std::floor(origin.y);
  long fx = to26_6(origin.x - ix), fy = to26_6(origin.y - iy);
  if (fx == 64) ix += 1, fx = 0;
  if (fy == 64) iy += 1, fy = 0;

  // Glyphs drawn without rotation or scale (nearly all of them) are kept,
  // keyed by everything that shapes their coverage.
  bool cacheable = isIdentityLinear(m);
  uint64_t key = 0;
  if (cacheable) {
    key = (static_cast<uint64_t>(index) << 36) | (static_cast<uint64_t>(std::max(1L, to26_6(size)) & 0xFFFFF) << 16) |
          (static_cast<uint64_t>(fx) << 8) | (static_cast<uint64_t>(fy) << 2) | (embolden ? 2u : 0u) |
          (slant ? 1u : 0u);
    if (auto it = glyphCache_.find(key); it != glyphCache_.end()) {
      out = it->second;
      out.left += static_cast<int>(ix);
      out.top += static_cast<int>(iy);
      return out.width > 0 && out.height > 0;
    }
  }

  selectSize(size);
  if (FT_Load_Glyph(f, index, kLoadFlags) != 0 || f->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return false;
  FT_Outline* outline = &f->glyph->outline;
  if (!withinBounds(c, size, *outline)) {
    if (cacheable) cache(key, GlyphImage());
    return false;
  }
  if (embolden) FT_Outline_EmboldenXY(outline, boldExtra(size) * 64, 0);
  if (slant) {
    FT_Matrix shear{to16_16(1), to16_16(kItalicSlant), 0, to16_16(1)};
    FT_Outline_Transform(outline, &shear);
  }
  if (!cacheable) {
    // Target y grows downwards, glyph outlines grow upwards: the matrix is
    // conjugated by the flip of y.
    FT_Matrix lin{to16_16(m.a), to16_16(-m.c), to16_16(-m.b), to16_16(m.d)};
    FT_Outline_Transform(outline, &lin);
  }
  FT_Outline_Translate(outline, fx, -fy);
  if (FT_Render_Glyph(f->glyph, FT_RENDER_MODE_NORMAL) != 0) return false;

  const FT_Bitmap& bm = f->glyph->bitmap;
  GlyphImage img;
  img.left = f->glyph->bitmap_left;
  img.top = -f->glyph->bitmap_top;
  img.width = static_cast<int>(bm.width);
  img.height = static_cast<int>(bm.rows);
  img.coverage.resize(static_cast<size_t>(img.width) * img.height);
  for (int row = 0; row < img.height; ++row) {
    const uint8_t* src = bm.buffer + static_cast<ptrdiff_t>(row) * bm.pitch;  // pitch: one row down
    std::copy(src, src + img.width, img.coverage.begin() + static_cast<ptrdiff_t>(row) * img.width);
  }
  if (cacheable) cache(key, img);
  out = std::move(img);
  out.left += static_cast<int>(ix);
  out.top += static_cast<int>(iy);
  return out.width > 0 && out.height > 0;
}

bool Font::withinBounds(char32_t c, double size, const FT_Outline& outline) {
  // Before the glyph is rendered: a damaged or hostile font can draw one
  // character over thousands of pixels a side, which takes seconds and
  // hundreds of megabytes to render.
  FT_BBox box;
  FT_Outline_Get_CBox(&outline, &box);
  const double limit = kGlyphEms * std::max(size, 1.0) * 64.0;
  const double width = double(box.xMax) - double(box.xMin), height = double(box.yMax) - double(box.yMin);
  if (width <= limit && height <= limit) return true;
  if (!oversizeReported_) {
    oversizeReported_ = true;
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", unsigned(c));
    logWarning("font glyph " + std::string(code) + " is " + std::to_string(std::lround(width / 64)) + " x " +
               std::to_string(std::lround(height / 64)) + " pixels at size " + numberText(size) + ", over " +
               std::to_string(kGlyphEms) + " times its size: glyphs like it are not drawn (" +
               logQuote(source_, kLogQuotePathBytes) + ")");
  }
  return false;
}

void Font::cache(uint64_t key, const GlyphImage& img) {
  const size_t bytes = img.coverage.size() + kGlyphEntryBytes;
  // Emptied rather than trimmed: text drawn again soon after fills it again
  // with what it uses now.
  if (glyphCacheBytes_ + bytes > kGlyphCacheBytes || glyphCache_.size() >= kGlyphCacheEntries) {
    glyphCache_.clear();
    glyphCacheBytes_ = 0;
  }
  if (bytes > kGlyphCacheBytes) return;
  if (glyphCache_.emplace(key, img).second) glyphCacheBytes_ += bytes;
}

size_t Font::cachedGlyphBytes() {
  std::lock_guard lock(mutex_);
  return glyphCacheBytes_;
}

}  // namespace kit
