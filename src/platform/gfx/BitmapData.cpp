/*
 * Holds a picture as one array of 32-bit ARGB words, row after row, and edits it on the CPU.
 * fromFile and fromBytes check the PNG signature, then decodeWith reads the header before it
 * allocates. The pixel editing methods clip to the bounds, call restorePixels, write, then call
 * markChanged, and keep alpha at 255 in an opaque bitmap. releasePixelsOnGpu may drop the array of
 * an unchanged file picture, and readFileAgain decodes it once more. The HeldBytes count follows
 * the array as it is allocated and freed.
 */
#include "platform/gfx/BitmapData.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <optional>

#include "platform/core/HeldBytes.h"
#include "platform/core/Log.h"
#include "platform/gfx/DisplayListRenderer.h"
#include "platform/gfx/GLBackend.h"
#include "platform/gfx/PixelMath.h"
#include "platform/gfx/PngDecoder.h"
#include "platform/gfx/SoftwareBackend.h"
#include "platform/storage/RegularFile.h"

namespace kit {

KIT_BIND(BitmapData, Object, "kit.display.BitmapData") {
  b.readOnly("width", &BitmapData::width);
  b.readOnly("height", &BitmapData::height);
  b.readOnly("transparent", &BitmapData::transparent);
  b.method("getPixel32", &BitmapData::getPixel32);
  b.method("setPixel32", &BitmapData::setPixel32);
  b.method("dispose", &BitmapData::dispose);
}

BitmapData::BitmapData(int width, int height, bool transparent, uint32_t fillColor)
    : width_(std::max(0, width)), height_(std::max(0, height)), transparent_(transparent) {
  if (!transparent_) fillColor |= 0xFF000000u;
  // Widened before multiplying, since 50000 x 50000 does not fit a 32-bit int.
  pixels_.assign(size_t(width_) * size_t(height_), fillColor);
  HeldBytes::add(Held::Pixels, int64_t(pixels_.size() * sizeof(uint32_t)));
}

BitmapData::~BitmapData() {
  // Subtracts 0 after dispose or releasePixelsOnGpu, which empty the array and take its bytes off
  // the count themselves.
  HeldBytes::add(Held::Pixels, -int64_t(pixels_.size() * sizeof(uint32_t)));
  releaseTexture();
}

namespace {

constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

std::shared_ptr<BitmapData> refused(const std::string& what, const std::string& why) {
  logWarning("cannot decode picture \"" + logQuote(what, kLogQuotePathBytes) + "\": " + why);
  return nullptr;
}

// Files and bytes alike: the size comes first, so that a damaged or hostile
// header never makes the decoder reserve the memory it names.
std::shared_ptr<BitmapData> decodeWith(png::Reader& reader, const std::string& what) {
  int w = 0, h = 0;
  std::string failure;
  const auto header = reader.readHeader(w, h, failure);
  if (header == png::Reader::Header::Failed) return refused(what, failure);
  if (header == png::Reader::Header::TooLarge)
    return refused(what, std::to_string(w) + " x " + std::to_string(h) + " pixels, over the largest picture read (" +
                             std::to_string(BitmapData::kMaxPictureSide) + " on a side, " +
                             std::to_string(BitmapData::kMaxPicturePixels >> 20) + " megapixels)");
  auto bmp = std::make_shared<BitmapData>(w, h, true, 0);
  // On failure the half-filled bitmap is dropped here, and its destructor takes its bytes off the
  // count.
  if (!reader.decode(bmp->pixels(), failure)) return refused(what, failure);
  return bmp;
}

// Whether `size` bytes starting with `head` may be a PNG; the reason when not.
std::optional<std::string> notPng(const uint8_t* head, uint64_t size) {
  if (size == 0) return "empty";
  if (size > uint64_t(INT32_MAX)) return "larger than 2 GB";
  // The length test comes first, so head is compared only when all eight signature bytes are
  // there.
  if (size < sizeof kPngSignature || !std::equal(std::begin(kPngSignature), std::end(kPngSignature), head))
    return "not a PNG picture";
  return std::nullopt;
}

// Lets unique_ptr close the stream on every return path of fromFile; it is not called for a null
// stream.
struct CloseFile {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

std::shared_ptr<BitmapData> BitmapData::fromFile(const std::string& path) {
  // Read as it decodes: the file's bytes are never held beside its pixels.
  RegularFile::Result opened;
  uint64_t size = 0;
  std::unique_ptr<std::FILE, CloseFile> file(RegularFile::openStream(path, opened, &size));
  if (!file) {
    // A missing file is worded as a read problem; the other failures go through refused as
    // decoding ones.
    if (opened.failure == RegularFile::Failure::Missing) {
      logWarning("cannot read picture \"" + logQuote(path, kLogQuotePathBytes) + "\": no such file");
      return nullptr;
    }
    return refused(path, opened.failure == RegularFile::Failure::NotRegular ? "not a plain file" : opened.error);
  }
  uint8_t head[sizeof kPngSignature] = {};
  const size_t got = std::fread(head, 1, sizeof head, file.get());
  // When fewer than eight bytes arrive, the count read replaces the reported size: 0 gives "empty"
  // and 3 gives "not a PNG picture".
  if (auto why = notPng(head, got < sizeof head ? got : size)) return refused(path, *why);
  // The check above consumed the signature, and the reader is to start at the first byte.
  std::rewind(file.get());
  png::Reader reader(file.get(), size_t(size), kMaxPictureSide, kMaxPicturePixels);
  auto bmp = decodeWith(reader, path);
  if (bmp) {
    bmp->file_ = path;
    // Taken after decoding, as the mark of unchanged file pixels that releasePixelsOnGpu compares
    // with. Pictures from fromBytes have no file_, so they are not released.
    bmp->fileVersion_ = bmp->version();
  }
  return bmp;
}

std::shared_ptr<BitmapData> BitmapData::fromBytes(const void* data, size_t size, const std::string& what) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  // Null data counts as size 0 and is refused as "empty" before the pointer is read.
  if (auto why = notPng(bytes, data ? size : 0)) return refused(what, *why);
  png::Reader reader(bytes, size, kMaxPictureSide, kMaxPicturePixels);
  return decodeWith(reader, what);
}

uint32_t BitmapData::getPixel32(int x, int y) const {
  // Outside the bitmap reads as 0, the same value as a fully transparent black pixel. After
  // dispose both sides are 0, so every position is outside.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  restorePixels(true);
  return pixels_[size_t(y) * width_ + x];
}

uint32_t BitmapData::getPixel(int x, int y) const { return getPixel32(x, y) & 0xFFFFFF; }

void BitmapData::setPixel32(int x, int y, uint32_t argb) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  restorePixels(true);
  if (!transparent_) argb |= 0xFF000000u;
  pixels_[size_t(y) * width_ + x] = argb;
  markChanged();
}

void BitmapData::setPixel(int x, int y, uint32_t rgb) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  restorePixels(true);
  uint32_t& p = pixels_[size_t(y) * width_ + x];
  // Alpha stays as it was: 0x80112233 set to 0x445566 becomes 0x80445566.
  p = (p & 0xFF000000u) | (rgb & 0xFFFFFF);
  markChanged();
}

