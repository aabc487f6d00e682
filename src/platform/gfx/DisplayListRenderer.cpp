/*
 * Walks a display list and turns it into batches of triangles for a backend. Matrix, alpha, colour
 * transform, blend mode and clip pass down the tree by value in a Context, while a Fill says what
 * a shape is painted with; together they decide the state of a batch. Shapes gather in one pending
 * batch until the state changes or it fills up, so flush must run before the target switches or
 * the backend draws directly. Objects with shader filters or a rotated scroll rectangle go through
 * an offscreen layer first.
 */
#include "platform/gfx/DisplayListRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "platform/core/ListSnapshot.h"
#include "platform/display/DisplayObject.h"
#include "platform/display/Stage.h"
#include "platform/gfx/BitmapData.h"
#include "platform/gfx/DisplayBounds.h"
#include "platform/gfx/Graphics.h"
#include "platform/gfx/ShaderFilter.h"

namespace kit {
namespace {

// Batches are cut at this many vertices, so that each upload stays modest.
constexpr size_t kMaxBatchVertices = 65536;
// Limits the layers of rotated or skewed objects only; a layer aligned with the target is already
// bounded by the visible area.
constexpr int kMaxLayerSize = 4096;

bool finite(const Matrix& m) {
  return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d) &&
         std::isfinite(m.tx) && std::isfinite(m.ty);
}

// The second case covers quarter turns, where x and y swap but rectangles stay rectangles.
bool axisAligned(const Matrix& m) { return (m.b == 0 && m.c == 0) || (m.a == 0 && m.d == 0); }

// Applies `first` to a point and then `then`, so a child's matrix goes first and its parent's
// second.
Matrix concatenated(const Matrix& first, const Matrix& then) {
  Matrix m = first;
  m.concat(then);
  return m;
}

// Pixel edges, nearest to the rectangle's, kept within what an int holds.
PixelRect pixelRectOf(const Rectangle& r) {
  // NaN fails v == v and becomes 0, since converting it to int would be undefined. The clamp does
  // the same service for infinities and huge values. For example 10.4 gives 10 and 10.5 gives 11.
  auto edge = [](double v) { return v == v ? int(std::round(std::clamp(v, -1e9, 1e9))) : 0; };
  return {edge(r.x), edge(r.y), edge(r.right()), edge(r.bottom())};
}

}  // namespace

// The fill a shape is drawn with, resolved from the recorded command.
struct DisplayListRenderer::Fill {
  enum class Kind { None, Solid, Texture } kind = Kind::None;
  uint32_t color = 0;  // solid: 0xRRGGBB
  double alpha = 1;    // solid
  std::shared_ptr<BitmapData> bitmap;  // keeps a bitmap texture alive
  RenderTexture texture;
  int width = 1, height = 1;  // of the texture
  Matrix toTexture;  // local space to texture pixels, for shapes without texture coordinates
  TextureFilter filter = TextureFilter::Nearest;
  TextureWrap wrap = TextureWrap::Clamp;
  std::shared_ptr<const ShaderSnapshot> shader;
  std::optional<BlendMode> blend;

  // A missing or 0 x 0 bitmap counts as 1 x 1, because vertexAt divides by these sizes.
  void setBitmap(std::shared_ptr<BitmapData> b) {
    bitmap = std::move(b);
    texture.bitmap = bitmap.get();
    width = bitmap && bitmap->width() > 0 ? bitmap->width() : 1;
    height = bitmap && bitmap->height() > 0 ? bitmap->height() : 1;
  }
};

// Only the children are drawn, from a default context: the stage's own matrix and alpha are not
// applied. The closing flush sends the last batch, which would otherwise stay pending.
void DisplayListRenderer::drawStage(Stage& stage) {
  Context root;
  for (auto& child : stage.children()) drawChild(*child, root);
  flush();
}

// Goes straight to drawContent, so the object's own matrix, alpha, visibility, filters and scroll
// rectangle are left out; those of its children still apply.
void DisplayListRenderer::drawObject(DisplayObject& object, const Matrix& matrix,
                                     const ColorTransform* colorTransform, BlendMode blend,
                                     const std::optional<PixelRect>& clip) {
  Context ctx;
  ctx.matrix = matrix;
  if (colorTransform) ctx.colorTransform = *colorTransform;
  ctx.blend = blend;
  ctx.clip = clip;
  drawContent(object, ctx);
  flush();
}

