/*
 * Runs sounds through a started game and checks their state, position, volume and loading after
 * known stretches of game time. The fixture starts the game, and its helper puts a sound in the
 * front end's list, so that game frames update it and its end adds to a shared counter. Most
 * timing tests then play, tick in 100 ms frames and compare the position and the counter with the
 * sum of the ticks. Tests of groups, destruction and asset loading need no frames and keep their
 * sounds outside the list.
 */
#include <gtest/gtest.h>

#include "SoundGameFixture.h"
#include "platform/audio/SoundChannel.h"
#include "pxe/system/PxSoundGroup.h"
#include "pxe/tweens/PxTween.h"

namespace pxe::test {
namespace {

class PxSoundTest : public SoundGameTest {
 protected:
  void SetUp() override {
    SoundGameTest::SetUp();
    startGame();
    // A frame of 0 ms gets start-up over with, so that it adds no time to the positions the tests
    // measure.
    tick(0);
  }

  // A sound in the front end's list, so that the game updates it.
  std::shared_ptr<PxSound> listed(double ms, bool looped = false, bool autoDestroy = false) {
    auto s = std::make_shared<PxSound>();
    // The callback counts into the fixture, so the ends of all sounds a test lists land in one
    // number. A test that sets its own callback on a sound has to count for itself.
    s->loadEmbedded(toneSound(ms), looped, autoDestroy, [this] { ++completions; });
    PxG::sound->list->add(s);
    return s;
  }
  // Minus one means there is no channel. Since real volumes here are zero or more, a sound that
  // never started cannot pass for a muted one.
  static double channelVolume(const PxSound& s) { return s._channel ? s._channel->soundTransform().volume : -1; }

