/*
 * Drives one video player and turns its callbacks into plain flags that other code can read. A
 * path is stored first; play or restart then go through start, which makes a player if there is
 * none, opens the file through the asset store and hands it over. The callbacks capture a bare
 * pointer to the handler, so they are cleared before a player is replaced and when the handler is
 * destroyed.
 */
#include "game/shell/WebmHandler.h"

#include <utility>

#include "platform/assets/Assets.h"
#include "platform/core/Log.h"
#include "platform/gfx/BitmapData.h"
#include "platform/video/VideoPlayer.h"

namespace game {

KIT_BIND(WebmHandler, kit::Object, "game.shell.WebmHandler") {
  b.field("vidPath", &WebmHandler::vidPath);
  b.field("initialized", &WebmHandler::initialized);
  b.field("stopped", &WebmHandler::stopped);
  b.field("restarted", &WebmHandler::restarted);
  b.field("played", &WebmHandler::played);
  b.field("ended", &WebmHandler::ended);
  b.field("paused", &WebmHandler::paused);
  b.field("visible", &WebmHandler::visible);
  b.readOnly("playing", &WebmHandler::playing);
  b.readOnly("bitmap", &WebmHandler::bitmap);
  b.method("source", &WebmHandler::source);
  b.method("makePlayer", &WebmHandler::makePlayer);
  b.method("pause", &WebmHandler::pause);
  b.method("resume", &WebmHandler::resume);
  b.method("onPlay", &WebmHandler::onPlay);
  b.method("onStop", &WebmHandler::onStop);
  b.method("onRestart", &WebmHandler::onRestart);
  b.method("onEnd", &WebmHandler::onEnd);
  b.method("clearPause", &WebmHandler::clearPause);
  b.method("updatePlayer", &WebmHandler::updatePlayer);
  b.method("show", &WebmHandler::show);
  b.method("restart", &WebmHandler::restart);
  b.method("play", &WebmHandler::play);
  b.method("stop", &WebmHandler::stop);
}

WebmHandler::~WebmHandler() {
  // The player is held by a shared pointer, so another holder could keep it past this point with
  // callbacks that still point here.
  if (webm) webm->clearCallbacks();
}

void WebmHandler::source(const std::string& path) {
  if (!path.empty()) vidPath = path;
}

void WebmHandler::makePlayer() {
  // An older player that is still held elsewhere must not go on setting the flags of this handler.
  if (webm) webm->clearCallbacks();
  webm = std::make_shared<kit::VideoPlayer>();
  // The player lives no longer than this handler, which clears these first.
  webm->onPlaying = [this] { onPlay(); };
  webm->onEndReached = [this] { onEnd(); };
  webm->onError = [this](const std::string& reason) {
    kit::logWarning("Background video: cannot play \"" + kit::logQuote(vidPath) + "\": " + reason);
    onEnd();
  };
  visible = false;
  initialized = true;
}

void WebmHandler::pause() {
  if (webm) webm->pause();
  // Recorded even without a player; start and resume clear it.
  paused = true;
}

void WebmHandler::resume() {
  if (webm) webm->resume();
  paused = false;
}

void WebmHandler::onPlay() { played = true; }
void WebmHandler::onStop() { stopped = true; }
void WebmHandler::onRestart() { restarted = true; }
void WebmHandler::onEnd() { ended = true; }

void WebmHandler::clearPause() { resume(); }

void WebmHandler::updatePlayer() {
  if (webm) webm->poll();
}

void WebmHandler::show() { visible = true; }

void WebmHandler::start() {
  if (!webm) makePlayer();
  kit::VideoPlayOptions options;
  options.audio = false;
  options.width = FRAME_WIDTH;
  options.height = FRAME_HEIGHT;
  // Reset before the player gets the file, so that an end reported during the calls below is not
  // wiped out. The flags played, stopped and restarted are left as they are.
  paused = false;
  ended = false;
  // As a cut-scene: the decoder gets only the descriptor the asset store
  // checked.
  std::string refusal;
  if (kit::FileHandle file = kit::Assets::openFile(kit::Input::Video, vidPath, refusal))
    webm->play(std::move(file), vidPath, options);
  else
    webm->refuse(vidPath, refusal);
}

void WebmHandler::restart() {
  start();
  onRestart();
}

void WebmHandler::play() {
  // An empty location is taken to mean that makePlayer ran but no video was started yet.
  if (!webm || webm->location().empty())
    start();
  else
    resume();
}

void WebmHandler::stop() {
  if (webm) webm->stop();
  // Set here and not by a player callback, so the flag turns true even when there was no player to
  // stop.
  onStop();
}

bool WebmHandler::playing() const { return webm && webm->isPlaying(); }

std::shared_ptr<kit::BitmapData> WebmHandler::bitmap() const { return webm ? webm->bitmap() : nullptr; }

}  // namespace game