// No owner is passed for the bitmap. That is enough here because the flush draws the batch before
// the caller's reference can end.
void DisplayListRenderer::drawBitmap(const BitmapData& bitmap, const Matrix& matrix,
                                     const ColorTransform* colorTransform, BlendMode blend,
                                     const std::optional<PixelRect>& clip, bool smoothing) {
  Context ctx;
  ctx.matrix = matrix;
  if (colorTransform) ctx.colorTransform = *colorTransform;
  ctx.blend = blend;
  ctx.clip = clip;
  drawBitmapQuad(nullptr, bitmap, ctx, smoothing);
  flush();
}

// Derives the child's context from its parent's and picks the direct path or the layered one.
// Alpha multiplies on the way down: 0.5 inside 0.5 gives 0.25.
void DisplayListRenderer::drawChild(DisplayObject& object, const Context& parent) {
  if (!object.visible) return;
  Context ctx = parent;
  ctx.matrix = concatenated(object.localMatrix(), parent.matrix);
  ctx.alpha = parent.alpha * object.alpha;
  if (!(ctx.alpha > 0) || !finite(ctx.matrix)) return;  // nothing to see (NaN included)
  if (!object.colorTransform.isIdentity()) ctx.colorTransform.concat(object.colorTransform);
  // Normal means "no mode of its own": such an object keeps the mode inherited from its parent.
  if (object.blendMode != BlendMode::Normal) ctx.blend = object.blendMode;

  std::vector<std::shared_ptr<Shader>> filters;
  // Filters of other kinds, and shader filters without a shader, are skipped; an object with
  // nothing else takes the direct path.
  for (auto& f : object.filters)
    if (auto* sf = dynamic_cast<ShaderFilter*>(f.get()); sf && sf->shader) filters.push_back(sf->shader);

  // A clip is a rectangle of whole target pixels and cannot follow a rotated scroll rectangle, so
  // that case needs a layer whose edges are the rectangle's own.
  if (!filters.empty() || (object.scrollRect && !axisAligned(ctx.matrix))) {
    drawLayered(object, ctx, filters);
    return;
  }
  if (object.scrollRect) {
    // Intersecting with the inherited clip means nested scroll rectangles can only narrow the
    // area, never widen it.
    PixelRect r = pixelRectOf(transformedBounds(*object.scrollRect, ctx.matrix)).intersection(visibleArea(ctx));
    if (r.empty()) return;
    ctx.clip = r;
  }
  drawContent(object, ctx);
}

PixelRect DisplayListRenderer::visibleArea(const Context& ctx) const {
  PixelRect all{0, 0, backend_.targetWidth(), backend_.targetHeight()};
  return ctx.clip ? ctx.clip->intersection(all) : all;
}

// The order here is the stacking order: graphics at the bottom, then the bitmap, then the children
// from first to last.
void DisplayListRenderer::drawContent(DisplayObject& object, const Context& ctx) {
  if (Graphics* g = object.displayGraphics(); g && !g->empty()) drawGraphics(*g, ctx);
  if (auto bmp = object.displayBitmap()) drawBitmapQuad(bmp, *bmp, ctx, object.displaySmoothing());
  if (auto* c = dynamic_cast<DisplayObjectContainer*>(&object)) {
    // Drawing must not be disturbed by a list that changes.
    ListSnapshot<std::shared_ptr<DisplayObject>> children(c->children());
    for (auto& child : children) drawChild(*child, ctx);
  }
}

