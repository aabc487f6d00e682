/*
 * Covers the sound front end: volume keys, limits of the volume, music and effects across state
 * switches, reuse of finished sounds, loading and saved prefs. The fixture starts a game, and the
 * tests use the global front end it created, except the prefs test, which builds a new one for
 * each case because prefs are read on construction. Music is held apart from the list of effects,
 * so the two behave differently on a state switch. Keys take effect in the frame after their
 * release, so key tests run a frame before they look.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "SoundGameFixture.h"
#include "platform/core/Log.h"
#include "pxe/input/PxKeyboard.h"
#include "pxe/input/keyboard/PxKey.h"
#include "pxe/system/PxSoundGroup.h"
#include "pxe/system/ui/PxSoundTray.h"
#include "pxe/util/PxSave.h"

namespace pxe::test {
namespace {

class SoundFrontEndTest : public SoundGameTest {
 protected:
  void SetUp() override {
    SoundGameTest::SetUp();
    startGame();
    tick(0);
  }
  SoundFrontEnd& sound() { return *PxG::sound; }
  // Taps and releases keys between two frames, then runs one frame.
  void release(std::initializer_list<int> keys) {
    for (int k : keys) tapKey(k);
    tick(10);
  }
};

TEST_F(SoundFrontEndTest, KeysActOnReleaseWithMuteFirst) {
  struct Step {
    std::initializer_list<int> keys;
    double volume;
    bool muted;
  };
  sound().set_volume(0.5);
  // The rows build on each other: each starts from the volume and mute the row before it left.
  const Step steps[] = {
      {{PxKey::PLUS}, 0.6, false},
      {{PxKey::NUMPADPLUS}, 0.7, false},
      {{PxKey::MINUS}, 0.6, false},
      {{PxKey::NUMPADMINUS}, 0.5, false},
      {{PxKey::ZERO}, 0.5, true},
      {{PxKey::ZERO, PxKey::PLUS}, 0.5, false},  // released together: only the mute toggles
      {{PxKey::NUMPADZERO}, 0.5, true},
      {{PxKey::PLUS}, 0.6, false},  // a step unmutes
      {{PxKey::A}, 0.6, false},
  };
  for (const Step& s : steps) {
    release(s.keys);
    // Steps of 0.1 add rounding errors, so the volume is compared with a tolerance. The message is
    // the code of the first key, which tells the rows apart.
    EXPECT_NEAR(sound().volume, s.volume, 1e-9) << *s.keys.begin();
    EXPECT_EQ(sound().muted, s.muted) << *s.keys.begin();
  }
}

TEST_F(SoundFrontEndTest, HoldingAKeyDoesNothingUntilItIsReleased) {
  // The two events are sent separately, since a tap would release the key at once.
  kit::KeyboardEvent down(kit::KeyboardEvent::KEY_DOWN);
  down.keyCode = PxKey::ZERO;
  harness->stage->dispatchEvent(down);
  ticks(5, 10);
  EXPECT_FALSE(sound().muted);
  kit::KeyboardEvent up(kit::KeyboardEvent::KEY_UP);
  up.keyCode = PxKey::ZERO;
  harness->stage->dispatchEvent(up);
  tick(10);
  EXPECT_TRUE(sound().muted);
  tick(10);
  EXPECT_TRUE(sound().muted) << "one release toggles once";
}

TEST_F(SoundFrontEndTest, VolumeIsClampedAndStepsUnmute) {
  struct Case {
    double set, stored;
  };
  for (Case c : {Case{1.5, 1}, Case{-2, 0}, Case{0.25, 0.25}}) {
    sound().set_volume(c.set);
    EXPECT_DOUBLE_EQ(sound().volume, c.stored) << c.set;
  }
  sound().set_volume(0);
  sound().muted = true;
  // The volume is already at its lower end and stays 0, yet the step still counts as one and ends
  // the mute.
  sound().changeVolume(-0.1);
  EXPECT_DOUBLE_EQ(sound().volume, 0);
  EXPECT_FALSE(sound().muted);

  // Ten steps of 0.1 from 0 stay just below 1 and still light every bar.
  for (int i = 0; i < 10; ++i) sound().changeVolume(0.1);
  EXPECT_LT(sound().volume, 1);
  // The sum is about 0.9999999999999999; rounding ten times that gives 10, where cutting off would
  // leave the last bar dark.
  EXPECT_EQ(PxSoundTray::litBars(), 10);

  std::vector<double> told;
  sound().volumeHandler = [&](double v) { told.push_back(v); };
  sound().toggleMuted();
  sound().set_volume(0.3);
  sound().toggleMuted();
  // The handler is told what can be heard, not what is stored: 0 on muting, 0 again for the 0.3
  // set while muted, and 0.3 once unmuted.
  EXPECT_EQ(told, (std::vector<double>{0, 0, 0.3}));
}

TEST_F(SoundFrontEndTest, MusicSurvivesAStateSwitchAndResetEndsIt) {
  auto music = sound().playMusic(toneSound(5000), 0.6);
  EXPECT_TRUE(music->playing());
  EXPECT_TRUE(music->persist);
  EXPECT_TRUE(music->looped);
  EXPECT_EQ(music->group(), sound().defaultMusicGroup);
  // Music is not in the list, so it is not recycled as an effect.
  EXPECT_FALSE(sound().list->contains(music.get()));

  auto effect = sound().play(toneSound(5000));
  auto kept = sound().play(toneSound(5000));
  // Persisting is what lets a listed sound live through the switch; the other effect has the same
  // length and differs only in this.
  kept->persist = true;
  ticks(3, 100);

  PxG::switchState(std::make_shared<PxState>());
  tick(100);
  EXPECT_EQ(sound().music, music);
  EXPECT_TRUE(music->playing());
  // 300 ms before the switch and 100 after it, with nothing lost or counted twice in between.
  EXPECT_DOUBLE_EQ(music->time(), 400);
  EXPECT_FALSE(effect->exists());
  EXPECT_FALSE(effect->playing());
  EXPECT_TRUE(sound().list->contains(effect.get())) << "destroyed effects stay for recycling";
  EXPECT_TRUE(kept->playing());

  // A second playMusic replaces the first in the same object.
  auto again = sound().playMusic(toneSound(3000));
  EXPECT_EQ(again, music);
  EXPECT_DOUBLE_EQ(music->length(), 3000);
  EXPECT_TRUE(music->playing());

  // A reset ends more than a switch does: the persisting effect goes too, and the music is let go.
  PxG::reset();
  EXPECT_EQ(sound().music, nullptr);
  EXPECT_FALSE(music->playing());
  EXPECT_FALSE(kept->exists());
}

TEST_F(SoundFrontEndTest, FinishedEffectsAreRecycled) {
  std::vector<std::shared_ptr<PxSound>> played;
  for (int i = 0; i < 10; ++i) played.push_back(sound().play(toneSound(200)));
  EXPECT_EQ(sound().list->length, 10);
  for (auto& s : played) EXPECT_EQ(s->group(), sound().defaultSoundGroup);
  // 300 ms are enough for all ten tones of 200 ms to end. They are destroyed but keep their places
  // in the list.
  ticks(3, 100);
  for (auto& s : played) EXPECT_FALSE(s->exists());

  auto next = sound().play(toneSound(200));
  // The first free object in the list is taken again, so the list stays at ten.
  EXPECT_EQ(next, played.front());
  EXPECT_TRUE(next->playing());
  EXPECT_EQ(sound().list->length, 10);
}

TEST_F(SoundFrontEndTest, PlayAndLoadByAssetId) {
  writeAsset("sounds/hit.ogg", 150);
  auto hit = sound().play("sounds/hit.ogg", 0.5);
  EXPECT_TRUE(hit->playing());
  EXPECT_NEAR(hit->length(), 150, 1);
  // The cache gives the very sound that is playing, so asking for it again loads nothing new.
  EXPECT_EQ(sound().cache("sounds/hit.ogg"), hit->_sound);

  auto silent = sound().play("sounds/none.ogg");
  // An unknown asset still gives an object, so callers may use the result without a null check.
  // Loading with neither asset nor address, as below, does give null.
  ASSERT_TRUE(silent);
  EXPECT_FALSE(silent->playing());

  EXPECT_EQ(sound().load(), nullptr);
  bool loaded = false;
  auto ready = sound().load("sounds/hit.ogg", 1, false, nullptr, false, false, "", nullptr, [&] { loaded = true; });
  // An embedded sound is loaded within the call, so its callback has already run here. A streamed
  // one calls back later.
  EXPECT_TRUE(loaded);
  EXPECT_FALSE(ready->playing());
  EXPECT_FALSE(ready->autoDestroy);
}

TEST_F(SoundFrontEndTest, StreamedLoadPlaysWhenLoaded) {
  writeAsset("music/menu.ogg", 400);
  bool loaded = false;
  auto s = sound().load({}, 1, false, nullptr, false, true, (dir.path() / "assets/music/menu.ogg").string(), nullptr,
                        [&] { loaded = true; });
  ASSERT_TRUE(s);
  // Playing cannot start before the audio is there, so right after the call the sound is still
  // silent.
  EXPECT_FALSE(s->playing());
  ASSERT_TRUE(audiotest::runUntil([&] { return loaded; }));
  EXPECT_TRUE(s->playing());
  EXPECT_NEAR(s->length(), 400, 1);
}

TEST_F(SoundFrontEndTest, SavedPrefsAreReadWithEitherNumberKind) {
  // A null volume or mute means that the key is left out of the slot. The numbers next to 0 and 1
  // are the closest doubles outside the range, so even the smallest excess must be refused. Of the
  // mutes, just real booleans count: 1, "true" and an array leave it off.
  struct Case {
    kit::Value volume, mute;
    double expectVolume;
    bool expectMuted;
    bool volumeRefused;  // said once in the log; at 1, the volume alone cannot tell
  };
  const Case cases[] = {
      {kit::Value(0.4), kit::Value(true), 0.4, true, false},
      {kit::Value(1), kit::Value(false), 1, false, false},
      {kit::Value(0), kit::Value(), 0, false, false},
      {kit::Value(7.5), kit::Value(), 1, false, true},
      {kit::Value(), kit::Value(), 1, false, false},
      // Past either end, or not a volume at all: the volume stays as it
      // was, and so does the mute.
      {kit::Value(std::nextafter(1.0, 2.0)), kit::Value(1), 1, false, true},
      {kit::Value(std::nextafter(0.0, -1.0)), kit::Value("true"), 1, false, true},
      {kit::Value(std::nan("")), kit::Value(kit::ValueArray{true}), 1, false, true},
      {kit::Value(-1e308), kit::Value(), 1, false, true},
      {kit::Value("0.4"), kit::Value(), 1, false, true},
  };
  std::vector<std::string> logged;
  // Puts the old log sink back on any way out, including a failed assertion that returns early. It
  // is declared after the lines it collects and so destroyed before them, which keeps the sink
  // from writing to a dead vector.
  struct Restore {
    kit::LogSink old;
    ~Restore() { kit::setLogSink(old); }
  } restore{kit::setLogSink([&](kit::LogLevel, std::string_view m) { logged.emplace_back(m); })};
  auto volumeLines = [&] {
    return std::count_if(logged.begin(), logged.end(),
                         [](const std::string& line) { return line.find("\"volume\"") != std::string::npos; });
  };
  int slot = 0;
  for (const Case& c : cases) {
    logged.clear();
    // A new slot for each case keeps values of the case before from showing up where a key is left
    // out.
    ASSERT_TRUE(PxG::save->bind("prefs" + std::to_string(slot++)));
    if (!c.volume.isNull()) PxG::save->data.set("volume", c.volume);
    if (!c.mute.isNull()) PxG::save->data.set("mute", c.mute);
    // Construction reads the prefs, so the slot has to be filled before this line.
    SoundFrontEnd fresh;
    EXPECT_DOUBLE_EQ(fresh.volume, c.expectVolume) << c.volume.asString();
    EXPECT_EQ(fresh.muted, c.expectMuted) << c.volume.asString();
    EXPECT_EQ(volumeLines(), c.volumeRefused ? 1 : 0) << c.volume.asString();
    // What was read is what the slot holds from now on.
    if (!c.volume.isNull()) {
      // A refused volume is replaced in the slot as well: 7.5 is stored as 1 afterwards.
      EXPECT_DOUBLE_EQ(PxG::save->data.get("volume").asFloat(), c.expectVolume);
    }
    if (!c.mute.isNull()) {
      // The same holds for the mute: a stored 1 or "true" turns into a plain false.
      EXPECT_TRUE(PxG::save->data.get("mute") == kit::Value(c.expectMuted));
    }
  }
}

}  // namespace
}  // namespace pxe::test
