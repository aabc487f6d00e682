/*
 * Drives the play screen's scripted effects: camera bumps, dodges, chain attacks, stage cues and
 * floating texts. A test opens a screen with onStage, then sets curBeat and curStep itself and
 * calls beatHit() or stepHit(), while tick() runs the timers and tweens those calls start. Stage,
 * receptors and characters are static members of PlayState that a new screen replaces, so they are
 * read again after each onStage. Tests put plain sprites where a stage may have no art, which lets
 * most of them run without the generated tree.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "PlayFlowFixture.h"
#include "game/chart/Song.h"
#include "pxe/PxCamera.h"
#include "pxe/animation/PxAnimation.h"
#include "pxe/animation/PxAnimationController.h"
#include "pxe/PxSprite.h"
#include "pxe/input/PxKeyboard.h"
#include "pxe/text/PxText.h"
#include "pxe/tweens/PxTween.h"
#include "pxe/tweens/PxTweenManager.h"
#include "pxe/util/PxTimer.h"
#include "pxe/util/PxTimerManager.h"
#include "pxe/ui/PxBar.h"

namespace game::test {
namespace {

using pxe::PxG;

// The play screen's song effects on a chart made in code: its beats and
// steps are handed to it directly, its timers and tweens run on the frames.
class PlayEffectsTest : public PlayFlowTest {
 protected:
  // The sink set by listenToLog holds this fixture, so the former one has to be back before the
  // fixture goes away.
  void TearDown() override {
    kit::setLogSink(previousSink);
    PlayFlowTest::TearDown();
  }

  // A screen on `stage` (built from the generated tree when there is one)
  // whose song is `song`, with the cameras the effects use.
  std::shared_ptr<FlowState> onStage(const std::string& stage, const std::string& song) {
    // Kept for tests that can only decide to skip once the screen stands.
    tree = useGeneratedTree();
    // The song's name goes into the JSON as it is, so it must not hold quotes or backslashes.
    PlayState::SONG = Song::parseJSONshit(R"({"song": {"song": ")" + song + R"(", "bpm": 120, "speed": 1}})");
    auto s = std::make_shared<FlowState>();
    s->stageName = stage;
    s->songMs = 20000;
    // The switch happens within the next tick. The fields set after it would not survive being set
    // earlier if the screen's creation writes them, so the order matters.
    harness->game->_requestedState = s;
    tick(frameMs);
    s->curSong = song;
    s->camHUD = std::make_shared<pxe::PxCamera>();
    s->camHUD2 = std::make_shared<pxe::PxCamera>();
    s->camGame = PxG::camera;
    return s;
  }

  // Steps `from` to `to` as the base state hands them over.
  static void steps(FlowState& s, int32_t from, int32_t to) {
    // Both ends are included, so equal arguments hand over exactly one step. The beat is the step
    // divided by four, cut to a whole number: steps 112 to 115 are all beat 28.
    for (int32_t k = from; k <= to; ++k) {
      s.curStep = k;
      s.curBeat = k / 4;
      s.stepHit();
    }
  }

  void listenToLog() {
    // The line is copied into a string, because the view is only good during the call.
    previousSink = kit::setLogSink([this](kit::LogLevel, std::string_view line) { logged.emplace_back(line); });
  }
  int logCount(const std::string& words) const {
    return static_cast<int>(std::count_if(logged.begin(), logged.end(),
                                          [&](const std::string& l) { return l.find(words) != std::string::npos; }));
  }

  // One frame with the key down and one with it up, so that every call counts as a new press;
  // twelve calls take 24 frames.
  void pressSpace() {
    keyDown(pxe::PxKey::SPACE);
    tick(frameMs);
    keyUp(pxe::PxKey::SPACE);
    tick(frameMs);
  }

  bool tree = false;
  std::vector<std::string> logged;
  kit::LogSink previousSink;
};

TEST_F(PlayEffectsTest, BeatBumpsFollowTheSongTheBeatAndTheLimits) {
  struct Case {
    const char* song;
    int32_t beat;
    double startZoom;
    bool camzoom, monoDead;
    double game, hud;
  };
  // The last two numbers are what one beat adds to each zoom. In calvorne beat 276 adds 0.028,
  // which is the 0.013 of beat 274 plus the 0.015 that Tovel gets on beat 8. Beat 273 adds
  // nothing, nor does beat 36 when the camera already stands at 1.35 or the setting is off.
  const Case cases[] = {
      {"calvorne", 36, 1.0, true, false, 0.027, 0.05},      {"calvorne", 273, 1.0, true, false, 0, 0},
      {"calvorne", 274, 1.0, true, false, 0.013, 0.03},     {"calvorne", 276, 1.0, true, false, 0.028, 0.06},
      {"calvorne", 36, 1.35, true, false, 0, 0},            {"calvorne", 36, 1.0, false, false, 0, 0},
      {"drellwinter", 272, 1.0, true, true, 0.01, 0.02},    {"Tovel", 8, 1.0, true, false, 0.015, 0.03},
      {"yorvane", 601, 1.0, true, false, 0.01, 0.02},
  };
  auto s = onStage("stage", "Tovel");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.song) + " beat " + std::to_string(c.beat));
    setSetting("camzoom", c.camzoom);
    s->curSong = c.song;
    s->camZooming = true;
    s->isMonoDead = c.monoDead;
    // One screen serves every case, so both zooms are put back before each beat and only that
    // beat's gain is measured.
    PxG::camera->set_zoom(c.startZoom);
    s->camHUD->set_zoom(1);
    s->curBeat = c.beat;
    s->curStep = c.beat * 4;
    s->beatHit();
    EXPECT_NEAR(PxG::camera->zoom() - c.startZoom, c.game, 1e-9);
    EXPECT_NEAR(s->camHUD->zoom() - 1, c.hud, 1e-9);
  }
}

TEST_F(PlayEffectsTest, DrellwinterBackgroundsTakeTurnsEveryFourBeats) {
  auto s = onStage("drellwinter", "drellwinter");
  if (!PlayState::Stage->bgdrell) PlayState::Stage->bgdrell = std::make_shared<pxe::PxSprite>();
  if (!PlayState::Stage->bgdrell2) PlayState::Stage->bgdrell2 = std::make_shared<pxe::PxSprite>();
  PlayState::Stage->bgdrell2->set_alpha(0);
  std::vector<double> second;
  for (int32_t beat = 4; beat <= 16; ++beat) {
    s->curBeat = beat;
    s->curStep = beat * 4;
    s->beatHit();
    // Beats 4, 8, 12 and 16 are sampled, which gives the four values expected below; the beats
    // between them are played but not read.
    if (beat % 4 == 0) second.push_back(PlayState::Stage->bgdrell2->alpha());
  }
  EXPECT_EQ(second, (std::vector<double>{1, 0, 1, 0}));
}

TEST_F(PlayEffectsTest, HeartbeatThrobsTheVignetteAndTheCameraBackToTheBaseOfItsStep) {
  struct Case {
    int32_t beat, step;
    double base;
  };
  // The throb is the same on both beats, but the zoom it falls back to depends on the step: 0.5 at
  // step 1728 and 0.4 at step 2244.
  for (const Case& c : {Case{432, 1728, 0.5}, Case{561, 2244, 0.4}}) {
    SCOPED_TRACE(c.beat);
    auto s = onStage("reri", "yorvane");
    // A reference to the stage's own pointer, so a sprite assigned here becomes part of the stage.
    auto& vignette = PlayState::Stage->thumpVG;
    if (!vignette) vignette = std::make_shared<pxe::PxSprite>();
    vignette->set_alpha(0);
    PxG::camera->set_zoom(0.45);
    // With the setting off no ordinary beat bump mixes in, and the rise from 0.45 to 0.5 is the
    // heartbeat's own.
    setSetting("camzoom", false);
    s->curBeat = c.beat;
    s->curStep = c.step;
    s->beatHit();
    EXPECT_EQ(vignette->alpha(), 1);
    EXPECT_NEAR(PxG::camera->zoom(), 0.5, 1e-9);
    ASSERT_TRUE(vignette->cameras());
    // The vignette is moved to the second HUD camera, so it does not zoom with the game camera.
    EXPECT_EQ(vignette->cameras()->front(), s->camHUD2);
    s->camZooming = false;
    for (int i = 0; i < 70; ++i) tick(frameMs);
    EXPECT_NEAR(vignette->alpha(), 0, 1e-9);
    EXPECT_NEAR(PxG::camera->zoom(), c.base, 1e-9);
  }
  // Another song on the stage never throbs.
  auto s = onStage("reri", "zaviza");
  auto& vignette = PlayState::Stage->thumpVG;
  if (!vignette) vignette = std::make_shared<pxe::PxSprite>();
  vignette->set_alpha(0);
  s->curBeat = 432;
  s->curStep = 1728;
  s->beatHit();
  EXPECT_EQ(vignette->alpha(), 0);
}

TEST_F(PlayEffectsTest, SpikeDodgeIsWonByEnoughPressesInTimeAndLostByOneTooFew) {
  // The prompt asks for twelve presses, so eleven is the closest losing count.
  for (int presses : {12, 11}) {
    SCOPED_TRACE(std::to_string(presses) + " presses");
    auto s = onStage("reri", "yorvane");
    // Recording keeps the names of the animations it is asked to play, which is how the dodge is
    // seen below.
    auto player = std::make_shared<Recording<Boyfriend>>(770, 450, "bf");
    PlayState::boyfriend = player;
    if (!PlayState::Stage->dodgespikes) PlayState::Stage->dodgespikes = std::make_shared<pxe::PxSprite>();
    s->health = 1;
    // The song clock stands on beat 4, so that only the beats handed over
    // here count down.
    s->startingSong = true;
    s->startedCountdown = false;
    // One millisecond into step 16, so that rounding cannot put the clock back on step 15.
    Conductor::songPosition = 16 * Conductor::stepCrochet + 1;
    s->curStep = 16;
    s->curBeat = 4;
    s->beatHit();
    ASSERT_TRUE(s->beatText && s->spaceText && s->spacePrompt);
    EXPECT_EQ(s->beatText->text(), "28");
    EXPECT_EQ(s->spaceText->text(), "12");

    for (int i = 0; i < presses; ++i) pressSpace();
    // The frames spent on pressing must not have moved the song, or beats would have been counted
    // that the test did not hand over.
    ASSERT_EQ(s->curStep, 16);
    // A dodge won clears its prompt at once; the countdown then stops.
    for (int32_t beat = 5; beat <= 31; ++beat) {
      s->curBeat = beat;
      s->beatHit();
    }
    EXPECT_GT(s->health, 0) << "nothing strikes before the last beat";
    // Beats 5 to 32 are the 28 that the prompt announced, so the spikes strike on this one.
    s->curBeat = 32;
    s->beatHit();
    if (presses == 12) {
      EXPECT_GT(s->health, 0);
      EXPECT_EQ(s->beatcounter, 0);
      // A won dodge takes the prompt off the screen: the search must end without finding it.
      EXPECT_FALSE(s->members->end() != std::find(s->members->begin(), s->members->end(), s->spacePrompt));
      EXPECT_EQ(PlayState::Stage->dodgespikes->alpha(), 1);
      EXPECT_NE(std::find(player->played.begin(), player->played.end(), "dodge"), player->played.end());
    } else {
      EXPECT_EQ(s->health, 0);
      // One press was still owed when the count ran out, and the text shows it.
      EXPECT_EQ(s->spaceText->text(), "1");
      EXPECT_EQ(std::find(player->played.begin(), player->played.end(), "dodge"), player->played.end());
    }
  }
}

TEST_F(PlayEffectsTest, BotPlayDodgesOnItsOwnOneFrameAfterTheCountRunsOut) {
  auto s = onStage("stage", "yorvane");
  PlayStateChangeables::botPlay = true;
  // Four beats to go and three presses to make.
  s->spikeDodge(4, 3);
  // The bot takes one press off in each frame. The text keeps its first number, as the bot counts
  // down without rewriting it.
  for (int i = 0; i < 3; ++i) tick(frameMs);
  EXPECT_EQ(s->spacecounter, 0);
  EXPECT_EQ(s->spaceText->text(), "3");
  EXPECT_GT(s->beatcounter, 0);
  // The frame after the last press notices that none is left and ends the dodge, well before the
  // four beats are over.
  tick(frameMs);
  EXPECT_EQ(s->beatcounter, 0);
}

TEST_F(PlayEffectsTest, AChainDrawsItsAnchorOnTheEdgeOnTheLineThroughTheTarget) {
  struct Case {
    // rx and ry place the receptor, tx and ty the target. The line through both is carried on to
    // the screen's edge, at y 0 when the target is above and 720 when it is below.
    double rx, ry;
    int32_t tx, ty;
    int quadrant;
    double scale, angle, anchorX, anchorY;
  };
  // First case: the target is 200 right and 200 up, and the edge is 500 up, so the scale is 500 /
  // 200 = 2.5 and the anchor's x is 100 + 200 * 2.5 = 600. Second case: 620 down to the edge over
  // 300 down to the target gives about 2.07, and x ends near 286.7.
  const Case cases[] = {
      {100, 500, 300, 300, 1, 2.5, 45, 600, 0},
      {700, 100, 500, 400, 3, 620.0 / 300, 270 - std::atan(1.5) * 180 / PlayState::pi, 700 - 200 * 620.0 / 300, 720},
      // A target right on the receptor's x moves one pixel right first.
      {300, 500, 300, 300, 1, 2.5, 90 - std::atan(200.0) * 180 / PlayState::pi, 302.5, 0},
  };
  auto s = onStage("stage", "ostrand");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rx) + "," + std::to_string(c.ry));
    // The group holds the opponent's four receptors first, so the player's left one is number 4.
    auto left = PlayState::strumLineNotes->at(4);
    left->set_x(c.rx);
    left->set_y(c.ry);
    // The counter selects the receptor: 4 is the left one, and the call counts it down to 3 for
    // the next.
    s->loopsLeft = 4;
    s->leftNoteX = c.tx;
    s->leftNoteY = c.ty;
    s->chaintime1();
    EXPECT_EQ(s->loopsLeft, 3);
    EXPECT_EQ(s->quadrant, c.quadrant);
    EXPECT_NEAR(s->scaleFactor, c.scale, 1e-9);
    EXPECT_NEAR(s->chainAngle, c.angle, 1e-6);
    EXPECT_NEAR(s->leftTempChainX, c.anchorX, 1e-6);
    EXPECT_NEAR(s->leftTempChainY, c.anchorY, 1e-6);
    ASSERT_TRUE(s->chainleft);
    // The sprite is placed from the anchor, 10 to the right and 1440 up, twice the screen's
    // height.
    EXPECT_NEAR(s->chainleft->x(), c.anchorX + 10, 1e-6);
    EXPECT_NEAR(s->chainleft->y(), c.anchorY - 1440, 1e-6);
  }
}

TEST_F(PlayEffectsTest, AChainAttackDragsThePlayersReceptorsToTheirTargetsAndWithdraws) {
  auto s = onStage("stage", "ostrand");
  for (bool down : {false, true}) {
    SCOPED_TRACE(down ? "from down-scroll" : "from up-scroll");
    PlayStateChangeables::useDownscroll = down;
    s->notemove(true);
    EXPECT_EQ(s->generalNoteY >= 360, down) << "the band of the scroll direction";
    // The targets are read back from the screen rather than fixed here, so only their order is
    // checked: no two receptors may cross.
    EXPECT_LT(s->leftNoteX, s->downNoteX);
    EXPECT_LE(s->downNoteX, s->centerX);
    EXPECT_LT(s->centerX, s->upNoteX);
    EXPECT_LT(s->upNoteX, s->rightNoteX);
    // Long enough for the chains to come in, drag the receptors and leave again.
    for (int i = 0; i < 120; ++i) tick(frameMs);
    const int32_t xs[] = {s->leftNoteX, s->downNoteX, s->upNoteX, s->rightNoteX};
    const int32_t ys[] = {s->leftNoteY, s->downNoteY, s->upNoteY, s->rightNoteY};
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(PlayState::strumLineNotes->at(4 + i)->x(), xs[i], 1e-6) << i;
      EXPECT_NEAR(PlayState::strumLineNotes->at(4 + i)->y(), ys[i], 1e-6) << i;
      EXPECT_EQ(PlayState::strumLineNotes->at(i)->alpha(), 0) << "the opponent's row fades";
    }
    for (const auto& chain : {s->chainleft, s->chaindown, s->chainup, s->chainright}) {
      ASSERT_TRUE(chain);
      // The chain sprites still exist after the attack but are no longer members of the screen, so
      // they are not drawn.
      EXPECT_EQ(std::find(s->members->begin(), s->members->end(), chain), s->members->end());
    }
    EXPECT_EQ(PlayStateChangeables::useDownscroll, down);
  }
  // The scroll direction follows the band once the chains withdraw...
  s->chainKeepsSide = false;
  // The turn needs a band strictly below the middle: 360 still means up-scroll and 361 means
  // down-scroll.
  for (const auto& [band, down] : {std::pair{360, false}, std::pair{361, true}}) {
    s->generalNoteY = band;
    s->chaintime4();
    EXPECT_EQ(PlayStateChangeables::useDownscroll, down) << band;
  }
  // ...unless the attack keeps the player's side: a down-scroll band drawn at its lowest row, 360,
  // must not turn the notes round.
  for (bool down : {false, true}) {
    PlayStateChangeables::useDownscroll = down;
    // Set before chaintime4, which reads it when it decides on the direction.
    s->chainKeepsSide = true;
    s->generalNoteY = 360;
    s->chaintime4();
    EXPECT_EQ(PlayStateChangeables::useDownscroll, down);
  }
}

TEST_F(PlayEffectsTest, TheOpponentsNotesPushTheCameraByCharacterAndLane) {
  auto s = onStage("stage", "yorvane");
  PlayState::dad->curCharacter = "hellmirk";
  auto note = std::make_shared<Note>(1000, 2);
  auto arrow = PlayState::cpuStrums->at(2);
  // Taken before the call, so the push is measured from where the opponent stood.
  auto mid = PlayState::dad->getMidpoint();
  s->pressArrowCamera(arrow, 2, note);
  EXPECT_TRUE(s->idlecam);
  // For this character lane 2 moves the camera's target 100 left and 140 up from the midpoint.
  EXPECT_NEAR(s->camFollow->x(), mid->x() - 100, 1e-9);
  EXPECT_NEAR(s->camFollow->y(), mid->y() - 140, 1e-9);
  if (arrow->animation && arrow->animation->curAnim()) { EXPECT_EQ(arrow->animation->curAnim()->name, "confirm"); }

  // On the partner, the camera stays; the receptor is still pressed.
  s->idlecam = false;
  s->camgf = true;
  // A position that no push from the opponent's midpoint would be expected to give, so a moved
  // camera shows up.
  s->camFollow->setPosition(5, 5);
  s->pressArrowCamera(arrow, 2, note);
  EXPECT_FALSE(s->idlecam);
  EXPECT_EQ(s->camFollow->x(), 5);
}

TEST_F(PlayEffectsTest, OstrandMovesTheOpponentsRowOffAndScriptsTheCameraSide) {
  auto s = onStage("ostrand", "ostrand");
  steps(*s, 1, 120);
  // The row needs two seconds after step 113 to slide to -900; the frames here give it that time.
  for (int i = 0; i < 250; ++i) tick(frameMs);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(PlayState::strumLineNotes->at(i)->x(), -900, 1e-6);
  EXPECT_EQ(s->fakemusthitsection, 1);  // step 76
  steps(*s, 121, 135);
  EXPECT_EQ(s->fakemusthitsection, 0);  // step 130

  // In a cut-scene the table waits; the late shake does not.
  s->inCutscene = true;
  // Neither of the two sides, 0 and 1, that the table writes above, so a write during these steps
  // would show.
  s->fakemusthitsection = 7;
  steps(*s, 160, 175);
  EXPECT_EQ(s->fakemusthitsection, 7);
}

TEST_F(PlayEffectsTest, StagesWithoutTheirArtRunTheirWholeTableWithoutCrashing) {
  listenToLog();
  struct Case {
    const char* stage;
    const char* song;
    // The step to run up to, starting from 1, so that every cue on the way gets its turn.
    int32_t last;
  };
  // reri with an opponent that has no black cover; lost with a song that has
  // no jump-scare picture; calvorne, drellwinter and ostrand as built.
  for (const Case& c : {Case{"reri", "yorvane", 2900}, Case{"lost", "Tovel", 1600}, Case{"calvorne", "calvorne", 1220},
                        Case{"drellwinter", "drellwinter", 1410}, Case{"ostrand", "ostrand", 1970}}) {
    SCOPED_TRACE(c.stage);
    auto s = onStage(c.stage, c.song);
    steps(*s, 1, c.last);
    for (int i = 0; i < 20; ++i) tick(frameMs);
  }
  // The log is gathered over all five stages, so a second report from any of them would fail this.
  EXPECT_EQ(logCount("no black cover"), 1) << "told once, not on every row";
}

TEST_F(PlayEffectsTest, JumpScaresShakeTheirStepsAndGrowEachTime) {
  auto s = onStage("lost", "pallowin");
  s->jumpScare = std::make_shared<pxe::PxSprite>();
  s->jumpScare->makeGraphic(64, 36);
  steps(*s, 500, 504);
  EXPECT_TRUE(s->jumpScare->visible());
  // Eight steps remain after step 504, so the picture stays through step 511 and is gone at 504 +
  // 8 = 512.
  EXPECT_EQ(s->jumpScareTimer, 8);
  steps(*s, 505, 511);
  EXPECT_TRUE(s->jumpScare->visible());
  steps(*s, 512, 512);
  EXPECT_FALSE(s->jumpScare->visible());
  // The next scare's size, in screen widths: the picture is already scaled to 1.75 times the
  // screen when the first one ends.
  EXPECT_EQ(s->jumpscareSizeInterval, 1.75);
  EXPECT_EQ(s->jumpScare->width(), static_cast<int>(PxG::width * 1.75));

  // The grunt of step 370 lies under the opponent, who is drawn last.
  steps(*s, 370, 370);
  ASSERT_TRUE(s->gruntdie);
  EXPECT_EQ(s->gruntdie->x(), -130);
  EXPECT_EQ(s->gruntdie->y(), 260);
  const auto& m = *s->members;
  auto grunt = std::find(m.begin(), m.end(), s->gruntdie);
  auto opponent = std::find(m.begin(), m.end(), PlayState::dad);
  // Members are drawn in order, so the smaller index lies underneath.
  EXPECT_LT(grunt, opponent);

  // A dead player gets no more scares.
  PlayState::boyfriend->stunned = true;
  // Hidden by hand first, so that only the cue of step 952 could bring it back.
  s->jumpScare->set_visible(false);
  steps(*s, 952, 952);
  EXPECT_FALSE(s->jumpScare->visible());
}

TEST_F(PlayEffectsTest, AFloatingTextStaysThreeStepsUnlessHeldByName) {
  auto s = onStage("ostrand", "ostrand");
  if (!tree) GTEST_SKIP() << "the text sheets are in the generated tree";
  // The text counts from the step it was created on: 101 to 103 keep it, and 104 takes it away.
  s->curStep = 100;
  s->createSpookyText("", 500, 300);
  // The point asked for is shifted by 1200 to the right and 300 down.
  EXPECT_EQ(s->mireloktextusual->x(), 1700);
  EXPECT_EQ(s->mireloktextusual->y(), 600);
  steps(*s, 101, 103);
  EXPECT_TRUE(s->spookyRendered);
  steps(*s, 104, 104);
  EXPECT_FALSE(s->spookyRendered);

  s->createSpookyText("", 0, 0);
  // Cleared after the text is created; from then on the steps do not remove it and only the reset
  // by name does.
  s->resetSpookyText = false;
  steps(*s, 105, 120);
  EXPECT_TRUE(s->spookyRendered);
  s->manuallymanuallyresetspookytextmanual();
  EXPECT_FALSE(s->spookyRendered);
}

TEST_F(PlayEffectsTest, ChartCleaningMovesNotesIntoTheSectionThatHoldsThem) {
  PlayState::SONG = Song::parseJSONshit(R"({"song": {"song": "x", "notes": [
      {"startTime": 0, "endTime": 1000, "sectionNotes": [[500, 0, 0], [1000, 1, 0], [1500, 2, 0], [5000, 3, 0]]},
      {"startTime": 1000, "endTime": 2000, "sectionNotes": [[1200, 0, 0], [-50, 1, 0]]}]}})");
  auto s = onStage("stage", "x");
  // onStage has put its own chart into PlayState::SONG, so the chart with the sections is set
  // again before it is cleaned.
  PlayState::SONG = Song::parseJSONshit(R"({"song": {"song": "x", "notes": [
      {"startTime": 0, "endTime": 1000, "sectionNotes": [[500, 0, 0], [1000, 1, 0], [1500, 2, 0], [5000, 3, 0]]},
      {"startTime": 1000, "endTime": 2000, "sectionNotes": [[1200, 0, 0], [-50, 1, 0]]}]}})");
  s->poggers(true);
  // Field 0 of a note is its time, which is all that is needed to see where a note went.
  auto times = [](const SectionData& section) {
    std::vector<double> t;
    for (const auto& n : section.sectionNotes()) t.push_back(n.at(0).asFloat());
    return t;
  };
  const auto sections = PlayState::SONG.sections();
  // At exactly the end a note stays; past it, it moves on; in no span it is dropped.
  EXPECT_EQ(times(sections[0]), (std::vector<double>{500, 1000}));
  // 1500 lay past the end of the first section and is appended here behind 1200. The notes at 5000
  // and -50 fit neither span and are gone from both.
  EXPECT_EQ(times(sections[1]), (std::vector<double>{1200, 1500}));
}


TEST_F(PlayEffectsTest, ScriptSpritesTakeTheSlotTheScriptEmptied) {
  auto s = onStage("stage", "Tovel");
  s->add(PlayState::dad);
  const auto& m = *s->members;
  // An index is kept, because an iterator may not survive the changes to the member list.
  const auto where = std::find(m.begin(), m.end(), PlayState::dad) - m.begin();
  const auto size = m.size();
  auto sprite = std::make_shared<pxe::PxSprite>();
  s->removeObject(PlayState::dad);
  s->addObject(sprite);
  // An unchanged size with the sprite at the old index shows that the slot was reused, which keeps
  // the drawing order.
  EXPECT_EQ(m.size(), size);
  EXPECT_EQ(m[where], sprite);
  EXPECT_EQ(std::find(m.begin(), m.end(), PlayState::dad), m.end());
}

TEST_F(PlayEffectsTest, StageCuesRunOnTheirStepsAndTheFloorBreaksOnce) {
  struct Case {
    bool flashing;
    int32_t step;
    bool flash;
  };
  // Step 379 is one before the cue, and the last case is the cue's own step with flashing switched
  // off.
  for (const Case& c : {Case{true, 380, true}, Case{true, 379, false}, Case{false, 380, false}}) {
    SCOPED_TRACE(std::to_string(c.step) + (c.flashing ? " flashing" : " calm"));
    setSetting("flashing", c.flashing);
    auto s = onStage("vorpexstage", "tesvanil");
    auto& room = PlayState::Stage->vorpRoom;
    // A new sprite for each case has no current animation, so one found after the step was started
    // by it.
    room = std::make_shared<pxe::PxSprite>();
    room->makeGraphic(4, 4);
    room->animation->add("vorproomflash", {0}, 24, false);
    steps(*s, c.step, c.step);
    EXPECT_EQ(room->animation->curAnim() != nullptr, c.flash);
  }

  auto s = onStage("calvorne", "calvorne");
  auto& floor = PlayState::Stage->floorbye;
  floor = std::make_shared<pxe::PxSprite>();
  floor->makeGraphic(4, 4);
  floor->set_alpha(0);
  s->mirelokRage();
  EXPECT_EQ(floor->alpha(), 1);
  // This flag belongs to the stage, and clearing it is what makes the second call do nothing.
  EXPECT_FALSE(PlayState::Stage->firsttime);
  // Put back to 0, so that a second break would be seen as a return to 1.
  floor->set_alpha(0);
  s->mirelokRage();
  EXPECT_EQ(floor->alpha(), 0) << "the floor breaks once per stage";
}

// The scripted step rows of the stages, number by number: what each row
// moves, to what, how long after its step it starts and how long it takes,
// and whether the camera's resting zoom follows.
struct StageMove {
  // The part before the dot selects the object and the rest is a property that is read and set by
  // name.
  const char* what;  // object.property: "camera", "hud", "receptor<n>", "blac", "eyes" or a scenery key
  double delay, seconds, to;
  // When set, the stage's camZoom must equal the target once the move has arrived; otherwise the
  // zoom is only a passing one.
  bool rest = false;
};
struct StageRow {
  const char* stage;
  int32_t step;
  std::vector<StageMove> moves;
};

// clang-format off
const std::vector<StageRow>& stageRows() {
  // Rows of one stage stand together, because the test builds a new screen whenever the stage's
  // name changes. A row may move one property several times: at step 1030 the camera reaches 0.55
  // after 0.4 + 0.22 = 0.62 s, 0.68 after 15.4 s and 0.45 after 27.1 s.
  static const std::vector<StageRow> rows = {
      {"calvorne", 1030, {{"camera.zoom", 0.4, 0.22, 0.55, true}, {"wowdark.alpha", 0.7, 0.4, 0.9},
                          {"camera.zoom", 2.7, 12.7, 0.68, true}, {"wowdark.alpha", 15.7, 0.5, 0},
                          {"camera.zoom", 25.4, 1.7, 0.45, true}}},
      {"calvorne", 240, {{"camera.zoom", 0, 0.2, 0.6}}},
      {"calvorne", 245, {{"camera.zoom", 0, 0.2, 0.45}}},
      {"calvorne", 254, {{"camera.zoom", 0, 0.3, 0.75}}},
      {"calvorne", 256, {{"camera.zoom", 0, 0.4, 0.75, true}}},
      {"calvorne", 511, {{"camera.zoom", 0, 0.2, 0.45, true}}},
      {"calvorne", 512, {{"camera.zoom", 0, 0.2, 0.9}, {"hud.zoom", 0, 0.1, 1}}},  // 0.9: the resting zoom
      {"calvorne", 514, {{"camera.zoom", 0, 0.2, 0.9}, {"hud.zoom", 0, 0.1, 1}}},
      {"reri", 1088, {{"wowdark.alpha", 0, 0.4, 1}}},
      {"reri", 1152, {{"camera.zoom", 0, 1, 0.5, true}}},
      {"reri", 1728, {{"camera.zoom", 0, 1, 0.5, true}}},
      {"reri", 1408, {{"camera.zoom", 0, 0.9, 0.4, true}}},
      {"reri", 2240, {{"camera.zoom", 0, 0.9, 0.4, true}}},
      {"reri", 2687, {{"eyes.alpha", 0, 4, 1}, {"blac.alpha", 0, 4, 1}, {"hud.alpha", 0, 4, 0}}},
      {"drellwinter", 1072, {{"breaking.alpha", 0, 0, 1}}},
      {"drellwinter", 1088, {{"breaking.alpha", 0, 0, 0}}},
      {"drellwinter", 1344, {{"breaking.alpha", 0, 0, 1}}},
      {"drellwinter", 1408, {{"breaking.alpha", 0, 0, 0}}},
      {"lost", 112, {{"receptor4.alpha", 0, 3, 0.7}, {"receptor7.alpha", 0, 3, 0.7}}},  // beat 28
      {"lost", 1568, {{"receptor4.alpha", 0, 1, 0}}},                                    // beat 392
      {"ostrand", 113, {{"receptor0.x", 0, 2, -900}, {"receptor3.x", 0, 2, -900}}},
      {"ostrand", 474, {{"hud.alpha", 0, 0.7, 0}}},
      {"ostrand", 490, {{"redlightcool.alpha", 0, 0.1, 0.001}, {"biglight.alpha", 0, 0.1, 0.001},
                        {"rocks.alpha", 0, 0.1, 0.4}, {"dorvpelk.alpha", 0, 0.1, 0.4}, {"bg.alpha", 0, 0.1, 0.4},
                        {"pipes.alpha", 0, 0.1, 0.4}, {"wowdark.alpha", 0, 0.4, 0.8}}},
      {"ostrand", 518, {{"hud.alpha", 0, 1, 0}, {"camera.zoom", 0.8, 1.8, 0.45, true}}},
      {"ostrand", 591, {{"hud.alpha", 0, 2, 1}}},
      {"ostrand", 810, {{"camera.zoom", 0, 0.8, 0.3, true}, {"wowdark.alpha", 0, 0.1, 0}, {"camera.alpha", 0, 0.5, 1},
                        {"hud.alpha", 0, 0.5, 1}, {"redlightcool.alpha", 0, 0.1, 1}, {"pipes.alpha", 0, 0.1, 1}}},
      {"ostrand", 1164, {{"camera.zoom", 0.1, 3, 0.5, true}}},
      {"ostrand", 1194, {{"camera.zoom", 0.1, 3, 0.5, true}}},
      {"ostrand", 1308, {{"camera.zoom", 0.1, 1, 0.45, true}}},
      {"ostrand", 1551, {{"hud.alpha", 0, 1, 0}}},
      {"ostrand", 1648, {{"hud.alpha", 0, 1, 1}}},
      {"ostrand", 1660, {{"camera.zoom", 0.1, 0.7, 0.3, true}}},
      {"ostrand", 1772, {{"biglight.y", 0, 16, -1000}, {"rocks.y", 0, 16, 0}, {"camera.zoom", 0, 1, 0.35, true},
                         {"trail1.alpha", 0, 0.5, 0.4}, {"trail2.alpha", 0, 0.5, 0.4}}},
      {"ostrand", 1948, {{"trail1.alpha", 0, 0.5, 0}, {"trail2.alpha", 0, 0.5, 0}}},
  };
  return rows;
}
// clang-format on

TEST_F(PlayEffectsTest, StageStepRowsMoveTheirNumbersInTheirTime) {
  SKIP_WITHOUT_GENERATED_TREE();
  constexpr double kSlack = 0.05;  // s: a few frames of timers and tweens starting
  // No row that moves the resting zoom takes it to 0.9, so a changed value can be told from an
  // untouched one.
  constexpr double kRestingZoom = 0.9;
  std::shared_ptr<FlowState> s;
  std::string stageOf;
  for (const StageRow& row : stageRows()) {
    SCOPED_TRACE(testing::Message() << row.stage << " step " << row.step);
    if (row.stage != stageOf) {
      stageOf = row.stage;
      s = onStage(row.stage, "Tovel");
      // The clock stands still, so that the song's own steps stay out of it.
      s->startingSong = true;
      s->startedCountdown = false;
      PxG::sound->music->pause();
      s->blac = std::make_shared<pxe::PxSprite>();
    }
    // Rows share the screen, so tweens and timers left over from the row before are dropped; they
    // would otherwise move the same properties.
    pxe::PxTween::globalManager->clear();
    pxe::PxTimer::globalManager->clear();
    // Looks the object up at every use, so a sprite that the step itself creates is found
    // afterwards. Names without a branch of their own are scenery keys, and an unknown key gives
    // null.
    auto object = [&](const std::string& name) -> std::shared_ptr<kit::Object> {
      if (name == "camera") return PxG::camera;
      if (name == "hud") return s->camHUD;
      if (name == "blac") return s->blac;
      if (name == "eyes") return s->mirelokeyes;
      if (name == "pipes") return PlayState::Stage->pipes;
      // "receptor" has eight letters, so the rest is the index into both rows: "receptor4" is the
      // player's left one.
      if (name.rfind("receptor", 0) == 0) return PlayState::strumLineNotes->at(std::stoi(name.substr(8)));
      auto it = PlayState::Stage->swagBacks.find(name);
      return it == PlayState::Stage->swagBacks.end() ? nullptr : it->second;
    };
    auto split = [](const std::string& what) {
      const size_t dot = what.find('.');
      return std::pair{what.substr(0, dot), what.substr(dot + 1)};
    };
    auto value = [&](const StageMove& m) {
      auto [name, property] = split(m.what);
      auto o = object(name);
      // A missing object reads as NaN, which fails both comparisons below instead of passing
      // unseen.
      return o ? o->getProperty(property).asFloat() : std::nan("");
    };
    // Every number starts away from where the row takes it.
    PlayState::Stage->camZoom = kRestingZoom;
    std::set<std::string> started;
    for (const StageMove& m : row.moves) {
      auto [name, property] = split(m.what);
      // Only the first move of a property sets its start. Positions begin 100 away, so -900 starts
      // at -800. Other values begin 0.25 away on the side that keeps an alpha between 0 and 1: a
      // target of 1 starts at 0.75 and one of 0.4 at 0.65.
      if (auto o = object(name); o && started.insert(m.what).second)
        o->setProperty(property, kit::Value(property == "x" || property == "y" ? m.to + 100
                                            : m.to >= 0.5                      ? m.to - 0.25
                                                                               : m.to + 0.25));
    }
    steps(*s, row.step, row.step);
    // The row runs until its latest arrival: 25.4 + 1.7 + 0.05 = 27.15 s for step 1030 of
    // calvorne.
    double end = 0;
    for (const StageMove& m : row.moves) end = std::max(end, m.delay + m.seconds + kSlack);
    // One flag for each of the two looks at a move, so that neither is repeated on later frames.
    std::vector<bool> early(row.moves.size()), arrived(row.moves.size());
    for (double t = 0; t <= end + 1e-9; t += frameMs / 1000.0) {
      for (size_t i = 0; i < row.moves.size(); ++i) {
        const StageMove& m = row.moves[i];
        const double at = m.delay + m.seconds;
        // Shortly before its end a move must still be on its way, which catches one that is too
        // quick. A move of 0 seconds has no such moment and is left out.
        if (m.seconds > 0 && !early[i] && t >= at - kSlack) {
          early[i] = true;
          EXPECT_GT(std::abs(value(m) - m.to), 1e-6) << m.what << " already at " << m.to << " after " << t << " s";
        }
        if (!arrived[i] && t >= at + kSlack) {
          arrived[i] = true;
          EXPECT_NEAR(value(m), m.to, 1e-9) << m.what << " after " << t << " s";
          if (m.rest) { EXPECT_DOUBLE_EQ(PlayState::Stage->camZoom, m.to) << "the resting zoom"; }
        }
      }
      tick(frameMs);
    }
    // A row without a resting zoom has to leave camZoom at 0.9, even when it moves the camera
    // itself.
    const bool rests = std::any_of(row.moves.begin(), row.moves.end(), [](const StageMove& m) { return m.rest; });
    if (!rests) { EXPECT_DOUBLE_EQ(PlayState::Stage->camZoom, kRestingZoom) << "the resting zoom stays"; }
  }
}

TEST_F(PlayEffectsTest, SceneryChangesOnItsStepsByTogglingOrCrossFading) {
  auto s = onStage("stage", "Tovel");
  auto a = std::make_shared<pxe::PxSprite>();
  auto b = std::make_shared<pxe::PxSprite>();
  PlayState::Stage->swagBacks = {{"a", a}, {"b", b}};
  // Keyed by step: on step 40 the scenery changes for the sprites listed, here only a.
  PlayState::Stage->slowBacks = {{40, {a}}};
  PlayState::Stage->hideLastBG = false;
  steps(*s, 39, 40);
  // Without hideLastBG the listed sprites have their visibility switched over and the others are
  // not touched.
  EXPECT_FALSE(a->visible());
  EXPECT_TRUE(b->visible());

  PlayState::Stage->hideLastBG = true;
  PlayState::Stage->tweenDuration = 0.1;
  a->set_alpha(0);
  steps(*s, 40, 40);
  for (int i = 0; i < 20; ++i) tick(frameMs);
  // With hideLastBG the listed sprites fade in and the rest of swagBacks fades out, over the 0.1 s
  // set above.
  EXPECT_NEAR(a->alpha(), 1, 1e-9);
  EXPECT_NEAR(b->alpha(), 0, 1e-9);
}

TEST_F(PlayEffectsTest, ThePlayerIdlesOnTheBeatUnlessSingingOrDodging) {
  auto s = onStage("stage", "Tovel");
  auto player = std::make_shared<Recording<Boyfriend>>(770, 450, "bf");
  PlayState::boyfriend = player;
  s->currentSection = SectionData::create(120);
  struct Case {
    const char* playing;
    bool finished;
    bool idles;
  };
  // The empty name starts no animation, so that case runs with the player as the one before left
  // it.
  for (const Case& c : {Case{"singLEFT", false, false}, Case{"dodge", false, false}, Case{"dodge", true, true},
                        Case{"", true, true}}) {
    SCOPED_TRACE(std::string(c.playing) + (c.finished ? " finished" : " running"));
    if (*c.playing) {
      player->makeGraphic(4, 4);
      // Three frames at one a second and no tick in between: the animation is still running at the
      // beat unless finish() ends it.
      player->animation->add(c.playing, {0, 0, 0}, 1, false);
      player->animation->play(c.playing, true);
      if (c.finished) player->animation->finish();
    }
    // Emptied for each case, so that only the idle asked for by this beat is counted.
    player->played.clear();
    s->curBeat = 8;
    s->curStep = 32;
    s->beatHit();
    EXPECT_EQ(std::count(player->played.begin(), player->played.end(), "idle"), c.idles ? 1 : 0);
  }
}

}  // namespace
}  // namespace game::test
