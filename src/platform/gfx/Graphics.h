#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "platform/geom/Geom.h"
#include "platform/gfx/Shader.h"

namespace kit {

class BitmapData;

enum class GradientType { Linear, Radial };
enum class SpreadMethod { Pad, Reflect, Repeat };
enum class InterpolationMethod { LinearRGB, RGB };
enum class TriangleCulling { None, Positive, Negative };

// A shader with the values of its parameters and inputs as they were when a
// fill was recorded, so that the engine may change and reuse one shader
// object for several fills before the frame is drawn.
struct ShaderSnapshot {
  std::shared_ptr<Shader> shader;
  std::vector<std::vector<double>> values;  // per shader->parameters()
  struct Input {
    std::shared_ptr<BitmapData> bitmap;
    TextureFilter filter = TextureFilter::Nearest;
    TextureWrap wrap = TextureWrap::Clamp;
  };
  std::vector<Input> inputs;  // per shader->inputs()

  static std::shared_ptr<const ShaderSnapshot> capture(const std::shared_ptr<Shader>& shader);
  // Takes the shader's values again, into the room this snapshot has.
  void recapture(const std::shared_ptr<Shader>& shader);
  // The value of a parameter by name (empty when unknown or unset).
  const std::vector<double>& value(std::string_view name) const;
  // The "bitmap" input (an empty input when not declared).
  const Input& bitmapInput() const;
};

namespace gfx {

struct SolidFill {
  uint32_t color = 0;  // 0xRRGGBB
  double alpha = 1;
};
struct BitmapFill {
  std::shared_ptr<BitmapData> bitmap;
  Matrix matrix;  // bitmap pixels to local space
  bool repeat = true;
  bool smooth = false;
};
struct ShaderFill {
  std::shared_ptr<const ShaderSnapshot> shader;
  Matrix matrix;  // texture pixels to local space, for rectangles and paths
};
using Fill = std::variant<std::monostate, SolidFill, BitmapFill, ShaderFill>;

struct LineStyle {
  double thickness = std::numeric_limits<double>::quiet_NaN();  // NaN: no line
  uint32_t color = 0;
  double alpha = 1;
  bool active() const { return !std::isnan(thickness); }
};

// The recorded commands, replayed in order by the renderers.
struct SetFill {
  Fill fill;
};
struct SetLineStyle {
  LineStyle style;
};
struct SetBlendMode {
  std::optional<BlendMode> blend;
};
struct Line {
  Point from, to;
};
struct RectShape {
  Rectangle rect;
};
struct EllipseShape {
  Rectangle box;
};
// One quad of a list drawn with its own values: the rectangle it shows
// (x, y, width, height in texture pixels), the matrix that takes the
// rectangle, placed at the origin, to local space, and what the quad
// shader's per-vertex inputs read at its four corners: "alpha",
// "colorMultiplier" (red, green, blue; the fourth component is 1) and
// "colorOffset" (0..255). Those values travel as floats, as the vertices do.
struct Quad {
  double rect[4];
  Matrix matrix;
  float alpha;
  float multiplier[3];
  float offset[4];
};

// The quad shader's per-vertex inputs that a Quad carries, and which of
// them a shader parameter is (by name and shape; None for any other).
enum class QuadValue { None, Alpha, Multiplier, Offset };
QuadValue quadValueOf(const ShaderParameter& parameter);

// A quad list: either rectangles picked by indices and placed by transforms,
// the fill's shader giving the per-vertex values; or quads that carry their
// own (then rects, indices and transforms are empty).
struct Quads {
  std::vector<double> rects;       // 4 per rectangle: x, y, width, height in texture pixels
  std::vector<int> indices;        // empty: quad i draws rectangle i
  std::vector<double> transforms;  // 6 (a, b, c, d, tx, ty) or 2 (tx, ty) per quad; empty: none
  std::vector<Quad> quads;         // quads with their own values
  int count() const {
    if (!quads.empty()) return int(quads.size());
    return int(indices.empty() ? rects.size() / 4 : indices.size());
  }
  // Numbers per quad in `transforms`: 6, 2 (translations) or 0 (too few for either).
  size_t transformStride() const {
    if (!quads.empty()) return 6;
    size_t n = size_t(count());
    return transforms.size() >= n * 6 ? 6 : transforms.size() >= n * 2 ? 2 : 0;
  }
  // Quad i's rectangle (x, y, width, height); null when its index names none.
  const double* rectOf(int i) const {
    if (!quads.empty()) return quads[size_t(i)].rect;
    int r = indices.empty() ? i : indices[size_t(i)];
    return r >= 0 && size_t(r) < rects.size() / 4 ? &rects[size_t(r) * 4] : nullptr;
  }
  // Quad i's matrix, from its rectangle placed at the origin to local space.
  Matrix transformOf(int i, size_t stride) const {
    if (!quads.empty()) return quads[size_t(i)].matrix;
    if (stride == 0) return {};
    const double* t = transforms.data() + size_t(i) * stride;
    if (stride == 2) return {1, 0, 0, 1, t[0], t[1]};
    return {t[0], t[1], t[2], t[3], t[4], t[5]};
  }
  // Quad i's own values; null for a list whose fill gives them.
  const Quad* ownValuesOf(int i) const { return quads.empty() ? nullptr : &quads[size_t(i)]; }
};
struct Triangles {
  std::vector<double> vertices;  // x, y per vertex
  std::vector<int> indices;      // 3 per triangle; empty: vertices in order
  std::vector<double> uvtData;   // u, v (or u, v, t) per vertex, 0..1 across the texture
  TriangleCulling culling = TriangleCulling::None;
};
using Command = std::variant<SetFill, SetLineStyle, SetBlendMode, Line, RectShape, EllipseShape, Quads, Triangles>;

}  // namespace gfx

// Vector drawing of a Sprite or Shape: a list of commands recorded by the
// calls below and drawn in the order recorded, under the object's children,
// with the object's transform, alpha and colour transform.
//
// Fills: a solid colour, a bitmap, a linear gradient (kept as a bitmap fill
// over a colour ramp) or a shader. A fill lasts until the next begin*Fill,
// endFill or clear. Shapes drawn without a fill draw nothing (lines aside).
// Paths drawn with moveTo/lineTo are stroked with the line style, not filled.
class Graphics {
 public:
  Graphics() = default;
  Graphics(const Graphics&) = delete;
  Graphics& operator=(const Graphics&) = delete;
  virtual ~Graphics() = default;

