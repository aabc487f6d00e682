#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pxe {

class PxFramesCollection;

// Animations described once for one frames collection and shared by every
// sprite that shows those frames: a controller handed the table
// (PxAnimationController::addTable) has every animation of it, as if added
// one by one, and makes each only when it is first asked for. The table is
// built first and then only read. Its frame lists are never changed: a
// sprite's animation shows the table's list until it would change it or
// share it, and takes a copy of its own then (PxAnimation::ownFrames).
class PxAnimationTable {
 public:
  struct Entry {
    std::string name;
    std::shared_ptr<const std::vector<int>> frames;
    double frameRate = 30;
    bool looped = true;
    bool flipX = false;
    bool flipY = false;
  };

  explicit PxAnimationTable(const std::shared_ptr<PxFramesCollection>& frames);

  // The builders of the controller, with the same rules: indices at or
  // beyond the frame count are dropped, and an animation left without frames
  // (or a prefix that matches nothing) adds nothing. A name added again
  // replaces the earlier entry.
  void add(const std::string& name, const std::vector<int>& frames, double frameRate = 30, bool looped = true,
           bool flipX = false, bool flipY = false);
  void addByPrefix(const std::string& name, const std::string& prefix, int frameRate = 30, bool looped = true,
                   bool flipX = false, bool flipY = false);

  // Ordered by name.
  const std::vector<Entry>& entries() const { return entries_; }
  const Entry* find(std::string_view name) const;
  // Whether the table was built for this collection.
  bool describes(const PxFramesCollection* frames) const { return frames && frames == frames_.lock().get(); }

 private:
  void store(Entry entry);

  std::weak_ptr<PxFramesCollection> frames_;
  std::vector<Entry> entries_;
};

}  // namespace pxe
