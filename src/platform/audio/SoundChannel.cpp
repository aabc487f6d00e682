#include "platform/audio/SoundChannel.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/Audio.h"
#include "platform/audio/AudioDevice.h"
#include "platform/core/Log.h"
#include "platform/display/Event.h"

namespace kit {

KIT_BIND(SoundChannel, Object, "kit.media.SoundChannel") {
  b.readOnly("position", &SoundChannel::position);
  b.readOnly("playing", &SoundChannel::playing);
  b.property("pitch", &SoundChannel::pitch, &SoundChannel::set_pitch);
  b.readOnly("leftPeak", &SoundChannel::leftPeak);
  b.readOnly("rightPeak", &SoundChannel::rightPeak);
  b.method("stop", &SoundChannel::stop);
}

namespace {
constexpr int64_t kPeakWindowFrames = 1024;

struct CheckpointState {
  std::atomic<bool> set{false};
  std::mutex mutex;
  std::shared_ptr<const SoundChannel::CheckpointHook> hook;
};

CheckpointState& checkpoints() {
  static auto* s = new CheckpointState;
  return *s;
}

void checkpoint(SoundChannel::Checkpoint at, uint32_t source) {
  auto& s = checkpoints();
  if (!s.set.load(std::memory_order_acquire)) return;
  std::shared_ptr<const SoundChannel::CheckpointHook> hook;
  {
    std::lock_guard lock(s.mutex);
    hook = s.hook;
  }
  if (hook) (*hook)(at, source);
}
}  // namespace

void SoundChannel::setCheckpointHook(CheckpointHook hook) {
  auto& s = checkpoints();
  std::lock_guard lock(s.mutex);
  s.hook = hook ? std::make_shared<const CheckpointHook>(std::move(hook)) : nullptr;
  s.set.store(s.hook != nullptr, std::memory_order_release);
}

SoundChannel::SoundChannel(Key, std::shared_ptr<const AudioData> data, double startMs, int loops,
                           const SoundTransform& transform)
    : data_(std::move(data)), loops_(std::max(0, loops)), loopsLeft_(loops_), transform_(transform.clamped()) {
  if (data_ && data_->hasAudio() && std::isfinite(startMs))
    startFrame_ = std::clamp<int64_t>(data_->msToFrames(std::max(0.0, startMs)), 0, data_->frames);
}

SoundChannel::~SoundChannel() {
  std::lock_guard lock(mutex_);
  release();
}

bool SoundChannel::begin() {
  std::lock_guard lock(mutex_);
  if (!data_ || !data_->hasAudio() || startFrame_ >= data_->frames) {
    // Nothing to hear: it ends at once, and says so like any other sound.
    finalMs_ = data_ ? data_->framesToMs(static_cast<double>(data_->frames)) : 0;
    end(State::Finished);
    return true;
  }
  if (!Audio::hasDevice()) {
    mode_ = Mode::Clock;
    anchorSeconds_ = Audio::clockSeconds();
    anchorFrames_ = 0;
    return true;
  }
  source_ = AudioDevice::createSource();
  if (!source_) {
    logWarning("audio: no free audio source, a sound is not played");
    end(State::Stopped);
    return false;
  }
  applySourceSettings();
  bool ok = data_->streamed ? beginStream() : beginBuffer();
  if (!ok) end(State::Stopped);
  return ok;
}

bool SoundChannel::beginBuffer() {
  mode_ = Mode::Buffer;
  uint32_t buffer = data_->pcm->deviceBuffer();
  if (!buffer) {
    logWarning("audio: the device refused a sound's data, it is not played");
    return false;
  }
  AudioDevice::attachBuffer(source_, buffer);
  AudioDevice::setSampleOffset(source_, startFrame_);
  AudioDevice::play(source_);
  return true;
}

bool SoundChannel::beginStream() {
  mode_ = Mode::Stream;
  std::string error;
  decoder_ = VorbisDecoder::open(data_->origin, error);
  if (!decoder_ || decoder_->channels() != data_->channels || decoder_->sampleRate() != data_->sampleRate) {
    logWarning("audio: a streamed sound cannot be read any more (" + (error.empty() ? "it changed" : error) +
               "), it is not played");
    return false;
  }
  if (startFrame_ > 0 && !decoder_->seek(startFrame_)) {
    logWarning("audio: a streamed sound cannot start at " + std::to_string(data_->framesToMs(startFrame_)) +
               " ms, it is not played");
    return false;
  }
  decodeFrame_ = startFrame_;
  playedEnd_ = startFrame_;
  bufferGeneration_ = AudioDevice::generation();
  for (int i = 0; i < kStreamBuffers; ++i) {
    int64_t first = 0;
    int64_t frames = decodeChunk(first);
    if (frames == 0) break;
    uint32_t buffer = AudioDevice::createBuffer(scratch_.data(), frames, data_->channels, data_->sampleRate);
    if (!buffer) break;
    AudioDevice::queueBuffer(source_, buffer);
    queue_.push_back({buffer, first, frames});
  }
  if (queue_.empty()) {
    logWarning("audio: a streamed sound gave no audio, it is not played");
    return false;
  }
  AudioDevice::play(source_);
  return true;
}

// Decodes the next chunk into scratch_. A chunk never crosses a loop
// restart, so every queued buffer maps to one run of frames of the sound.
int64_t SoundChannel::decodeChunk(int64_t& firstFrame) {
  int64_t chunk = std::max<int64_t>(1024, static_cast<int64_t>(data_->sampleRate * kStreamChunkSeconds));
  scratch_.resize(static_cast<size_t>(chunk * data_->channels));
  while (!decoderDone_) {
    int64_t n = decoder_->read(scratch_.data(), chunk);
    if (n > 0) {
      firstFrame = decodeFrame_;
      decodeFrame_ += n;
      return n;
    }
    if (loopsLeft_ > 0 && decoder_->seek(startFrame_)) {
      --loopsLeft_;
      decodeFrame_ = startFrame_;
      continue;
    }
    decoderDone_ = true;
  }
  return 0;
}

SoundChannel::Tick SoundChannel::service() {
  std::lock_guard lock(mutex_);
  if (state_ == State::Stopped) return Tick::Released;
  if (state_ == State::Finished) return Tick::Ended;
  bool ended = false;
  switch (mode_) {
    case Mode::Clock:
      ended = clockFrames() >= static_cast<double>(data_->frames - startFrame_) * (loops_ + 1);
      break;
    case Mode::Buffer: ended = serviceBuffer(); break;
    case Mode::Stream: ended = serviceStream(); break;
  }
  if (!ended) return Tick::Playing;
  finalMs_ = currentMs();
  end(State::Finished);
  return Tick::Ended;
}

bool SoundChannel::serviceBuffer() {
  if (AudioDevice::isPlaying(source_)) return false;
  if (loopsLeft_ == 0) return true;
  --loopsLeft_;
  AudioDevice::setSampleOffset(source_, startFrame_);
  AudioDevice::play(source_);
  return false;
}

bool SoundChannel::serviceStream() {
  // The state is read before the queue is touched. Buffers still pending on
  // a source seen playing here are not yet played.
  size_t played = queue_.size();
  if (AudioDevice::isPlaying(source_)) {
    uint32_t done[kStreamBuffers];
    retire(static_cast<size_t>(AudioDevice::unqueueProcessed(source_, done, kStreamBuffers)));
    size_t earlier = queue_.size();
    refill();
    // Every buffer went onto a running queue: all of it will be heard.
    if (AudioDevice::isPlaying(source_)) return false;
    // It ran dry while this thread was held up refilling. What was queued
    // before has all been played; what was just added may have been as
    // well, but no position inside it can have been read (readers wait for
    // this lock), so it is played from its start.
    played = earlier;
  }
  // Ran dry (a late tick) or at its end. A stopped source would start again
  // from the first buffer still on it, so it is given only the unplayed ones.
  AudioDevice::stop(source_);
  retire(played);
  for (const Queued& q : queue_) AudioDevice::queueBuffer(source_, q.buffer);
  refill();
  if (queue_.empty()) return true;
  AudioDevice::play(source_);
  return false;
}

// The oldest `count` buffers of the queue have been played.
void SoundChannel::retire(size_t count) {
  for (; count > 0 && !queue_.empty(); --count) {
    playedEnd_ = queue_.front().firstFrame + queue_.front().frames;
    spare_.push_back(queue_.front().buffer);
    queue_.pop_front();
  }
}

void SoundChannel::refill() {
  while (!spare_.empty()) {
    int64_t first = 0;
    int64_t frames = decodeChunk(first);
    if (frames == 0) break;
    uint32_t buffer = spare_.back();
    spare_.pop_back();
    AudioDevice::fillBuffer(buffer, scratch_.data(), frames, data_->channels, data_->sampleRate);
    checkpoint(Checkpoint::StreamRefill, source_);
    AudioDevice::queueBuffer(source_, buffer);
    queue_.push_back({buffer, first, frames});
  }
}

double SoundChannel::clockFrames() const {
  return anchorFrames_ + (Audio::clockSeconds() - anchorSeconds_) * data_->sampleRate * pitch_;
}

// The offset is read before the state. A source still playing after the
// offset was read was playing when it was read (only this channel, under its
// lock, starts it again); one that has stopped may have answered 0.
std::optional<int64_t> SoundChannel::playingOffset() const {
  int64_t offset = AudioDevice::sampleOffset(source_);
  checkpoint(Checkpoint::PositionRead, source_);
  if (!AudioDevice::isPlaying(source_)) return std::nullopt;
  return offset;
}

// A stopped stream has played everything on its queue: the service restarts
// one that ran dry from there.
int64_t SoundChannel::queuedEnd() const {
  return queue_.empty() ? playedEnd_ : queue_.back().firstFrame + queue_.back().frames;
}

int64_t SoundChannel::positionFrames() const {
  switch (mode_) {
    case Mode::Clock: {
      double span = static_cast<double>(data_->frames - startFrame_);
      double played = clockFrames();
      if (played >= span * (loops_ + 1)) return data_->frames;
      return startFrame_ + static_cast<int64_t>(std::fmod(played, span));
    }
    case Mode::Buffer:
      // A source that has stopped by itself is at the end (or about to
      // loop, which the next tick does).
      return playingOffset().value_or(data_->frames);
    case Mode::Stream: {
      std::optional<int64_t> offset = playingOffset();
      if (!offset) return queuedEnd();
      // The offset counts from the oldest buffer still on the source, which
      // is the front of queue_: both change only under this channel's lock.
      for (const Queued& q : queue_) {
        if (*offset < q.frames) return q.firstFrame + *offset;
        *offset -= q.frames;
      }
      return queuedEnd();
    }
  }
  return 0;
}

double SoundChannel::currentMs() const { return data_->framesToMs(static_cast<double>(positionFrames())); }

double SoundChannel::position() const {
  std::lock_guard lock(mutex_);
  return state_ == State::Playing ? currentMs() : finalMs_;
}

bool SoundChannel::playing() const {
  std::lock_guard lock(mutex_);
  return state_ == State::Playing;
}

void SoundChannel::stop() {
  stopRequested_ = true;
  halt();
}

void SoundChannel::halt() {
  std::lock_guard lock(mutex_);
  if (state_ != State::Playing) return;
  finalMs_ = currentMs();
  end(State::Stopped);
}

void SoundChannel::deliverComplete() {
  if (stopRequested_ || completeDelivered_) return;
  completeDelivered_ = true;
  Event e(Event::SOUND_COMPLETE);
  dispatchEvent(e);
}

SoundTransform SoundChannel::soundTransform() const {
  std::lock_guard lock(mutex_);
  return transform_;
}

void SoundChannel::set_soundTransform(const SoundTransform& transform) {
  std::lock_guard lock(mutex_);
  transform_ = transform.clamped();
  applySourceSettings();
}

double SoundChannel::pitch() const {
  std::lock_guard lock(mutex_);
  return pitch_;
}

double SoundChannel::set_pitch(double pitch) {
  std::lock_guard lock(mutex_);
  if (!std::isfinite(pitch)) return pitch_;
  if (mode_ == Mode::Clock && state_ == State::Playing) {
    // What was played at the old rate stays played.
    anchorFrames_ = clockFrames();
    anchorSeconds_ = Audio::clockSeconds();
  }
  pitch_ = std::clamp(pitch, kMinPitch, kMaxPitch);
  applySourceSettings();
  return pitch_;
}

double SoundChannel::leftPeak() const { return peak(0); }
double SoundChannel::rightPeak() const { return peak(1); }

double SoundChannel::peak(int side) const {
  std::lock_guard lock(mutex_);
  if (state_ != State::Playing || !data_->pcm) return 0;
  return std::min(1.0, data_->pcm->peak(side, positionFrames(), kPeakWindowFrames) * transform_.volume);
}

void SoundChannel::applySourceSettings() {
  if (!source_) return;
  AudioDevice::setGain(source_, transform_.volume);
  AudioDevice::setPan(source_, transform_.pan, data_->channels);
  AudioDevice::setPitch(source_, pitch_);
}

void SoundChannel::end(State state) {
  release();
  state_ = state;
}

// Gives back the source, the stream's buffers and decoder, and this
// channel's hold on the sound's data, as soon as the playing is over.
void SoundChannel::release() {
  if (source_) AudioDevice::deleteSource(source_);
  source_ = 0;
  for (const Queued& q : queue_) AudioDevice::deleteBuffer(q.buffer, bufferGeneration_);
  for (uint32_t b : spare_) AudioDevice::deleteBuffer(b, bufferGeneration_);
  queue_.clear();
  spare_.clear();
  decoder_.reset();
  scratch_ = {};
  data_.reset();
}

}  // namespace kit