// Draws the object's content into an offscreen target, runs the filters over it and composites the
// result into the current target. Only the part that can be seen gets a layer, which keeps the
// layer small when the object is much larger than the view.
void DisplayListRenderer::drawLayered(DisplayObject& object, const Context& ctx,
                                      const std::vector<std::shared_ptr<Shader>>& filters) {
  // The part of the object's space that can show: its scroll rectangle or
  // its content, limited to what the current target shows.
  PixelRect visible = visibleArea(ctx);
  if (visible.empty()) return;
  Matrix toObject = ctx.matrix;
  // A matrix without an inverse flattens the object to a line or a point, so there is nothing to
  // show.
  if (!toObject.invert()) return;
  Rectangle visibleInObject =
      transformedBounds({double(visible.x0), double(visible.y0), double(visible.x1 - visible.x0),
                         double(visible.y1 - visible.y0)},
                        toObject);
  std::optional<Rectangle> region = object.scrollRect;
  // The identity matrix keeps the bounds in the object's own space, the space of visibleInObject,
  // so the two can be intersected.
  if (!region) region = contentBounds(object, Matrix());
  if (!region) return;
  Rectangle area = region->intersection(visibleInObject);
  if (area.isEmpty()) return;

  // The layer's pixels: aligned with the target when the transform allows,
  // so that compositing copies pixel for pixel; otherwise aligned with the
  // object, at the scale it is shown.
  Matrix toLayer;
  std::array<Point, 4> corners;  // the layer's corners in target pixels: TL, TR, BL, BR
  int width, height;
  TextureFilter filter;
  if (axisAligned(ctx.matrix)) {
    // Say the area maps to x from 10.4 to 20.6: the edges round to 10 and 21, the layer is 11
    // pixels wide, and toLayer shifts by -10 so that target pixel 10 becomes layer pixel 0.
    PixelRect p = pixelRectOf(transformedBounds(area, ctx.matrix)).intersection(visible);
    if (p.empty()) return;
    width = p.x1 - p.x0, height = p.y1 - p.y0;
    toLayer = ctx.matrix;
    toLayer.translate(-p.x0, -p.y0);
    corners = {Point{double(p.x0), double(p.y0)}, Point{double(p.x1), double(p.y0)},
               Point{double(p.x0), double(p.y1)}, Point{double(p.x1), double(p.y1)}};
    filter = TextureFilter::Nearest;
  } else {
    // The lengths of the transformed unit vectors are the scales along the object's axes.
    // Subtracting 1e-6 stops rounding noise from adding a pixel: 100.0000001 gives 100, not 101.
    double sx = std::hypot(ctx.matrix.a, ctx.matrix.b), sy = std::hypot(ctx.matrix.c, ctx.matrix.d);
    width = int(std::clamp(std::ceil(area.width * sx - 1e-6), 1.0, double(kMaxLayerSize)));
    height = int(std::clamp(std::ceil(area.height * sy - 1e-6), 1.0, double(kMaxLayerSize)));
    toLayer.translate(-area.x, -area.y);
    // Scaling by the final size makes the area fill the layer exactly, whatever rounding or
    // clamping did. An area 5000 wide at scale 1 gets 4096 pixels and a factor of 0.8192, and
    // compositing stretches it back.
    toLayer.scale(width / area.width, height / area.height);
    corners = {ctx.matrix.transformPoint(area.x, area.y), ctx.matrix.transformPoint(area.right(), area.y),
               ctx.matrix.transformPoint(area.x, area.bottom()), ctx.matrix.transformPoint(area.right(), area.bottom())};
    filter = TextureFilter::Linear;
  }

  // Shapes still pending belong to the outer target and must be drawn before it is switched.
  flush();
  int layer = backend_.pushTarget(width, height);
  // Alpha and colour transform stay in the inner context and are applied while the content is
  // drawn. Blend mode and clip concern the outer target, so they are dropped here and used when
  // the layer is composited.
  Context inner = ctx;
  inner.matrix = toLayer;
  inner.blend = BlendMode::Normal;
  inner.clip.reset();
  if (object.scrollRect && !axisAligned(ctx.matrix)) {
    // The layer is the scroll rectangle itself: nothing needs clipping.
  } else if (object.scrollRect) {
    PixelRect r = pixelRectOf(transformedBounds(*object.scrollRect, toLayer));
    inner.clip = r.intersection({0, 0, width, height});
  }
  drawContent(object, inner);
  // The layer's last batch has to be drawn while the layer is still the target.
  flush();
  backend_.popTarget();

  // Each filter but the last draws the picture into a new target; the last
  // one composites it with the object's transform and blend mode.
  Matrix layerToTarget = toLayer;
  // Goes back from layer pixels to the object's space and on to target pixels. In the aligned case
  // this is just a shift by the layer's corner.
  layerToTarget.invert();
  layerToTarget.concat(ctx.matrix);
  // Draws a target's picture as a four-cornered polygon whose points are already in the pixels of
  // the current target. Texture coordinates come from inverting toTarget, so a point finds the
  // layer pixel that belongs there.
  auto composite = [&](int texture, const std::shared_ptr<Shader>& shader, const std::array<Point, 4>& at,
                       const Matrix& toTarget, const Context& where) {
    Fill fill;
    fill.kind = Fill::Kind::Texture;
    fill.texture.target = texture;
    fill.width = width, fill.height = height;
    fill.filter = filter;
    if (shader) {
      fill.shader = ShaderSnapshot::capture(shader);
      // The filter set on the shader's own bitmap input takes precedence over the one chosen for
      // the layer.
      if (auto* in = shader->bitmap()) fill.filter = in->filter;
    }
    fill.toTexture = toTarget;
    fill.toTexture.invert();
    // Only blend and clip are taken over. Passing on alpha or the colour transform would apply
    // them a second time, as the layer's content already has them.
    Context flat;
    flat.blend = where.blend;
    flat.clip = where.clip;
    fillPolygon(fill, flat, std::span<const Point>(at));
    flush();
  };
  const double w = width, h = height;
  // With filters A, B and C, A and B each draw into a fresh target here and C is left for the
  // final composite. With one filter or none the loop does not run.
  for (size_t i = 0; i + 1 < filters.size(); ++i) {
    int next = backend_.pushTarget(width, height);
    composite(layer, filters[i], {Point{0, 0}, Point{w, 0}, Point{w, h}, Point{0, h}}, Matrix(), Context());
    backend_.popTarget();
    // The old layer can go only now: composite has flushed, so the draw that reads it has been
    // issued.
    backend_.releaseTarget(layer);
    layer = next;
  }
  // The corners are stored row by row but fillPolygon needs them in order around the edge, hence
  // 0, 1, 3, 2.
  composite(layer, filters.empty() ? nullptr : filters.back(), {corners[0], corners[1], corners[3], corners[2]},
            layerToTarget, ctx);
  backend_.releaseTarget(layer);
}

