#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace pxe {

class PxGraphic;

// The pictures of a screen still to come, decoded into the graphic cache on
// a thread of their own while the current screen runs, then sent up as
// textures one per frame-loop call: the screen that uses them finds them
// cached and its first frame has nothing left to upload.
//
// Each record counts one use from the moment it is cached (under the
// cache's lock, so a state switch's cache clearing cannot drop it in
// between) until the prefetch lets go, so that the records outlive the
// screen that started it. keepThroughNextSwitch hands that hold to the state
// switch: it ends once the next state is created and holds the records
// itself. Whoever lets go last leaves the records unused, and they go as
// any unused record does: nothing stays behind when that screen never comes.
class BitmapPrefetch : public std::enable_shared_from_this<BitmapPrefetch> {
 public:
  explicit BitmapPrefetch(std::vector<std::string> assetIds);
  // Waits for the decoding thread, then lets go of the records.
  ~BitmapPrefetch();
  BitmapPrefetch(const BitmapPrefetch&) = delete;
  BitmapPrefetch& operator=(const BitmapPrefetch&) = delete;

  bool decoded() const { return decoded_.load(std::memory_order_acquire); }
  // Frame loop only: once every picture is decoded, sends the next one's
  // texture up. True while pictures are left to send.
  bool uploadNext();
  // Frame loop only: the prefetch stays alive until the next state switch
  // has created its state, whoever else lets go of it before.
  void keepThroughNextSwitch();

 private:
  void release();

  std::vector<std::string> assetIds_;
  std::vector<std::shared_ptr<PxGraphic>> graphics_;  // the thread's until decoded_
  std::atomic<bool> decoded_{false};
  size_t uploaded_ = 0;
  std::thread thread_;
};

}  // namespace pxe
