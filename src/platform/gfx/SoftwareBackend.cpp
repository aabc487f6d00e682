/*
 * Rasterises indexed triangles on the CPU into a stack of pixel surfaces. draw() takes the surface
 * on top of the stack, sets up a Texture and a ShadingRule for the batch, and hands each triangle
 * to rasterTriangle(), which is instantiated for premultiplied and for straight pixels. There the
 * covered pixels are sampled, shaded and blended, with colours premultiplied in between. A layer
 * is pushed, drawn into and popped, then used as a texture through its id, and released last,
 * since popping alone keeps its pixels.
 */
#include "platform/gfx/SoftwareBackend.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/BitmapData.h"
#include "platform/gfx/PixelMath.h"

namespace kit {

using pixel::Rgba;

// The pixels stay the caller's and must outlive this object. Rows are taken to be exactly width
// pixels apart.
SoftwareBackend::SoftwareBackend(uint32_t* premultipliedPixels, int width, int height) {
  Surface root;
  root.pixels = premultipliedPixels;
  root.width = width, root.height = height;
  root.inUse = true;
  surfaces_.push_back(std::move(root));
}

// The pixel pointer is taken once, here, so the bitmap's pixels must stay where they are while
// this object draws.
SoftwareBackend::SoftwareBackend(BitmapData& bitmap) {
  Surface root;
  root.pixels = bitmap.pixels();
  root.width = bitmap.width(), root.height = bitmap.height();
  root.premultiplied = false;
  root.opaque = !bitmap.transparent();
  root.inUse = true;
  surfaces_.push_back(std::move(root));
}

int SoftwareBackend::targetWidth() const { return surfaces_[stack_.back()].width; }
int SoftwareBackend::targetHeight() const { return surfaces_[stack_.back()].height; }

// Ids are slot numbers in surfaces_: the first free slot from 1 is reused, so an id may name a new
// layer after its release. Adding a slot can move the surfaces, so no Surface reference may be
// held across this call.
int SoftwareBackend::pushTarget(int width, int height) {
  size_t id = 1;
  while (id < surfaces_.size() && surfaces_[id].inUse) ++id;
  if (id == surfaces_.size()) surfaces_.emplace_back();
  Surface& s = surfaces_[id];
  // Zero is transparent black, so a reused slot shows nothing of its former layer. A negative size
  // gives empty storage, and draw() then returns early.
  s.storage.assign(size_t(std::max(0, width)) * size_t(std::max(0, height)), 0);
  s.pixels = s.storage.data();
  s.width = width, s.height = height;
  s.inUse = true;
  stack_.push_back(int(id));
  return int(id);
}

void SoftwareBackend::popTarget() {
  // The root is never popped, so stack_.back() always exists. The popped layer stays in use and
  // can still be sampled.
  if (stack_.size() > 1) stack_.pop_back();
}

// Call this after popTarget(): the stack is not touched here, and a slot still on it could be
// handed out again. Id 0, the root, and unknown ids are ignored.
void SoftwareBackend::releaseTarget(int id) {
  if (id <= 0 || size_t(id) >= surfaces_.size()) return;
  Surface& s = surfaces_[id];
  s.inUse = false;
  s.storage = {};
  // The null pointer makes draw() skip batches that still name this id as target or texture.
  s.pixels = nullptr;
}

namespace {

// What a batch samples, premultiplied.
struct Texture {
  const uint32_t* pixels = nullptr;  // null: white
  int width = 1, height = 1;
  bool premultiplied = true;
  bool opaque = false;
  bool repeat = false;
  bool linear = false;

  uint32_t raw(int x, int y) const {
    if (repeat) {
      // The remainder keeps the sign of x, hence the correction: at width 4, x = -1 gives -1 and
      // then 3, the last column.
      x %= width, y %= height;
      if (x < 0) x += width;
      if (y < 0) y += height;
    } else {
      x = std::clamp(x, 0, width - 1), y = std::clamp(y, 0, height - 1);
    }
    uint32_t c = pixels[size_t(y) * width + x];
    return opaque ? (c | 0xFF000000u) : c;
  }

