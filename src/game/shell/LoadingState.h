#pragma once

#include <functional>
#include <memory>
#include <string>

#include "game/shell/MusicBeatState.h"
#include "game/shell/MultiCallback.h"

namespace kit {
struct AssetLibrary;
}
namespace pxe {
class PxSprite;
}

namespace game {

// The gate through which screens switch to the play screen and back. Every
// library is loaded before the first state, so the gate never waits: it
// points the path scheme at the story week's library, stops the menu music
// when asked and switches at once.
//
// The class also is a loading screen (a dancing title character and a
// bumping logo while a song's tracks and the "shared" library load) that
// nothing in the game opens.
class LoadingState : public MusicBeatState {
  KIT_CLASS(LoadingState)
  LoadingState(std::shared_ptr<pxe::PxState> target = nullptr, bool stopMusic = false);
  ~LoadingState() override;

  // The least time the screen stays after its fade-in, in seconds.
  static constexpr double MIN_TIME = 1.0;

  std::shared_ptr<pxe::PxState> target;
  bool stopMusic = false;
  std::unique_ptr<MultiCallback> callbacks;
  std::shared_ptr<pxe::PxSprite> logo;
  std::shared_ptr<pxe::PxSprite> gfDance;
  bool danceLeft = false;

  static void loadAndSwitchState(std::shared_ptr<pxe::PxState> target, bool stopMusic = false);
  static std::shared_ptr<pxe::PxState> getNextState(std::shared_ptr<pxe::PxState> target, bool stopMusic = false);
  static std::string getSongPath();
  static std::string getVocalPath();

  using LibraryReady = std::function<void(std::shared_ptr<const kit::AssetLibrary>)>;
  using LibraryFailed = std::function<void(const std::string& error)>;
  // Finds the "songs" library, loading its manifest (on a later frame) when
  // it is not loaded yet; exactly one of the two callbacks is called.
  static void initSongsManifest(LibraryReady onReady, LibraryFailed onError = nullptr);

  void create() override;
  void update(double elapsed) override;
  void beatHit() override;
  void destroy() override;
  void checkLoadSong(const std::string& path);
  // Raises "Missing library: <name>" for a name without a manifest path.
  void checkLibrary(const std::string& library);
  void onLoad();

 private:
  void onSongsLibrary();
};

}  // namespace game
