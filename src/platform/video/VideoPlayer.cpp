// The one place that talks to LibVLC.
#include "platform/video/VideoPlayer.h"

#include <vlc/vlc.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "platform/core/MainThread.h"
#include "platform/gfx/BitmapData.h"
#include "platform/storage/RegularFile.h"
#include "platform/video/VideoLocation.h"

namespace kit {

KIT_BIND(VideoPlayer, Object, "kit.video.VideoPlayer") {
  b.method("pause", &VideoPlayer::pause);
  b.method("resume", &VideoPlayer::resume);
  b.method("stop", &VideoPlayer::stop);
  b.readOnly("isPlaying", &VideoPlayer::isPlaying);
  b.readOnly("paused", &VideoPlayer::paused);
  b.readOnly("time", &VideoPlayer::time);
  b.readOnly("length", &VideoPlayer::length);
  b.custom("volume", [](const VideoPlayer& p) { return Value(p.volume()); },
           [](VideoPlayer& p, const Value& v) { p.setVolume(static_cast<int>(v.asInt())); });
  b.custom("bitmap", [](const VideoPlayer& p) { return Value(p.bitmap()); });
}

namespace {

// Larger frames than this are scaled down to it: a broken header must not
// make the decoder threads ask for gigabytes.
constexpr unsigned kMaxSide = 4096;
// VLC's repeat count has this ceiling; the option takes no "for ever".
constexpr int kRepeatForever = 65535;

std::optional<VideoAudio> chosenAudio;

VideoAudio audioFromEnvironment() {
  if (const char* v = std::getenv("PXE_VIDEO_AUDIO")) {
    std::string s(v);
    if (s == "none") return VideoAudio::None;
    if (s == "dummy") return VideoAudio::Dummy;
    if (s == "system") return VideoAudio::System;
  }
  // The sound layer told to use no device: the videos stay quiet too.
  if (const char* al = std::getenv("ALSOFT_DRIVERS"); al && std::string(al) == "null") return VideoAudio::Dummy;
  return VideoAudio::System;
}

// One LibVLC instance serves every player; it lives while any player holds
// it (starting one scans the plugin folder).
std::shared_ptr<libvlc_instance_t> sharedInstance(std::string& error) {
  static std::weak_ptr<libvlc_instance_t> current;
  if (auto instance = current.lock()) return instance;
  std::vector<const char*> args = {
      "--intf=dummy", "--quiet", "--no-video-title-show", "--no-osd", "--no-spu", "--no-stats",
      // Hardware decoders come and go with drivers; the software one gives
      // the same pictures everywhere.
      "--avcodec-hw=none",
      // VLC's Lua scripts would bind to the program's own LuaJIT and crash.
      "--no-lua"};
  switch (VideoPlayer::audio()) {
    case VideoAudio::System: break;
    case VideoAudio::Dummy: args.push_back("--aout=dummy"); break;
    case VideoAudio::None: args.push_back("--no-audio"); break;
  }
  libvlc_instance_t* raw = libvlc_new(static_cast<int>(args.size()), args.data());
  if (!raw) {
    const char* why = libvlc_errmsg();
    error = std::string("LibVLC could not start") + (why && *why ? std::string(": ") + why : std::string(" (are its plugins installed?)"));
    return nullptr;
  }
  std::shared_ptr<libvlc_instance_t> instance(raw, libvlc_release);
  current = instance;
  return instance;
}

// The picture size a media's first video track declares, its pixel aspect
// applied; false when not known yet.
bool declaredSize(libvlc_media_t* media, unsigned& width, unsigned& height) {
  libvlc_media_track_t** tracks = nullptr;
  unsigned count = libvlc_media_tracks_get(media, &tracks);
  bool found = false;
  for (unsigned i = 0; i < count && !found; ++i) {
    const libvlc_media_track_t* t = tracks[i];
    if (t->i_type != libvlc_track_video || !t->video || t->video->i_width == 0 || t->video->i_height == 0) continue;
    width = t->video->i_width;
    height = t->video->i_height;
    if (t->video->i_sar_num > 0 && t->video->i_sar_den > 0 && t->video->i_sar_num != t->video->i_sar_den)
      width = static_cast<unsigned>(uint64_t(width) * t->video->i_sar_num / t->video->i_sar_den);
    found = true;
  }
  if (tracks) libvlc_media_tracks_release(tracks, count);
  return found;
}

}  // namespace

// What the decoder threads share with the frame loop; everything under `mutex`.
struct VideoPlayer::Decoder {
  enum class Notice { Playing, EndReached, Error };

