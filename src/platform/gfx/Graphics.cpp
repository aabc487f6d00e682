/*
 * Records drawing calls as a command list that a renderer replays later. The current fill and line
 * style are written into that list and also tracked here, to decide which shapes are worth
 * recording. Shader fills go in as snapshots, whose values match the shader's parameters by
 * position. clear() empties the list but moves its quad lists and unshared snapshots into spare
 * pools, from which later drawQuads and beginShaderFill calls draw. Bounds of lines, shapes and
 * triangles grow as they are recorded, while those of quads are worked out in bounds().
 */
#include "platform/gfx/Graphics.h"

#include <algorithm>
#include <array>
#include <functional>

#include "platform/gfx/BitmapData.h"

namespace kit {

std::shared_ptr<const ShaderSnapshot> ShaderSnapshot::capture(const std::shared_ptr<Shader>& shader) {
  auto snap = std::make_shared<ShaderSnapshot>();
  snap->recapture(shader);
  return snap;
}

void ShaderSnapshot::recapture(const std::shared_ptr<Shader>& from) {
  shader = from;
  // Without a shader both lists are emptied, so a reused snapshot keeps nothing of its former
  // shader.
  if (!from) {
    values.clear();
    inputs.clear();
    return;
  }
  auto& params = from->parameters();
  values.resize(params.size());
  // Index i ties a copied value to its parameter, which is how value() finds it again; assign
  // reuses the storage of each inner vector.
  for (size_t i = 0; i < params.size(); ++i) values[i].assign(params[i]->value.begin(), params[i]->value.end());
  auto& ins = from->inputs();
  inputs.resize(ins.size());
  for (size_t i = 0; i < ins.size(); ++i) inputs[i] = {ins[i]->input, ins[i]->filter, ins[i]->wrap};
}

// Names are looked up in the live shader but values in the copy, hence the check against both
// sizes. The reference points into this snapshot or to a shared empty vector, so the next
// recapture may change or invalidate it.
const std::vector<double>& ShaderSnapshot::value(std::string_view name) const {
  static const std::vector<double> none;
  if (!shader) return none;
  auto& params = shader->parameters();
  for (size_t i = 0; i < params.size() && i < values.size(); ++i)
    if (params[i]->name == name) return values[i];
  return none;
}

const ShaderSnapshot::Input& ShaderSnapshot::bitmapInput() const {
  static const Input none;
  if (!shader) return none;
  auto& ins = shader->inputs();
  for (size_t i = 0; i < ins.size() && i < inputs.size(); ++i)
    if (ins[i]->name == "bitmap") return inputs[i];
  return none;
}

namespace gfx {

// The name alone is not enough: a per-vertex "alpha" with four components gives None.
QuadValue quadValueOf(const ShaderParameter& p) {
  if (!p.perVertex) return QuadValue::None;
  if (p.components == 1 && p.name == "alpha") return QuadValue::Alpha;
  if (p.components == 4 && p.name == "colorMultiplier") return QuadValue::Multiplier;
  if (p.components == 4 && p.name == "colorOffset") return QuadValue::Offset;
  return QuadValue::None;
}

}  // namespace gfx

namespace {

// The colours of a gradient spread over 256 ratio steps (twice that, the
// second half mirrored, for a reflected gradient), as a bitmap.
std::shared_ptr<BitmapData> gradientRamp(const std::vector<uint32_t>& colors, const std::vector<double>& alphas,
                                         const std::vector<int>& ratios, bool reflect) {
  // The shortest list sets the number of stops; extra entries in the others are ignored.
  size_t n = std::min({colors.size(), alphas.size(), ratios.size()});
  auto ramp = std::make_shared<BitmapData>(reflect ? 512 : 256, 1, true, 0);
  // The code below reads stop 0 unconditionally, so a gradient without stops has to leave here.
  if (n == 0) return ramp;
  auto colorAt = [&](size_t k) {
    double a = std::clamp(alphas[k], 0.0, 1.0);
    return std::array<double, 4>{a, double((colors[k] >> 16) & 0xFF), double((colors[k] >> 8) & 0xFF),
                                 double(colors[k] & 0xFF)};
  };
  for (int i = 0; i < 256; ++i) {
    // k becomes the last stop at or before step i, or 0 when i precedes them all. With ratios 0,
    // 128 and 255, step 64 gives k = 0 and t = 64 / 128 = 0.5, halfway between the first two
    // colours.
    size_t k = 0;
    while (k + 1 < n && ratios[k + 1] <= i) ++k;
    auto c = colorAt(k);
    // Steps before the first stop, or from the last one on, keep that stop's plain colour.
    if (i >= ratios[k] && k + 1 < n && ratios[k + 1] > ratios[k]) {
      double t = double(i - ratios[k]) / double(ratios[k + 1] - ratios[k]);
      auto d = colorAt(k + 1);
      for (int j = 0; j < 4; ++j) c[j] += (d[j] - c[j]) * t;
    }
    // Alpha is held as 0..1 and needs scaling, while the colour channels are already 0..255.
    uint32_t argb = (uint32_t(std::lround(c[0] * 255)) << 24) | (uint32_t(std::lround(c[1])) << 16) |
                    (uint32_t(std::lround(c[2])) << 8) | uint32_t(std::lround(c[3]));
    ramp->setPixel32(i, 0, argb);
    // Step 255 fills pixels 255 and 256, and step 0 fills 0 and 511, so the ramp meets itself
    // without a jump when repeated.
    if (reflect) ramp->setPixel32(511 - i, 0, argb);
  }
  return ramp;
}

}  // namespace

void Graphics::clear() {
  // The lists of quads and the snapshots that nobody else holds are kept,
  // with their room, for the commands of the next frame.
  for (auto& command : commands_)
    if (auto* q = std::get_if<gfx::Quads>(&command)) {
      // All four lists must be empty before pooling: each drawQuads overload fills only its own,
      // and a leftover entry in quads would take precedence over rects.
      q->rects.clear();
      q->indices.clear();
      q->transforms.clear();
      q->quads.clear();
      spareQuads_.push_back(std::move(*q));
    }
  // This must come before the count below, because each shader fill command holds a reference to
  // its snapshot.
  commands_.clear();
  // A count of 1 means only this list still owns the snapshot; one held elsewhere is let go rather
  // than overwritten by a later recapture.
  for (auto& snap : snapshots_)
    if (snap.use_count() == 1) spareSnapshots_.push_back(std::move(snap));
  snapshots_.clear();
  fillActive_ = false;
  line_ = {};
  pen_ = {};
  hasBounds_ = false;
}

void Graphics::beginFill(uint32_t color, double alpha) {
  // The top byte of the colour is dropped, so 0x80FF0000 fills with 0xFF0000 and opacity comes
  // from alpha alone.
  commands_.push_back(gfx::SetFill{gfx::SolidFill{color & 0xFFFFFF, std::clamp(alpha, 0.0, 1.0)}});
  fillActive_ = true;
}

void Graphics::beginBitmapFill(std::shared_ptr<BitmapData> bitmap, const std::optional<Matrix>& matrix, bool repeat,
                               bool smooth) {
  // A missing bitmap ends the fill, so later shapes do not pick up the previous one.
  if (!bitmap) return endFill();
  commands_.push_back(gfx::SetFill{gfx::BitmapFill{std::move(bitmap), matrix.value_or(Matrix()), repeat, smooth}});
  fillActive_ = true;
}

void Graphics::beginGradientFill(GradientType, const std::vector<uint32_t>& colors, const std::vector<double>& alphas,
                                 const std::vector<int>& ratios, const std::optional<Matrix>& matrix,
                                 SpreadMethod spread, InterpolationMethod, double) {
  bool reflect = spread == SpreadMethod::Reflect;
  // A gradient runs from -819.2 to 819.2 along x of its box; the ramp's 256
  // pixels cover that span, and the box matrix places it.
  Matrix toBox{1638.4 / 256, 0, 0, 1638.4 / 256, -819.2, -819.2};
  // Before the box matrix, ramp pixel x lies at 6.4 * x - 819.2: 0 gives -819.2, 128 gives 0 and
  // 256 gives 819.2. The mirrored half of a reflected ramp continues from there to 2457.6.
  toBox.concat(matrix.value_or(Matrix()));
  // Reflect repeats as well, since the mirroring is already in the ramp.
  gfx::BitmapFill fill{gradientRamp(colors, alphas, ratios, reflect), toBox, spread != SpreadMethod::Pad, true};
  commands_.push_back(gfx::SetFill{std::move(fill)});
  fillActive_ = true;
}

void Graphics::beginShaderFill(const std::shared_ptr<Shader>& shader, const std::optional<Matrix>& matrix) {
  if (!shader) return endFill();
  std::shared_ptr<ShaderSnapshot> snap;
  if (spareSnapshots_.empty()) {
    snap = std::make_shared<ShaderSnapshot>();
  } else {
    snap = std::move(spareSnapshots_.back());
    spareSnapshots_.pop_back();
  }
  snap->recapture(shader);
  // This second reference lets clear() find the snapshot again and judge whether it can be reused.
  snapshots_.push_back(snap);
  commands_.push_back(gfx::SetFill{gfx::ShaderFill{std::move(snap), matrix.value_or(Matrix())}});
  fillActive_ = true;
}

void Graphics::endFill() {
  // Ending a fill that is not active records nothing.
  if (fillActive_) commands_.push_back(gfx::SetFill{});
  fillActive_ = false;
}

void Graphics::overrideBlendMode(std::optional<BlendMode> blend) { commands_.push_back(gfx::SetBlendMode{blend}); }

void Graphics::lineStyle(double thickness, uint32_t color, double alpha) {
  line_ = {thickness, color & 0xFFFFFF, std::clamp(alpha, 0.0, 1.0)};
  commands_.push_back(gfx::SetLineStyle{line_});
}

void Graphics::moveTo(double x, double y) { pen_ = {x, y}; }

void Graphics::lineTo(double x, double y) {
  Point from = pen_;
  // The pen moves even when no line is active, so a line style set later starts from the right
  // place.
  pen_ = {x, y};
  if (!line_.active()) return;
  commands_.push_back(gfx::Line{from, pen_});
  // Thin lines count as one unit wide: thickness 0 from (0, 0) to (10, 0) covers x -0.5..10.5 and
  // y -0.5..0.5.
  double half = std::max(1.0, line_.thickness) / 2;
  addBounds({std::min(from.x, x) - half, std::min(from.y, y) - half, std::abs(x - from.x) + 2 * half,
             std::abs(y - from.y) + 2 * half});
}

void Graphics::drawRect(double x, double y, double width, double height) {
  // Either a fill or a line style is enough for a shape to be recorded.
  if (!drawsShapes()) return;
  commands_.push_back(gfx::RectShape{{x, y, width, height}});
  addBounds({x, y, width, height});
  // A following lineTo starts at this corner.
  pen_ = {x, y};
}

void Graphics::drawCircle(double x, double y, double radius) { drawEllipse(x - radius, y - radius, 2 * radius, 2 * radius); }

void Graphics::drawEllipse(double x, double y, double width, double height) {
  if (!drawsShapes()) return;
  commands_.push_back(gfx::EllipseShape{{x, y, width, height}});
  addBounds({x, y, width, height});
}

gfx::Quads Graphics::spareQuads() {
  if (spareQuads_.empty()) return {};
  gfx::Quads q = std::move(spareQuads_.back());
  spareQuads_.pop_back();
  return q;
}

// The bounds of quad lists are worked out when asked for: most lists are
// drawn, never measured.

void Graphics::drawQuads(std::span<const double> rects, std::span<const int> indices,
                         std::span<const double> transforms) {
  // Quads need a fill; a line style alone does not get them recorded.
  if (!fillActive_ || rects.size() < 4) return;
  gfx::Quads q = spareQuads();
  // An incomplete last rectangle is cut off: 10 numbers leave 8, two rectangles.
  q.rects.assign(rects.begin(), rects.end() - rects.size() % 4);
  q.indices.assign(indices.begin(), indices.end());
  q.transforms.assign(transforms.begin(), transforms.end());
  commands_.push_back(std::move(q));
}

void Graphics::drawQuads(std::span<const gfx::Quad> quads) {
  if (!fillActive_ || quads.empty()) return;
  gfx::Quads q = spareQuads();
  q.quads.assign(quads.begin(), quads.end());
  commands_.push_back(std::move(q));
}

// The corners of every quad of the list.
static void addQuadBounds(const gfx::Quads& q, const std::function<void(double, double)>& add) {
  const int count = q.count();
  const size_t stride = q.transformStride();
  for (int i = 0; i < count; ++i) {
    const double* rect = q.rectOf(i);
    // An index that names no rectangle adds nothing to the bounds.
    if (!rect) continue;
    double w = rect[2], h = rect[3];
    Matrix m = q.transformOf(i, stride);
    // All four corners are needed because the matrix may rotate or skew. They start at the origin,
    // as rect[0] and rect[1] only locate the quad in the texture.
    for (auto [cx, cy] : {std::pair{0.0, 0.0}, {w, 0.0}, {0.0, h}, {w, h}}) {
      Point p = m.transformPoint(cx, cy);
      add(p.x, p.y);
    }
  }
}

void Graphics::drawTriangles(std::span<const double> vertices, std::span<const int> indices,
                             std::span<const double> uvtData, TriangleCulling culling) {
  if (!fillActive_ || vertices.size() < 6) return;
  // Every complete vertex counts, even one that no index uses.
  for (size_t i = 0; i + 1 < vertices.size(); i += 2) addBounds(vertices[i], vertices[i + 1]);
  commands_.push_back(gfx::Triangles{{vertices.begin(), vertices.end()},
                                     {indices.begin(), indices.end()},
                                     {uvtData.begin(), uvtData.end()},
                                     culling});
}

void Graphics::addBounds(double x, double y) {
  // The first point sets both extremes; otherwise the initial zeros would pull the origin into the
  // bounds.
  if (!hasBounds_) {
    minX_ = maxX_ = x;
    minY_ = maxY_ = y;
    hasBounds_ = true;
    return;
  }
  minX_ = std::min(minX_, x), maxX_ = std::max(maxX_, x);
  minY_ = std::min(minY_, y), maxY_ = std::max(maxY_, y);
}

void Graphics::addBounds(const Rectangle& r) {
  addBounds(r.x, r.y);
  addBounds(r.right(), r.bottom());
}

Rectangle Graphics::bounds() const {
  bool any = hasBounds_;
  // Quads extend these copies, not the members, so the call stays const but walks the whole
  // command list each time.
  double minX = minX_, minY = minY_, maxX = maxX_, maxY = maxY_;
  auto add = [&](double x, double y) {
    if (!any) {
      minX = maxX = x, minY = maxY = y;
      any = true;
      return;
    }
    minX = std::min(minX, x), maxX = std::max(maxX, x);
    minY = std::min(minY, y), maxY = std::max(maxY, y);
  };
  for (auto& command : commands_)
    if (auto* q = std::get_if<gfx::Quads>(&command)) addQuadBounds(*q, add);
  if (!any) return {};
  return {minX, minY, maxX - minX, maxY - minY};
}

}  // namespace kit