  Rgba texel(int x, int y) const {
    Rgba v = pixel::unpack(raw(x, y));
    return premultiplied ? v : pixel::premultiplied(v);
  }

  // The texel at u, v (nearest), premultiplied, as bytes; 0 for NaN.
  uint32_t nearest(float u, float v) const {
    if (!pixels) return 0xFFFFFFFFu;
    float fx = u * width, fy = v * height;
    if (!withinReach(fx, fy)) return 0;
    // floor rather than a plain cast, which rounds towards zero: -0.5 must become texel -1 (the
    // last one when repeating), not texel 0.
    uint32_t c = raw(int(std::floor(fx)), int(std::floor(fy)));
    return premultiplied ? c : pixel::premultiply(c);
  }

  // Far-off coordinates are pulled back before they become ints; NaN is out.
  static bool withinReach(float& fx, float& fy) {
    constexpr float kFar = 1 << 24;
    if (fx != fx || fy != fy) return false;
    fx = std::clamp(fx, -kFar, kFar), fy = std::clamp(fy, -kFar, kFar);
    return true;
  }

  Rgba sample(float u, float v) const {
    if (!pixels) return {1, 1, 1, 1};
    float fx = u * width, fy = v * height;
    if (!withinReach(fx, fy)) return {};
    if (!linear) return texel(int(std::floor(fx)), int(std::floor(fy)));
    // Texel centres lie at half coordinates, so this shift makes the fraction the distance from a
    // centre. With width 2 and u = 0.5, fx goes from 1 to 0.5, giving x0 = 0 and tx = 0.5: an even
    // mix of both texels.
    fx -= 0.5f, fy -= 0.5f;
    int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
    float tx = fx - x0, ty = fy - y0;
    // The texels are premultiplied before mixing, so the colour stored in a fully transparent
    // texel does not bleed into its neighbours. x0 may be -1 and x0 + 1 may equal the width; raw()
    // wraps or clamps both.
    Rgba a = texel(x0, y0), b = texel(x0 + 1, y0), c = texel(x0, y0 + 1), d = texel(x0 + 1, y0 + 1);
    auto mix = [&](float p, float q, float r, float s) { return (p * (1 - tx) + q * tx) * (1 - ty) + (r * (1 - tx) + s * tx) * ty; };
    return {mix(a.r, b.r, c.r, d.r), mix(a.g, b.g, c.g, d.g), mix(a.b, b.b, c.b, d.b), mix(a.a, b.a, c.a, d.a)};
  }
};

// What the vertex stage hands to each pixel: alpha, and the colour
// transform (offsets as 0..1) when one applies.
struct Shading {
  float alpha = 1;
  float mul[4] = {1, 1, 1, 1};
  float off[4] = {0, 0, 0, 0};
};

// How a batch's shader is understood on the CPU (see Shader).
struct ShadingRule {
  // When set, vertex() and shade() leave out vertex alpha as well as the colour transform.
  bool raw = false;            // the texture as it is
  bool applyTransform = false;
  int alphaAttribute = -1, multiplierAttribute = -1, offsetAttribute = -1;
  bool engineTransform = false;  // colours from the shader's attributes