  std::mutex mutex;
  unsigned width = 0, height = 0;
  unsigned pitch = 0;  // in pixels
  std::vector<uint32_t> buffers[2];
  int ready = -1;      // the buffer holding the newest complete frame
  bool fresh = false;  // that frame has not been taken yet
  struct Event {
    Notice notice;
    std::string reason;
  };
  std::vector<Event> events;
  bool closing = false;
  bool pollPosted = false;
  libvlc_media_t* media = nullptr;  // the player's current media (our reference)
  int wantWidth = 0, wantHeight = 0;
  std::weak_ptr<Object> owner;

  // Asks the frame loop for one poll; called with `mutex` held.
  void wake() {
    if (pollPosted || closing) return;
    pollPosted = true;
    postToMainThread([owner = owner] {
      if (auto player = std::static_pointer_cast<VideoPlayer>(owner.lock())) player->poll();
    });
  }
  void push(Notice notice, std::string reason = {}) {
    if (closing) return;
    events.push_back({notice, std::move(reason)});
    wake();
  }

  static unsigned setup(void** opaque, char* chroma, unsigned* width, unsigned* height, unsigned* pitches,
                        unsigned* lines) {
    auto* d = static_cast<Decoder*>(*opaque);
    unsigned w = *width, h = *height;
    libvlc_media_t* media = nullptr;
    {
      std::lock_guard lock(d->mutex);
      if (d->wantWidth > 0 && d->wantHeight > 0) {
        w = static_cast<unsigned>(d->wantWidth);
        h = static_cast<unsigned>(d->wantHeight);
      } else if (d->media) {
        media = d->media;
        libvlc_media_retain(media);
      }
    }
    // The decoder's own size includes its padding rows (a 240-row picture
    // arrives as 256); the container declares the picture's real size, and
    // VLC scales the visible part to whatever size is answered here.
    if (media) {
      declaredSize(media, w, h);
      libvlc_media_release(media);
    }
    w = std::clamp(w, 1u, kMaxSide);
    h = std::clamp(h, 1u, kMaxSide);
    std::memcpy(chroma, "RV32", 4);
    const unsigned pitch = (w + 7) & ~7u;   // rows start 32-byte aligned
    const unsigned rows = (h + 31) & ~31u;  // room for a converter's whole blocks
    *width = w;
    *height = h;
    pitches[0] = pitch * 4;
    lines[0] = rows;
    std::lock_guard lock(d->mutex);
    d->width = w;
    d->height = h;
    d->pitch = pitch;
    for (auto& b : d->buffers) b.assign(size_t(pitch) * rows, 0);
    d->ready = -1;
    d->fresh = false;
    return 1;
  }

  // VLC writes the next frame into the buffer the frame loop is not reading.
  static void* lock(void* opaque, void** planes) {
    auto* d = static_cast<Decoder*>(opaque);
    std::lock_guard lock(d->mutex);
    const int index = d->ready == 0 ? 1 : 0;
    planes[0] = d->buffers[index].data();
    return reinterpret_cast<void*>(static_cast<intptr_t>(index));
  }

  static void display(void* opaque, void* picture) {
    auto* d = static_cast<Decoder*>(opaque);
    std::lock_guard lock(d->mutex);
    if (d->closing) return;
    d->ready = static_cast<int>(reinterpret_cast<intptr_t>(picture));
    d->fresh = true;
    d->wake();
  }

