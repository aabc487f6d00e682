#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/geom/Geom.h"

namespace pxe {

class PxCamera;
class PxGraphic;

enum class PxDrawItemType { TILES = 0, TRIANGLES = 1 };

// One batch of a camera's draw stack: everything drawn with one texture and
// one set of drawing settings, handed to the platform as one draw call.
//
// Batches are pooled: a camera gives its batches back to the shared free
// lists every frame and takes new ones from there before making any, so the
// number of batches only grows to the most the cameras held at once. The
// free lists own nothing; allItems() owns every batch ever made.
class PxDrawBaseItem {
 public:
  virtual ~PxDrawBaseItem() = default;
  PxDrawBaseItem(const PxDrawBaseItem&) = delete;
  PxDrawBaseItem& operator=(const PxDrawBaseItem&) = delete;

  // Batches that reached the platform since the frame loop last set it to 0.
  static inline int drawCalls = 0;
  // Blend modes are not told apart by number; the blend itself is compared.
  static int blendToInt(std::optional<kit::BlendMode>) { return 0; }

  // The next batch of the same type: the camera's per-type chain, or the free list.
  PxDrawBaseItem* nextTyped = nullptr;
  // The next batch in drawing order.
  PxDrawBaseItem* next = nullptr;
  std::shared_ptr<PxGraphic> graphics;
  bool antialiasing = false;
  bool colored = false;
  bool hasColorOffsets = false;
  int blending = 0;
  std::optional<kit::BlendMode> blend;
  const PxDrawItemType type;

  // Drops the links, the graphic and the smoothing flag; the other settings
  // stay until the next user overwrites them.
  virtual void reset();
  virtual void render(PxCamera& camera);

  // The heap every batch ever made keeps reserved for its contents, used or
  // not. Bounded by what the cameras drew over each batch's recent uses, it
  // rises and falls as the batches judge their room, while all else holds
  // steady: a reading of the program's heap over a few frames can leave it
  // out.
  static size_t roomBytes();

 protected:
  virtual size_t heldRoom() const { return 0; }
  explicit PxDrawBaseItem(PxDrawItemType type) : type(type) {}
  // Keeps a new batch for the rest of the run and returns it.
  template <class T>
  static T* keep(std::unique_ptr<T> item) {
    T* raw = item.get();
    allItems().push_back(std::move(item));
    return raw;
  }

 private:
  static std::vector<std::unique_ptr<PxDrawBaseItem>>& allItems();
};

}  // namespace pxe