  void clear();

  void beginFill(uint32_t color, double alpha = 1);
  void beginBitmapFill(std::shared_ptr<BitmapData> bitmap, const std::optional<Matrix>& matrix = std::nullopt,
                       bool repeat = true, bool smooth = false);
  // Colours as 0xRRGGBB with their alphas (0..1) at ratios 0..255 along the
  // gradient box made by Matrix::createGradientBox. Radial gradients are
  // drawn as linear ones.
  void beginGradientFill(GradientType type, const std::vector<uint32_t>& colors, const std::vector<double>& alphas,
                         const std::vector<int>& ratios, const std::optional<Matrix>& matrix = std::nullopt,
                         SpreadMethod spread = SpreadMethod::Pad,
                         InterpolationMethod interpolation = InterpolationMethod::RGB, double focalPointRatio = 0);
  // Captures the shader's parameter values and texture inputs now; later
  // changes to the shader do not change what this fill draws.
  void beginShaderFill(const std::shared_ptr<Shader>& shader, const std::optional<Matrix>& matrix = std::nullopt);
  void endFill();

  // The blend mode of the commands that follow, in place of the object's own;
  // nullopt goes back to the object's.
  void overrideBlendMode(std::optional<BlendMode> blend);

  // thickness NaN: no line; 0: one pixel.
  void lineStyle(double thickness = std::numeric_limits<double>::quiet_NaN(), uint32_t color = 0, double alpha = 1);
  void moveTo(double x, double y);
  void lineTo(double x, double y);

  void drawRect(double x, double y, double width, double height);
  void drawCircle(double x, double y, double radius);
  void drawEllipse(double x, double y, double width, double height);

  // Textured quads of the current fill's texture (the shader's "bitmap"
  // input or the bitmap fill): quad i shows rectangle rects[4j..4j+3]
  // (j = indices[i], or i without indices) in texture pixels, placed at the
  // origin and moved by transforms[6i..6i+5] (a, b, c, d, tx, ty; or
  // transforms[2i..2i+1] as a translation). Its vertices are the rectangle's
  // top-left, top-right, bottom-left and bottom-right corners, in this order:
  // a shader attribute gives values 4i..4i+3 to them.
  void drawQuads(std::span<const double> rects, std::span<const int> indices = {},
                 std::span<const double> transforms = {});
  // The same for quads that carry their rectangle, matrix and per-vertex
  // values themselves: those values take the place of the fill shader's
  // "alpha", "colorMultiplier" and "colorOffset" for these quads.
  void drawQuads(std::span<const gfx::Quad> quads);
  // Triangles of (x, y) vertices, textured by uvtData (u, v or u, v, t per
  // vertex, 0..1 across the fill's texture) or by the fill's matrix.
  void drawTriangles(std::span<const double> vertices, std::span<const int> indices = {},
                     std::span<const double> uvtData = {}, TriangleCulling culling = TriangleCulling::None);

  const std::vector<gfx::Command>& commands() const { return commands_; }
  bool empty() const { return commands_.empty(); }
  // The area the commands cover, in local space (empty when none).
  Rectangle bounds() const;

 private:
  void addBounds(double x, double y);
  void addBounds(const Rectangle& r);
  bool drawsShapes() const { return fillActive_ || line_.active(); }
  // A quad list of the last frame with its room, or a new one.
  gfx::Quads spareQuads();

  std::vector<gfx::Command> commands_;
  // Kept from clear() to the next frame's commands, so that a graphics
  // redrawn every frame reuses its room: quad lists, and the snapshots of
  // shader fills (those handed out since the last clear, and spare ones).
  std::vector<gfx::Quads> spareQuads_;
  std::vector<std::shared_ptr<ShaderSnapshot>> snapshots_, spareSnapshots_;
  bool fillActive_ = false;
  gfx::LineStyle line_;
  Point pen_;
  double minX_ = 0, minY_ = 0, maxX_ = 0, maxY_ = 0;
  bool hasBounds_ = false;
};

}  // namespace kit
