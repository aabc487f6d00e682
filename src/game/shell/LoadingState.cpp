/*
 * Hands a target state to the engine's state switch after pointing the asset paths at the story
 * week, and implements a screen that can wait for song tracks and a library first. The direct
 * route is static and needs no instance. On the screen's route, create builds the sprites and asks
 * for the songs library, onSongsLibrary then registers one named callback per outstanding load
 * plus one for a timer, and onLoad performs the switch. The callbacks object ties these steps
 * together, so it must exist before any load check runs.
 */
#include "game/shell/LoadingState.h"

#include <stdexcept>

#include "game/play/PlayState.h"
#include "game/settings/SaveSlotData.h"
#include "game/shell/Paths.h"
#include "platform/assets/AssetLibraries.h"
#include "platform/assets/Assets.h"
#include "platform/audio/SoundCache.h"
#include "platform/core/MainThread.h"
#include "platform/core/Value.h"
#include "pxe/PxCamera.h"
#include "pxe/PxG.h"
#include "pxe/PxSprite.h"
#include "pxe/animation/PxAnimationController.h"
#include "pxe/graphics/frames/PxAtlasFrames.h"
#include "pxe/system/PxSound.h"
#include "pxe/system/frontEnds/SoundFrontEnd.h"
#include "pxe/util/PxTimer.h"