  // Without a shader the batch's own flag decides about the transform. With one, the parameters
  // are looked up by name, and a declared "hasColorTransform" overrides the batch's flag.
  explicit ShadingRule(const DrawBatch& b) {
    applyTransform = b.hasColorTransform;
    if (!b.shader || !b.shader->shader) return;
    auto& params = b.shader->shader->parameters();
    // Tells apart a flag that is missing and one that is declared but false: only the second may
    // switch the shading to raw.
    auto flag = [&](const char* name, bool& found) {
      for (size_t i = 0; i < params.size(); ++i)
        if (params[i]->name == name && !params[i]->perVertex) {
          found = true;
          auto& v = b.shader->values[i];
          return !v.empty() && v[0] != 0;
        }
      found = false;
      return false;
    };
    // The index found in the parameter list is also used for the batch's attribute arrays, so both
    // must be in the same order.
    auto attribute = [&](const char* name) {
      for (size_t i = 0; i < params.size(); ++i)
        if (params[i]->name == name && params[i]->perVertex && i < b.attributes.size()) return int(i);
      return -1;
    };
    bool hasTransformDeclared, hasColorTransformDeclared;
    bool hasTransform = flag("hasTransform", hasTransformDeclared);
    bool hasColorTransform = flag("hasColorTransform", hasColorTransformDeclared);
    alphaAttribute = attribute("alpha");
    if (hasTransformDeclared && !hasTransform) {
      raw = true;
      return;
    }
    if (hasColorTransformDeclared) {
      engineTransform = hasColorTransform;
      applyTransform = hasColorTransform;
      multiplierAttribute = attribute("colorMultiplier");
      offsetAttribute = attribute("colorOffset");
    }
  }

  // The colour values come from one source, the shader's attributes or the vertex, never a product
  // of both. Alpha is the exception: the "alpha" attribute multiplies the vertex's.
  Shading vertex(const DrawBatch& b, uint32_t i) const {
    const RenderVertex& v = b.vertices[i];
    Shading s;
    if (raw) return s;
    s.alpha = v.alpha;
    if (alphaAttribute >= 0) s.alpha *= attr(b, alphaAttribute, i, 1)[0];
    if (engineTransform) {
      const float* m = attr(b, multiplierAttribute, i, 4);
      const float* o = attr(b, offsetAttribute, i, 4);
      for (int k = 0; k < 4; ++k) s.mul[k] = m ? m[k] : 1, s.off[k] = o ? o[k] / 255.0f : 1 / 255.0f;
    } else {
      for (int k = 0; k < 4; ++k) s.mul[k] = v.multiplier[k], s.off[k] = v.offset[k] / 255.0f;
    }
    return s;
  }

  // Points at the n floats of one vertex, or at ones when the array is too short for it. A missing
  // attribute gives null for n = 4, which vertex() also turns into ones; offsets are then divided
  // by 255 like others.
  static const float* attr(const DrawBatch& b, int index, uint32_t vertex, size_t n) {
    static const float ones[4] = {1, 1, 1, 1};
    if (index < 0) return n == 1 ? ones : nullptr;
    auto& a = b.attributes[size_t(index)];
    return (vertex + 1) * n <= a.size() ? &a[vertex * n] : ones;
  }

  Rgba shade(Rgba c, const Shading& s) const {
    if (raw) return c;
    if (applyTransform) {
      // Fully transparent pixels stay so, even when the transform has a positive alpha offset.
      if (c.a <= 0) return {};
      // The transform is defined on straight colours. Premultiplied (0.5, 0, 0, 0.5) becomes
      // straight red with alpha 0.5; an alpha multiplier of 0.5 then gives 0.25, stored as (0.25,
      // 0, 0, 0.25).
      Rgba u = pixel::unpremultiplied(c);
      float ch[4] = {u.r, u.g, u.b, u.a};
      for (int k = 0; k < 4; ++k) ch[k] = std::clamp(s.off[k] + ch[k] * s.mul[k], 0.0f, 1.0f);
      if (ch[3] <= 0) return {};
      c = {ch[0] * ch[3], ch[1] * ch[3], ch[2] * ch[3], ch[3]};
    }
    return {c.r * s.alpha, c.g * s.alpha, c.b * s.alpha, c.a * s.alpha};
  }
};

// A premultiplied colour (bytes) over another: the normal blend in integers.
uint32_t over(uint32_t s, uint32_t d) {
  uint32_t keep = 255 - (s >> 24);
  if (keep == 0) return s;
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    uint32_t v = ((s >> shift) & 0xFF) + (((d >> shift) & 0xFF) * keep + 127) / 255;
    // The limit matters only when a colour channel exceeds its alpha; without it the sum would
    // carry into the next channel.
    out |= std::min<uint32_t>(v, 255) << shift;
  }
  return out;
}

// Each channel of a premultiplied colour (bytes) times k / 255.
uint32_t scaled(uint32_t c, uint32_t k) {
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) out |= ((((c >> shift) & 0xFF) * k + 127) / 255) << shift;
  return out;
}

