#pragma once

#include <vector>

#include "pxe/graphics/tile/PxDrawBaseItem.h"

namespace pxe {

// A batch of textured triangles drawn with a bitmap fill. Nothing in the
// engine appends triangles yet; the type shares the stack and free lists of
// the quad batches.
class PxDrawTrianglesItem : public PxDrawBaseItem {
 public:
  // A batch from the free list, or a new one.
  static PxDrawTrianglesItem* take(PxDrawTrianglesItem*& freeList);

  std::vector<double> vertices;  // x, y per vertex
  std::vector<int> indices;      // 3 per triangle
  std::vector<double> uvtData;   // u, v per vertex
  std::vector<int> colors;
  int verticesPosition = 0;
  int indicesPosition = 0;
  int colorsPosition = 0;

  int numTriangles() const { return static_cast<int>(indices.size() / 3); }

  void reset() override;
  // Tile mode only, and only with a whole triangle.
  void render(PxCamera& camera) override;

 protected:
  size_t heldRoom() const override {
    return (vertices.capacity() + uvtData.capacity()) * sizeof(double) +
           (indices.capacity() + colors.capacity()) * sizeof(int);
  }

 private:
  PxDrawTrianglesItem() : PxDrawBaseItem(PxDrawItemType::TRIANGLES) {}
};

}  // namespace pxe
