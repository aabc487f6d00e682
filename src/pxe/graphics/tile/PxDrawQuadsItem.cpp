/*
 * Gathers textured quads into a batch and submits them to a camera's canvas in one draw. A batch
 * is popped from a free list or newly made, the addQuad overloads each append one complete record
 * to `quads`, and render() sets the shader's inputs before handing over the whole list. Adding
 * quads leaves the batch's graphic, blend, shader and colour flags alone, so those have to be set
 * separately before drawing. reset() empties the batch for its next use and now and then trims its
 * storage.
 */
#include "pxe/graphics/tile/PxDrawQuadsItem.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/gfx/Graphics.h"
#include "pxe/PxCamera.h"
#include "pxe/graphics/PxGraphic.h"
#include "pxe/graphics/frames/PxFrame.h"
#include "pxe/graphics/tile/PxGraphicsShader.h"
#include "pxe/math/PxRect.h"
#include "pxe/util/PxColorTransformUtil.h"

namespace pxe {

namespace {

// Every graphic draws with the engine's quad shader unless a batch names another.
const bool kQuadShaderInstalled = [] {
  // The initialiser runs for its side effect during static initialisation; take() mentions the
  // flag so that it counts as used.
  PxGraphic::shaderFactory() = [] { return std::make_shared<PxGraphicsShader>(); };
  return true;
}();

// The shader's inputs that a batch sets, by field when it is the engine's
// shader, else by name (any shader declaring them). The quads carry their
// alphas and colours themselves.
struct QuadShaderInputs {
  kit::ShaderInput* bitmap;
  kit::ShaderParameter* hasTransform;
  kit::ShaderParameter* hasColorTransform;