namespace game {

KIT_BIND(LoadingState, MusicBeatState, "game.shell.LoadingState") {
  b.field("stopMusic", &LoadingState::stopMusic);
  b.field("danceLeft", &LoadingState::danceLeft);
}

namespace {

constexpr const char* SONGS = "songs";

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

std::shared_ptr<pxe::PxSprite> atlasSprite(double x, double y, const std::string& atlas) {
  auto sprite = std::make_shared<pxe::PxSprite>(x, y);
  sprite->set_frames(Paths::getSparrowAtlas(atlas));
  sprite->set_antialiasing(SaveSlotData::readBool("antialiasing"));
  return sprite;
}

}  // namespace

LoadingState::LoadingState(std::shared_ptr<pxe::PxState> target, bool stopMusic)
    : MusicBeatState(), target(std::move(target)), stopMusic(stopMusic) {}

LoadingState::~LoadingState() = default;

void LoadingState::loadAndSwitchState(std::shared_ptr<pxe::PxState> target, bool stopMusic) {
  pxe::PxG::switchState(getNextState(std::move(target), stopMusic));
}

// The level is set before the target is returned, so loadAndSwitchState has the paths ready before
// it switches: storyWeek 3 gives "week3". The target itself comes back unchanged.
std::shared_ptr<pxe::PxState> LoadingState::getNextState(std::shared_ptr<pxe::PxState> target, bool stopMusic) {
  Paths::setCurrentLevel("week" + std::to_string(PlayState::storyWeek));
  if (stopMusic && pxe::PxG::sound && pxe::PxG::sound->music) pxe::PxG::sound->music->stop();
  return target;
}

std::string LoadingState::getSongPath() { return Paths::inst(PlayState::SONG.song()); }

std::string LoadingState::getVocalPath() { return Paths::voices(PlayState::SONG.song()); }

// When the library is already registered, onReady runs before this function returns; otherwise the
// work is posted. Callers must therefore have everything onReady touches in place before calling.
// Either callback may be empty.
void LoadingState::initSongsManifest(LibraryReady onReady, LibraryFailed onError) {
  auto fail = [onError](const std::string& error) {
    if (onError) onError(error);
  };
  if (auto library = kit::AssetLibraries::getLibrary(SONGS)) {
    if (onReady) onReady(library);
    return;
  }
  // A registered path, else the name itself; a bundle keeps its manifest
  // inside.
  std::string path = kit::AssetLibraries::libraryPath(SONGS).value_or(SONGS);
  // The length test comes first because size() - 7 would wrap around on a shorter path.
  // "songs.bundle" becomes "songs.bundle/library.json".
  if (path.size() >= 7 && path.compare(path.size() - 7, 7, ".bundle") == 0) path += "/library.json";
  kit::postToMainThread([path, onReady, fail] {
    auto text = kit::Assets::getText(kit::Input::Manifest, path);
    if (!text) return fail("There is no asset library with an ID of " + quoted(SONGS));
    // Text that is no JSON cannot be parsed; JSON that is no manifest opens no library.
    if (!kit::Value::parseJson(*text))
      return fail("Cannot parse asset manifest for library " + quoted(SONGS));
    auto library = kit::AssetLibraries::parseManifest(SONGS, *text);
    if (!library) return fail("Cannot open library " + quoted(SONGS));
    // Registered before onReady runs, so code there, and later calls to this function, find it
    // through getLibrary.
    kit::AssetLibraries::addLibrary(library);
    if (onReady) onReady(library);
  });
}

void LoadingState::create() {
  logo = atlasSprite(-150, -100, "logoBumpin");
  logo->animation->addByPrefix("bump", "logo bumpin", 24);
  logo->animation->play("bump");
  logo->updateHitbox();

  gfDance = atlasSprite(pxe::PxG::width * 0.4, pxe::PxG::height * 0.07, "gfDanceTitle");
  // Frame 30 leads into 0 to 14, making 16 frames, about 0.67 s at 24 per second; the right half
  // has 15 frames, 15 to 29, about 0.63 s.
  std::vector<int> left = {30};
  std::vector<int> right;
  for (int i = 0; i <= 14; ++i) left.push_back(i);
  for (int i = 15; i <= 29; ++i) right.push_back(i);
  gfDance->animation->addByIndices("danceLeft", "gfDance", left, "", 24, false);
  gfDance->animation->addByIndices("danceRight", "gfDance", right, "", 24, false);
  add(gfDance);
  add(logo);

  // A weak pointer keeps a pending request from holding the screen alive. shared_from_this needs
  // the screen to be owned by a shared_ptr already.
  std::weak_ptr<LoadingState> self = std::static_pointer_cast<LoadingState>(shared_from_this());
  // A failed request leaves the screen waiting; nothing opens this screen.
  initSongsManifest([self](auto) {
    if (auto screen = self.lock()) screen->onSongsLibrary();
  });
  MusicBeatState::create();
}

// Loads are posted rather than run here, so every callback is registered before the first load can
// report back.
void LoadingState::onSongsLibrary() {
  std::weak_ptr<LoadingState> self = std::static_pointer_cast<LoadingState>(shared_from_this());
  callbacks = std::make_unique<MultiCallback>([self] {
    if (auto screen = self.lock()) screen->onLoad();
  });
  auto introComplete = callbacks->add("introComplete");
  checkLoadSong(getSongPath());
  if (PlayState::SONG.needsVoices()) checkLoadSong(getVocalPath());
  checkLibrary("shared");
  if (pxe::PxG::camera) pxe::PxG::camera->fade(pxe::PxG::camera->bgColor, 0.5, true);
  // The 0.5 s matches the fade above; with MIN_TIME the timer fires after 1.5 s.
  std::make_shared<pxe::PxTimer>()->start(0.5 + MIN_TIME, [introComplete](pxe::PxTimer&) { introComplete(); });
}

// Needs callbacks to be set. A track already in the cache, looked up by its store path, registers
// nothing and so adds no wait.
void LoadingState::checkLoadSong(const std::string& path) {
  if (kit::SoundCache::shared().contains(kit::AssetLibraries::storePath(path))) return;
  auto callback = callbacks->add("song:" + path);
  kit::postToMainThread([path, callback] {
    pxe::SoundFrontEnd::cache(path);
    callback();
  });
}

void LoadingState::checkLibrary(const std::string& library) {
  if (kit::AssetLibraries::getLibrary(library)) return;
  // Raised before a callback is added, so no wait is registered for a library that cannot load. A
  // library already loaded passes even without a path.
  if (!kit::AssetLibraries::libraryPath(library)) throw std::runtime_error("Missing library: " + library);
  auto callback = callbacks->add("library:" + library);
  kit::postToMainThread([library, callback] {
    kit::AssetLibraries::loadLibrary(library);
    callback();
  });
}

void LoadingState::onLoad() {
  if (stopMusic && pxe::PxG::sound && pxe::PxG::sound->music) pxe::PxG::sound->music->stop();
  pxe::PxG::switchState(target);
}

void LoadingState::update(double elapsed) { MusicBeatState::update(elapsed); }

void LoadingState::beatHit() {
  MusicBeatState::beatHit();
  logo->animation->play("bump");
  // Flipped before the choice, so from the initial false the first beat plays "danceRight" and the
  // second "danceLeft".
  danceLeft = !danceLeft;
  gfDance->animation->play(danceLeft ? "danceRight" : "danceLeft");
}

void LoadingState::destroy() {
  MusicBeatState::destroy();
  callbacks = nullptr;
}

}  // namespace game
