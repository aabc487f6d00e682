#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/geom/Geom.h"
#include "platform/gfx/Graphics.h"

namespace kit {

class BitmapData;

// A pixel rectangle of a render target (x0, y0 inclusive; x1, y1 exclusive).
struct PixelRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x1 <= x0 || y1 <= y0; }
  PixelRect intersection(const PixelRect& o) const {
    return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
  }
  bool operator==(const PixelRect&) const = default;
};

// One vertex as the platform supplies it to every shader: the position in
// render-target pixels, the texture coordinate (0..1), and the display
// object's alpha and colour transform (offsets in 0..255).
struct RenderVertex {
  float x = 0, y = 0;
  float u = 0, v = 0;
  float alpha = 1;
  float multiplier[4] = {1, 1, 1, 1};
  float offset[4] = {0, 0, 0, 0};
};

// What a batch samples: a bitmap, a render target of the backend, or plain
// white (solid fills, whose colour travels in the vertices' colour transform).
struct RenderTexture {
  const BitmapData* bitmap = nullptr;
  int target = -1;
  bool operator==(const RenderTexture&) const = default;
};

// Triangles that share every setting, drawn with one call.
struct DrawBatch {
  // The shader and its recorded values; null draws with the platform's
  // standard GraphicsShader.
  std::shared_ptr<const ShaderSnapshot> shader;
  RenderTexture texture;
  int textureWidth = 1, textureHeight = 1;
  TextureFilter filter = TextureFilter::Nearest;
  TextureWrap wrap = TextureWrap::Clamp;
  BlendMode blend = BlendMode::Normal;
  bool hasColorTransform = false;  // the kit_HasColorTransform uniform
  std::optional<PixelRect> clip;
  std::vector<RenderVertex> vertices;
  std::vector<uint32_t> indices;
  // Per attribute parameter of the shader (in the order of its parameters()):
  // `components` floats per vertex; empty for uniforms.
  std::vector<std::vector<float>> attributes;

  // Whether another batch's triangles may join this one.
  bool sameState(const DrawBatch& o) const {
    return shader == o.shader && texture == o.texture && filter == o.filter && wrap == o.wrap && blend == o.blend &&
           hasColorTransform == o.hasColorTransform && clip == o.clip;
  }
};

// The textured quads of one drawQuads command, as recorded, for a backend
// that turns them into vertices itself (see RenderBackend::drawQuads).
struct QuadList {
  // The settings of the draw (its vertices, indices and attributes empty).
  const DrawBatch* state = nullptr;
  const gfx::Quads* quads = nullptr;
  // The object's space to target pixels.
  Matrix matrix;
  // The object's alpha (0..1) and colour transform, the same for every vertex.
  double alpha = 1;
  const ColorTransform* colorTransform = nullptr;
};

// Where the display-list renderer sends its batches: the GL device or the
// software rasterizer. Targets are transparent pictures the batches of a
// subtree are drawn into before being composited (scrollRect at an angle,
// filters); a batch may sample a target after it was popped.
class RenderBackend {
 public:
  virtual ~RenderBackend() = default;
  // Size of the target being drawn into.
  virtual int targetWidth() const = 0;
  virtual int targetHeight() const = 0;
  virtual void draw(const DrawBatch& batch) = 0;
  // Draws a quad list in one go when the backend can; false leaves it to
  // the caller, which then sends it through draw().
  virtual bool drawQuads(const QuadList&) { return false; }
  // Sets every pixel of `area` (within the target) to an opaque colour
  // (red, green, blue, 0..1) when the backend can do that faster than it
  // fills a shape; false leaves it to the caller, which fills the shape.
  virtual bool fillArea(const PixelRect&, const float (&)[3]) { return false; }
  // Starts drawing into a new transparent target; returns its id.
  virtual int pushTarget(int width, int height) = 0;
  // Goes back to the target drawn into before the last push.
  virtual void popTarget() = 0;
  // The target will not be sampled again.
  virtual void releaseTarget(int id) = 0;
};

}  // namespace kit
