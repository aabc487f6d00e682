#pragma once

#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/geom/Geom.h"
#include "platform/gfx/RenderBackend.h"

namespace kit {

class BitmapData;
class DisplayObject;
class Graphics;
class Stage;

// Walks a display list and turns it into batches for a backend: both the GL
// renderer and the software compositor draw through it, so that they agree
// on geometry, order, alpha, colour transforms, blend modes and clipping.
//
// An object with a scroll rectangle is clipped to it; while its transform
// keeps the rectangle axis-aligned that is a clip rectangle of the target,
// otherwise (and whenever the object has shader filters) its subtree is drawn
// into a target of its own, which is then composited with the object's
// transform, through the filters' shaders.
//
// Alpha and colour transforms multiply down the tree and apply to each
// shape on its own (overlapping children show through each other). A blend
// mode applies to the object's content and to the descendants that set none
// of their own; a graphics' overrideBlendMode beats both.
class DisplayListRenderer {
 public:
  explicit DisplayListRenderer(RenderBackend& backend) : backend_(backend) {}

  // Every child of the stage, with its own transform.
  void drawStage(Stage& stage);
  // One object and its subtree, placed by `matrix` (its own position
  // ignored), with a colour transform, blend mode and clip.
  void drawObject(DisplayObject& object, const Matrix& matrix, const ColorTransform* colorTransform,
                  BlendMode blend, const std::optional<PixelRect>& clip);
  // One textured quad of a whole bitmap.
  void drawBitmap(const BitmapData& bitmap, const Matrix& matrix, const ColorTransform* colorTransform,
                  BlendMode blend, const std::optional<PixelRect>& clip, bool smoothing);
  // Sends the batch being gathered to the backend.
  void flush();

 private:
  struct Context {
    Matrix matrix;  // the object's own space to target pixels
    double alpha = 1;
    ColorTransform colorTransform;
    BlendMode blend = BlendMode::Normal;
    std::optional<PixelRect> clip;
  };
  struct Fill;

  void drawChild(DisplayObject& object, const Context& parent);
  void drawContent(DisplayObject& object, const Context& ctx);
  void drawLayered(DisplayObject& object, const Context& ctx, const std::vector<std::shared_ptr<Shader>>& filters);
  void drawGraphics(Graphics& graphics, const Context& ctx);
  void drawBitmapQuad(const std::shared_ptr<BitmapData>& owner, const BitmapData& bitmap, const Context& ctx,
                      bool smoothing);

  // A solid rectangle that covers all the context shows, opaque and drawn
  // normally, handed to the backend as an area to fill; false when it is
  // not such a rectangle or the backend draws it as a shape.
  bool fillCoveringRect(const Fill& fill, const Context& ctx, const Rectangle& rect);
  // Geometry of the current fill, in the object's space.
  void fillPolygon(const Fill& fill, const Context& ctx, std::span<const Point> points);
  void strokeSegment(const Fill& line, const Context& ctx, Point from, Point to, double thickness);
  void fillQuads(const Fill& fill, const Context& ctx, const struct gfx::Quads& quads);
  void fillTriangles(const Fill& fill, const Context& ctx, const struct gfx::Triangles& triangles);

  // The settings of a fill drawn in a context, written into `b`.
  static void setState(DrawBatch& b, const Fill& fill, const Context& ctx);
  DrawBatch& batchFor(const Fill& fill, const Context& ctx);
  RenderVertex vertexAt(const Fill& fill, const Context& ctx, Point local) const;
  // The fill shader's per-vertex values of a source vertex; a quad's own
  // values, when it has them, take the place of those they name.
  void appendAttributes(const Fill& fill, size_t sourceVertex, const gfx::Quad* own = nullptr);
  PixelRect visibleArea(const Context& ctx) const;

  RenderBackend& backend_;
  DrawBatch batch_;
  DrawBatch want_;  // the settings a shape asks for, kept to spare building one per shape
  std::vector<std::shared_ptr<const BitmapData>> batchBitmaps_;  // kept alive until drawn
  bool open_ = false;
};

}  // namespace kit