// This and StraightTarget give rasterTriangle() the same load, store and over, all in
// premultiplied colours, so the loop need not know how the pixels are kept.
struct PremultipliedTarget {
  uint32_t* px;
  Rgba load(size_t i) const { return pixel::unpack(px[i]); }
  void store(size_t i, const Rgba& c) const { px[i] = pixel::pack(c); }
  void over(size_t i, uint32_t c) const { px[i] = kit::over(c, px[i]); }
};

struct StraightTarget {
  uint32_t* px;
  bool opaque;
  Rgba load(size_t i) const { return pixel::premultiplied(pixel::unpack(px[i])); }
  void store(size_t i, const Rgba& c) const {
    uint32_t v = pixel::pack(pixel::unpremultiplied(c));
    px[i] = opaque ? (v | 0xFF000000u) : v;
  }
  // An opaque source or target needs no conversion. Over an opaque target the result is opaque
  // too, so it can be stored as it is.
  void over(size_t i, uint32_t c) const {
    // Opaque colours read the same straight and premultiplied.
    uint32_t d = px[i], v;
    if ((c >> 24) == 255)
      v = c;
    else if ((d >> 24) == 255)
      v = kit::over(c, d);
    else
      v = pixel::unpremultiply(kit::over(c, pixel::premultiply(d)));
    px[i] = opaque ? (v | 0xFF000000u) : v;
  }
};

// An edge a -> b of a triangle whose inside has positive edge values. Pixel
// centres exactly on an edge belong to it when the edge is a left edge, or a
// top edge (horizontal, inside below), so that neighbours never both draw it.
struct Edge {
  double a, b, c;  // value = a * x + b * y + c
  bool inclusive;
  Edge(const RenderVertex& p, const RenderVertex& q) {
    a = -(double(q.y) - p.y);
    b = double(q.x) - p.x;
    c = -(a * p.x + b * p.y);
    inclusive = a > 0 || (a == 0 && b > 0);
  }
  double at(double x, double y) const { return a * x + b * y + c; }
  bool inside(double v) const { return v > 0 || (v == 0 && inclusive); }
};

