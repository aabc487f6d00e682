/*
 * Pools triangle batches and draws them with a bitmap fill, taking the positions, indices and
 * texture coordinates straight from the public lists.
 */
#include "pxe/graphics/tile/PxDrawTrianglesItem.h"

#include "platform/gfx/Graphics.h"
#include "pxe/PxCamera.h"
#include "pxe/PxG.h"
#include "pxe/graphics/PxGraphic.h"

namespace pxe {

PxDrawTrianglesItem* PxDrawTrianglesItem::take(PxDrawTrianglesItem*& freeList) {
  if (PxDrawTrianglesItem* item = freeList) {
    freeList = static_cast<PxDrawTrianglesItem*>(item->nextTyped);
    item->reset();
    return item;
  }
  return keep(std::unique_ptr<PxDrawTrianglesItem>(new PxDrawTrianglesItem()));
}

// Clearing the vectors keeps their capacity for the next use, and the positions return to 0
// together with the lists.
void PxDrawTrianglesItem::reset() {
  PxDrawBaseItem::reset();
  vertices.clear();
  indices.clear();
  uvtData.clear();
  colors.clear();
  verticesPosition = indicesPosition = colorsPosition = 0;
}

void PxDrawTrianglesItem::render(PxCamera& camera) {
  // Triangles are counted by whole threes: 2 indices give 0 and draw nothing.
  if (!PxG::renderTile || numTriangles() <= 0 || !graphics || !camera.canvas) return;
  kit::Graphics& g = camera.canvas->graphics();
  g.beginBitmapFill(graphics->bitmap(), std::nullopt, true, camera.antialiasing || antialiasing);
  g.drawTriangles(vertices, indices, uvtData, kit::TriangleCulling::None);
  g.endFill();
  ++drawCalls;
}

}  // namespace pxe
