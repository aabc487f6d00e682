#pragma once

#include <memory>
#include <vector>

#include "platform/geom/Geom.h"
#include "pxe/graphics/tile/PxDrawBaseItem.h"

namespace pxe {

class PxFrame;
class PxGraphicsShader;

// A batch of textured quads. Per quad: its source rectangle in the graphic's
// pixels, the matrix that places it on the camera's canvas, and per vertex
// an alpha and, for coloured batches or batches with offsets, colour
// multipliers and offsets for the quad shader.
class PxDrawQuadsItem : public PxDrawBaseItem {
 public:
  // A batch from the free list, or a new one.
  static PxDrawQuadsItem* take(PxDrawQuadsItem*& freeList);

  // Null draws with the shader of `graphics`.
  std::shared_ptr<PxGraphicsShader> shader;
  std::vector<double> rects;             // x, y, width, height per quad
  std::vector<double> transforms;        // a, b, c, d, tx, ty per quad
  std::vector<double> alphas;            // 4 per quad
  std::vector<double> colorMultipliers;  // r, g, b, 1 per vertex
  std::vector<double> colorOffsets;      // r, g, b, a per vertex (0..255)

  int numQuads() const { return static_cast<int>(rects.size() / 4); }

  void addQuad(const PxFrame& frame, const kit::Matrix& matrix, const kit::ColorTransform* transform = nullptr);
  // The same with the source rectangle given directly.
  void addQuad(const kit::Rectangle& source, const kit::Matrix& matrix, const kit::ColorTransform* transform);
  void reset() override;
  void render(PxCamera& camera) override;

 private:
  PxDrawQuadsItem() : PxDrawBaseItem(PxDrawItemType::TILES) {}
  inline void appendQuad(double x, double y, double width, double height, const kit::Matrix& matrix,
                         const kit::ColorTransform* transform);
};

}  // namespace pxe
