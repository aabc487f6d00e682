#include <gtest/gtest.h>

#include <ogg/ogg.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "AudioTestSupport.h"
#include "platform/audio/Sound.h"
#include "platform/audio/VorbisDecoder.h"

using audiotest::encodeOgg;
using audiotest::join;
using audiotest::pagesOf;
using audiotest::resealed;
using audiotest::LogCapture;
using audiotest::tone;
using kit::AudioOrigin;
using kit::VorbisDecoder;

namespace {

using Bytes = std::vector<uint8_t>;

// No bound on what is decoded: these files are small and honest about it.
constexpr int64_t kAll = INT64_MAX;

std::filesystem::path badInput(const std::string& name) {
  const char* source = std::getenv("PXE_SOURCE_DIR");
  return std::filesystem::path(source ? source : ".") / "tests/fixtures/bad-inputs" / name;
}

Bytes readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

AudioOrigin inMemory(const Bytes& bytes) { return {{}, std::make_shared<const std::vector<uint8_t>>(bytes)}; }

// Everything a player does with a decoder: read it all, seek back and
// forth, read after each seek.
void exercise(VorbisDecoder& decoder) {
  decoder.readAll(kAll);
  std::vector<int16_t> some(4096 * static_cast<size_t>(decoder.channels()));
  for (int64_t to : {int64_t(0), decoder.frames() / 2, int64_t(1000), decoder.frames(), int64_t(5)}) {
    decoder.seek(to);
    decoder.read(some.data(), 4096);
  }
}

// Files that crash the system's libraries: two made libogg move memory by a
// negative length when the decoder seeks (which it also does while opening);
// one has a codebook that libvorbis refuses when decoding starts but keeps,
// zeroed, and divides by after a seek; one leaks inside libvorbisfile when
// its open fails (kept out of the leak check by the suppression file). None
// gives audio, from disk or from memory, and each says why.
TEST(VorbisDecoder, DamagedFilesThatCrashedTheSystemLibrariesAreRefused) {
  struct Case {
    const char* file;
    std::string said;
  };
  const Case cases[] = {
      {"ogg-crashes-libogg-on-seek.ogg", "no Ogg page"},
      {"ogg-crashes-libogg-on-read-after-seek.ogg", "no Ogg page"},
      {"ogg-open-fails-leaks-8-bytes.ogg", "no Ogg page"},
      {"ogg-codebook-refused-then-used-after-seek.ogg",
       "damaged Vorbis setup header (codebook 30 has codeword lengths that make no prefix code) at byte 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Bytes bytes = readFile(badInput(c.file));
    ASSERT_GT(bytes.size(), 1000u);
    for (const AudioOrigin& origin : {AudioOrigin{badInput(c.file), nullptr}, inMemory(bytes)}) {
      std::string error;
      auto decoder = VorbisDecoder::open(origin, error);
      // At most the headers before the damage open, with no audio after them.
      const std::string why = decoder ? decoder->damage() : error;
      EXPECT_NE(why.find(c.said), std::string::npos) << why;
      if (!decoder) continue;
      EXPECT_TRUE(decoder->readAll(kAll).samples.empty());
      exercise(*decoder);
    }
    LogCapture log;
    auto streamed = kit::Sound::fromFile(badInput(c.file), kit::Sound::Loading::Stream);
    auto held = kit::Sound::fromBytes(bytes, c.file);
    EXPECT_FALSE(streamed->hasAudio());
    EXPECT_FALSE(held->hasAudio());
    EXPECT_EQ(log.lines().size(), 2u);
  }
}

// Damage after the start: the decoder is shown the pages before it, so the
// sound plays up to there, and says why it stops.
TEST(VorbisDecoder, DamageInsideAStreamEndsTheSoundThere) {
  const Bytes good = encodeOgg(tone(20000), 1, 44100);
  const std::vector<Bytes> pages = pagesOf(good);
  ASSERT_GT(pages.size(), 8u);
  const size_t mid = pages.size() / 2;
  auto with = [&](auto change) {
    std::vector<Bytes> p = pages;
    change(p);
    return join(p);
  };
  // Byte 5 holds the page's flags (2: a stream starts), 14 to 17 its stream.
  Bytes otherStart = pages[0];
  otherStart[14] ^= 0x55;
  otherStart = resealed(otherStart);
  Bytes otherPage = pages[mid];
  otherPage[14] ^= 0x55;
  otherPage = resealed(otherPage);

  struct Case {
    const char* what;
    Bytes bytes;
    std::string said;
  };
  const std::vector<Case> cases = {
      {"a page missing", with([&](auto& p) { p.erase(p.begin() + mid); }), "after page"},
      {"a page twice", with([&](auto& p) { p.insert(p.begin() + mid, p[mid]); }), "after page"},
      {"junk between pages", with([&](auto& p) { p.insert(p.begin() + mid, Bytes(100, 0x42)); }), "no Ogg page"},
      {"a changed byte", with([&](auto& p) { p[mid][p[mid].size() / 2] ^= 1; }), "no Ogg page"},
      {"another stream inside", with([&](auto& p) { p.insert(p.begin() + mid, otherStart); }),
       "a stream starts inside another"},
      {"a page of another stream", with([&](auto& p) { p[mid] = otherPage; }), "a page of another stream"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    auto decoder = VorbisDecoder::open(inMemory(c.bytes), error);
    ASSERT_NE(decoder, nullptr) << error;
    EXPECT_NE(decoder->damage().find(c.said), std::string::npos) << decoder->damage();
    auto samples = decoder->readAll(kAll).samples;
    EXPECT_GT(samples.size(), 44100u);
    EXPECT_LT(samples.size(), 44100u * 19);
    exercise(*decoder);

    LogCapture log;
    auto sound = kit::Sound::fromBytes(c.bytes, c.what);
    EXPECT_TRUE(sound->hasAudio());
    EXPECT_LT(sound->length(), 19000);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("damaged audio data"), std::string::npos) << log.lines()[0];
  }
}

// Streams one after another (a chained file) and a file cut short inside
// its last page are sound as far as they go.
TEST(VorbisDecoder, ChainedStreamsAndACutEndAreNotDamage) {
  const Bytes one = encodeOgg(tone(500), 1, 44100);
  Bytes chained = one;
  chained.insert(chained.end(), one.begin(), one.end());
  const Bytes longer = encodeOgg(tone(3000), 1, 44100);
  Bytes cut(longer.begin(), longer.end() - 100);
  for (const Bytes* bytes : {&chained, &cut}) {
    std::string error;
    auto decoder = VorbisDecoder::open(inMemory(*bytes), error);
    ASSERT_NE(decoder, nullptr) << error;
    EXPECT_EQ(decoder->damage(), "");
    EXPECT_GT(decoder->readAll(kAll).samples.size(), 44100u / 4);
  }
  std::string error;
  auto decoder = VorbisDecoder::open(inMemory(chained), error);
  EXPECT_NEAR(static_cast<double>(decoder->readAll(kAll).samples.size()), 2.0 * tone(500).size(), 1024);
}

// The stream's layout as its first header states it, changed by hand: a
// rate of 1 Hz would make a three-minute song play for days, three
// channels would go to a mixer that takes two. Each side of each range at
// its edge and one past; refused files say so in one line that names them,
// and what they said.
TEST(VorbisDecoder, SampleRateAndChannelsOutsideWhatIsPlayedRefuseTheFile) {
  struct Case {
    int channels;
    long rate;
    const char* said;  // empty: played
  };
  const Case cases[] = {
      {1, 8000, ""},
      {1, 7999, "its header says a sample rate of 7999 Hz; only 8000 to 192000 Hz are played"},
      {1, 192000, ""},
      {1, 192001, "its header says a sample rate of 192001 Hz; only 8000 to 192000 Hz are played"},
      {1, 1, "its header says a sample rate of 1 Hz"},
      {1, 0x7FFFFFFF, "its header says a sample rate of 2147483647 Hz"},
      {2, 44100, ""},
      {3, 44100, "its header says 3 channels; only 1 to 2 are played"},
      {255, 44100, "its header says 255 channels"},
      {0, 44100, "damaged Vorbis header"},  // libvorbis refuses it itself
  };
  const Bytes mono = encodeOgg(tone(300), 1, 44100);
  const Bytes stereo = encodeOgg(tone(300, 44100, 2), 2, 44100);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.channels) + " channels at " + std::to_string(c.rate) + " Hz");
    std::vector<Bytes> pages = pagesOf(c.channels == 2 ? stereo : mono);
    ASSERT_GE(pages.size(), 2u);
    // The first page holds the identification header alone: channels at
    // byte 11 of it, the rate (little-endian) at 12-15.
    Bytes& first = pages[0];
    const size_t body = 27 + first[26];
    ASSERT_EQ(first.size() - body, 30u);
    first[body + 11] = static_cast<uint8_t>(c.channels);
    for (int i = 0; i < 4; ++i) first[body + 12 + i] = static_cast<uint8_t>(uint32_t(c.rate) >> (8 * i));
    first = resealed(first);
    const Bytes bytes = join(pages);

    std::string error;
    auto decoder = VorbisDecoder::open(inMemory(bytes), error);
    LogCapture log;
    auto sound = kit::Sound::fromBytes(bytes, "songs/tune/Inst.ogg");
    if (std::string(c.said).empty()) {
      ASSERT_TRUE(decoder) << error;
      EXPECT_EQ(decoder->sampleRate(), c.rate);
      EXPECT_EQ(decoder->channels(), c.channels);
      EXPECT_TRUE(sound->hasAudio());
      EXPECT_TRUE(log.lines().empty());
      continue;
    }
    EXPECT_FALSE(decoder);
    EXPECT_NE(error.find(c.said), std::string::npos) << error;
    EXPECT_FALSE(sound->hasAudio());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("\"songs/tune/Inst.ogg\""), std::string::npos) << log.lines()[0];
    EXPECT_NE(log.lines()[0].find(c.said), std::string::npos) << log.lines()[0];
  }
}

}  // namespace
