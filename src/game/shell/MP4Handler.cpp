#include "game/shell/MP4Handler.h"

#include <utility>

#include "platform/assets/Assets.h"
#include "platform/core/Log.h"
#include "platform/display/Event.h"
#include "pxe/PxG.h"
#include "pxe/PxGame.h"
#include "pxe/input/PxKeyboard.h"
#include "pxe/input/keyboard/PxKeyList.h"
#include "pxe/system/PxSound.h"
#include "pxe/system/frontEnds/SignalFrontEnd.h"
#include "pxe/system/frontEnds/SoundFrontEnd.h"

namespace game {

using pxe::PxG;

KIT_BIND(MP4Handler, kit::Video, "game.shell.MP4Handler") {
  b.field("pauseMusic", &MP4Handler::pauseMusic);
  b.method("playVideo", &MP4Handler::playVideo);
  b.method("finishVideo", &MP4Handler::finishVideo);
}

MP4Handler::MP4Handler(double width, double height, bool autoScale) : kit::Video(width, height, autoScale) {
  onVideoReady = [this] { onVLCVideoReady(); };
  onComplete = [this] { finishVideo(); };
  onError = [this] { onVLCError(); };
}

MP4Handler::~MP4Handler() {
  // A handler dropped before its video finished must not stay reachable.
  removeFocusListeners();
}

std::shared_ptr<MP4Handler> MP4Handler::create(double width, double height, bool autoScale) {
  auto handler = std::make_shared<MP4Handler>(width, height, autoScale);
  PxG::addChildBelowMouse(handler);
  handler->stageListeners_.add(kit::Event::ENTER_FRAME, [h = handler.get()](kit::Event&) { h->update(); });
  if (PxG::signals) {
    PxG::signals->focusGained.add(handler.get(), &MP4Handler::onFocusGained);
    PxG::signals->focusLost.add(handler.get(), &MP4Handler::onFocusLost);
  }
  return handler;
}

void MP4Handler::playVideo(const std::string& path, bool repeat, bool pauseMusic) {
  this->pauseMusic = pauseMusic;
  if (pauseMusic && PxG::sound && PxG::sound->music) PxG::sound->music->pause();
  this->repeat = repeat ? -1 : 0;
  // The video decoder reads the file long after it was checked, so it is
  // handed the descriptor the asset store checked, never a name; a refused
  // or missing one ends as a video that cannot play, in one line, and
  // whoever waits for the end carries on.
  std::string refusal;
  if (kit::FileHandle file = kit::Assets::openFile(kit::Input::Video, path, refusal))
    play(std::move(file), path);
  else
    refuse(path, refusal);
}

void MP4Handler::update() {
  if (PxG::keys && (PxG::keys->justPressed->ENTER() || PxG::keys->justPressed->SPACE()) && isPlaying()) finishVideo();
  if (!PxG::sound) return;
  const bool silent = PxG::sound->muted || PxG::sound->volume <= 0;
  set_volume(silent ? 0 : PxG::sound->volume + 0.4);
}

void MP4Handler::finishVideo() {
  // Taking the handler off the display list may drop the last reference.
  std::shared_ptr<kit::Object> self = weak_from_this().lock();
  if (pauseMusic && PxG::sound && PxG::sound->music) PxG::sound->music->resume();
  stageListeners_.remove();
  removeFocusListeners();
  dispose();
  if (PxG::game && PxG::game->contains(this)) {
    parent()->removeChild(this);
    std::function<void()> callback = finishCallback;
    if (callback) callback();
  }
}

void MP4Handler::onVLCVideoReady() {
  if (readyCallback) readyCallback();
}

void MP4Handler::onVLCError() {
  std::string line = "VLC caught an error!";
  if (!errorText().empty()) line += " (" + errorText() + ")";
  kit::logError(line);
  finishVideo();
}

void MP4Handler::onFocusGained() { resume(); }

void MP4Handler::onFocusLost() { pause(); }

void MP4Handler::removeFocusListeners() {
  if (!PxG::signals) return;
  PxG::signals->focusGained.remove(this, &MP4Handler::onFocusGained);
  PxG::signals->focusLost.remove(this, &MP4Handler::onFocusLost);
}

}  // namespace game
