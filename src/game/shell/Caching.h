#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "game/shell/MusicBeatState.h"

namespace pxe {
class BitmapPrefetch;
class PxGraphic;
class PxSound;
class PxSprite;
class PxText;
class PxTweenManager;
}  // namespace pxe

namespace game {

// The preloading screen, the game's first state: binds the game's save slot
// and fills the settings, starts the character-sheet loader, shows a
// loading picture with a progress text and caches the two tracks of every
// song folder on a thread of its own. When the songs and the sheets are
// done, a second picture covers the first and fades out, then the
// "complete" sound plays and the title screen takes over. While the fade
// runs, the title's pictures decode on a thread and go up as textures, so
// that the title's first frame follows the fade at once.
//
// Threads: the caching thread writes `done` and fills the platform's sound
// cache; everything else belongs to the frame loop.
class Caching : public MusicBeatState {
  KIT_CLASS(Caching)
  explicit Caching(std::shared_ptr<pxe::TransitionData> transIn = nullptr,
                   std::shared_ptr<pxe::TransitionData> transOut = nullptr);
  ~Caching() override;

  int32_t toBeDone = 0;
  std::atomic<int32_t> done{0};
  bool loaded = false;
  std::shared_ptr<pxe::PxText> text;
  std::shared_ptr<pxe::PxSprite> loadingImage;
  std::shared_ptr<pxe::PxSprite> loadingDone;
  // The entries of "assets/songs", in listing order.
  std::vector<std::string> music;

  // Pictures the character atlases may take instead of loading their own;
  // emptied by every create and filled by nothing.
  static inline std::map<std::string, std::shared_ptr<pxe::PxGraphic>> bitmapData;
  // The "complete" sound, kept here so that it plays on into the next screen.
  static inline std::shared_ptr<pxe::PxSound> completeSound;

  void create() override;
  void update(double elapsed) override;
  void destroy() override;
  // The caching thread's work.
  void cache();
  // The progress text while songs are caching: "Loading... (8.33)".
  static std::string progressText(int sheetsLoaded);

 protected:
  // The screen that follows: the title screen (found by name).
  virtual std::shared_ptr<pxe::PxState> nextState();
  // The pictures that screen decodes first (the title's), prepared during the fade.
  virtual std::vector<std::string> nextPictures();

 private:
  void showProgress();
  void complete();
  void advanceFade(double elapsed);
  void stopCaching();

  std::thread cacheThread_;
  std::atomic<bool> stop_{false};
  std::shared_ptr<pxe::BitmapPrefetch> nextPictures_;
  // The closing fade's own tweens, on the frame clock (see advanceFade).
  std::shared_ptr<pxe::PxTweenManager> fadeTweens_;
  double fadeTicks_ = 0;  // the frame clock at the fade's last update
  // Seconds since the fade began: by the clock, by the updates, and as far as
  // the tween has been moved.
  double fadeClock_ = 0, fadeGameTime_ = 0, fadeShown_ = 0;
};

}  // namespace game