  int completions = 0;
};

TEST_F(PxSoundTest, LoadedPlayingAndNaturalEndStates) {
  struct Case {
    const char* name;
    bool autoDestroy;
    bool existsAfter, loadedAfter;
  };
  for (Case c : {Case{"kept", false, true, true}, Case{"auto-destroyed", true, false, false}}) {
    SCOPED_TRACE(c.name);
    // The counter belongs to the fixture and would carry over from the first case to the second.
    completions = 0;
    auto s = listed(500, false, c.autoDestroy);
    EXPECT_TRUE(s->exists());
    EXPECT_FALSE(s->playing());
    EXPECT_FALSE(s->active());
    EXPECT_DOUBLE_EQ(s->length(), 500);
    ASSERT_TRUE(s->endTime);
    EXPECT_DOUBLE_EQ(*s->endTime, 500) << "init takes the length as the end time";

    s->play();
    EXPECT_FALSE(s->endTime) << "a plain play clears the end time";
    EXPECT_TRUE(s->playing());
    EXPECT_TRUE(s->active());
    ticks(3, 100);
    EXPECT_NEAR(s->time(), 300, 0.1);

    // The 500 ms tone stands at 300 here, reaches its end in the second of these frames, and the
    // third shows the state that stays. Both cases must rewind to 0; the auto-destroyed one also
    // stops existing and lets go of its audio.
    ticks(3, 100);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(s->playing());
    EXPECT_FALSE(s->active());
    EXPECT_DOUBLE_EQ(s->time(), 0);
    EXPECT_EQ(s->exists(), c.existsAfter);
    EXPECT_EQ(s->_sound != nullptr, c.loadedAfter);
    // Further frames after the end must not report it again.
    ticks(3, 100);
    EXPECT_EQ(completions, 1);
  }
}

TEST_F(PxSoundTest, EndTimeStopsEarly) {
  auto s = listed(1000);
  // The end time of 450 lies between two frames: at 400 the sound still plays, and the frame that
  // reaches 500 ends it, although the audio itself runs to 1000. Completion is reported just as
  // for a natural end.
  s->play(false, 0, 450);
  ticks(4, 100);
  EXPECT_TRUE(s->playing());
  EXPECT_EQ(completions, 0);
  tick(100);
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(s->playing());
  EXPECT_DOUBLE_EQ(s->time(), 0);
  EXPECT_TRUE(s->exists());
}

TEST_F(PxSoundTest, LoopRepeatsFromLoopTimeUpToTheEndTime) {
  auto s = listed(4000, true);
  s->loopTime = 1000;
  s->play(false, 0, 3000);
  std::vector<double> restarts;
  double last = 0;
  // Eighty frames make 8000 ms, which stops short of the fourth end at 9000.
  for (int i = 0; i < 80; ++i) {
    tick(100);
    // The position drops below the last one just when a loop restarts, so each drop marks one
    // restart and shows where it landed.
    if (s->time() < last) restarts.push_back(s->time());
    last = s->time();
  }
  // 0..3000 once, then 1000..3000 every 2000 ms: ends at 3000, 5000, 7000.
  EXPECT_EQ(completions, 3);
  EXPECT_EQ(restarts.size(), 3u);
  for (double t : restarts) EXPECT_GE(t, 1000);
  ASSERT_TRUE(s->endTime);
  EXPECT_DOUBLE_EQ(*s->endTime, 3000) << "the end time is kept across loops";
  EXPECT_TRUE(s->playing());
}

TEST_F(PxSoundTest, LoopWithoutEndTimeRestartsAtTheAudioEnd) {
  auto s = listed(300, true);
  s->play();
  // With no end time the 300 ms tone itself sets the loop: in 1000 ms it ends at 300, 600 and 900,
  // hence three completions.
  ticks(10, 100);
  EXPECT_EQ(completions, 3);
  EXPECT_TRUE(s->playing());
}

TEST_F(PxSoundTest, CallbackThatKillsTheSoundSkipsTheLoop) {
  auto s = listed(200, true);
  // This replaces the callback set by the helper, so it counts on its own. It captures the local
  // pointer by reference; a copy would make the sound own itself. The loop has to look at the
  // sound again after the callback, or a killed sound would start over.
  s->onComplete = [&] {
    ++completions;
    s->kill();
  };
  s->play();
  ticks(4, 100);
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(s->playing());
  EXPECT_FALSE(s->exists());
}

TEST_F(PxSoundTest, PlayPauseResumeAndSetTime) {
  auto s = listed(10000);
  s->play();
  ticks(2, 100);
  // Playing: play() changes nothing, play(true) restarts from its start time.
  s->play(false, 5000);
  // The ignored start of 5000 would show here as 5100 instead of 200 + 100 = 300.
  tick(100);
  EXPECT_NEAR(s->time(), 300, 0.1);
  s->play(true, 1000);
  tick(100);
  EXPECT_NEAR(s->time(), 1100, 0.1);

  // Paused: play resumes at the pause point, whatever start it is given, and
  // clears the end time unless one is passed.
  s->pause();
  EXPECT_FALSE(s->playing());
  EXPECT_TRUE(s->_paused);
  EXPECT_NEAR(s->time(), 1100, 0.1);
  tick(500);
  EXPECT_NEAR(s->time(), 1100, 0.1);
  // Set during the pause to show that resuming through play, with no end passed, drops it.
  s->endTime = 9000;
  s->play(false, 5000);
  EXPECT_FALSE(s->endTime);
  tick(100);
  EXPECT_NEAR(s->time(), 1200, 0.1);

  // Setting the time while playing restarts there.
  s->set_time(4000);
  tick(100);
  EXPECT_NEAR(s->time(), 4100, 0.1);

  // Paused: the time is where resume starts.
  s->pause();
  // The pause point moves from 4100 to 2000, so resuming and one frame give 2100.
  s->set_time(2000);
  s->resume();
  tick(100);
  EXPECT_NEAR(s->time(), 2100, 0.1);

  // Stopped (not paused): only stored; the next play starts at its start time.
  s->stop();
  s->set_time(7000);
  EXPECT_FALSE(s->playing());
  EXPECT_NEAR(s->time(), 7000, 0.1);
  s->play();
  tick(100);
  EXPECT_NEAR(s->time(), 100, 0.1);
}

TEST_F(PxSoundTest, FocusPausesPlayingSoundsAndResumesOnlyThose) {
  auto playingSound = listed(5000);
  auto pausedByGame = listed(5000);
  playingSound->play();
  pausedByGame->play();
  ticks(2, 100);
  pausedByGame->pause();

  harness->game->onFocusLost();
  EXPECT_FALSE(playingSound->playing());
  EXPECT_TRUE(playingSound->_paused);
  // Moves the audio clock without a game frame, as if time went by while the window had no focus.
  // The paused sound must still be at 200, so that one frame after the return makes 300.
  kit::Audio::advanceTime(1000);
  harness->game->onFocus();
  EXPECT_TRUE(playingSound->playing());
  EXPECT_FALSE(pausedByGame->playing()) << "paused by the game, so it stays paused";
  tick(100);
  EXPECT_NEAR(playingSound->time(), 300, 0.1);
  EXPECT_NEAR(pausedByGame->time(), 200, 0.1);
}

TEST_F(PxSoundTest, VolumeMixesGlobalGroupAndOwn) {
  auto s = listed(5000);
  auto group = std::make_shared<PxSoundGroup>(1);
  s->set_group(group);
  s->set_volume(0.8);
  s->play();
  tick(10);
  // The channel gets global times group times own volume, here 1 x 1 x 0.8. The group changes
  // below give 0.8 x 0.5 = 0.4 and 0.8 x 1.5 = 1.2.
  EXPECT_NEAR(channelVolume(*s), 0.8, 1e-9);

  // A group change reaches its members at once, unclamped.
  group->set_volume(0.5);
  EXPECT_NEAR(channelVolume(*s), 0.4, 1e-9);
  group->set_volume(1.5);
  EXPECT_NEAR(channelVolume(*s), 1.2, 1e-9);
  // Back to 1, so that the next numbers depend on the global and own volume alone.
  group->set_volume(1);

  // The global volume and the mute wait for the sound's next update.
  PxG::sound->set_volume(0.5);
  PxG::sound->muted = true;
  EXPECT_NEAR(channelVolume(*s), 0.8, 1e-9);
  tick(10);
  EXPECT_NEAR(channelVolume(*s), 0, 1e-9);
  PxG::sound->muted = false;
  tick(10);
  // Unmuting brings back 0.5 x 0.8, so the mute did not overwrite the global volume.
  EXPECT_NEAR(channelVolume(*s), 0.4, 1e-9);

  // The own volume is clamped.
  EXPECT_DOUBLE_EQ(s->set_volume(3), 3);
  // The setter hands back the 3 it was given, while the stored volume is limited to 1.
  EXPECT_DOUBLE_EQ(s->volume(), 1);
  s->set_volume(-1);
  EXPECT_DOUBLE_EQ(s->volume(), 0);
}

TEST_F(PxSoundTest, GroupMembershipStaysConsistent) {
  auto a = std::make_shared<PxSoundGroup>();
  auto b = std::make_shared<PxSoundGroup>();
  auto s = std::make_shared<PxSound>();
  EXPECT_TRUE(a->add(s));
  EXPECT_FALSE(a->add(s));
  EXPECT_EQ(s->group(), a);
  // Moving to another group must also take the sound out of the old one, or both groups would go
  // on changing its volume.
  s->set_group(b);
  EXPECT_TRUE(a->sounds.empty());
  ASSERT_EQ(b->sounds.size(), 1u);
  EXPECT_EQ(b->sounds[0], s);
  // Removing a sound that belongs to another group returns false and leaves that membership alone,
  // as the next line relies on.
  EXPECT_FALSE(a->remove(s));
  EXPECT_TRUE(b->remove(s));
  EXPECT_EQ(s->group(), nullptr);
  EXPECT_TRUE(b->sounds.empty());
}

TEST_F(PxSoundTest, FadesFollowTheTweenFromTheirFirstUpdate) {
  auto s = listed(5000);
  s->play();
  // 10 ms frames run one engine update (1/120 s) each.
  s->fadeOut(1, 0);
  // Sixty updates of 1/120 s are half a second of tween time, whatever the frames add up to, so
  // the fade from 1 to 0 is at 0.5.
  ticks(60, 10);
  EXPECT_NEAR(s->volume(), 0.5, 1e-9);
  // The fade needs 120 updates in all; these make 122, so it has surely finished.
  ticks(62, 10);
  EXPECT_DOUBLE_EQ(s->volume(), 0) << "exactly the target at the end";

  // A fade in starts a stopped sound and replaces the running fade.
  s->stop();
  bool done = false;
  s->fadeIn(0.5, 0, 0.7, [&](PxTween&) { done = true; });
  EXPECT_TRUE(s->playing());
  // Thirty updates are 0.25 s, half of the 0.5 s fade, and half of 0.7 is 0.35. Had the old fade
  // still run, it would pull the volume elsewhere.
  ticks(30, 10);
  EXPECT_NEAR(s->volume(), 0.35, 1e-9);
  ticks(30, 10);
  EXPECT_TRUE(done);
  EXPECT_NEAR(s->volume(), 0.7, 1e-9);
}

TEST_F(PxSoundTest, DestroyedSoundStillTakesVolumeAndGroup) {
  auto s = std::make_shared<PxSound>();
  s->loadEmbedded(toneSound(100));
  s->destroy();
  EXPECT_FALSE(s->_transform);
  s->loadEmbedded("no/such/sound.ogg");
  s->set_volume(0.5);
  s->set_group(PxG::sound->defaultSoundGroup);
  s->play();
  EXPECT_FALSE(s->playing());
  // The transform dropped by destroy is back by now and holds the own volume, although no audio
  // was found to load.
  EXPECT_NEAR(s->_transform->volume, 0.5, 1e-9);
}

TEST_F(PxSoundTest, UnknownAssetGivesASilentSound) {
  auto s = std::make_shared<PxSound>();
  s->loadEmbedded("sounds/missing.ogg");
  EXPECT_TRUE(s->exists());
  EXPECT_FALSE(s->_sound);
  EXPECT_DOUBLE_EQ(s->length(), 0);
  s->play();
  EXPECT_FALSE(s->playing());
}

TEST_F(PxSoundTest, AssetIdsLoadOnceWithOrWithoutLibrary) {
  writeAsset("sounds/click.ogg", 120);
  auto a = std::make_shared<PxSound>();
  auto b = std::make_shared<PxSound>();
  a->loadEmbedded("sounds/click.ogg");
  b->loadEmbedded("shared:sounds/click.ogg");
  ASSERT_TRUE(a->_sound);
  // Comparing pointers proves that both ids share one loaded sound; equal lengths alone would not.
  EXPECT_EQ(a->_sound, b->_sound);
  EXPECT_NEAR(a->length(), 120, 1);
  EXPECT_EQ(PxSound::soundAsset("sounds/notes.txt"), nullptr);
}

TEST_F(PxSoundTest, StreamLoadsLocalFilesOnly) {
  writeAsset("music/song.ogg", 250);
  auto s = std::make_shared<PxSound>();
  int loaded = 0;
  s->loadStream((dir.path() / "assets/music/song.ogg").string(), false, false, nullptr, [&] { ++loaded; });
  // The sound exists at once, but its length can be relied on only after the load callback, which
  // arrives later.
  EXPECT_TRUE(s->exists());
  ASSERT_TRUE(audiotest::runUntil([&] { return loaded > 0; }));
  EXPECT_NEAR(s->length(), 250, 1);

  // The capture must start before the load, or the refusal could be logged unseen.
  audiotest::LogCapture log;
  auto remote = std::make_shared<PxSound>();
  int remoteLoaded = 0;
  remote->loadStream("http://example.invalid/song.ogg", false, false, nullptr, [&] { ++remoteLoaded; });
  // That a callback never comes can only be checked for a limited time, so the test gives a late
  // one 100 ms to show up.
  audiotest::runFor(std::chrono::milliseconds(100));
  EXPECT_EQ(remoteLoaded, 0);
  EXPECT_DOUBLE_EQ(remote->length(), 0);
  EXPECT_FALSE(log.lines().empty());
}

}  // namespace
}  // namespace pxe::test