// Fills the pixels of one triangle whose centres pass all three edge tests, within area. The area
// must lie inside the target, since pixel indices are not checked again.
template <class Target>
void rasterTriangle(const Target& target, int stride, const PixelRect& area, const DrawBatch& batch,
                    const Texture& tex, const ShadingRule& rule, uint32_t i0, uint32_t i1, uint32_t i2) {
  const RenderVertex* v[3] = {&batch.vertices[i0], &batch.vertices[i1], &batch.vertices[i2]};
  uint32_t idx[3] = {i0, i1, i2};
  // Twice the signed area. Zero means no surface to fill, and a corner that is infinite or NaN
  // makes it non-finite, so everything below works with finite corners.
  double area2 = (double(v[1]->x) - v[0]->x) * (double(v[2]->y) - v[0]->y) -
                 (double(v[2]->x) - v[0]->x) * (double(v[1]->y) - v[0]->y);
  if (area2 == 0 || !std::isfinite(area2)) return;
  // Edge needs positive values inside, so the other winding is turned round; idx follows to keep
  // each corner with its attributes.
  if (area2 < 0) std::swap(v[1], v[2]), std::swap(idx[1], idx[2]), area2 = -area2;
  // Each edge lies opposite the corner of its number, and the three values add up to area2. For
  // (0,0), (4,0), (0,4), area2 is 16; at (0.5, 0.5) the values are 12, 2 and 2, so the corners
  // weigh 0.75, 0.125 and 0.125.
  Edge e0(*v[1], *v[2]), e1(*v[2], *v[0]), e2(*v[0], *v[1]);

  double minX = std::min({v[0]->x, v[1]->x, v[2]->x}), maxX = std::max({v[0]->x, v[1]->x, v[2]->x});
  double minY = std::min({v[0]->y, v[1]->y, v[2]->y}), maxY = std::max({v[0]->y, v[1]->y, v[2]->y});
  // Clamps while still a double, because converting a value beyond int's range is undefined.
  auto within = [](double v, int lo, int hi) { return int(std::clamp(v, double(lo), double(hi))); };
  int x0 = within(std::floor(minX), area.x0, area.x1), x1 = within(std::ceil(maxX), area.x0, area.x1);
  int y0 = within(std::floor(minY), area.y0, area.y1), y1 = within(std::ceil(maxY), area.y0, area.y1);
  if (x0 >= x1 || y0 >= y1) return;

  Shading s[3] = {rule.vertex(batch, idx[0]), rule.vertex(batch, idx[1]), rule.vertex(batch, idx[2])};
  bool flat = true;
  for (int k = 1; k < 3 && flat; ++k) {
    flat = s[k].alpha == s[0].alpha;
    for (int c = 0; c < 4 && flat; ++c) flat = s[k].mul[c] == s[0].mul[c] && s[k].off[c] == s[0].off[c];
  }
  // Texture coordinates as planes over the target: value = a * x + b * y + c.
  const double inv = 1.0 / area2;
  // A corner's weight is its edge value over area2, so the edges' coefficients, weighted by the
  // corner values, give the plane directly.
  auto plane = [&](float q0, float q1, float q2, double& a, double& b, double& c) {
    a = (e0.a * q0 + e1.a * q1 + e2.a * q2) * inv;
    b = (e0.b * q0 + e1.b * q1 + e2.b * q2) * inv;
    c = (e0.c * q0 + e1.c * q1 + e2.c * q2) * inv;
  };
  double ua, ub, uc, va, vb, vc;
  plane(v[0]->u, v[1]->u, v[2]->u, ua, ub, uc);
  plane(v[0]->v, v[1]->v, v[2]->v, va, vb, vc);
  // The common case (a plain picture over what is there) skips the colour
  // transform and the general blend.
  const bool plain = flat && !rule.raw && !rule.applyTransform && batch.blend == BlendMode::Normal;
  // ... and without filtering it is done in bytes.
  const bool plainBytes = plain && !tex.linear;
  const uint32_t alphaByte = pixel::toByte(s[0].alpha);
  for (int y = y0; y < y1; ++y) {
    double py = y + 0.5;
    // The row's span inside all three edges, widened by a pixel for
    // rounding; the exact test below decides.
    double lo = x0, hi = x1;
    for (const Edge* e : {&e0, &e1, &e2}) {
      double ev = e->b * py + e->c;
      // Solves a * x + ev = 0 for the pixel index, the 0.5 being the centre. The upper bound gets
      // one more because it is exclusive. In the triangle above, row 0 has hi = 3.5 - 0.5 + 2 = 5,
      // cut to 4; pixel 3 then lies exactly on the slanted edge and fails the exact test.
      if (e->a > 0) lo = std::max(lo, -ev / e->a - 0.5 - 1);
      if (e->a < 0) hi = std::min(hi, -ev / e->a - 0.5 + 2);
      if (e->a == 0 && ev < 0) hi = lo;
    }
    int xs = within(std::floor(lo), x0, x1), xe = within(std::ceil(hi), x0, x1);
    if (xs >= xe) continue;
    double px = xs + 0.5;
    double w0 = e0.at(px, py), w1 = e1.at(px, py), w2 = e2.at(px, py);
    double u = ua * px + ub * py + uc, t = va * px + vb * py + vc;
    size_t at = size_t(y) * stride + xs;
    // All values advance by their x coefficient in the loop header, so the continue statements
    // below cannot leave them behind.
    for (int x = xs; x < xe; ++x, ++at, w0 += e0.a, w1 += e1.a, w2 += e2.a, u += ua, t += va) {
      if (!e0.inside(w0) || !e1.inside(w1) || !e2.inside(w2)) continue;
      if (plainBytes) {
        uint32_t c = tex.nearest(float(u), float(t));
        if (alphaByte != 255) c = scaled(c, alphaByte);
        if (c >> 24) target.over(at, c);
        continue;
      }
      Rgba c = tex.sample(float(u), float(t));
      if (plain) {
        float k = s[0].alpha;
        if (c.a * k <= 0) continue;
        c = {c.r * k, c.g * k, c.b * k, c.a * k};
      } else {
        Shading sh = s[0];
        if (!flat) {
          // Edge values over area2 are the corner weights; they blend alpha, multipliers and
          // offsets where the corners differ.
          double b0 = w0 * inv, b1 = w1 * inv, b2 = w2 * inv;
          sh.alpha = float(b0 * s[0].alpha + b1 * s[1].alpha + b2 * s[2].alpha);
          for (int ch = 0; ch < 4; ++ch) {
            sh.mul[ch] = float(b0 * s[0].mul[ch] + b1 * s[1].mul[ch] + b2 * s[2].mul[ch]);
            sh.off[ch] = float(b0 * s[0].off[ch] + b1 * s[1].off[ch] + b2 * s[2].off[ch]);
          }
        }
        c = rule.shade(c, sh);
      }
      target.store(at, pixel::blend(c, target.load(at), batch.blend));
    }
  }
}

}  // namespace