namespace {

// The integer pixel bounds of a rectangle clipped to 0..w x 0..h (edges
// rounded to the nearest pixel).
bool clipRectToSize(const Rectangle& r, int w, int h, int& x0, int& y0, int& x1, int& y1) {
  // Edges are rounded, not the width, so rectangles that share an edge leave no gap. For x 0.4 and
  // width 1.2 the edges 0.4 and 1.6 become 0 and 2, which covers columns 0 and 1; x1 and y1 are
  // exclusive.
  x0 = std::max(0, int(std::lround(r.x)));
  y0 = std::max(0, int(std::lround(r.y)));
  x1 = std::min(w, int(std::lround(r.x + r.width)));
  y1 = std::min(h, int(std::lround(r.y + r.height)));
  return x0 < x1 && y0 < y1;
}

}  // namespace

void BitmapData::fillRect(const Rectangle& rect, uint32_t argb) {
  int x0, y0, x1, y1;
  if (!clipRectToSize(rect, width_, height_, x0, y0, x1, y1)) return;
  restorePixels(true);
  if (!transparent_) argb |= 0xFF000000u;
  for (int y = y0; y < y1; ++y) std::fill_n(&pixels_[size_t(y) * width_ + x0], x1 - x0, argb);
  markChanged();
}

bool BitmapData::clipCopy(const BitmapData& source, const Rectangle& sourceRect, const Point& destPoint, int& sx,
                          int& sy, int& dx, int& dy, int& w, int& h) const {
  if (disposed_ || source.disposed_) return false;
  // Position and size are rounded separately here, unlike in clipRectToSize: x 0.4 and width 1.2
  // give start 0 and length 1.
  sx = int(std::lround(sourceRect.x));
  sy = int(std::lround(sourceRect.y));
  w = int(std::lround(sourceRect.width));
  h = int(std::lround(sourceRect.height));
  dx = int(std::lround(destPoint.x));
  dy = int(std::lround(destPoint.y));
  // Clip against the source, then against this bitmap, moving both corners.
  auto clip = [&](int& s, int& d, int& len, int sLimit, int dLimit) {
    // Each step uses the negative start before zeroing it. With s -2, d 3, len 10, a source 6 wide
    // and a target 8 wide, d becomes 5 and len 8, then len is cut to min(8, 6, 3) = 3, so source
    // columns 0..2 land on 5..7.
    if (s < 0) d -= s, len += s, s = 0;
    if (d < 0) s -= d, len += d, d = 0;
    len = std::min({len, sLimit - s, dLimit - d});
    return len > 0;
  };
  return clip(sx, dx, w, source.width_, width_) && clip(sy, dy, h, source.height_, height_);
}