  explicit QuadShaderInputs(kit::Shader& s) {
    // The cast also succeeds for subclasses, whose fields linkParameters() has already filled, so
    // no lookup by name is needed. On either path a field is null when the program does not
    // declare that input, which is why render() tests each one.
    if (auto* px = dynamic_cast<PxGraphicsShader*>(&s)) {
      bitmap = px->bitmap, hasTransform = px->hasTransform, hasColorTransform = px->hasColorTransform;
    } else {
      bitmap = s.input("bitmap"), hasTransform = s.parameter("hasTransform");
      hasColorTransform = s.parameter("hasColorTransform");
    }
  }
};

}  // namespace

PxDrawQuadsItem* PxDrawQuadsItem::take(PxDrawQuadsItem*& freeList) {
  (void)kQuadShaderInstalled;
  if (PxDrawQuadsItem* item = freeList) {
    // The list is linked through nextTyped, so the head must move on before the item is handed out
    // and linked elsewhere.
    freeList = static_cast<PxDrawQuadsItem*>(item->nextTyped);
    item->reset();
    return item;
  }
  return keep(std::unique_ptr<PxDrawQuadsItem>(new PxDrawQuadsItem()));
}

PxDrawQuadsItem::Look::Look(const kit::ColorTransform* transform, std::optional<kit::BlendMode> blend, bool smooth,
                            const std::shared_ptr<PxGraphicsShader>& shader)
    : blend(blend), smooth(smooth), shader(shader) {
  static const kit::ColorTransform identity;
  const kit::ColorTransform& c = transform ? *transform : identity;
  // A null transform leaves both flags false, while the numbers below come from the
  // default-constructed transform, so a look is filled completely either way.
  colored = transform && PxColorTransformUtil::hasRGBMultipliers(c);
  hasColorOffsets = transform && PxColorTransformUtil::hasRGBAOffsets(c);
  // The colours are carried whether the batch uses them or not: a batch
  // without colours draws with a shader told not to read them.
  alpha = float(c.alphaMultiplier);
  multiplier[0] = float(c.redMultiplier), multiplier[1] = float(c.greenMultiplier);
  multiplier[2] = float(c.blueMultiplier);
  offset[0] = float(c.redOffset), offset[1] = float(c.greenOffset), offset[2] = float(c.blueOffset);
  offset[3] = float(c.alphaOffset);
}

inline void PxDrawQuadsItem::appendQuad(double x, double y, double width, double height, const kit::Matrix& m,
                                        const Look& look) {
  quads.push_back({{x, y, width, height},
                   m,
                   look.alpha,
                   {look.multiplier[0], look.multiplier[1], look.multiplier[2]},
                   {look.offset[0], look.offset[1], look.offset[2], look.offset[3]}});
}

void PxDrawQuadsItem::addQuad(const PxFrame& frame, const kit::Matrix& matrix, const Look& look) {
  // The frame's rectangle is the source area, so the frame passed in must have one.
  const PxRect& r = *frame.frame();
  appendQuad(r.x, r.y, r.width, r.height, matrix, look);
}

void PxDrawQuadsItem::addQuad(const PxFrame& frame, const kit::Matrix& matrix, const kit::ColorTransform* transform) {
  // The temporary look keeps its shader by reference; the default argument binds that to the
  // static kGraphicShader, which outlives the call.
  addQuad(frame, matrix, Look(transform));
}

void PxDrawQuadsItem::addQuad(const kit::Rectangle& source, const kit::Matrix& matrix,
                              const kit::ColorTransform* transform) {
  appendQuad(source.x, source.y, source.width, source.height, matrix, Look(transform));
}

template <size_t N, class Values>
std::vector<double> PxDrawQuadsItem::perVertex(Values values) const {
  std::vector<double> out;
  // Each quad yields N numbers for each of its 4 corners: 3 quads with N = 4 need 3 * 4 * 4 = 48.
  // The corners of one quad lie next to each other and repeat the same values.
  out.reserve(quads.size() * 4 * N);
  for (const kit::gfx::Quad& q : quads) {
    const std::array<double, N> v = values(q);
    for (int corner = 0; corner < 4; ++corner) out.insert(out.end(), v.begin(), v.end());
  }
  return out;
}

std::vector<double> PxDrawQuadsItem::rects() const {
  std::vector<double> out;
  for (const kit::gfx::Quad& q : quads) out.insert(out.end(), q.rect, q.rect + 4);
  return out;
}

std::vector<double> PxDrawQuadsItem::transforms() const {
  std::vector<double> out;
  for (const kit::gfx::Quad& q : quads) {
    const kit::Matrix& m = q.matrix;
    out.insert(out.end(), {m.a, m.b, m.c, m.d, m.tx, m.ty});
  }
  return out;
}

std::vector<double> PxDrawQuadsItem::alphas() const {
  return perVertex<1>([](const kit::gfx::Quad& q) { return std::array<double, 1>{q.alpha}; });
}

std::vector<double> PxDrawQuadsItem::colorMultipliers() const {
  if (!colored && !hasColorOffsets) return {};
  return perVertex<4>([](const kit::gfx::Quad& q) {
    // The fourth multiplier is fixed at 1 because a quad's alpha multiplier travels separately,
    // through alphas().
    return std::array<double, 4>{q.multiplier[0], q.multiplier[1], q.multiplier[2], 1.0};
  });
}

std::vector<double> PxDrawQuadsItem::colorOffsets() const {
  if (!colored && !hasColorOffsets) return {};
  return perVertex<4>([](const kit::gfx::Quad& q) {
    return std::array<double, 4>{q.offset[0], q.offset[1], q.offset[2], q.offset[3]};
  });
}

void PxDrawQuadsItem::reset() {
  PxDrawBaseItem::reset();
  // A batch taken from the free list was emptied when it went back there.
  if (quads.empty()) return;
  // The size must be noted before clear() sets it to 0.
  recentMost_ = std::max(recentMost_, quads.size());
  quads.clear();
  // Only uses that held quads get this far, so idle resets neither count nor hasten the trimming.
  if (++uses_ < kRoomUses) return;
  // With a recent most of 100 quads, room for 1000 exceeds 200 and is cut to about 100, while room
  // for 150 stays.
  if (quads.capacity() > 2 * recentMost_) {
    std::vector<kit::gfx::Quad> room;
    room.reserve(recentMost_);
    // clear() keeps the capacity, so the storage is exchanged for a smaller one and the old block
    // is freed when `room` leaves scope.
    quads.swap(room);
  }
  recentMost_ = 0;
  uses_ = 0;
}

void PxDrawQuadsItem::render(PxCamera& camera) {
  if (quads.empty() || !graphics || !camera.canvas) return;
  // The local pointer keeps the shader alive for the whole draw, whether it is the batch's own or
  // the graphic's.
  std::shared_ptr<kit::Shader> s = shader;
  if (!s) s = graphics->shader();
  if (!s) return;
  QuadShaderInputs in(*s);
  if (in.bitmap) {
    in.bitmap->input = graphics->bitmap();
    // The condition groups as (camera or batch) before the choice, so either one asking for
    // antialiasing gives linear filtering.
    in.bitmap->filter = camera.antialiasing || antialiasing ? kit::TextureFilter::Linear : kit::TextureFilter::Nearest;
  }
  if (in.hasTransform) in.hasTransform->value.assign(1, 1.0);
  // The shader's inputs outlast this batch, so the flag is written for plain batches too;
  // otherwise a 1 left by a coloured batch would carry over.
  if (in.hasColorTransform) in.hasColorTransform->value.assign(1, colored || hasColorOffsets ? 1.0 : 0.0);

  kit::Graphics& g = camera.canvas->graphics();
  g.overrideBlendMode(blend);
  g.beginShaderFill(s);
  g.drawQuads(quads);
  ++drawCalls;
}

}  // namespace pxe