void DisplayListRenderer::drawBitmapQuad(const std::shared_ptr<BitmapData>& owner, const BitmapData& bitmap,
                                         const Context& ctx, bool smoothing) {
  if (bitmap.width() <= 0 || bitmap.height() <= 0) return;
  Fill fill;
  fill.kind = Fill::Kind::Texture;
  fill.bitmap = owner;
  fill.texture.bitmap = &bitmap;
  fill.width = bitmap.width(), fill.height = bitmap.height();
  fill.filter = smoothing ? TextureFilter::Linear : TextureFilter::Nearest;
  DrawBatch& b = batchFor(fill, ctx);
  // Read after batchFor, which may flush and empty the vertex list; indices count from the start
  // of the batch.
  uint32_t base = uint32_t(b.vertices.size());
  double w = bitmap.width(), h = bitmap.height();
  const double corners[4][2] = {{0, 0}, {w, 0}, {0, h}, {w, h}};
  for (auto& c : corners) {
    RenderVertex v = vertexAt(fill, ctx, {c[0], c[1]});
    // Replaces the coordinates from vertexAt, so that the whole picture spans 0 to 1 whatever its
    // size.
    v.u = float(c[0] / w), v.v = float(c[1] / h);
    b.vertices.push_back(v);
  }
  // Two triangles that share the edge from the top right corner to the bottom left one.
  for (uint32_t i : {0u, 1u, 2u, 1u, 3u, 2u}) b.indices.push_back(base + i);
}

