/*
 * Drives the options of the settings screen without the screen: a test builds an option, presses
 * or steps it, then compares its label with the save slot and, for the safe frames, with
 * Conductor. A toggle computes its label when it is built or pressed, so the order of writing the
 * slot and building the option matters. The reset options act on the second press only. Conductor
 * and Highscore hold static state beside the slot: a raw write to the slot does not reach it, and
 * what one test leaves there a later one can see.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "SettingsHarness.h"
#include "game/chart/Highscore.h"
#include "game/chart/Ratings.h"
#include "game/settings/BrelEngineData.h"
#include "game/settings/ConfirmOption.h"
#include "game/settings/Judgement.h"
#include "game/settings/SaveSlotData.h"
#include "game/settings/ToggleOption.h"
#include "platform/app/Alert.h"

namespace game::test {
namespace {

using kit::Value;

// One toggle with the key it writes and the two labels it shows. make builds a new option on each
// call, because a shared one would keep the label of its last press.
struct ToggleRow {
  std::function<std::shared_ptr<Option>()> make;
  const char* key;
  const char* onLabel;
  const char* offLabel;
};

// Hides the concrete type T behind a factory that returns the base pointer, so that options of
// different classes fit in one table.
template <class T>
std::function<std::shared_ptr<Option>()> maker() {
  return [] { return std::make_shared<T>("help text"); };
}

// Built on the first call and shared by the tests that loop over it. It holds factories and not
// options, so no label passes from one test to the next. A new toggle needs a row here to be
// covered.
const std::vector<ToggleRow>& toggles() {
  static const std::vector<ToggleRow> rows{
      {maker<DownscrollOption>(), "downscroll", "Downscroll", "Upscroll"},
      {maker<GhostTapOption>(), "ghost", "Ghost Tapping", "No Ghost Tapping"},
      {maker<ResetButtonOption>(), "resetButton", "Reset Button on", "Reset Button off"},
      {maker<InstantRespawn>(), "InstantRespawn", "Instant Respawn on", "Instant Respawn off"},
      {maker<EditorRes>(), "editorBG", "Show Editor Grid", "Do not Show Editor Grid"},
      {maker<DistractionsAndEffectsOption>(), "distractions", "Distractions on", "Distractions off"},
      {maker<StepManiaOption>(), "stepMania", "Colors by quantization on", "Colors by quantization off"},
      {maker<SongPositionOption>(), "songPosition", "Song Position on", "Song Position off"},
      {maker<NPSDisplayOption>(), "npsDisplay", "NPS Display on", "NPS Display off"},
      {maker<RainbowFPSOption>(), "fpsRain", "FPS Rainbow on", "FPS Rainbow off"},
      {maker<FPSOption>(), "fps", "FPS Counter on", "FPS Counter off"},
      {maker<FlashingLightsOption>(), "flashing", "Flashing Lights on", "Flashing Lights off"},
      {maker<AntialiasingOption>(), "antialiasing", "Antialiasing on", "Antialiasing off"},
      {maker<MissSoundsOption>(), "missSounds", "Miss Sounds on", "Miss Sounds off"},
      {maker<Optimization>(), "optimize", "Optimization ON", "Optimization OFF"},
      {maker<ScrollDirChanges>(), "disablescrolldirectionchanges", "ScrollDirChanges on", "ScrollDirChanges off"},
      {maker<BotPlay>(), "botplay", "BotPlay on", "BotPlay off"},
  };
  return rows;
}

// Collects alerts in a list that a test can inspect. The handler captures this, so the destructor
// has to put the previous one back while the list still exists; a handler left behind would write
// into a destroyed fixture.
struct OptionTest : ::testing::Test {
  SettingsHarness h;
  std::vector<std::pair<std::string, std::string>> alerts;
  kit::AlertHandler previous;
  OptionTest() {
    previous = kit::setAlertHandler(
        [this](const std::string& title, const std::string& message) { alerts.emplace_back(title, message); });
  }
  ~OptionTest() override { kit::setAlertHandler(previous); }
};

TEST_F(OptionTest, TogglesFlipTheirSettingAndName) {
  for (const auto& row : toggles()) {
    auto option = row.make();
    // Absent reads as off, and the label was computed at construction.
    EXPECT_EQ(option->getDisplay(), row.offLabel);
    EXPECT_EQ(option->getDescription(), "help text");
    EXPECT_FALSE(option->getAccept());
    // An absent key goes to true and then to false: the second press stores false and does not
    // erase the key.
    EXPECT_TRUE(option->press());
    EXPECT_TRUE(h.data().get(row.key) == Value(true)) << row.key;
    EXPECT_EQ(option->getDisplay(), row.onLabel);
    EXPECT_TRUE(option->press());
    EXPECT_TRUE(h.data().get(row.key) == Value(false)) << row.key;
    EXPECT_EQ(option->getDisplay(), row.offLabel);
    // A label is not refreshed by changes made elsewhere.
    h.data().set(row.key, true);
    EXPECT_EQ(option->getDisplay(), row.offLabel);
    // A newly built option does read the slot, and finds the true written just above.
    EXPECT_EQ(row.make()->getDisplay(), row.onLabel);
  }
}

// Anything but true, false, 0 or 1 reads as the option's default (off).
TEST_F(OptionTest, OtherKindsOfStoredValueReadAsTheDefault) {
  // The label is the one after a single press, so it is the opposite of what was read: 0.5 reads
  // as off and the press gives Downscroll, while 1 reads as on and gives Upscroll.
  const std::pair<Value, const char*> rows[] = {{Value("on"), "Downscroll"}, {Value(0.5), "Downscroll"},
                                                {Value(2), "Downscroll"},    {Value(-1.5), "Downscroll"},
                                                {Value(1), "Upscroll"},      {Value(0), "Downscroll"}};
  for (const auto& [stored, afterPress] : rows) {
    h.data().set("downscroll", stored);
    DownscrollOption option("");
    option.press();
    // Whatever kind was stored, the press leaves a bool behind.
    EXPECT_TRUE(h.data().get("downscroll").isBool());
    EXPECT_EQ(option.getDisplay(), afterPress) << stored.asString();
  }
}

TEST_F(OptionTest, OnlyValueOptionsAnswerLeftAndRight) {
  for (const auto& row : toggles()) {
    auto option = row.make();
    EXPECT_THROW(option->getValue(), std::logic_error);
    EXPECT_THROW(option->left(), std::logic_error);
    EXPECT_THROW(option->right(), std::logic_error);
  }
  // The text is checked by hand, as EXPECT_THROW looks at the type alone. FAIL() is reached only
  // if nothing was thrown.
  try {
    ResetScoreOption("").getValue();
    FAIL();
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "stub!");
  }
}

TEST_F(OptionTest, BotPlayAlertsOnlyWhenSwitchedOn) {
  BotPlay option("if you click on it, you suck.");
  option.press();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].first, "");
  EXPECT_EQ(alerts[0].second, "You\nSuck.");
  // This press switches it off, so the count stays at 1.
  option.press();
  EXPECT_EQ(alerts.size(), 1u);
  EXPECT_FALSE(SaveSlotData::readBool("botplay"));
}

TEST_F(OptionTest, JudgementStepsSafeFramesWithinOneToTwenty) {
  h.data().set("frames", 10);
  // Conductor does not notice the write above; this call makes it take up the stored frames before
  // the option shows them.
  Conductor::recalculateTimings();
  Judgement option("Customize your Hit Timings. (LEFT or RIGHT)");
  EXPECT_TRUE(option.getAccept());
  EXPECT_EQ(option.getDisplay(), "Safe Frames");
  EXPECT_EQ(option.getValue(), "Safe Frames: 10 - SIK: 45ms GD: 90ms BD: 135ms SHT: 166ms TOTAL: 166ms");
  EXPECT_TRUE(option.press());
  EXPECT_EQ(Conductor::safeFrames, 10);

  // Ten of the twelve steps lead from 10 to 20, and the last two change nothing.
  for (int i = 0; i < 12; ++i) option.right();
  EXPECT_EQ(Conductor::safeFrames, 20);
  EXPECT_TRUE(h.data().get("frames") == Value(20));
  EXPECT_TRUE(h.data().get("frames").isInt());
  EXPECT_EQ(Conductor::safeZoneOffset, 333);
  // The total is 20 * 1000 / 60, cut down to 333. The other limits grow by 333 / 166, about 2.006,
  // and are rounded: 45 gives 90.3 and shows 90, 90 gives 180.5 and shows 181, 135 gives 270.8 and
  // shows 271.
  EXPECT_EQ(option.getValue(), "Safe Frames: 20 - SIK: 90ms GD: 181ms BD: 271ms SHT: 333ms TOTAL: 333ms");

  // Nineteen steps lead from 20 to 1, and the other six change nothing.
  for (int i = 0; i < 25; ++i) option.left();
  EXPECT_EQ(Conductor::safeFrames, 1);
  EXPECT_TRUE(h.data().get("frames") == Value(1));
  EXPECT_EQ(option.getValue(), "Safe Frames: 1 - SIK: 4ms GD: 9ms BD: 13ms SHT: 16ms TOTAL: 16ms");
}

// The value line scales the per-rating windows, the judgement does not.
TEST_F(OptionTest, ShownWindowsScaleButJudgedOnesDoNot) {
  h.data().set("frames", 1);
  Conductor::recalculateTimings();
  Judgement option("");
  EXPECT_NE(option.getValue().find("SIK: 4ms"), std::string::npos);
  Conductor::songPosition = 0;
  // With the song at 0 this note is 44 ms away. That is far outside the 4 ms shown for one frame,
  // yet within the 45 ms shown at ten frames, and it still counts as sick.
  EXPECT_EQ(Ratings::judgeNote(44), "sick");
}

// A stored value past either end reads as the default, and the steps go on
// from there.
TEST_F(OptionTest, JudgementStepsAnOutOfRangeValueFromTheDefault) {
  for (int stored : {Judgement::MAX_FRAMES + 1, Judgement::MIN_FRAMES - 1}) {
    h.data().set("frames", stored);
    Conductor::recalculateTimings();
    EXPECT_EQ(Conductor::safeFrames, 10) << stored;
    Judgement option("");
    // The first step starts from 10 and not from the stored number, so it gives 11; the two steps
    // back then give 9.
    option.right();
    EXPECT_EQ(Conductor::safeFrames, 11) << stored;
    EXPECT_TRUE(h.data().get("frames") == Value(11)) << stored;
    option.left();
    option.left();
    EXPECT_EQ(Conductor::safeFrames, 9) << stored;
  }
}

// The first press only changes the label and leaves the data alone; the second one clears the data
// and disarms the option, so a further reset would need two presses again.
TEST_F(OptionTest, ResetsAskForASecondPress) {
  struct Row {
    std::shared_ptr<ConfirmOption> option;
    const char* label;
    const char* armed;
    const char* probeKey;  // cleared by the reset
  };
  const Row rows[] = {
      {std::make_shared<ResetScoreOption>(""), "Reset Score", "Confirm Score Reset", "songScores"},
      {std::make_shared<LockWeeksOption>(""), "Reset Story Progress", "Confirm Story Reset", "week2"},
      {std::make_shared<ResetSettings>(""), "Reset Settings", "Confirm Settings Reset", "downscroll"},
  };
  PlayerSettings::init();
  for (const auto& row : rows) {
    // A plain true will do even for songScores, since the test only asks whether the entry
    // survives.
    h.data().set(row.probeKey, true);
    EXPECT_EQ(row.option->getDisplay(), row.label);
    EXPECT_TRUE(row.option->press());
    EXPECT_EQ(row.option->getDisplay(), row.armed);
    EXPECT_TRUE(h.data().get(row.probeKey) == Value(true)) << row.label;
    // Other options are pressed in between; the arming stays.
    DownscrollOption("").press();
    // The press above flipped downscroll, which is the probe of the last row. Without this line it
    // would be false already, and the check after the reset would prove nothing.
    h.data().set(row.probeKey, true);
    EXPECT_TRUE(row.option->press());
    EXPECT_EQ(row.option->getDisplay(), row.label);
    // False comes back both for an entry that is gone, such as week2, and for a default put back,
    // such as downscroll, so one check serves all rows.
    EXPECT_FALSE(SaveSlotData::readBool(row.probeKey)) << row.label;
    EXPECT_FALSE(row.option->confirm);
  }
}

TEST_F(OptionTest, ScoreResetKeepsTheSongKeys) {
  Highscore::songScores = {{"calvorne", 1200}, {"calvorne-hard", 50}};
  Highscore::songCombos = {{"calvorne", "FC"}};
  // Stored as maps so that the null expected below can only come from the reset, not from keys
  // that were never there.
  h.data().set("songScores", Value::map());
  h.data().set("songCombos", Value::map());
  ResetScoreOption option("");
  option.press();
  option.press();
  EXPECT_TRUE(h.data().get("songScores").isNull());
  EXPECT_TRUE(h.data().get("songCombos").isNull());
  // In memory the scores become 0 and the combos empty under the same songs, while the slot loses
  // both entries altogether.
  EXPECT_EQ(Highscore::songScores, (std::map<std::string, int32_t>{{"calvorne", 0}, {"calvorne-hard", 0}}));
  EXPECT_EQ(Highscore::songCombos, (std::map<std::string, std::string>{{"calvorne", ""}}));
  // These maps are static and would carry the two songs into later tests.
  Highscore::songScores.clear();
  Highscore::songCombos.clear();
}

TEST_F(OptionTest, StoryResetLocksTheWeeksOnly) {
  const char* locked[] = {"peltriskUnlocked", "morquellUnlocked", "tesvanilUnlocked",
                          "drellwinterUnlocked", "calvorneUnlocked", "ostrandUnlocked",
                          "swordUnlocked",    "yorvaneUnlocked",  "week2"};
  for (const char* key : locked) h.data().set(key, true);
  h.data().set("reriBeaten", true);
  LockWeeksOption option("");
  option.press();
  option.press();
  for (const char* key : locked) EXPECT_TRUE(h.data().get(key).isNull()) << key;
  // This flag is not among the nine locked keys and has to outlive the reset.
  EXPECT_TRUE(h.data().get("reriBeaten") == Value(true));
}

TEST_F(OptionTest, SettingsResetRestoresDefaultsAndKeepsTheRest) {
  PlayerSettings::init();
  BrelEngineData::initSave();
  // Everything away from its default.
  const std::pair<const char*, Value> changed[] = {
      {"downscroll", true},     {"antialiasing", false}, {"offset", 3.5},        {"frames", 4},
      {"watermark", false},     {"ghost", false},        {"botplay", true},      {"scrollSpeed", 2.5},
      {"camzoom", false},       {"optimize", true},      {"cacheImages", true},  {"cpuStrums", false},
      {"customStrumLine", 9}};
  // These must come through with the values given here. Among them are options such as zoom, which
  // has a default but is left alone by the reset.
  const std::pair<const char*, Value> kept[] = {
      {"upBind", "I"},         {"InstantRespawn", true}, {"disablescrolldirectionchanges", true},
      {"editorBG", true},      {"zoom", 1.1},            {"week2", true},
      {"yorvaneUnlocked", true}, {"resetallsetting", false}, {"warningstte", false}};
  for (const auto& [key, value] : changed) h.data().set(key, value);
  for (const auto& [key, value] : kept) h.data().set(key, value);
  ResetSettings option("");
  option.press();
  option.press();
  // Walks the full settings table and not just the changed list, so a setting named in neither
  // list must hold its default too. Kept keys are passed over, as their value may differ from it.
  for (const auto& setting : BrelEngineData::settings()) {
    bool isKept = false;
    for (const auto& [key, value] : kept) isKept |= std::string(key) == setting.key;
    if (!isKept) { EXPECT_TRUE(h.data().get(setting.key) == setting.fallback) << setting.key; }
  }
  for (const auto& [key, value] : kept) EXPECT_TRUE(h.data().get(key) == value) << key;
  EXPECT_EQ(Conductor::safeFrames, 10);
}

}  // namespace
}  // namespace game::test
