#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/geom/Geom.h"

namespace kit {

class DisplayObject;
struct PixelRect;

enum class BitmapChannel : uint32_t { Red = 1, Green = 2, Blue = 4, Alpha = 8 };

// A picture in memory: width x height pixels, row by row from the top, each
// an unpremultiplied 0xAARRGGBB value. An opaque bitmap (transparent false)
// keeps every alpha at 0xFF whatever is written into it.
//
// Bitmaps may be made and filled on any thread (loaders decode pictures in
// the background), but one thread at a time: handing a bitmap over is the
// caller's business. The GL renderer uploads a bitmap as a premultiplied
// texture lazily, on the frame-loop thread, the first time it draws it after
// a change; every write bumps version() so that changes reach the GPU.
//
// A picture read from a file lets go of its pixels once the GPU holds them
// unchanged (the GL renderer asks, releasePixelsOnGpu): the big atlases of a
// game would otherwise sit in memory twice. Readers see no difference: any
// later use of the pixels reads the file again, and such a picture keeps its
// pixels from then on.
//
// After dispose() the bitmap has no pixels and a size of 0 x 0; every
// operation on it, and every operation taking it as a source, does nothing.
class BitmapData : public Object {
  KIT_CLASS(BitmapData)
  // Sizes below 0 count as 0. The fill colour of an opaque bitmap gets alpha 0xFF.
  BitmapData(int width, int height, bool transparent = true, uint32_t fillColor = 0xFFFFFFFF);
  ~BitmapData() override;
  BitmapData(const BitmapData&) = delete;
  BitmapData& operator=(const BitmapData&) = delete;

  // The largest picture read; the size is read before any pixel, so a larger
  // one is refused without reserving its memory.
  static constexpr int kMaxPictureSide = 16384;
  static constexpr int64_t kMaxPicturePixels = int64_t(64) << 20;

  // A PNG from a file (read in pieces as it decodes; a plain file only) or
  // from memory. A missing, damaged or oversized picture, or one of another
  // format, gives nullptr and one logged line naming `what`.
  static std::shared_ptr<BitmapData> fromFile(const std::string& path);
  static std::shared_ptr<BitmapData> fromBytes(const void* data, size_t size, const std::string& what = "picture");

  int width() const { return width_; }
  int height() const { return height_; }
  bool transparent() const { return transparent_; }
  Rectangle rect() const { return {0, 0, double(width_), double(height_)}; }
  bool isDisposed() const { return disposed_; }
  // Whether there is anything to draw: not disposed and not 0 x 0.
  bool hasPicture() const { return width_ > 0 && height_ > 0; }

  // Pixels outside the bitmap read as 0 and ignore writes.
  uint32_t getPixel32(int x, int y) const;
  uint32_t getPixel(int x, int y) const;  // 0xRRGGBB, alpha dropped
  void setPixel32(int x, int y, uint32_t argb);
  void setPixel(int x, int y, uint32_t rgb);  // keeps the pixel's alpha

  // Raw pixels for other platform code (text, video): width() * height()
  // values, row-major. Whoever writes through them calls markChanged().
  // Null when disposed.
  uint32_t* pixels() {
    restorePixels(true);
    return pixels_.empty() ? nullptr : pixels_.data();
  }
  const uint32_t* pixels() const {
    restorePixels(true);
    return pixels_.empty() ? nullptr : pixels_.data();
  }
  // The pixels for a texture upload: as pixels(), but a picture read again
  // from its file for this may let go of them again after the upload.
  const uint32_t* pixelsForUpload() const {
    restorePixels(false);
    return pixels_.empty() ? nullptr : pixels_.data();
  }
  // Lets go of the pixels of a picture read from a file, unchanged since,
  // and not read back since an earlier release; others are left alone. The
  // GL renderer calls it once the texture holds the pixels.
  void releasePixelsOnGpu() const;
  // Whether the pixels are let go of now.
  bool pixelsReleased() const { return released_; }
  void markChanged() { version_.fetch_add(1, std::memory_order_relaxed); }
  // Grows by one (or more) on every change of the pixels.
  uint64_t version() const { return version_.load(std::memory_order_relaxed); }

  // Replaces the pixels of `rect` (clipped to the bitmap) with a colour.
  void fillRect(const Rectangle& rect, uint32_t argb);
  // Copies `sourceRect` of `source` to `destPoint`: replacing the pixels, or
  // blended source-over when `mergeAlpha`. Both rectangles are clipped; the
  // source may be this bitmap (overlapping copies read the old pixels).
  void copyPixels(const BitmapData& source, const Rectangle& sourceRect, const Point& destPoint,
                  bool mergeAlpha = false);
  // Copies one channel of `source` into one channel of this bitmap.
  void copyChannel(const BitmapData& source, const Rectangle& sourceRect, const Point& destPoint,
                   BitmapChannel sourceChannel, BitmapChannel destChannel);
  // Draws `source` through `matrix` (source pixels to these pixels), with an
  // optional colour transform, blend mode and clip rectangle (in these
  // pixels); `smoothing` samples bilinearly, else the nearest pixel.
  void draw(const BitmapData& source, const Matrix& matrix = {}, const ColorTransform* colorTransform = nullptr,
            BlendMode blendMode = BlendMode::Normal, const Rectangle* clipRect = nullptr, bool smoothing = false);
  // Draws a display object and its children as the software compositor
  // shows them, the object's own position ignored (`matrix` places it).
  void draw(DisplayObject& source, const Matrix& matrix = {}, const ColorTransform* colorTransform = nullptr,
            BlendMode blendMode = BlendMode::Normal, const Rectangle* clipRect = nullptr, bool smoothing = false);
  // Applies a colour transform to the pixels of `rect`.
  void colorTransform(const Rectangle& rect, const ColorTransform& transform);
  // A new bitmap with the same size, transparency and pixels (a disposed
  // bitmap clones to a disposed one).
  std::shared_ptr<BitmapData> clone() const;
  // Frees the pixels and the texture. Safe to call twice.
  void dispose();

  // The texture of this bitmap in the current GL context. Only the GL
  // renderer touches it, on the frame-loop thread.
  struct TextureSlot {
    unsigned id = 0;
    unsigned context = 0;     // which GL context made it
    uint64_t version = 0;     // version() when last uploaded
    int width = 0, height = 0;
  };
  TextureSlot& textureSlot() const { return texture_; }

 private:
  bool clipCopy(const BitmapData& source, const Rectangle& sourceRect, const Point& destPoint, int& sx, int& sy,
                int& dx, int& dy, int& w, int& h) const;
  void releaseTexture();
  std::optional<PixelRect> clipFor(const Rectangle* clipRect) const;
  // Reads the file again when the pixels were let go of; `keep` makes them
  // stay from then on (what is read back once is likely read again).
  void restorePixels(bool keep) const {
    if (!released_) return;
    readFileAgain();
    keepPixels_ = keep;
  }
  void readFileAgain() const;

  int width_ = 0, height_ = 0;
  bool transparent_ = true;
  bool disposed_ = false;
  // Mutable: letting go of the pixels and reading them again from the file
  // changes nothing that readers see.
  mutable std::vector<uint32_t> pixels_;
  // The file the pixels were decoded from (empty for pictures made in
  // memory) and the version they had then.
  std::string file_;
  uint64_t fileVersion_ = 0;
  mutable bool released_ = false;
  mutable bool keepPixels_ = false;
  std::atomic<uint64_t> version_{1};
  mutable TextureSlot texture_;
};

}  // namespace kit
