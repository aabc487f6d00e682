/*
 * Checks what start-up does to a save slot: missing settings get defaults, valid ones stay, a few
 * are forced, and the result is passed on to Conductor, KeyBinds, Main and the player's controls.
 * Most tests put values into the slot, call start() and read the slot or those shared statics
 * afterwards. Start-up may run several times on one slot, and several tests rely on that. A last
 * test covers how stored values of different kinds are read as true or false.
 */
#include <gtest/gtest.h>

#include "SettingsHarness.h"
#include "game/settings/BrelEngineData.h"
#include "game/settings/SaveSlotData.h"
#include "game/shell/Main.h"

namespace game::test {
namespace {

using kit::Value;

// One slot entry; the kind of value counts as well as its content, so 0 and false are different
// expectations.
struct Expected {
  const char* key;
  Value value;
};

// Every setting of a fresh slot after start-up, with its value and kind.
const std::vector<Expected>& freshSlot() {
  static const std::vector<Expected> rows{
      {"resetallsetting", true}, {"ip", 0}, {"reriBeaten", false}, {"week2", false}, {"schrollwarnin", false},
      {"yorvaneUnlocked", false}, {"swordUnlocked", false}, {"disablescrolldirectionchanges", false},
      {"peltriskUnlocked", false}, {"morquellUnlocked", false}, {"tesvanilUnlocked", false},
      {"drellwinterUnlocked", false}, {"calvorneUnlocked", false}, {"ostrandUnlocked", false}, {"pallowine", false},
      {"newInput", true}, {"downscroll", false}, {"antialiasing", true}, {"missSounds", true}, {"dfjk", false},
      {"accuracyDisplay", true}, {"offset", 0}, {"songPosition", false}, {"fps", false}, {"changedHit", false},
      {"changedHitX", -1}, {"changedHitY", -1}, {"fpsRain", false}, {"fpsCap", 240}, {"scrollSpeed", 1},
      {"npsDisplay", false}, {"frames", 10}, {"accuracyMod", 1}, {"watermark", true}, {"ghost", true},
      {"distractions", true}, {"colour", true}, {"stepMania", false}, {"flashing", true}, {"warningstte", true},
      {"resetButton", false}, {"InstantRespawn", false}, {"botplay", false}, {"cpuStrums", true},
      {"strumline", false}, {"customStrumLine", 0}, {"camzoom", true}, {"scoreScreen", false},
      {"inputShow", false}, {"optimize", false}, {"cacheImages", false}, {"editorBG", false}, {"zoom", 1},
      // The binding names.
      {"upBind", "W"}, {"downBind", "S"}, {"leftBind", "A"}, {"rightBind", "D"}, {"gpupBind", "DPAD_UP"},
      {"gpdownBind", "DPAD_DOWN"}, {"gpleftBind", "DPAD_LEFT"}, {"gprightBind", "DPAD_RIGHT"}, {"killBind", "R"}};
  return rows;
}

// The harness is a member, so each test gets its own. start() creates the players before initSave,
// because initSave also reloads the bindings of player1's controls.
struct BrelEngineDataTest : ::testing::Test {
  SettingsHarness h;
  void start() {
    PlayerSettings::init();
    BrelEngineData::initSave();
  }
};

TEST_F(BrelEngineDataTest, FreshSlotGetsEveryDefaultWithItsKind) {
  start();
  ASSERT_EQ(freshSlot().size(), 62u);
  for (const auto& row : freshSlot()) {
    Value stored = h.data().get(row.key);
    EXPECT_EQ(stored.type(), row.value.type()) << row.key;
    EXPECT_TRUE(stored == row.value) << row.key << " holds " << stored.asString();
  }
  // With every listed key already matched, equal sizes prove that start-up writes no key missing
  // from the table.
  EXPECT_EQ(h.data().asMap()->size(), freshSlot().size());
}

TEST_F(BrelEngineDataTest, PresentValuesStayAndMissingOnesAreFilled) {
  for (const auto& row : freshSlot()) {
    // Another value of the same kind and within the option's range, or null.
    const std::string key = row.key;
    // Booleans are flipped and most whole numbers go up by 7, so offset becomes 7 and frames 17.
    // zoom and accuracyMod get values of their own to stay within their ranges. "ip" gets a text
    // although its default is the number 0, and that text must survive.
    Value other = row.value.isBool() ? Value(!row.value.asBool())
                  : key == "ip"      ? Value("1.2.3.4")
                  : key == "zoom"    ? Value(1.1)
                  : key == "accuracyMod" ? Value(0)
                  : row.value.isInt()    ? Value(row.value.asInt() + 7)
                                         : Value("K");
    h.data().set(row.key, other);
  }
  // A stored null counts as missing, so these two must come back as false and "W".
  h.data().set("downscroll", nullptr);
  h.data().set("upBind", nullptr);
  start();
  for (const auto& row : freshSlot()) {
    std::string key = row.key;
    Value stored = h.data().get(key);
    if (key == "fpsCap" || key == "cpuStrums" || key == "scoreScreen" || key == "downscroll" || key == "upBind")
      EXPECT_TRUE(stored == row.value) << key;  // forced at every start, or filled
    else
      EXPECT_FALSE(stored == row.value) << key << " lost its saved value";
  }
}

TEST_F(BrelEngineDataTest, ForcedSettingsAreRewrittenAtEveryStart) {
  h.data().set("fpsCap", 60);
  h.data().set("cpuStrums", false);
  h.data().set("scoreScreen", true);
  start();
  EXPECT_TRUE(h.data().get("fpsCap") == Value(240));
  // The kind is checked too: the forced cap has to be a whole number, as in the table of defaults.
  EXPECT_TRUE(h.data().get("fpsCap").isInt());
  EXPECT_TRUE(h.data().get("cpuStrums") == Value(true));
  EXPECT_TRUE(h.data().get("scoreScreen") == Value(false));
}

// A value of another kind is no value of the option: it is put back to the
// default; the other options stay as they were.
TEST_F(BrelEngineDataTest, ValuesOfAnotherKindReadAsTheDefault) {
  h.data().set("downscroll", "yes");
  h.data().set("yorvaneUnlocked", true);
  // A fraction is accepted here although the default is the whole number 0; only the text in
  // "downscroll" is of a wrong kind.
  h.data().set("offset", 2.5);
  start();
  EXPECT_TRUE(h.data().get("downscroll") == Value(false));
  EXPECT_TRUE(h.data().get("yorvaneUnlocked").asBool());
  EXPECT_EQ(h.data().get("offset").asFloat(), 2.5);
  // A second start changes nothing either.
  start();
  EXPECT_TRUE(h.data().get("yorvaneUnlocked").asBool());
}

TEST_F(BrelEngineDataTest, HitPositionIsFilledOnlyAsAWhole) {
  h.data().set("changedHit", true);
  start();
  // changedHit is present, so the pair is left alone even though neither coordinate exists; no -1
  // is filled in.
  EXPECT_TRUE(h.data().get("changedHitX").isNull());
  EXPECT_TRUE(h.data().get("changedHitY").isNull());

  h.data().set("changedHit", nullptr);
  h.data().set("changedHitX", 500);
  start();
  // Missing "changedHit" means no position was chosen: both coordinates reset.
  EXPECT_TRUE(h.data().get("changedHitX") == Value(-1));
  EXPECT_TRUE(h.data().get("changedHitY") == Value(-1));
  EXPECT_TRUE(h.data().get("changedHit") == Value(false));
}

TEST_F(BrelEngineDataTest, SafeFramesFollowTheSlot) {
  struct Row {
    Value frames;
    int safeFrames;
    double zone;
  };
  // The zone is the length of the frames at 60 per second in milliseconds, rounded down: 5 frames
  // are 83.3, so 83, and timeScale is 83 / 166 = 0.5. A missing value and the fraction 7.9 both
  // fall back to 10 frames.
  const Row rows[] = {{Value(), 10, 166}, {5, 5, 83}, {20, 20, 333}, {1, 1, 16}, {7.9, 10, 166}};
  for (const auto& row : rows) {
    h.data().set("frames", row.frames);
    start();
    EXPECT_EQ(Conductor::safeFrames, row.safeFrames) << row.frames.asString();
    EXPECT_EQ(Conductor::safeZoneOffset, row.zone) << row.frames.asString();
    EXPECT_DOUBLE_EQ(Conductor::timeScale, row.zone / 166);
  }
}

TEST_F(BrelEngineDataTest, GamepadFlagFollowsTheLastActiveGamepad) {
  // Set to true first, so the false below can only come from start-up finding no gamepad.
  KeyBinds::gamepad = true;
  start();
  EXPECT_FALSE(KeyBinds::gamepad);
  h.input.connect("Xbox 360 Controller");
  start();
  EXPECT_TRUE(KeyBinds::gamepad);
}

TEST_F(BrelEngineDataTest, NothingReachesTheDiskUntilAFlush) {
  // Start-up changes the slot in memory only; the file appears with the explicit flush.
  start();
  EXPECT_TRUE(h.tmp.listing().empty());
  EXPECT_TRUE(pxe::PxG::save->flush());
  EXPECT_FALSE(h.tmp.listing().empty());
}

TEST_F(BrelEngineDataTest, StartReloadsTheStoredBindings) {
  PlayerSettings::init();
  h.data().set("upBind", "I");
  BrelEngineData::initSave();
  h.press(pxe::PxKey::I);
  h.update();
  EXPECT_TRUE(PlayerSettings::player1->controls->_upP->check());
}

TEST_F(BrelEngineDataTest, WatermarkAndFrameRateCapAreApplied) {
  h.data().set("watermark", false);
  h.data().set("fpsCap", 60);
  // Both statics start with values other than the expected ones, so a start-up that skipped them
  // would fail. The cap ends at 240, neither the stored 60 nor the live 30, because the slot's
  // value is forced before it is applied.
  Main::watermarks = true;
  Main::setFPSCap(30);
  start();
  EXPECT_FALSE(Main::watermarks);
  EXPECT_EQ(Main::getFPSCap(), 240);
  h.data().set("watermark", nullptr);
  start();
  EXPECT_TRUE(Main::watermarks);
}

TEST(SaveSlotData, TruthOfStoredValues) {
  struct Row {
    Value value;
    bool truth;
  };
  // Numbers are cut to their whole part before the test against zero: 0.5 and -0.9 become 0 and
  // are false, 1.5 becomes 1 and is true. Text is false whatever it says, even "true".
  const Row rows[] = {{Value(), false}, {true, true},   {false, false}, {1, true},      {0, false},  {-3, true},
                      {0.5, false},     {-0.9, false},  {1.5, true},    {"true", false}, {"", false}};
  for (const auto& row : rows) EXPECT_EQ(SaveSlotData::truthOf(row.value), row.truth) << row.value.asString();
}

}  // namespace
}  // namespace game::test
