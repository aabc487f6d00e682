/*
 * Drives a game state and a substate by setting the Conductor's song position and tempo by hand,
 * then checks which steps and beats they report. Recording subclasses note the hits in order, so a
 * test can compare whole sequences and not just the last value. Position, tempo and tempo segments
 * are shared globals, so a timing test sets the ones it needs before it updates the state. The
 * later tests use the same running state for the frame cap, the rainbow counter, recorded scenery,
 * link opening and the controls.
 */
#include <memory>
#include <vector>

#include "ShellFixture.h"
#include "game/settings/SaveSlotData.h"
#include "game/shell/Main.h"
#include "game/shell/MusicBeatSubstate.h"
#include "platform/app/Browser.h"
#include "platform/text/FPS.h"
#include "pxe/PxSprite.h"

namespace game::test {
namespace {

struct CountingState : MusicBeatState {
  std::vector<int> steps;
  std::vector<int> beats;
  // The step is noted first and then handed on, so the base class's own step handling still runs
  // under the test.
  void stepHit() override {
    steps.push_back(curStep);
    MusicBeatState::stepHit();
  }
  void beatHit() override { beats.push_back(curBeat); }
};

struct CountingSubstate : MusicBeatSubstate {
  std::vector<int> beats;
  void beatHit() override { beats.push_back(curBeat); }
};

class MusicBeatStateTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // The factory keeps what it returns, so the test and the game hold the same state object and a
    // test can update it directly.
    startGame([this] {
      state = std::make_shared<CountingState>();
      return state;
    });
    pxe::PxG::save->bind("plovik", "zelvorin99");
  }
  // Updates with no elapsed time, so a change in the counters comes from the song position, given
  // in milliseconds.
  void at(double position) {
    Conductor::songPosition = position;
    state->update(0);
  }
  // A step is a quarter of a beat: 120 bpm gives 60 / 120 * 1000 / 4 = 125 ms. Conductor::crochet
  // is left alone, so a test can see what update writes there.
  void singleTempo(double bpm) {
    Conductor::bpm = bpm;
    Conductor::stepCrochet = 60 / bpm * 1000 / 4;
  }
  // Start and length are in seconds, unlike the song position. Length and start step are set by
  // hand because the constructor is not given them; the start step must be four times the start
  // beat for steps and beats to agree.
  static std::shared_ptr<TimingStruct> segment(double startBeat, double bpm, double startTime, double length,
                                               int startStep) {
    auto s = std::make_shared<TimingStruct>(startBeat, bpm, -1, startTime);
    s->length = length;
    s->startStep = startStep;
    return s;
  }

  std::shared_ptr<CountingState> state;
};