void BitmapData::copyPixels(const BitmapData& source, const Rectangle& sourceRect, const Point& destPoint,
                            bool mergeAlpha) {
  int sx, sy, dx, dy, w, h;
  if (!clipCopy(source, sourceRect, destPoint, sx, sy, dx, dy, w, h)) return;
  restorePixels(true);
  // Both arrays must be in place before src is taken: readFileAgain swaps or refills the vector,
  // which would leave an earlier pointer dangling.
  source.restorePixels(true);
  // Copying within one bitmap must read the rows before they are overwritten.
  std::vector<uint32_t> rows;
  const uint32_t* src = source.pixels_.data();
  int srcStride = source.width_;
  if (&source == this) {
    rows.resize(size_t(w) * h);
    for (int y = 0; y < h; ++y)
      std::copy_n(&pixels_[size_t(sy + y) * width_ + sx], w, &rows[size_t(y) * w]);
    // rows holds just the w x h block, so it is read from its own corner with a stride of w.
    src = rows.data(), srcStride = w, sx = 0, sy = 0;
  }
  const bool sourceOpaque = !source.transparent_;
  for (int y = 0; y < h; ++y) {
    const uint32_t* s = src + size_t(sy + y) * srcStride + sx;
    uint32_t* d = &pixels_[size_t(dy + y) * width_ + dx];
    for (int x = 0; x < w; ++x) {
      uint32_t c = s[x];
      // An opaque source counts as alpha 255, so merging it is a plain overwrite.
      if (sourceOpaque) c |= 0xFF000000u;
      // Only partial alpha needs blending: 255 overwrites and 0 leaves the target as it is.
      // Without mergeAlpha a transparent source pixel replaces the target, alpha included.
      if (mergeAlpha && pixel::alphaOf(c) != 255) {
        if (pixel::alphaOf(c) == 0) continue;
        // Stored pixels are not premultiplied, while the blend works on premultiplied ones, so
        // both are converted going in and the result coming out.
        auto out = pixel::blend(pixel::premultiplied(pixel::unpack(c)), pixel::premultiplied(pixel::unpack(d[x])),
                                BlendMode::Normal);
        c = pixel::pack(pixel::unpremultiplied(out));
      }
      d[x] = transparent_ ? c : (c | 0xFF000000u);
    }
  }
  markChanged();
}

void BitmapData::copyChannel(const BitmapData& source, const Rectangle& sourceRect, const Point& destPoint,
                             BitmapChannel sourceChannel, BitmapChannel destChannel) {
  auto shiftOf = [](BitmapChannel c) {
    switch (c) {
      case BitmapChannel::Red: return 16;
      case BitmapChannel::Green: return 8;
      case BitmapChannel::Blue: return 0;
      case BitmapChannel::Alpha: return 24;
    }
    // Reached by a value outside the four channels; the caller then copies nothing.
    return -1;
  };
  int from = shiftOf(sourceChannel), to = shiftOf(destChannel);
  // Writing alpha into an opaque bitmap is refused, as it would break the rule that its alpha is
  // 255.
  if (from < 0 || to < 0 || (to == 24 && !transparent_)) return;
  int sx, sy, dx, dy, w, h;
  if (!clipCopy(source, sourceRect, destPoint, sx, sy, dx, dy, w, h)) return;
  restorePixels(true);
  source.restorePixels(true);
  std::vector<uint32_t> copy;
  const std::vector<uint32_t>* src = &source.pixels_;
  // An overlapping copy would otherwise read pixels it has already written. The whole array is
  // copied, so sx, sy and the stride still hold.
  if (&source == this) copy = pixels_, src = &copy;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t v = ((*src)[size_t(sy + y) * source.width_ + sx + x] >> from) & 0xFF;
      uint32_t& d = pixels_[size_t(dy + y) * width_ + dx + x];
      // Clears the target byte and puts v there: red of 0xFF804020 copied to blue turns 0xFF000000
      // into 0xFF000080.
      d = (d & ~(0xFFu << to)) | (v << to);
    }
  markChanged();
}

void BitmapData::colorTransform(const Rectangle& rect, const ColorTransform& transform) {
  int x0, y0, x1, y1;
  if (!clipRectToSize(rect, width_, height_, x0, y0, x1, y1)) return;
  restorePixels(true);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      uint32_t& p = pixels_[size_t(y) * width_ + x];
      uint32_t c = pixel::pack(pixel::transformed(pixel::unpack(p), transform));
      // The transform may lower alpha, which an opaque bitmap must not store.
      p = transparent_ ? c : (c | 0xFF000000u);
    }
  markChanged();
}

