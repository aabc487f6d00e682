/*
 * Turns a file, an asset id, a URL, raw bytes or samples into one shared, read-only AudioData and
 * starts channels on it. The file, asset and URL routes meet in loadFile, whose null result
 * becomes an empty sound. The mutex guards just the pointer: readers copy it through data() and
 * then work without the lock, so load() and close() can swap it at any moment. Events from load()
 * are posted to the main thread.
 */
#include "platform/audio/Sound.h"

#include <algorithm>
#include <cctype>

#include "platform/assets/Assets.h"
#include "platform/audio/Audio.h"
#include "platform/core/Log.h"
#include "platform/core/MainThread.h"

namespace kit {

KIT_BIND(Sound, Object, "kit.media.Sound") {
  b.readOnly("length", &Sound::length);
  b.readOnly("streamed", &Sound::streamed);
  b.method("close", &Sound::close);
  // Both arguments may be left out or null, which means from the start and no repeats; the
  // transform keeps its default.
  b.method("play", [](Sound& s, const std::vector<Value>& args) {
    double start = args.size() > 0 && !args[0].isNull() ? args[0].asFloat() : 0.0;
    int loops = args.size() > 1 && !args[1].isNull() ? args[1].asInt() : 0;
    return Value(s.play(start, loops));
  });
}

namespace {

std::shared_ptr<const AudioData> loadFile(const std::filesystem::path& path, const std::string& label,
                                          Sound::Loading loading) {
  // With an error code the check doesn't throw: a path that cannot be examined counts as not
  // found.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    logWarning("sound \"" + logQuote(label) + "\": file not found; it plays as silence");
    return nullptr;
  }
  AudioOrigin origin;
  origin.path = path;
  return AudioData::load(origin, label, loading);
}

std::string percentDecoded(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // Decodes only a % followed by two hex digits, so "a%20b" becomes "a b" while "100%" and "%zz"
    // stay as written.
    if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
      out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

std::string lower(std::string s) {
  // Taken as unsigned char because tolower is undefined for negative values, which bytes above 127
  // can be.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

std::optional<std::filesystem::path> refuseUrl(const std::string& url) {
  logWarning("sound URL refused, only local files can be loaded: " + logQuote(url, kLogQuotePathBytes));
  return std::nullopt;
}

}  // namespace

Sound::Sound() = default;
Sound::Sound(std::shared_ptr<const AudioData> data) : data_(std::move(data)) {}
Sound::~Sound() = default;

std::shared_ptr<Sound> Sound::fromBytes(std::vector<uint8_t> bytes, const std::string& name, Loading loading) {
  AudioOrigin origin;
  // The bytes move into a shared block that the origin carries, as a streamed sound opens a
  // decoder on its origin at each play.
  origin.bytes = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
  return std::shared_ptr<Sound>(new Sound(AudioData::load(origin, name.empty() ? "(bytes)" : name, loading)));
}

std::shared_ptr<Sound> Sound::fromFile(const std::filesystem::path& path, Loading loading) {
  return std::shared_ptr<Sound>(new Sound(loadFile(path, path.string(), loading)));
}

std::shared_ptr<Sound> Sound::fromAsset(const std::string& id, Loading loading) {
  // A refused id has been reported by the asset store already.
  auto path = Assets::resolve(Input::Sound, id);
  return std::shared_ptr<Sound>(new Sound(path ? loadFile(*path, id, loading) : nullptr));
}

std::shared_ptr<Sound> Sound::fromPcm(std::vector<int16_t> samples, int channels, int sampleRate) {
  return std::shared_ptr<Sound>(new Sound(AudioData::fromPcm(std::move(samples), channels, sampleRate)));
}

std::optional<std::filesystem::path> Sound::localPathOf(const std::string& url) {
  size_t colon = url.find(':');
  bool hasScheme = colon != std::string::npos && colon > 1 && std::isalpha(static_cast<unsigned char>(url[0])) &&
                   std::all_of(url.begin() + 1, url.begin() + static_cast<std::ptrdiff_t>(colon), [](char c) {
                     return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
                   });
  if (!hasScheme) {
    // A one-letter "scheme" is a drive letter; a leading double slash is a
    // share on another machine.
    if (url.rfind("//", 0) == 0 || url.rfind("\\\\", 0) == 0) return refuseUrl(url);
    if (url.empty()) return refuseUrl(url);
    return std::filesystem::path(url);
  }
  if (lower(url.substr(0, colon)) != "file") return refuseUrl(url);
  std::string rest = url.substr(colon + 1);
  if (rest.rfind("//", 0) == 0) {
    rest = rest.substr(2);
    size_t slash = rest.find('/');
    std::string host = rest.substr(0, slash);
    if (!host.empty() && lower(host) != "localhost") return refuseUrl(url);
    rest = slash == std::string::npos ? std::string() : rest.substr(slash);
  }
  // Decoded only after the host is split off, so an encoded slash cannot shift where the host
  // ends.
  rest = percentDecoded(rest);
  if (rest.empty()) return refuseUrl(url);
  return std::filesystem::path(rest);
}

void Sound::load(const std::string& url, Loading loading) {
  auto path = localPathOf(url);
  auto data = path ? loadFile(*path, url, loading) : nullptr;
  bool ok = static_cast<bool>(data);
  // Worked out before data is moved into data_ below, which leaves it null.
  bool tagged = ok && (!data->title.empty() || !data->artist.empty());
  {
    // The loading is done by now, so readers wait only for the swap. It comes before the post, so
    // handlers find the new audio in place.
    std::lock_guard lock(mutex_);
    data_ = std::move(data);
  }
  // Held weakly so that a pending event does not keep a dropped sound alive; if it is gone by
  // then, no event is sent.
  std::weak_ptr<Object> weak = weak_from_this();
  postToMainThread([weak, ok, tagged] {
    auto self = std::static_pointer_cast<Sound>(weak.lock());
    if (!self) return;
    if (tagged) self->dispatchEvent(ID3);
    self->dispatchEvent(ok ? Event::COMPLETE : IO_ERROR);
  });
}

std::shared_ptr<const AudioData> Sound::data() const {
  std::lock_guard lock(mutex_);
  return data_;
}

double Sound::length() const {
  auto d = data();
  return d ? d->lengthMs() : 0.0;
}

bool Sound::hasAudio() const {
  auto d = data();
  return d && d->hasAudio();
}

bool Sound::streamed() const {
  auto d = data();
  return d && d->streamed;
}

int Sound::channels() const {
  auto d = data();
  return d ? d->channels : 0;
}

int Sound::sampleRate() const {
  auto d = data();
  return d ? d->sampleRate : 0;
}

std::string Sound::title() const {
  auto d = data();
  return d ? d->title : std::string();
}

std::string Sound::artist() const {
  auto d = data();
  return d ? d->artist : std::string();
}

bool Sound::holdsDeviceBuffer() const {
  auto d = data();
  return d && d->pcm && d->pcm->holdsDeviceBuffer();
}

std::shared_ptr<SoundChannel> Sound::play(double startTime, int loops, const SoundTransform& transform) {
  // The channel gets its own hold on the current audio, so a later close() or load() does not cut
  // it off.
  auto channel = std::make_shared<SoundChannel>(SoundChannel::Key{}, data(), startTime, loops, transform);
  if (!channel->begin()) return nullptr;
  // Also reached by an empty sound: begin() returns true with the channel already finished, and
  // its next service() reports the end.
  Audio::track(channel);
  return channel;
}

void Sound::close() {
  std::lock_guard lock(mutex_);
  data_.reset();
}

}  // namespace kit