TEST_F(MusicBeatStateTest, AJumpForwardHitsEveryStepPassed) {
  singleTempo(120);
  at(1000);
  // 1000 / 125 is step 8. The steps in between are reported too, in order, and steps 4 and 8 bring
  // beats 1 and 2.
  EXPECT_EQ(state->steps, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(state->beats, (std::vector<int>{1, 2}));
  EXPECT_EQ(state->curStep, 8);
  EXPECT_EQ(state->curBeat, 2);
  EXPECT_EQ(state->lastBeat, 1);
  EXPECT_DOUBLE_EQ(state->curDecimalBeat, 2.0);
  EXPECT_DOUBLE_EQ(Conductor::crochet, 500);

  // The same position again: nothing.
  at(1000);
  EXPECT_EQ(state->steps.size(), 8u);
}

TEST_F(MusicBeatStateTest, ASeekBackHitsTheNewStepOnce) {
  singleTempo(120);
  struct Case {
    double position;
    int step, beat;
    std::vector<int> beats;
  };
  // Both cases go back from step 17, in beat 4. 1500 ms is step 12, the start of beat 3, so that
  // beat is hit again; 1625 ms is step 13, inside beat 3, so curBeat moves back without a hit.
  for (const Case& c : {Case{1500, 12, 3, {3}}, Case{1625, 13, 3, {}}}) {
    at(17 * 125);
    state->steps.clear();
    state->beats.clear();
    at(c.position);
    EXPECT_EQ(state->steps, std::vector<int>{c.step});
    EXPECT_EQ(state->curBeat, c.beat);
    EXPECT_EQ(state->lastBeat, 4);
    EXPECT_EQ(state->beats, c.beats);
  }
}

TEST_F(MusicBeatStateTest, ANegativePositionOnlyZeroesTheDecimalBeat) {
  singleTempo(120);
  at(1000);
  // A marker the tempo could not give (120 bpm makes 500), so finding it afterwards shows that
  // crochet was not worked out again.
  Conductor::crochet = 123;
  state->steps.clear();
  at(-1);
  EXPECT_EQ(state->curDecimalBeat, 0);
  EXPECT_EQ(state->curStep, 8);
  EXPECT_EQ(state->curBeat, 2);
  EXPECT_EQ(Conductor::crochet, 123);
  EXPECT_TRUE(state->steps.empty());
}

TEST_F(MusicBeatStateTest, TempoSegmentsGiveStepBeatAndCrochet) {
  // At 12 s the second segment has run for 2 s. At 150 bpm that is 5 beats of 400 ms, so beat 20 +
  // 5 = 25 and step 80 + 20 = 100.
  TimingStruct::AllTimings = {segment(0, 120, 0, 10, 0), segment(20, 150, 10, INFINITY, 80)};
  at(12000);
  EXPECT_DOUBLE_EQ(Conductor::crochet, 400);
  EXPECT_DOUBLE_EQ(state->curDecimalBeat, 25.0);
  EXPECT_EQ(state->curStep, 100);
  EXPECT_EQ(state->steps.size(), 100u);
  EXPECT_EQ(state->beats.size(), 25u);
}

TEST_F(MusicBeatStateTest, NoSegmentAtThePositionChangesNothing) {
  // The first segment ends at 5 s and the next starts at 10 s, so 7 s lies in neither. 4 s is
  // still in the first: 8 beats, step 32.
  TimingStruct::AllTimings = {segment(0, 120, 0, 5, 0), segment(20, 150, 10, INFINITY, 80)};
  at(4000);
  ASSERT_EQ(state->curStep, 32);
  const double decimal = state->curDecimalBeat;
  Conductor::crochet = 777;
  at(7000);
  EXPECT_EQ(state->curStep, 32);
  EXPECT_EQ(state->curDecimalBeat, decimal);
  EXPECT_EQ(Conductor::crochet, 777);
}

// Dividing the position by a step length of 0 gives no usable step number, so the count has to
// stay at 0.
TEST_F(MusicBeatStateTest, NoTempoCountsNoSteps) {
  Conductor::bpm = 0;
  Conductor::stepCrochet = 0;
  at(1000);
  EXPECT_EQ(state->curStep, 0);
  EXPECT_TRUE(state->steps.empty());
}

TEST_F(MusicBeatStateTest, TheSubstateCountsAChangeOnlyPastItsTime) {
  Conductor::stepCrochet = 100;
  // The change is at step 40, 5000 ms. Exactly there the state already counts from it and gets 40,
  // while the substate still divides the whole position, 5000 / 100 = 50. At 5100 ms both give 40
  // + 100 / 100 = 41.
  Conductor::bpmChangeMap = {{40, 5000, 240}};
  auto overlay = std::make_shared<CountingSubstate>();
  Conductor::songPosition = 5000;
  EXPECT_EQ(state->updateCurStep(), 40);
  EXPECT_EQ(overlay->updateCurStep(), 50);
  Conductor::songPosition = 5100;
  EXPECT_EQ(state->updateCurStep(), 41);
  EXPECT_EQ(overlay->updateCurStep(), 41);

  // Before the change: 850 / 100 is step 8, passing beats 1 and 2. The calls to updateCurStep
  // above only returned a step, so this count still starts from 0.
  Conductor::songPosition = 850;
  overlay->update(0);
  EXPECT_EQ(overlay->curStep, 8);
  EXPECT_EQ(overlay->beats, (std::vector<int>{1, 2}));
  Conductor::songPosition = 100;
  overlay->update(0);
  EXPECT_EQ(overlay->curStep, 1);
  EXPECT_EQ(overlay->curBeat, 0);
  EXPECT_EQ(overlay->beats.size(), 2u);
}

TEST_F(MusicBeatStateTest, RainbowCounterChangesEverySeventhUpdate) {
  auto root = std::make_shared<Main>();  // never on a stage: no game, just the counter
  root->fpsCounter = std::make_shared<kit::FPS>(10, 3, 0xFFFFFF);
  SaveSlotData::set("fpsRain", true);
  std::vector<uint32_t> colours;
  uint32_t last = root->fpsCounter->textColor();
  // 56 updates make eight changes for seven colours, so the eighth is the first colour again and
  // the shared index ends at 1.
  for (int update = 1; update <= 56; ++update) {
    state->update(0);
    if (root->fpsCounter->textColor() != last) {
      last = root->fpsCounter->textColor();
      colours.push_back(last);
      EXPECT_EQ(update % 7, 0) << update;
    }
  }
  EXPECT_EQ(colours, (std::vector<uint32_t>{0x9400D3, 0x4B0082, 0x0000FF, 0x00FF00, 0xFFFF00, 0xFF7F00, 0xFF0000,
                                            0x9400D3}));
  // The next screen goes on from the shared colour index.
  EXPECT_EQ(MusicBeatState::currentColor, 1);
}

TEST_F(MusicBeatStateTest, UpdateAppliesOnlyCapsUpTo290CreateAppliesAny) {
  SaveSlotData::set("fpsCap", 240);
  Main::setFPSCap(120);
  state->update(0);
  EXPECT_EQ(Main::getFPSCap(), 240);

  // 300 is above the limit of update, so the 240 applied before stays until a state is created.
  SaveSlotData::set("fpsCap", 300);
  state->update(0);
  EXPECT_EQ(Main::getFPSCap(), 240);
  auto next = std::make_shared<CountingState>();
  next->create();
  EXPECT_EQ(Main::getFPSCap(), 300);
}

TEST_F(MusicBeatStateTest, CreateClearsTheTempoSegments) {
  TimingStruct::addTiming(0, 120, -1, 0);
  auto next = std::make_shared<CountingState>();
  next->create();
  EXPECT_TRUE(TimingStruct::AllTimings.empty());
}

TEST_F(MusicBeatStateTest, ReducedSceneryRecordsAndCleansAddedObjects) {
  // Added before the option is on, so it is not recorded and clean leaves it in place.
  auto kept = std::make_shared<pxe::PxSprite>();
  state->add(kept);
  SaveSlotData::set("optimize", true);
  auto a = std::make_shared<pxe::PxSprite>();
  auto b = std::make_shared<pxe::PxSprite>();
  state->add(a);
  state->add(b);
  EXPECT_EQ(state->assets.size(), 2u);
  state->clean();
  EXPECT_EQ(state->members->size(), 1u);
  EXPECT_EQ(state->members->front(), kept);
  // Cleaning takes the objects out of the members but leaves the record of them as it was.
  EXPECT_EQ(state->assets.size(), 2u);

  SaveSlotData::set("optimize", false);
  auto c = std::make_shared<pxe::PxSprite>();
  state->add(c);
  state->clean();
  EXPECT_EQ(state->members->size(), 2u);
}

TEST_F(MusicBeatStateTest, UrlsWithoutAnHttpSchemeGetOne) {
  std::vector<std::pair<std::string, std::string>> opened;
  auto previous = kit::setURLHandler([&](const std::string& url, const std::string& target) {
    opened.emplace_back(url, target);
  });
  for (const char* url : {"https://example.org/a", "http://example.org", "example.org", "HTTP://example.org"})
    MusicBeatState::fancyOpenURL(url);
  // The handler refers to a local list, so the previous one must be back before this test returns.
  kit::setURLHandler(previous);
  EXPECT_EQ(opened, (std::vector<std::pair<std::string, std::string>>{{"https://example.org/a", "_blank"},
                                                                       {"http://example.org", "_blank"},
                                                                       {"http://example.org", "_blank"},
                                                                       {"http://HTTP://example.org", "_blank"}}));
}

TEST_F(MusicBeatStateTest, ControlsArePlayerOnesActionSet) {
  // Before PlayerSettings::init there is no player one, and the state gives null.
  EXPECT_FALSE(state->controls());
  PlayerSettings::init();
  EXPECT_EQ(state->controls(), PlayerSettings::player1->controls);
  EXPECT_EQ(std::make_shared<CountingSubstate>()->controls(), PlayerSettings::player1->controls);
}

}  // namespace
}  // namespace game::test
