#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "SettingsHarness.h"
#include "game/settings/BrelEngineData.h"
#include "game/settings/SaveSlotData.h"
#include "platform/audio/AudioTestSupport.h"

namespace game::test {
namespace {

using kit::Value;

double below(double x) { return std::nextafter(x, -std::numeric_limits<double>::infinity()); }
double above(double x) { return std::nextafter(x, std::numeric_limits<double>::infinity()); }

// Each edge of each range alone: the value at it reads as stored, the one
// just past it reads as the option's default, with one line naming the key,
// and the slot holds the default from then on.
TEST(OptionRangeTest, EachRangeHoldsAtItsEdgeAndRefusesJustPastIt) {
  struct Case {
    const char* key;
    Value stored;
    bool admitted;
  };
  const Case cases[] = {
      {"offset", -1000, true},          {"offset", below(-1000), false},
      {"offset", 1000, true},           {"offset", above(1000), false},
      {"frames", 1, true},              {"frames", 0, false},
      {"frames", 20, true},             {"frames", 21, false},
      {"frames", 20.0, true},           {"frames", 10.5, false},
      {"zoom", 0.8, true},              {"zoom", below(0.8), false},
      {"zoom", 1.2, true},              {"zoom", above(1.2), false},
      {"scrollSpeed", 0.1, true},       {"scrollSpeed", below(0.1), false},
      {"scrollSpeed", 10, true},        {"scrollSpeed", above(10), false},
      {"fpsCap", 30, true},             {"fpsCap", below(30), false},
      {"fpsCap", 1000, true},           {"fpsCap", above(1000), false},
      {"accuracyMod", 0, true},         {"accuracyMod", -1, false},
      {"accuracyMod", 1, true},         {"accuracyMod", 2, false},
      {"changedHitX", -10000, true},    {"changedHitX", below(-10000), false},
      {"changedHitY", 10000, true},     {"changedHitY", above(10000), false},
      {"customStrumLine", 10000, true}, {"customStrumLine", 10001, false},
      {"downscroll", false, true},      {"downscroll", true, true},
      {"downscroll", 0, true},          {"downscroll", below(0.0), false},
      {"downscroll", 1, true},          {"downscroll", above(1), false},
      {"downscroll", 0.5, false},       {"downscroll", "true", false},
      {"upBind", "", true},             {"upBind", std::string(32, 'K'), true},
      {"upBind", std::string(33, 'K'), false},
      {"ip", 0, true},                  {"ip", 1, false},
      {"ip", "255.255.255.255", true},  {"ip", "255.255.255.2555", false},
      {"ip", "1.2.3.a", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + c.stored.toJsonText());
    SettingsHarness h;
    h.data().set(c.key, c.stored);
    const BrelEngineData::Setting* row = BrelEngineData::find(c.key);
    ASSERT_TRUE(row);
    audiotest::LogCapture log;
    const Value read = SaveSlotData::get(c.key);
    const Value expected = c.admitted ? c.stored : row->fallback;
    EXPECT_TRUE(read.deepEquals(expected)) << read.toJsonText();
    EXPECT_TRUE(h.data().get(c.key).deepEquals(expected));
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), c.admitted ? 0u : 1u);
    if (!c.admitted) {
      EXPECT_NE(lines[0].find(std::string("\"") + c.key + "\""), std::string::npos) << lines[0];
    }
    // A second read finds the value put right and says nothing more.
    SaveSlotData::get(c.key);
    EXPECT_EQ(log.lines().size(), lines.size());
  }
}

// A default that its own range refused would be reported at every read.
TEST(OptionRangeTest, EveryDefaultIsWithinItsRange) {
  for (const auto& setting : BrelEngineData::settings())
    EXPECT_TRUE(setting.range.admits(setting.fallback)) << setting.key;
  for (const auto& binding : KeyBinds::BINDINGS)
    EXPECT_TRUE(KeyBinds::NAME.admits(Value(binding.fallback))) << binding.key;
}

// A text in the slot is quoted in the line, cut short and with its control
// characters escaped, so that it cannot forge a line of its own.
TEST(OptionRangeTest, ARefusedTextIsQuotedInTheLine) {
  SettingsHarness h;
  h.data().set("zoom", "1.0\nFAKE LINE" + std::string(500, 'x'));
  audiotest::LogCapture log;
  EXPECT_EQ(SaveSlotData::readFloat("zoom"), 1);
  const auto lines = log.lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].find('\n'), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("\\nFAKE LINE"), std::string::npos) << lines[0];
  EXPECT_LT(lines[0].size(), 400u) << lines[0];
}

// Names that are no option of the slot are not the options' business.
TEST(OptionRangeTest, OtherEntriesAreReadAsTheyAre) {
  SettingsHarness h;
  const std::pair<const char*, Value> entries[] = {
      {"songScores", Value(kit::ValueMap{{"a", 1e308}, {"b", "x"}})},
      {"autosave", Value(std::string(5000, 'x'))},
      {"somethingElse", Value(kit::ValueArray{1, "two"})},
  };
  audiotest::LogCapture log;
  for (const auto& [key, value] : entries) {
    h.data().set(key, value);
    EXPECT_TRUE(SaveSlotData::get(key).deepEquals(value)) << key;
  }
  EXPECT_TRUE(log.lines().empty());
}

}  // namespace
}  // namespace game::test