// Replays the recorded commands in order. Fill, line style, thickness and blend mode are state
// that holds for the shapes after them until another command changes it.
void DisplayListRenderer::drawGraphics(Graphics& graphics, const Context& ctx) {
  Fill fill, line;
  double thickness = 0;
  std::optional<BlendMode> blend;
  for (const auto& command : graphics.commands()) {
    std::visit(
        [&](const auto& c) {
          using T = std::decay_t<decltype(c)>;
          if constexpr (std::is_same_v<T, gfx::SetFill>) {
            // Starting from a blank fill drops the previous bitmap and shader. A fill of no known
            // kind stays None, and shapes are then not filled, but the current blend mode carries
            // over.
            fill = Fill();
            fill.blend = blend;
            if (auto* s = std::get_if<gfx::SolidFill>(&c.fill)) {
              fill.kind = Fill::Kind::Solid, fill.color = s->color, fill.alpha = s->alpha;
            } else if (auto* b = std::get_if<gfx::BitmapFill>(&c.fill)) {
              fill.kind = Fill::Kind::Texture;
              fill.setBitmap(b->bitmap);
              fill.toTexture = b->matrix;
              // The recorded matrix places the texture in local space; vertices need the opposite
              // direction, from a local point to a texture pixel.
              fill.toTexture.invert();
              fill.filter = b->smooth ? TextureFilter::Linear : TextureFilter::Nearest;
              fill.wrap = b->repeat ? TextureWrap::Repeat : TextureWrap::Clamp;
            } else if (auto* s = std::get_if<gfx::ShaderFill>(&c.fill)) {
              fill.kind = Fill::Kind::Texture;
              fill.shader = s->shader;
              auto& in = s->shader->bitmapInput();
              fill.setBitmap(in.bitmap);
              fill.filter = in.filter, fill.wrap = in.wrap;
              fill.toTexture = s->matrix;
              fill.toTexture.invert();
            }
          } else if constexpr (std::is_same_v<T, gfx::SetLineStyle>) {
            line = Fill();
            if (c.style.active()) {
              line.kind = Fill::Kind::Solid, line.color = c.style.color, line.alpha = c.style.alpha;
              line.blend = blend;
              // In local units, before the object's matrix: a thickness of 0 draws as 1, and
              // scaling the object scales its lines.
              thickness = std::max(1.0, c.style.thickness);
            }
          } else if constexpr (std::is_same_v<T, gfx::SetBlendMode>) {
            blend = c.blend;
            fill.blend = line.blend = blend;
          } else if constexpr (std::is_same_v<T, gfx::Line>) {
            strokeSegment(line, ctx, c.from, c.to, thickness);
          } else if constexpr (std::is_same_v<T, gfx::RectShape>) {
            const Rectangle& r = c.rect;
            Point tl{r.x, r.y}, tr{r.right(), r.y}, bl{r.x, r.bottom()}, br{r.right(), r.bottom()};
            const Point corners[] = {tl, tr, br, bl};
            // The cheap area fill is tried first; when it declines, the rectangle is drawn as a
            // polygon. The outline follows so that it lies on top.
            if (!fillCoveringRect(fill, ctx, r)) fillPolygon(fill, ctx, corners);
            for (auto [a, b] : {std::pair{tl, tr}, {tr, br}, {br, bl}, {bl, tl}}) strokeSegment(line, ctx, a, b, thickness);
          } else if constexpr (std::is_same_v<T, gfx::EllipseShape>) {
            const Rectangle& r = c.box;
            double rx = r.width / 2, ry = r.height / 2;
            // More segments for larger ellipses: a 20 x 20 box works out at 15 and is raised to
            // 16, a 100 x 100 box gets 75, and 128 is the most.
            int segments = std::clamp(int(std::ceil((rx + ry) * 0.75)), 16, 128);
            std::vector<Point> pts;
            for (int i = 0; i < segments; ++i) {
              double t = 2 * std::numbers::pi * i / segments;
              pts.push_back({r.x + rx + rx * std::cos(t), r.y + ry + ry * std::sin(t)});
            }
            fillPolygon(fill, ctx, pts);
            for (int i = 0; i < segments; ++i) strokeSegment(line, ctx, pts[i], pts[(i + 1) % segments], thickness);
          } else if constexpr (std::is_same_v<T, gfx::Quads>) {
            fillQuads(fill, ctx, c);
          } else if constexpr (std::is_same_v<T, gfx::Triangles>) {
            fillTriangles(fill, ctx, c);
          }
        },
        command);
  }
}

void DisplayListRenderer::setState(DrawBatch& b, const Fill& fill, const Context& ctx) {
  b.shader = fill.shader;
  b.texture = fill.kind == Fill::Kind::Texture ? fill.texture : RenderTexture();
  b.textureWidth = fill.width, b.textureHeight = fill.height;
  b.filter = fill.filter;
  b.wrap = fill.wrap;
  // A blend mode recorded in the graphics wins over the object's.
  b.blend = fill.blend.value_or(ctx.blend);
  // Solid colours travel in the colour transform, so they always need it.
  b.hasColorTransform = fill.kind == Fill::Kind::Solid || !ctx.colorTransform.isIdentity();
  b.clip = ctx.clip;
}

// Returns the pending batch if its state matches and it has room, otherwise draws it and opens a
// new one. The reference is always to batch_, so what it holds changes with the next flush.
DrawBatch& DisplayListRenderer::batchFor(const Fill& fill, const Context& ctx) {
  setState(want_, fill, ctx);
  // The reserve of 256 vertices lets a caller add a whole shape without checking again; the
  // largest polygon made here, an ellipse, has 128 points.
  bool joins = open_ && batch_.sameState(want_) && batch_.vertices.size() + 256 <= kMaxBatchVertices;
  want_.shader = nullptr;  // holds no snapshot between shapes
  if (joins) return batch_;
  flush();
  setState(batch_, fill, ctx);
  // Must follow the flush, which empties this list. The references keep the bitmaps alive until
  // the batch has been drawn.
  if (fill.bitmap) batchBitmaps_.push_back(fill.bitmap);
  // The lists keep their room from batch to batch and frame to frame.
  size_t attributes = batch_.shader ? batch_.shader->shader->parameters().size() : 0;
  // Only ever grows, so there may be more lists than the current shader has parameters; the spare
  // ones stay empty.
  if (batch_.attributes.size() < attributes) batch_.attributes.resize(attributes);
  open_ = true;
  return batch_;
}

