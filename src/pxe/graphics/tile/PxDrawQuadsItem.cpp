#include "pxe/graphics/tile/PxDrawQuadsItem.h"

#include <utility>

#include "platform/gfx/Graphics.h"
#include "pxe/PxCamera.h"
#include "pxe/graphics/PxGraphic.h"
#include "pxe/graphics/frames/PxFrame.h"
#include "pxe/graphics/tile/PxGraphicsShader.h"
#include "pxe/math/PxRect.h"

namespace pxe {

namespace {

// Every graphic draws with the engine's quad shader unless a batch names another.
const bool kQuadShaderInstalled = [] {
  PxGraphic::shaderFactory() = [] { return std::make_shared<PxGraphicsShader>(); };
  return true;
}();

// The shader's inputs of the batch values, by field when it is the engine's
// shader, else by name (any shader declaring them).
struct QuadShaderInputs {
  kit::ShaderInput* bitmap;
  kit::ShaderParameter* alpha;
  kit::ShaderParameter* colorMultiplier;
  kit::ShaderParameter* colorOffset;
  kit::ShaderParameter* hasTransform;
  kit::ShaderParameter* hasColorTransform;

  explicit QuadShaderInputs(kit::Shader& s) {
    if (auto* px = dynamic_cast<PxGraphicsShader*>(&s)) {
      bitmap = px->bitmap, alpha = px->alpha, colorMultiplier = px->colorMultiplier;
      colorOffset = px->colorOffset, hasTransform = px->hasTransform, hasColorTransform = px->hasColorTransform;
    } else {
      bitmap = s.input("bitmap"), alpha = s.parameter("alpha"), colorMultiplier = s.parameter("colorMultiplier");
      colorOffset = s.parameter("colorOffset"), hasTransform = s.parameter("hasTransform");
      hasColorTransform = s.parameter("hasColorTransform");
    }
  }
};

// Lends a batch array to a shader parameter while a fill captures it, and
// takes it back afterwards, so the values are copied only once (by the
// capture).
class Lend {
 public:
  Lend(kit::ShaderParameter* parameter, std::vector<double>& values) : parameter_(parameter), values_(values) {
    if (parameter_) std::swap(parameter_->value, values_);
  }
  ~Lend() {
    if (parameter_) std::swap(parameter_->value, values_);
  }
  Lend(const Lend&) = delete;
  Lend& operator=(const Lend&) = delete;

 private:
  kit::ShaderParameter* parameter_;
  std::vector<double>& values_;
};

// One capacity check for the values of a quad: a batch takes thousands of
// quads a frame into capacity kept from the frames before.
template <size_t N>
void append(std::vector<double>& to, const double (&values)[N]) {
  to.insert(to.end(), values, values + N);
}

}  // namespace

PxDrawQuadsItem* PxDrawQuadsItem::take(PxDrawQuadsItem*& freeList) {
  (void)kQuadShaderInstalled;
  if (PxDrawQuadsItem* item = freeList) {
    freeList = static_cast<PxDrawQuadsItem*>(item->nextTyped);
    item->reset();
    return item;
  }
  return keep(std::unique_ptr<PxDrawQuadsItem>(new PxDrawQuadsItem()));
}

inline void PxDrawQuadsItem::appendQuad(double x, double y, double width, double height, const kit::Matrix& m,
                                        const kit::ColorTransform* transform) {
  append(rects, {x, y, width, height});
  append(transforms, {m.a, m.b, m.c, m.d, m.tx, m.ty});
  const double alpha = transform ? transform->alphaMultiplier : 1.0;
  append(alphas, {alpha, alpha, alpha, alpha});
  if (!colored && !hasColorOffsets) return;
  static const kit::ColorTransform identity;
  const kit::ColorTransform& c = transform ? *transform : identity;
  const double r = c.redMultiplier, g = c.greenMultiplier, b = c.blueMultiplier;
  append(colorMultipliers, {r, g, b, 1.0, r, g, b, 1.0, r, g, b, 1.0, r, g, b, 1.0});
  const double ro = c.redOffset, go = c.greenOffset, bo = c.blueOffset, ao = c.alphaOffset;
  append(colorOffsets, {ro, go, bo, ao, ro, go, bo, ao, ro, go, bo, ao, ro, go, bo, ao});
}

void PxDrawQuadsItem::addQuad(const PxFrame& frame, const kit::Matrix& matrix, const kit::ColorTransform* transform) {
  const PxRect& r = *frame.frame();
  appendQuad(r.x, r.y, r.width, r.height, matrix, transform);
}

void PxDrawQuadsItem::addQuad(const kit::Rectangle& source, const kit::Matrix& matrix,
                              const kit::ColorTransform* transform) {
  appendQuad(source.x, source.y, source.width, source.height, matrix, transform);
}

void PxDrawQuadsItem::reset() {
  PxDrawBaseItem::reset();
  rects.clear();
  transforms.clear();
  alphas.clear();
  colorMultipliers.clear();
  colorOffsets.clear();
}

void PxDrawQuadsItem::render(PxCamera& camera) {
  if (rects.empty() || !graphics || !camera.canvas) return;
  std::shared_ptr<kit::Shader> s = shader;
  if (!s) s = graphics->shader();
  if (!s) return;
  QuadShaderInputs in(*s);
  if (in.bitmap) {
    in.bitmap->input = graphics->bitmap();
    in.bitmap->filter = camera.antialiasing || antialiasing ? kit::TextureFilter::Linear : kit::TextureFilter::Nearest;
  }
  bool withColors = colored || hasColorOffsets;
  if (in.hasTransform) in.hasTransform->value.assign(1, 1.0);
  if (in.hasColorTransform) in.hasColorTransform->value.assign(1, withColors ? 1.0 : 0.0);

  kit::Graphics& g = camera.canvas->graphics();
  g.overrideBlendMode(blend);
  {
    Lend alpha(in.alpha, alphas);
    Lend multipliers(withColors ? in.colorMultiplier : nullptr, colorMultipliers);
    Lend offsets(withColors ? in.colorOffset : nullptr, colorOffsets);
    g.beginShaderFill(s);
  }
  g.drawQuads(rects, {}, transforms);
  ++drawCalls;
}

}  // namespace pxe