std::shared_ptr<BitmapData> BitmapData::clone() const {
  // Without this, a released bitmap would give a copy with a size but no pixels.
  restorePixels(true);
  auto copy = std::make_shared<BitmapData>(width_, height_, transparent_, 0);
  // The constructor counted an array of this same size, so the count stays right. file_ is not
  // copied, so the clone's pixels are not released for rereading.
  copy->pixels_ = pixels_;
  copy->disposed_ = disposed_;
  return copy;
}

void BitmapData::dispose() {
  if (disposed_) return;
  disposed_ = true;
  // With both sides 0, the bounds checks in the pixel methods turn away later calls.
  width_ = height_ = 0;
  // Must come before the clear, which loses the size. Pixels already released give 0 here, so they
  // are not subtracted twice.
  HeldBytes::add(Held::Pixels, -int64_t(pixels_.size() * sizeof(uint32_t)));
  pixels_.clear();
  pixels_.shrink_to_fit();
  released_ = false;
  releaseTexture();
  markChanged();
}

void BitmapData::releasePixelsOnGpu() const {
  // Pixels are dropped only when the file can give them back: it must be known, and no change may
  // have moved the version since loading. keepPixels_ also holds them in memory.
  if (released_ || keepPixels_ || file_.empty() || disposed_ || version() != fileVersion_ || pixels_.empty()) return;
  HeldBytes::add(Held::Pixels, -int64_t(pixels_.size() * sizeof(uint32_t)));
  // Swapping with an empty vector frees the storage, where clear() would keep its capacity.
  std::vector<uint32_t>().swap(pixels_);
  released_ = true;
}

void BitmapData::readFileAgain() const {
  // Cleared whatever the file gives, since pixels_ is filled on both paths below.
  released_ = false;
  auto again = fromFile(file_);
  // The sides must match, because width_ and height_ stay as they are and index the new array.
  if (again && again->width_ == width_ && again->height_ == height_) {
    // Its bytes are counted already; they change owner.
    pixels_.swap(again->pixels_);
    return;
  }
  logWarning("picture \"" + logQuote(file_, kLogQuotePathBytes) +
               "\" is no longer the one read at first; its pixels read as transparent");
  pixels_.assign(size_t(width_) * size_t(height_), 0);
  // The released array was taken off the count earlier, and a mismatched reread takes its own
  // bytes off when destroyed, so this one is added in full: 100 x 50 pixels add 20000 bytes.
  HeldBytes::add(Held::Pixels, int64_t(pixels_.size() * sizeof(uint32_t)));
}

}  // namespace kit

namespace kit {

std::optional<PixelRect> BitmapData::clipFor(const Rectangle* clipRect) const {
  // nullopt stands for no clip rectangle. One that misses the bitmap gives a default PixelRect
  // instead, so the two cases stay apart.
  if (!clipRect) return std::nullopt;
  int x0, y0, x1, y1;
  if (!clipRectToSize(*clipRect, width_, height_, x0, y0, x1, y1)) return PixelRect{};
  return PixelRect{x0, y0, x1, y1};
}

void BitmapData::draw(const BitmapData& source, const Matrix& matrix, const ColorTransform* ct, BlendMode blendMode,
                      const Rectangle* clipRect, bool smoothing) {
  if (disposed_ || source.disposed_ || width_ == 0 || height_ == 0) return;
  // Drawing from a clone keeps the renderer from reading pixels it is overwriting. The copy is
  // another object, so the nested call does not come back here, and it marks the change itself.
  if (&source == this) {
    auto copy = clone();
    return draw(*copy, matrix, ct, blendMode, clipRect, smoothing);
  }
  SoftwareBackend backend(*this);
  DisplayListRenderer(backend).drawBitmap(source, matrix, ct, blendMode, clipFor(clipRect), smoothing);
  markChanged();
}

void BitmapData::draw(DisplayObject& source, const Matrix& matrix, const ColorTransform* ct, BlendMode blendMode,
                      const Rectangle* clipRect, bool smoothing) {
  if (disposed_ || width_ == 0 || height_ == 0) return;
  // The backend is bound to this bitmap, so the object is rendered straight into it, with no clone
  // as in the overload above.
  SoftwareBackend backend(*this);
  DisplayListRenderer(backend).drawObject(source, matrix, ct, blendMode, clipFor(clipRect));
  markChanged();
}

// Runs from dispose and again from the destructor, so twice for a bitmap disposed before it is
// destroyed.
void BitmapData::releaseTexture() { GLBackend::releaseTexture(texture_); }

}  // namespace kit