// Draws the pending batch, if it has any triangles, and resets the state. Calling it with nothing
// pending does no harm. Clearing the vectors keeps their memory, while the shader and bitmap
// references are let go.
void DisplayListRenderer::flush() {
  if (open_ && !batch_.indices.empty()) backend_.draw(batch_);
  open_ = false;
  batch_.vertices.clear();
  batch_.indices.clear();
  for (auto& a : batch_.attributes) a.clear();
  batch_.shader = nullptr;
  batch_.texture = {};
  batch_.clip.reset();
  batchBitmaps_.clear();
}

// Carries the object's alpha and colour transform in each vertex, so that neither alpha nor the
// transform's values have to match for shapes to share a batch.
RenderVertex DisplayListRenderer::vertexAt(const Fill& fill, const Context& ctx, Point local) const {
  RenderVertex v;
  Point p = ctx.matrix.transformPoint(local.x, local.y);
  v.x = float(p.x), v.y = float(p.y);
  v.alpha = float(std::clamp(ctx.alpha, 0.0, 1.0));
  const ColorTransform& ct = ctx.colorTransform;
  double m[4] = {ct.redMultiplier, ct.greenMultiplier, ct.blueMultiplier, ct.alphaMultiplier};
  double o[4] = {ct.redOffset, ct.greenOffset, ct.blueOffset, ct.alphaOffset};
  if (fill.kind == Fill::Kind::Solid) {
    // A white texel through this transform gives the fill colour, then the
    // object's colour transform.
    double c[4] = {((fill.color >> 16) & 0xFF) / 255.0, ((fill.color >> 8) & 0xFF) / 255.0,
                   (fill.color & 0xFF) / 255.0, fill.alpha};
    // For 0xFF8000 at alpha 0.5 the factors are 1, about 0.5, 0 and 0.5; a red multiplier of 0.5
    // then makes the first 0.5.
    for (int i = 0; i < 4; ++i) m[i] *= c[i];
  } else {
    Point t = fill.toTexture.transformPoint(local.x, local.y);
    // Texture pixels become fractions of the size: pixel 32 of a 64 pixel wide texture is 0.5.
    v.u = float(t.x / fill.width), v.v = float(t.y / fill.height);
  }
  for (int i = 0; i < 4; ++i) v.multiplier[i] = float(m[i]), v.offset[i] = float(o[i]);
  return v;
}

// Adds one vertex's values to the list of each per-vertex parameter. It must run once for each
// vertex of a batch with a shader, in the order they are pushed, or the lists fall out of step
// with the vertices. `own` holds a quad's own values and is null for other shapes.
void DisplayListRenderer::appendAttributes(const Fill& fill, size_t sourceVertex, const gfx::Quad* own) {
  if (!fill.shader) return;
  auto& params = fill.shader->shader->parameters();
  for (size_t p = 0; p < params.size() && p < batch_.attributes.size(); ++p) {
    if (!params[p]->perVertex) continue;
    auto& out = batch_.attributes[p];
    if (own) {
      gfx::QuadValue which = gfx::quadValueOf(*params[p]);
      if (which == gfx::QuadValue::Alpha) {
        out.push_back(own->alpha);
        continue;
      }
      if (which == gfx::QuadValue::Multiplier) {
        out.insert(out.end(), {own->multiplier[0], own->multiplier[1], own->multiplier[2], 1.0f});
        continue;
      }
      if (which == gfx::QuadValue::Offset) {
        out.insert(out.end(), own->offset, own->offset + 4);
        continue;
      }
    }
    const auto& values = fill.shader->values[p];
    size_t n = size_t(params[p]->components);
    // As many values as components means one value shared by all vertices. With 4 components and
    // 48 values, vertex 5 takes values 20 to 23, while vertex 12 lies past the end and gets ones,
    // which keeps the list in step.
    if (values.size() == n) {
      for (size_t c = 0; c < n; ++c) out.push_back(float(values[c]));
    } else if ((sourceVertex + 1) * n <= values.size()) {
      for (size_t c = 0; c < n; ++c) out.push_back(float(values[sourceVertex * n + c]));
    } else {
      out.insert(out.end(), n, 1.0f);
    }
  }
}