  static void event(const libvlc_event_t* e, void* opaque) {
    auto* d = static_cast<Decoder*>(opaque);
    std::lock_guard lock(d->mutex);
    switch (e->type) {
      case libvlc_MediaPlayerPlaying: d->push(Notice::Playing); break;
      case libvlc_MediaPlayerEndReached: d->push(Notice::EndReached); break;
      case libvlc_MediaPlayerEncounteredError: d->push(Notice::Error); break;
      default: break;
    }
  }
};

struct VideoPlayer::Native {
  std::shared_ptr<libvlc_instance_t> instance;
  libvlc_media_player_t* player = nullptr;
  // The descriptor the current media reads. LibVLC takes a copy of it for
  // each opening of the media and never closes this one; it must stay open
  // while the media may be opened, so it goes with the media.
  FileHandle file;
};

namespace {
constexpr libvlc_event_e kEvents[] = {libvlc_MediaPlayerPlaying, libvlc_MediaPlayerEndReached,
                                      libvlc_MediaPlayerEncounteredError};
}

VideoPlayer::VideoPlayer() : decoder_(std::make_unique<Decoder>()), native_(std::make_unique<Native>()) {}

VideoPlayer::~VideoPlayer() {
  {
    std::lock_guard lock(decoder_->mutex);
    decoder_->closing = true;
  }
  if (native_->player) {
    libvlc_event_manager_t* em = libvlc_media_player_event_manager(native_->player);
    for (libvlc_event_e type : kEvents) libvlc_event_detach(em, type, &Decoder::event, decoder_.get());
    // Stopping joins the decoder threads; after it no callback runs.
    libvlc_media_player_stop(native_->player);
    libvlc_media_player_release(native_->player);
  }
  if (decoder_->media) libvlc_media_release(decoder_->media);
}

void VideoPlayer::setAudio(std::optional<VideoAudio> audio) { chosenAudio = audio; }

VideoAudio VideoPlayer::audio() { return chosenAudio ? *chosenAudio : audioFromEnvironment(); }

void VideoPlayer::begin(const std::string& location, const VideoPlayOptions& options) {
  stopNative();
  location_ = location;
  paused_ = false;
  decoding_ = false;
  framesThisPlay_ = 0;
  if (options.width > 0 && options.height > 0) {
    const int w = std::min<int>(options.width, kMaxSide), h = std::min<int>(options.height, kMaxSide);
    if (!bitmap_ || bitmap_->width() != w || bitmap_->height() != h)
      bitmap_ = std::make_shared<BitmapData>(w, h, false, 0xFF000000);
  }
  std::lock_guard lock(decoder_->mutex);
  decoder_->owner = weak_from_this();
}

void VideoPlayer::refuse(const std::string& location, const std::string& reason) {
  begin(location, {});
  fail(reason);
}

bool VideoPlayer::play(const std::string& location, const VideoPlayOptions& options) {
  std::optional<std::string> path = VideoLocation::existingFile(location);
  if (!path) {
    begin(location, options);
    fail(VideoLocation::candidatePaths(location).empty() ? "it names no local file" : "no such file");
    return false;
  }
  RegularFile::Result opened;
  FileHandle file(RegularFile::open(*path, opened));
  if (!file) {
    begin(location, options);
    fail(opened.failure == RegularFile::Failure::Missing ? "no such file" : opened.error);
    return false;
  }
  return play(std::move(file), location, options);
}

bool VideoPlayer::play(FileHandle file, const std::string& location, const VideoPlayOptions& options) {
  begin(location, options);
  std::string error;
  if (!file) {
    fail("it is not open");
    return false;
  }
  if (!start(std::move(file), options, error)) {
    fail(error);
    return false;
  }
  return true;
}

bool VideoPlayer::start(FileHandle file, const VideoPlayOptions& options, std::string& error) {
  if (!native_->player) {
    native_->instance = sharedInstance(error);
    if (!native_->instance) return false;
    native_->player = libvlc_media_player_new(native_->instance.get());
    if (!native_->player) {
      error = "LibVLC could not make a player";
      return false;
    }
    libvlc_video_set_callbacks(native_->player, &Decoder::lock, nullptr, &Decoder::display, decoder_.get());
    libvlc_video_set_format_callbacks(native_->player, &Decoder::setup, nullptr);
    libvlc_event_manager_t* em = libvlc_media_player_event_manager(native_->player);
    for (libvlc_event_e type : kEvents) libvlc_event_attach(em, type, &Decoder::event, decoder_.get());
  }
  libvlc_media_t* media = libvlc_media_new_fd(native_->instance.get(), file.fd());
  if (!media) {
    error = "LibVLC could not open it";
    return false;
  }
  if (!options.audio) libvlc_media_add_option(media, ":no-audio");
  if (options.repeat != 0) {
    const int count = options.repeat < 0 ? kRepeatForever : std::min(options.repeat, kRepeatForever);
    libvlc_media_add_option(media, (":input-repeat=" + std::to_string(count)).c_str());
  }
  libvlc_media_t* old = nullptr;
  {
    std::lock_guard lock(decoder_->mutex);
    old = decoder_->media;
    decoder_->media = media;
    decoder_->wantWidth = options.width > 0 && options.height > 0 ? options.width : 0;
    decoder_->wantHeight = options.width > 0 && options.height > 0 ? options.height : 0;
  }
  libvlc_media_player_set_media(native_->player, media);
  if (old) libvlc_media_release(old);
  // The old media is let go by the player and by us: nothing opens its
  // descriptor again.
  native_->file = std::move(file);
  if (libvlc_media_player_play(native_->player) != 0) {
    error = "LibVLC could not start playing it";
    return false;
  }
  libvlc_audio_set_volume(native_->player, volume_);
  return true;
}

void VideoPlayer::stopNative() {
  ++epoch_;
  endedTime_ = endedLength_ = -1;
  letGoOfMedia();
  std::lock_guard lock(decoder_->mutex);
  decoder_->events.clear();
  decoder_->fresh = false;
}

void VideoPlayer::letGoOfMedia() {
  // Synchronous: the decoder threads are gone and every event of the
  // playing has been queued when it returns.
  if (native_->player) {
    libvlc_media_player_stop(native_->player);
    libvlc_media_player_set_media(native_->player, nullptr);
  }
  libvlc_media_t* media = nullptr;
  {
    std::lock_guard lock(decoder_->mutex);
    media = std::exchange(decoder_->media, nullptr);
  }
  if (media) libvlc_media_release(media);
  // Neither the player nor we hold the media: nothing opens its descriptor
  // again.
  native_->file.reset();
}

void VideoPlayer::fail(const std::string& reason) {
  std::lock_guard lock(decoder_->mutex);
  decoder_->push(Decoder::Notice::Error, reason);
}

void VideoPlayer::stop() {
  stopNative();
  paused_ = false;
  decoding_ = false;
}

void VideoPlayer::pause() {
  paused_ = true;
  // Pausing an input that has not opened yet would stop it instead.
  if (native_->player && decoding_) libvlc_media_player_set_pause(native_->player, 1);
}

void VideoPlayer::resume() {
  paused_ = false;
  if (native_->player && decoding_) libvlc_media_player_set_pause(native_->player, 0);
}

bool VideoPlayer::isPlaying() const {
  return native_->player && !paused_ && libvlc_media_player_is_playing(native_->player) != 0;
}

int64_t VideoPlayer::time() const {
  if (endedTime_ >= 0 || endedLength_ >= 0) return endedTime_;
  return native_->player ? libvlc_media_player_get_time(native_->player) : -1;
}

int64_t VideoPlayer::length() const {
  if (endedTime_ >= 0 || endedLength_ >= 0) return endedLength_;
  if (!native_->player) return -1;
  const libvlc_time_t length = libvlc_media_player_get_length(native_->player);
  return length > 0 ? length : -1;
}

void VideoPlayer::setVolume(int percent) {
  volume_ = std::clamp(percent, 0, 200);
  // Without a sound output the call fails; the value is applied again on play.
  if (native_->player) libvlc_audio_set_volume(native_->player, volume_);
}

void VideoPlayer::clearCallbacks() {
  onPlaying = nullptr;
  onReady = nullptr;
  onFrame = nullptr;
  onEndReached = nullptr;
  onError = nullptr;
}

void VideoPlayer::copyFrame() {
  Decoder& d = *decoder_;
  const int w = static_cast<int>(d.width), h = static_cast<int>(d.height);
  if (!bitmap_ || bitmap_->width() != w || bitmap_->height() != h)
    bitmap_ = std::make_shared<BitmapData>(w, h, false, 0xFF000000);
  uint32_t* dst = bitmap_->pixels();
  const uint32_t* src = d.buffers[d.ready].data();
  // RV32 is 0x??RRGGBB in native order, the bitmap's layout but for the
  // unused top byte.
  for (int y = 0; y < h; ++y) {
    const uint32_t* row = src + size_t(y) * d.pitch;
    uint32_t* out = dst + size_t(y) * w;
    for (int x = 0; x < w; ++x) out[x] = row[x] | 0xFF000000u;
  }
  bitmap_->markChanged();
}

bool VideoPlayer::hasVideoTrack() const {
  libvlc_media_t* media = nullptr;
  {
    std::lock_guard lock(decoder_->mutex);
    media = decoder_->media;
    if (media) libvlc_media_retain(media);
  }
  if (!media) return false;
  unsigned width = 0, height = 0;
  const bool found = declaredSize(media, width, height);
  libvlc_media_release(media);
  return found;
}

void VideoPlayer::poll() {
  std::vector<Decoder::Event> events;
  bool newFrame = false;
  {
    std::lock_guard lock(decoder_->mutex);
    decoder_->pollPosted = false;
    events.swap(decoder_->events);
    if (decoder_->fresh && decoder_->ready >= 0 && decoder_->width > 0) {
      copyFrame();
      decoder_->fresh = false;
      newFrame = true;
    }
  }
  // A callback may play, stop or drop this player: hold it, and let the
  // rest of what this poll took go once a callback has started or stopped
  // a playing.
  std::shared_ptr<Object> keep = weak_from_this().lock();
  const uint64_t epoch = epoch_;
  auto call = [&](const auto& callback, auto&&... args) {
    if (epoch_ != epoch) return;
    auto copy = callback;
    if (copy) copy(args...);
  };
  if (newFrame) {
    ++framesShown_;
    if (framesThisPlay_++ == 0) call(onReady);
    call(onFrame);
  }
  bool ended = false;
  for (const Decoder::Event& e : events) {
    if (epoch_ != epoch) break;
    // The playing is over whatever the callbacks do; its time and length
    // are kept for them before its file goes.
    if (e.notice != Decoder::Notice::Playing && !ended) {
      ended = true;
      const int64_t at = time(), of = length();
      endedTime_ = at;
      endedLength_ = of;
    }
    switch (e.notice) {
      case Decoder::Notice::Playing:
        decoding_ = true;
        if (paused_) libvlc_media_player_set_pause(native_->player, 1);
        libvlc_audio_set_volume(native_->player, volume_);
        call(onPlaying);
        break;
      case Decoder::Notice::EndReached:
        // VLC reads a file of noise as a stream that simply ends. A real
        // video may also end without a frame shown, when a busy machine
        // drops every late one of a very short clip.
        if (framesThisPlay_ == 0 && !hasVideoTrack())
          call(onError, std::string("it holds no video"));
        else
          call(onEndReached);
        break;
      case Decoder::Notice::Error:
        call(onError, e.reason.empty() ? std::string("it could not be opened or decoded") : e.reason);
        break;
    }
  }
  // An ended playing keeps no descriptor open, unless a callback has
  // started another.
  if (ended && epoch_ == epoch) letGoOfMedia();
}

}  // namespace kit
