/*
 * Checks how sounds come into being: from encoded bytes, raw samples, files, assets and URLs,
 * decoded whole into memory or streamed. Most load tests pair a LogCapture with a load and then
 * check the resulting sound and the number of lines logged, since a failed load still yields a
 * sound object, only one without audio. Tests that need playback hand a fresh channel to
 * playThrough, which runs the frame loop until completion is delivered and returns what was
 * observed. Tests that change the asset root put the old one back, because it is shared by the
 * whole process.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "AudioTestSupport.h"
#include "platform/assets/Assets.h"
#include "platform/audio/AudioData.h"
#include "platform/audio/Audio.h"
#include "platform/audio/Sound.h"
#include "platform/core/HeldBytes.h"
#include "platform/display/Event.h"

using namespace std::chrono_literals;
using audiotest::distinctBetween;
using audiotest::encodeOgg;
using audiotest::LogCapture;
using audiotest::runUntil;
using audiotest::TempDir;
using audiotest::tone;
using kit::Event;
using kit::Sound;
using kit::SoundChannel;

namespace {

// A plain, case-sensitive substring search over the captured lines; it is false when nothing was
// logged, and an empty text would match any line.
bool mentions(const std::vector<std::string>& lines, const std::string& what) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(what) != std::string::npos; });
}

// Plays a sound to its end; returns the positions seen on the way and the
// number of completions (all there will ever be: the channel is gone).
struct PlayedThrough {
  // One reading for each poll of the frame loop, in order; the last is taken in the same poll that
  // sees the completion.
  std::vector<double> positions;
  int completions = 0;
  // Starts at -1, which no test expects as an end, so a result that was never filled in cannot
  // pass for a sound that ended at 0.
  double endPosition = -1;
};
// Listening after play has begun loses nothing, because completions are delivered by the frame
// loop and not from inside play. The count is shared with the listener, so it outlives this call
// if a delivery comes late.
PlayedThrough playThrough(const std::shared_ptr<SoundChannel>& channel) {
  PlayedThrough out;
  auto count = std::make_shared<int>(0);
  channel->addEventListener(Event::SOUND_COMPLETE, [count](Event&) { ++*count; });
  // The result of the wait is not checked here: if it runs out, completions stays 0 and the
  // caller's own expectation fails.
  runUntil([&] {
    out.positions.push_back(channel->position());
    return *count > 0;
  });
  // Settling before the count is read lets a second, wrong completion show up. EXPECT is used
  // because gtest's ASSERT macros return without a value and cannot stand in a function that
  // returns one.
  EXPECT_TRUE(audiotest::settleChannels());
  out.completions = *count;
  out.endPosition = channel->position();
  return out;
}

TEST(SoundLoad, OggBytesDecodeOnceWithTheirLayoutAndComments) {
  auto bytes = encodeOgg(tone(200, 44100, 2), 2, 44100, {{"TITLE", "Beep"}, {"ARTIST", "Tester"}});
  LogCapture log;
  auto sound = Sound::fromBytes(bytes, "beep");
  EXPECT_TRUE(log.lines().empty());
  EXPECT_TRUE(sound->hasAudio());
  EXPECT_FALSE(sound->streamed());
  EXPECT_DOUBLE_EQ(sound->length(), 200);
  EXPECT_EQ(sound->channels(), 2);
  EXPECT_EQ(sound->sampleRate(), 44100);
  EXPECT_EQ(sound->title(), "Beep");
  EXPECT_EQ(sound->artist(), "Tester");
  auto played = playThrough(sound->play());
  EXPECT_EQ(played.completions, 1);
  EXPECT_DOUBLE_EQ(played.endPosition, 200);
}

TEST(SoundLoad, DecodedSamplesAreCountedWhileHeldAndStreamedSoundsHoldNone) {
  auto held = [] { return kit::HeldBytes::get(kit::Held::Sounds); };
  // The counter covers the whole process, so the checks compare differences from this reading
  // rather than absolute values.
  const int64_t before = held();
  auto bytes = encodeOgg(tone(200, 44100, 2), 2, 44100);
  auto decoded = Sound::fromBytes(bytes, "beep");
  ASSERT_FALSE(decoded->streamed());
  // 200 ms of stereo 16-bit samples at 44.1 kHz.
  EXPECT_EQ(held() - before, 8820 * 2 * 2);
  auto streamed = Sound::fromBytes(bytes, "beep", Sound::Loading::Stream);
  ASSERT_TRUE(streamed->streamed());
  EXPECT_EQ(held() - before, 8820 * 2 * 2);
  // The streamed sound is still alive here, so returning exactly to the first reading also shows
  // that it adds nothing. Closing is enough to give the samples back; below, dropping the last
  // reference does the same.
  decoded->close();
  EXPECT_EQ(held(), before);
  auto pcm = Sound::fromPcm(tone(50), 1, 44100);
  EXPECT_EQ(held() - before, int64_t(tone(50).size() * sizeof(int16_t)));
  pcm.reset();
  EXPECT_EQ(held(), before);
}

TEST(SoundLoad, DamagedBytesGiveASilentSoundAndOneLine) {
  auto good = encodeOgg(tone(100), 1, 44100);
  std::vector<uint8_t> noise(3000);
  // The fixed seed gives the same noise on every run, so a failure can be repeated.
  std::mt19937 rng(5);
  for (auto& b : noise) b = static_cast<uint8_t>(rng());
  std::vector<uint8_t> magicThenNoise = {'O', 'g', 'g', 'S'};
  magicThenNoise.insert(magicThenNoise.end(), noise.begin(), noise.end());
  // The first 40 bytes of a good file: a proper beginning that simply ends too early.
  std::vector<uint8_t> headOnly(good.begin(), good.begin() + 40);
  std::vector<uint8_t> brokenHeader = good;
  // Bytes 0 to 27 stay as encoded, so the file still begins like a good one; the 32 bytes from 28
  // to 59 are overwritten.
  std::fill(brokenHeader.begin() + 28, brokenHeader.begin() + 60, 0xAB);

  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"empty", {}}, {"noise", noise}, {"magic-then-noise", magicThenNoise},
      {"head-only", headOnly}, {"broken-header", brokenHeader},
  };
  for (const Case& c : cases) {
    LogCapture log;
    auto sound = Sound::fromBytes(c.bytes, c.name);
    EXPECT_FALSE(sound->hasAudio()) << c.name;
    EXPECT_EQ(sound->length(), 0) << c.name;
    ASSERT_EQ(log.lines().size(), 1u) << c.name;
    EXPECT_TRUE(mentions(log.lines(), c.name));
    // A sound without audio still hands out a channel that completes once, so game code waiting
    // for the end of a sound is not left hanging by a bad file.
    auto channel = sound->play();
    ASSERT_TRUE(channel) << c.name;
    auto played = playThrough(channel);
    EXPECT_EQ(played.completions, 1) << c.name;
  }
}

// What a sound decodes into memory is bounded by what it produces, not by
// what its last page says: a file that says a second and holds hours would
// otherwise take gigabytes. At 8 kHz mono the bound is 96000 frames. An
// honest file is taken at the bound and one frame past it; a lying one
// below and past it (its last block is trimmed to what the page says, so
// it cannot be placed to a frame). Only those past it are cut, with one
// line naming the file.
TEST(SoundLoad, AWholeSoundStopsAtItsDecodedBound) {
  constexpr int kRate = 8000;
  // 0.125 ms at 8 kHz. The second case therefore holds 96001 frames, and its log line still says
  // 12000 ms because the fraction is dropped.
  const double bound = kit::AudioData::kMostDecodedMs;
  const double oneFrameMs = 1000.0 / kRate;
  struct Case {
    const char* what;
    double ms;           // what the file holds
    int64_t saysFrames;  // what its last page says; 0: what it holds
    // The honest files ask for Decode, since a long file may otherwise be streamed and never meet
    // the bound. The lying ones use Auto: a stated 8000 frames is 1000 ms, short enough to be
    // decoded whole despite the 11 or 13 seconds inside.
    Sound::Loading loading;
    const char* said;    // empty: nothing said, and all of it plays
  };
  const Case cases[] = {
      {"at the bound, decoded as asked", bound, 0, Sound::Loading::Decode, ""},
      {"one frame past it, decoded as asked", bound + oneFrameMs, 0, Sound::Loading::Decode,
       "holds more than the 12000 ms a sound decodes into memory (it says 12000 ms); only its first 12000 ms play"},
      {"below the bound, saying a second", bound - 1000, kRate, Sound::Loading::Auto, ""},
      {"past the bound, saying a second", bound + 1000, kRate, Sound::Loading::Auto,
       "holds more than the 12000 ms a sound decodes into memory (it says 1000 ms); only its first 12000 ms play"},
  };
  auto held = [] { return kit::HeldBytes::get(kit::Held::Sounds); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto bytes = encodeOgg(tone(c.ms, kRate), 1, kRate);
    if (c.saysFrames > 0) bytes = audiotest::sayingFrames(bytes, c.saysFrames);
    const int64_t before = held();
    LogCapture log;
    auto sound = Sound::fromBytes(bytes, "liar.ogg", c.loading);
    ASSERT_TRUE(sound->hasAudio());
    EXPECT_FALSE(sound->streamed());
    const bool cut = *c.said != 0;
    // Exact where the length is known: an honest file gives its own length up to the bound, and a
    // cut one gives the bound. Only the uncut lying file needs the wide tolerance.
    if (cut || c.saysFrames == 0)
      EXPECT_DOUBLE_EQ(sound->length(), std::min(c.ms, bound));
    else
      EXPECT_NEAR(sound->length(), c.ms, 300);
    // What is held is what plays (to the frame below a whole millisecond),
    // never past the bound.
    const int64_t bytesHeld = held() - before;
    // For a full 12000 ms this is 192000 bytes. The tolerance of 16 bytes is 8 mono frames, or 1
    // ms at this rate.
    EXPECT_NEAR(double(bytesHeld), sound->length() * kRate / 1000 * sizeof(int16_t), 16);
    EXPECT_LE(bytesHeld, int64_t(bound) * kRate / 1000 * int64_t(sizeof(int16_t)));
    if (!cut) {
      // gtest evaluates the streamed message only when the check fails, so front() is reached only
      // when there is a line to show.
      EXPECT_TRUE(log.lines().empty()) << log.lines().front();
    } else {
      ASSERT_EQ(log.lines().size(), 1u);
      EXPECT_TRUE(mentions(log.lines(), "sound \"liar.ogg\": it "));
      EXPECT_TRUE(mentions(log.lines(), c.said)) << log.lines()[0];
    }
    // What is kept plays to its end.
    auto played = playThrough(sound->play(sound->length() - 300));
    EXPECT_EQ(played.completions, 1);
    EXPECT_DOUBLE_EQ(played.endPosition, sound->length());
  }
}

TEST(SoundLoad, MissingFilesAndRefusedIdsGiveSilentSounds) {
  TempDir dir;
  auto oldRoot = kit::Assets::root();
  kit::Assets::setRoot(dir.path());
  struct Case {
    const char* what;
    std::function<std::shared_ptr<Sound>()> load;
  };
  const Case cases[] = {
      {"file", [&] { return Sound::fromFile(dir.path() / "nothing.ogg"); }},
      {"asset", [] { return Sound::fromAsset("sounds/nothing.ogg"); }},
      {"escaping asset", [] { return Sound::fromAsset("../outside.ogg"); }},
  };
  // The checks in this loop are EXPECTs, so a failure still reaches the line that restores the
  // root; an ASSERT would return early and leave later tests with this directory as their root.
  for (const Case& c : cases) {
    LogCapture log;
    auto sound = c.load();
    EXPECT_FALSE(sound->hasAudio()) << c.what;
    EXPECT_EQ(log.lines().size(), 1u) << c.what;
    EXPECT_EQ(playThrough(sound->play()).completions, 1) << c.what;
  }
  kit::Assets::setRoot(oldRoot);
}

TEST(SoundLoad, AssetsLoadThroughTheAssetStore) {
  TempDir dir;
  dir.write("sounds/beep.ogg", encodeOgg(tone(160, 22050), 1, 22050));
  auto oldRoot = kit::Assets::root();
  kit::Assets::setRoot(dir.path());
  auto sound = Sound::fromAsset("sounds/beep.ogg");
  // Restored before the checks: the decoded sound no longer needs the root to report its length
  // and rate.
  kit::Assets::setRoot(oldRoot);
  EXPECT_DOUBLE_EQ(sound->length(), 160);
  EXPECT_EQ(sound->sampleRate(), 22050);
}

// The samples are valid in each refused case, so only the channel count or rate can be the cause.
// In the last check 44101 samples make 22050 whole stereo frames, which is 500 ms at 44.1 kHz.
TEST(SoundLoad, PcmLayoutsOutsideMonoAndStereoAreRefused) {
  struct Case {
    int channels, rate;
    size_t logged;
  };
  for (Case c : {Case{3, 44100, 1}, Case{0, 44100, 1}, Case{1, 0, 1}, Case{2, -5, 1}}) {
    LogCapture log;
    auto sound = Sound::fromPcm(tone(50), c.channels, c.rate);
    EXPECT_FALSE(sound->hasAudio());
    EXPECT_EQ(log.lines().size(), c.logged);
  }
  LogCapture log;
  EXPECT_FALSE(Sound::fromPcm({}, 1, 44100)->hasAudio());
  EXPECT_TRUE(log.lines().empty()) << "no samples is simply an empty sound";
  // An odd sample left over from a stereo layout is dropped.
  EXPECT_EQ(Sound::fromPcm(std::vector<int16_t>(44101), 2, 44100)->length(), 500);
}

// The streams below play for more than half a second and over more buffers
// than a stream keeps queued, so that positions are seen inside them and
// refills happen, even when the test thread and the audio thread are
// scheduled late under load.
const double kQueuedMs = SoundChannel::kStreamBuffers * SoundChannel::kStreamChunkSeconds * 1000;

TEST(SoundStream, LongFilesStreamAndPlayToTheirEnd) {
  TempDir dir;
  auto path = dir.write("song.ogg", encodeOgg(tone(11000, 8000), 1, 8000));
  auto sound = Sound::fromFile(path);
  EXPECT_TRUE(sound->streamed());
  EXPECT_DOUBLE_EQ(sound->length(), 11000);
  // Seek close to the end so the test stays short.
  auto played = playThrough(sound->play(10300));
  // An ASSERT, because the position checks below mean nothing for a sound that never finished.
  ASSERT_EQ(played.completions, 1);
  EXPECT_GE(played.positions.front(), 10300);
  EXPECT_TRUE(std::is_sorted(played.positions.begin(), played.positions.end()));
  // Sorted positions alone would also pass if they jumped straight from 10300 to 11000; two
  // distinct values in between show real progress.
  EXPECT_GE(distinctBetween(played.positions, 10300, 11000), 2u) << "the position moves while it plays";
  EXPECT_DOUBLE_EQ(played.endPosition, 11000);
}

TEST(SoundStream, StreamedBytesCrossManyBuffersAtAnyPitch) {
  auto bytes = encodeOgg(tone(1000, 44100, 2), 2, 44100);
  auto sound = Sound::fromBytes(bytes, "streamed", Sound::Loading::Stream);
  ASSERT_TRUE(sound->streamed());
  for (double pitch : {1.0, 2.0}) {
    auto channel = sound->play();
    ASSERT_TRUE(channel);
    channel->set_pitch(pitch);
    auto played = playThrough(channel);
    EXPECT_EQ(played.completions, 1) << pitch;
    EXPECT_TRUE(std::is_sorted(played.positions.begin(), played.positions.end())) << pitch;
    // Positions count time within the sound, not time elapsed, so at pitch 2 the end is still 1000
    // although playing takes about half as long.
    EXPECT_DOUBLE_EQ(played.endPosition, 1000) << pitch;
    EXPECT_GE(distinctBetween(played.positions, kQueuedMs, 1000), 1u) << "positions in refilled buffers, " << pitch;
  }
}

TEST(SoundStream, StreamedLoopsRestartAtTheStartTime) {
  auto sound = Sound::fromBytes(encodeOgg(tone(600), 1, 44100), "looped", Sound::Loading::Stream);
  // One loop means two passes, 100 to 600 twice: the position falls back once, and completion
  // comes only after the second pass.
  auto played = playThrough(sound->play(100, 1));
  EXPECT_EQ(played.completions, 1);
  EXPECT_GE(played.positions.front(), 100);
  EXPECT_EQ(audiotest::countWraps(played.positions), 1);
  EXPECT_GE(distinctBetween(played.positions, 100, 600), 2u);
  EXPECT_DOUBLE_EQ(played.endPosition, 600);
}

// Schemes are matched whatever their case, and shares written with slashes or backslashes are
// refused too, as are a file URL naming another host and an empty string.
TEST(SoundUrl, NetworkUrlsAreRefused) {
  const char* refused[] = {
      "http://example.com/a.ogg", "HTTPS://example.com/a.ogg", "ftp://host/a.ogg", "rtsp://camera/live",
      "//server/share/a.ogg",     "\\\\server\\share\\a.ogg", "file://otherhost/tmp/a.ogg", "",
  };
  for (const char* url : refused) {
    LogCapture log;
    EXPECT_FALSE(Sound::localPathOf(url)) << url;
    ASSERT_EQ(log.lines().size(), 1u) << url;
    EXPECT_TRUE(mentions(log.lines(), "refused")) << url;
  }
}

// Percent escapes are decoded in file URLs and localhost counts as this machine. A drive letter
// must not be taken for a scheme, and a relative path comes back as it was given.
TEST(SoundUrl, LocalUrlsNameFiles) {
  struct Case {
    const char* url;
    const char* path;
  };
  const Case cases[] = {
      {"file:///tmp/a%20b.ogg", "/tmp/a b.ogg"},
      {"FILE://localhost/tmp/a.ogg", "/tmp/a.ogg"},
      {"sounds/a.ogg", "sounds/a.ogg"},
      {"C:/music/a.ogg", "C:/music/a.ogg"},
  };
  for (const Case& c : cases) {
    auto path = Sound::localPathOf(c.url);
    ASSERT_TRUE(path) << c.url;
    EXPECT_EQ(path->string(), c.path);
  }
}

TEST(SoundUrl, LoadReportsItsOutcomeOnTheFrameLoop) {
  TempDir dir;
  auto plain = dir.write("a song.ogg", encodeOgg(tone(120), 1, 44100));
  auto tagged = dir.write("tagged.ogg", encodeOgg(tone(90), 1, 44100, {{"ARTIST", "Someone"}}));
  std::string spaced = "file://" + plain.string();
  // The space in the file name is escaped, so this case loads only if the URL is decoded on the
  // way to the file.
  spaced.replace(spaced.find(' '), 1, "%20");

  struct Case {
    std::string url;
    std::vector<std::string> events;
    // 0 marks a load that fails, for which one log line is expected; a successful load logs
    // nothing.
    double length;
  };
  const Case cases[] = {
      {spaced, {Event::COMPLETE}, 120},
      {tagged.string(), {Sound::ID3, Event::COMPLETE}, 90},
      {"https://example.com/a.ogg", {Sound::IO_ERROR}, 0},
      {"file://" + (dir.path() / "missing.ogg").string(), {Sound::IO_ERROR}, 0},
  };
  for (const Case& c : cases) {
    LogCapture log;
    auto sound = std::make_shared<Sound>();
    std::vector<std::string> events;
    // The listeners hold a reference to the local list, so the frame loop must deliver everything
    // within this iteration. The order recorded matters: the tags are announced before completion.
    for (const char* type : {Event::COMPLETE, Sound::IO_ERROR, Sound::ID3})
      sound->addEventListener(type, [&events](Event& e) { events.push_back(e.type); });
    sound->load(c.url);
    EXPECT_TRUE(events.empty()) << "events wait for the frame loop";
    kit::runMainThreadTasks();
    EXPECT_EQ(events, c.events) << c.url;
    EXPECT_DOUBLE_EQ(sound->length(), c.length);
    EXPECT_EQ(log.lines().size(), c.length > 0 ? 0u : 1u) << c.url;
  }
}

}  // namespace