// Replaces an opaque rectangle that covers the whole visible area with a plain fill by the
// backend. False means nothing was filled and the caller must draw the rectangle itself.
bool DisplayListRenderer::fillCoveringRect(const Fill& fill, const Context& ctx, const Rectangle& rect) {
  // Backgrounds: a camera paints its whole view so every frame.
  if (fill.kind != Fill::Kind::Solid || fill.blend.value_or(ctx.blend) != BlendMode::Normal) return false;
  if (!axisAligned(ctx.matrix)) return false;
  const PixelRect area = visibleArea(ctx);
  if (area.empty()) return false;
  const Rectangle box = transformedBounds(rect, ctx.matrix);
  // Written as a negated "covers" test so that a NaN edge also counts as not covering.
  if (!(box.x <= area.x0 && box.y <= area.y0 && box.right() >= area.x1 && box.bottom() >= area.y1)) return false;
  // The colour as the shader makes it from a white texel (vertexAt's
  // multipliers and offsets), in the same float steps.
  const RenderVertex v = vertexAt(fill, ctx, {rect.x, rect.y});
  auto channel = [&](int i) { return std::clamp(v.offset[i] / 255.0f + v.multiplier[i], 0.0f, 1.0f); };
  // Anything less than fully opaque must blend with what is beneath it. The test uses the final
  // alpha: a multiplier of 0.5 with an offset of 128 exceeds 1, is clamped to 1 and passes if the
  // object's alpha is 1 too.
  if (channel(3) * v.alpha != 1.0f) return false;
  const float rgb[3] = {channel(0), channel(1), channel(2)};
  // Shapes drawn earlier must reach the target first, or they would later appear on top of the
  // background.
  flush();
  return backend_.fillArea(area, rgb);
}

// Fills a fan of triangles around the first point, which suits convex outlines given in order
// around the edge. Five points give the triangles 0 1 2, 0 2 3 and 0 3 4.
void DisplayListRenderer::fillPolygon(const Fill& fill, const Context& ctx, std::span<const Point> points) {
  if (fill.kind == Fill::Kind::None || points.size() < 3) return;
  DrawBatch& b = batchFor(fill, ctx);
  uint32_t base = uint32_t(b.vertices.size());
  for (size_t i = 0; i < points.size(); ++i) {
    b.vertices.push_back(vertexAt(fill, ctx, points[i]));
    appendAttributes(fill, i);
  }
  for (uint32_t i = 1; i + 1 < points.size(); ++i) b.indices.insert(b.indices.end(), {base, base + i, base + i + 1});
}

void DisplayListRenderer::strokeSegment(const Fill& line, const Context& ctx, Point from, Point to,
                                        double thickness) {
  if (line.kind == Fill::Kind::None) return;
  double dx = to.x - from.x, dy = to.y - from.y, len = std::hypot(dx, dy);
  // A segment without length has no direction, and the division below would give NaN.
  if (len == 0) return;
  // A band of the line's thickness, with square ends half as long.
  double h = thickness / 2, ux = dx / len * h, uy = dy / len * h;
  // From (0, 0) to (10, 0) with thickness 2, the corners are (-1, 1), (11, 1), (11, -1) and (-1,
  // -1). The extra length at the ends fills the corner where two sides of a rectangle meet.
  Point a{from.x - ux - uy, from.y - uy + ux}, b{to.x + ux - uy, to.y + uy + ux};
  Point c{to.x + ux + uy, to.y + uy - ux}, d{from.x - ux + uy, from.y - uy - ux};
  const Point corners[] = {a, b, c, d};
  fillPolygon(line, ctx, corners);
}