void SoftwareBackend::draw(const DrawBatch& batch) {
  Surface& dst = current();
  if (!dst.pixels || dst.width <= 0 || dst.height <= 0) return;
  Texture tex;
  tex.repeat = batch.wrap == TextureWrap::Repeat;
  tex.linear = batch.filter == TextureFilter::Linear;
  // A bitmap wins over a target id; with neither, tex.pixels stays null and sampling gives white.
  if (batch.texture.bitmap) {
    const BitmapData& b = *batch.texture.bitmap;
    if (!b.pixels() || b.width() <= 0 || b.height() <= 0) return;
    tex.pixels = b.pixels(), tex.width = b.width(), tex.height = b.height();
    tex.premultiplied = false, tex.opaque = !b.transparent();
  } else if (batch.texture.target >= 0) {
    if (size_t(batch.texture.target) >= surfaces_.size()) return;
    const Surface& s = surfaces_[batch.texture.target];
    // A surface is not drawn into itself, since its pixels would change while being read.
    if (!s.pixels || &s == &dst) return;
    tex.pixels = s.pixels, tex.width = s.width, tex.height = s.height;
    tex.premultiplied = s.premultiplied, tex.opaque = s.opaque;
  }
  PixelRect area{0, 0, dst.width, dst.height};
  if (batch.clip) area = area.intersection(*batch.clip);
  if (area.empty()) return;
  ShadingRule rule(batch);
  const size_t n = batch.vertices.size();
  // Leftover indices that form no full triangle are ignored (8 indices give two triangles), and a
  // triangle naming a missing vertex is skipped alone.
  for (size_t i = 0; i + 2 < batch.indices.size(); i += 3) {
    uint32_t a = batch.indices[i], b = batch.indices[i + 1], c = batch.indices[i + 2];
    if (a >= n || b >= n || c >= n) continue;
    if (dst.premultiplied)
      rasterTriangle(PremultipliedTarget{dst.pixels}, dst.width, area, batch, tex, rule, a, b, c);
    else
      rasterTriangle(StraightTarget{dst.pixels, dst.opaque}, dst.width, area, batch, tex, rule, a, b, c);
  }
}

}  // namespace kit
