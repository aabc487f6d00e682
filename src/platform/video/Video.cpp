/*
 * Wraps a VideoPlayer in a display object and scales that object to the frames it shows. Calls go
 * down to the player; frames, the end and errors come back through callbacks installed by the
 * constructor and run by the player's poll. Scaling is recomputed as frames arrive, so a changed
 * stage or size takes hold with the next one. A null player_ marks the disposed state.
 */
#include "platform/video/Video.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/display/Stage.h"
#include "platform/gfx/BitmapData.h"

namespace kit {

KIT_BIND(Video, DisplayObject, "kit.video.Video") {
  b.field("repeat", &Video::repeat);
  b.field("autoScale", &Video::autoScale);
  b.field("smoothing", &Video::smoothing);
  b.property("volume", &Video::volume, &Video::set_volume);
  b.readOnly("isPlaying", &Video::isPlaying);
  b.method("play", static_cast<void (Video::*)(const std::string&)>(&Video::play));
  b.method("pause", &Video::pause);
  b.method("resume", &Video::resume);
  b.method("stop", &Video::stop);
  b.method("dispose", &Video::dispose);
}

Video::Video(double width, double height, bool autoScale)
    : videoWidth(width), videoHeight(height), autoScale(autoScale), player_(std::make_shared<VideoPlayer>()) {
  // The player outlives this object only inside its own poll, which holds
  // it; the callbacks are cleared before this object goes.
  player_->onReady = [this] {
    fit();
    if (onVideoReady) onVideoReady();
  };
  player_->onFrame = [this] { fit(); };
  player_->onEndReached = [this] {
    if (onComplete) onComplete();
  };
  player_->onError = [this](const std::string& reason) {
    errorText_ = "cannot play \"" + (player_ ? player_->location() : std::string()) + "\": " + reason;
    if (onError) onError();
  };
}

Video::~Video() { dispose(); }

void Video::play(const std::string& location) {
  if (!player_) return;
  // A failure is reported at a later poll, so an old text must go now or it would pass for this
  // play's.
  errorText_.clear();
  player_->play(location, playOptions());
}

void Video::play(FileHandle file, const std::string& location) {
  if (!player_) return;
  errorText_.clear();
  player_->play(std::move(file), location, playOptions());
}

VideoPlayOptions Video::playOptions() const {
  // Width and height stay 0, so frames keep the video's own size and fit() does the scaling.
  VideoPlayOptions options;
  options.repeat = repeat;
  return options;
}

void Video::refuse(const std::string& location, const std::string& reason) {
  if (!player_) return;
  errorText_.clear();
  player_->refuse(location, reason);
}

void Video::pause() {
  if (player_) player_->pause();
}

void Video::resume() {
  if (player_) player_->resume();
}

void Video::stop() {
  if (player_) player_->stop();
}

void Video::dispose() {
  if (!player_) return;
  // Comes before the release: a poll in progress still holds the player, and its callbacks capture
  // this object.
  player_->clearCallbacks();
  player_->stop();
  player_.reset();
  onVideoReady = nullptr;
  onComplete = nullptr;
  onError = nullptr;
}

bool Video::isPlaying() const { return player_ && player_->isPlaying(); }

double Video::set_volume(double volume) {
  // Infinity and NaN both give silence; 3 is cut to 2 and -1 to 0.
  volume_ = std::isfinite(volume) ? std::clamp(volume, 0.0, 2.0) : 0.0;
  // Rounded, not cut: 0.29 * 100 comes out a little under 29 and would become 28.
  if (player_) player_->setVolume(static_cast<int>(std::lround(volume_ * 100)));
  return volume_;
}

int64_t Video::time() const { return player_ ? player_->time() : -1; }

int64_t Video::length() const { return player_ ? player_->length() : -1; }

std::shared_ptr<BitmapData> Video::bitmapData() const { return player_ ? player_->bitmap() : nullptr; }

void Video::fit() {
  std::shared_ptr<BitmapData> frame = bitmapData();
  if (!frame || frame->width() <= 0 || frame->height() <= 0) return;
  if (!autoScale) {
    scaleX = videoWidth / frame->width();
    scaleY = videoHeight / frame->height();
    return;
  }
  // Covers the whole stage whatever the parents' position and scale (the
  // game's display is scaled to the window); parents are not turned.
  Stage* s = stage();
  if (!s || s->stageWidth <= 0 || s->stageHeight <= 0) return;
  Matrix toStage = parent() ? parent()->concatenatedMatrix() : Matrix();
  if (toStage.a == 0 || toStage.d == 0) return;
  // Undoes the parents' transform. With a stage 800 wide, a parent scale of 2, tx 100 and a frame
  // 400 wide, scaleX is 800 / 2 / 400 = 1 and x is -100 / 2 = -50, so the edges land at 0 and 800.
  scaleX = s->stageWidth / toStage.a / frame->width();
  scaleY = s->stageHeight / toStage.d / frame->height();
  x = -toStage.tx / toStage.a;
  y = -toStage.ty / toStage.d;
}

}  // namespace kit
