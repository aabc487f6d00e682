#pragma once

#include <memory>
#include <vector>

#include "platform/geom/Geom.h"
#include "platform/gfx/Graphics.h"
#include "pxe/graphics/tile/PxDrawBaseItem.h"

namespace pxe {

class PxFrame;
class PxGraphicsShader;

// A batch of textured quads. Per quad: its source rectangle in the graphic's
// pixels, the matrix that places it on the camera's canvas, and the alpha
// and colour multipliers and offsets that the quad shader gives its four
// vertices.
//
// The quads are kept one record each, as the platform draws them: a quad is
// written once, here, and read once, where it becomes vertices. rects() and
// the other lists give the batch in separate lists of numbers, for readers
// that want it so.
class PxDrawQuadsItem : public PxDrawBaseItem {
 public:
  // What the quads drawn with one colour transform (null: none) carry and
  // which batches they may join, worked out once: a sprite on several
  // cameras draws the same look on each.
  struct Look {
    static inline const std::shared_ptr<PxGraphicsShader> kGraphicShader;
    explicit Look(const kit::ColorTransform* transform, std::optional<kit::BlendMode> blend = std::nullopt,
                  bool smooth = false, const std::shared_ptr<PxGraphicsShader>& shader = kGraphicShader);
    bool colored, hasColorOffsets;
    std::optional<kit::BlendMode> blend;
    bool smooth;
    // Null draws with the graphic's shader. Held, not owned: a look lasts
    // for one draw.
    const std::shared_ptr<PxGraphicsShader>& shader;
    float alpha;
    float multiplier[3];
    float offset[4];
  };

  // A batch from the free list, or a new one.
  static PxDrawQuadsItem* take(PxDrawQuadsItem*& freeList);

  // A batch serves whichever draw comes for it from the free list, and the
  // draws a batch meets shift as scenes hold more or fewer batches: kept for
  // good, the room of the largest draw each batch ever served would creep up
  // song after song. The room follows the most a batch held over its last
  // uses instead (after this many, at most twice that is kept), so a steady
  // scene keeps what it needs and allocates nothing.
  static constexpr int kRoomUses = 600;

  // Null draws with the shader of `graphics`.
  std::shared_ptr<PxGraphicsShader> shader;
  std::vector<kit::gfx::Quad> quads;

  int numQuads() const { return static_cast<int>(quads.size()); }
  // x, y, width, height per quad.
  std::vector<double> rects() const;
  // a, b, c, d, tx, ty per quad.
  std::vector<double> transforms() const;
  // The alpha, 4 per quad (one per vertex).
  std::vector<double> alphas() const;
  // Per vertex red, green and blue multipliers and 1; per vertex red, green,
  // blue and alpha offsets (0..255). Both empty unless the batch is coloured
  // or has offsets (its quads then carry the identity).
  std::vector<double> colorMultipliers() const;
  std::vector<double> colorOffsets() const;

  void addQuad(const PxFrame& frame, const kit::Matrix& matrix, const kit::ColorTransform* transform = nullptr);
  void addQuad(const PxFrame& frame, const kit::Matrix& matrix, const Look& look);
  // The same with the source rectangle given directly.
  void addQuad(const kit::Rectangle& source, const kit::Matrix& matrix, const kit::ColorTransform* transform);
  void reset() override;
  void render(PxCamera& camera) override;

 protected:
  size_t heldRoom() const override { return quads.capacity() * sizeof(kit::gfx::Quad); }

 private:
  PxDrawQuadsItem() : PxDrawBaseItem(PxDrawItemType::TILES) {}
  // The most quads held over the uses counted since the room was last judged.
  size_t recentMost_ = 0;
  int uses_ = 0;
  inline void appendQuad(double x, double y, double width, double height, const kit::Matrix& matrix,
                         const Look& look);
  // Per vertex, `n` values of each quad's record.
  template <size_t N, class Values>
  std::vector<double> perVertex(Values values) const;
};

}  // namespace pxe