void DisplayListRenderer::fillQuads(const Fill& fill, const Context& ctx, const gfx::Quads& q) {
  if (fill.kind == Fill::Kind::None) return;
  // A backend that makes the vertices itself gets the list as it is, drawn
  // on its own: the whole list is one draw already.
  flush();
  setState(want_, fill, ctx);
  QuadList list;
  // The list only points at want_, the quads and the context, so it is valid just for the call
  // below; the shader snapshot is dropped right after.
  list.state = &want_;
  list.quads = &q;
  list.matrix = ctx.matrix;
  list.alpha = std::clamp(ctx.alpha, 0.0, 1.0);
  list.colorTransform = &ctx.colorTransform;
  bool drawn = backend_.drawQuads(list);
  want_.shader = nullptr;
  if (drawn) return;
  const int count = q.count();
  const size_t stride = q.transformStride();
  double tw = fill.width, th = fill.height;
  DrawBatch* batch = nullptr;  // one batch for the whole list while it has room
  for (int i = 0; i < count; ++i) {
    const double* rect = q.rectOf(i);
    if (!rect) continue;
    const Matrix m = q.transformOf(i, stride);
    // Asking batchFor once and keeping the pointer avoids comparing states for each quad. At 65536
    // vertices, or 16384 quads, the next call draws the full batch and starts another.
    if (!batch || batch->vertices.size() + 4 > kMaxBatchVertices) batch = &batchFor(fill, ctx);
    DrawBatch& b = *batch;
    uint32_t base = uint32_t(b.vertices.size());
    const double corners[4][2] = {{0, 0}, {rect[2], 0}, {0, rect[3]}, {rect[2], rect[3]}};
    for (int k = 0; k < 4; ++k) {
      // The quad's own matrix places its corners in local space, and vertexAt then applies the
      // object's.
      RenderVertex v = vertexAt(fill, ctx, m.transformPoint(corners[k][0], corners[k][1]));
      // The rectangle is in texture pixels: x 32 and width 16 in a 64 pixel wide texture give u
      // from 0.5 to 0.75.
      v.u = float((rect[0] + corners[k][0]) / tw), v.v = float((rect[1] + corners[k][1]) / th);
      b.vertices.push_back(v);
      // Counts by position in the list, skipped quads included, so per-vertex shader values stay
      // matched: corner 1 of quad 3 is source vertex 13.
      appendAttributes(fill, size_t(i) * 4 + k, q.ownValuesOf(i));
    }
    for (uint32_t k : {0u, 1u, 2u, 1u, 3u, 2u}) b.indices.push_back(base + k);
  }
}

void DisplayListRenderer::fillTriangles(const Fill& fill, const Context& ctx, const gfx::Triangles& t) {
  if (fill.kind == Fill::Kind::None) return;
  size_t n = t.vertices.size() / 2;
  // For 4 vertices, 12 or more values are read as triples whose third value is ignored, 8 to 11 as
  // pairs, and fewer not at all; the coordinates from the fill's matrix then remain.
  size_t uvStride = t.uvtData.size() >= n * 3 ? 3 : t.uvtData.size() >= n * 2 ? 2 : 0;
  std::vector<int> sequential;
  const std::vector<int>* indices = &t.indices;
  if (indices->empty()) {
    // Without indices each three vertices in a row form a triangle, and leftovers are dropped: 7
    // vertices give 6 indices.
    sequential.resize(n - n % 3);
    for (size_t i = 0; i < sequential.size(); ++i) sequential[i] = int(i);
    indices = &sequential;
  }
  for (size_t i = 0; i + 2 < indices->size(); i += 3) {
    int idx[3] = {(*indices)[i], (*indices)[i + 1], (*indices)[i + 2]};
    // One index out of range drops its whole triangle and leaves the others.
    if (std::any_of(idx, idx + 3, [&](int k) { return k < 0 || size_t(k) >= n; })) continue;
    RenderVertex v[3];
    for (int k = 0; k < 3; ++k) {
      v[k] = vertexAt(fill, ctx, {t.vertices[size_t(idx[k]) * 2], t.vertices[size_t(idx[k]) * 2 + 1]});
      if (uvStride && fill.kind == Fill::Kind::Texture)
        v[k].u = float(t.uvtData[size_t(idx[k]) * uvStride]), v[k].v = float(t.uvtData[size_t(idx[k]) * uvStride + 1]);
    }
    if (t.culling != TriangleCulling::None) {
      // Twice the signed area, taken after the object's matrix, so mirroring an object flips the
      // sign. The points (0, 0), (10, 0), (0, 10) give 100, which Positive culls; a zero area is
      // kept.
      double area = (v[1].x - v[0].x) * (v[2].y - v[0].y) - (v[2].x - v[0].x) * (v[1].y - v[0].y);
      if ((t.culling == TriangleCulling::Positive && area > 0) || (t.culling == TriangleCulling::Negative && area < 0))
        continue;
    }
    // Asked for each triangle, so a long list can split between batches but never inside a
    // triangle. Corners are not shared between triangles, which keeps one attribute entry per
    // vertex.
    DrawBatch& b = batchFor(fill, ctx);
    uint32_t base = uint32_t(b.vertices.size());
    for (int k = 0; k < 3; ++k) {
      b.vertices.push_back(v[k]);
      appendAttributes(fill, size_t(idx[k]));
      b.indices.push_back(base + k);
    }
  }
}

}  // namespace kit
