/*
 * Checks how PlayerSettings::init() hands out players by the number of connected gamepads: none or
 * one gives player one alone, two also give player two. Pads are faked through the harness before
 * init() runs, and the test then reads the static players and the ids in their controls.
 */
#include <gtest/gtest.h>

#include "SettingsHarness.h"
#include "platform/input/GameInput.h"
#include "pxe/input/PxGamepadManager.h"

namespace game::test {
namespace {

TEST(PlayerSettings, NoGamepadMakesPlayerOneOnly) {
  SettingsHarness h;
  PlayerSettings::init();
  ASSERT_TRUE(PlayerSettings::player1);
  EXPECT_EQ(PlayerSettings::player1->id, 0);
  EXPECT_EQ(PlayerSettings::player1->controls->name, "player0");
  EXPECT_EQ(PlayerSettings::player2, nullptr);
  EXPECT_EQ(PlayerSettings::numPlayers, 1);
  // A second init keeps the first player.
  auto first = PlayerSettings::player1;
  PlayerSettings::init();
  EXPECT_EQ(PlayerSettings::player1, first);
  EXPECT_EQ(PlayerSettings::numPlayers, 1);
}

TEST(PlayerSettings, OneGamepadGetsTheDefaultLayout) {
  SettingsHarness h;
  h.input.connect("Xbox 360 Controller");
  PlayerSettings::init();
  // The first 0 is there even when place 0 holds no pad, as the hole test below shows; the second
  // comes from the pad that was found.
  EXPECT_EQ(PlayerSettings::player1->controls->gamepadsAdded, (std::vector<int>{0, 0}));
  EXPECT_EQ(PlayerSettings::player2, nullptr);
  // The stick and Y belong to the default layout only.
  EXPECT_EQ(PlayerSettings::player1->controls->_reset->inputs.size(), 2u);  // killBind key and Y
}

TEST(PlayerSettings, TwoGamepadsMakePlayerTwo) {
  SettingsHarness h;
  h.input.connect("Xbox 360 Controller");
  h.input.connect("Xbox 360 Controller");
  PlayerSettings::init();
  ASSERT_TRUE(PlayerSettings::player2);
  EXPECT_EQ(PlayerSettings::player2->id, 1);
  EXPECT_EQ(PlayerSettings::player2->controls->name, "player1");
  // Here too 0 comes first, followed by the player's own pad, 1.
  EXPECT_EQ(PlayerSettings::player2->controls->gamepadsAdded, (std::vector<int>{0, 1}));
  EXPECT_EQ(PlayerSettings::numPlayers, 2);
}

// A pad that went away leaves a hole in the active list: start-up reports it
// and carries on.
TEST(PlayerSettings, HoleInTheActiveListIsSkipped) {
  SettingsHarness h;
  auto first = h.input.connect("Xbox 360 Controller");
  h.input.connect("Xbox 360 Controller");
  kit::GameInput::disconnectFakeDevice(first);
  // The count drops to 1 while place 0 stays in the list as null, so the count does not tell which
  // places hold a pad.
  ASSERT_EQ(pxe::PxG::gamepads->numActiveGamepads(), 1);
  ASSERT_EQ(pxe::PxG::gamepads->_activeGamepads[0], nullptr);
  // Lines logged while connecting must not count against the single one expected below.
  h.tmp.logged.clear();
  EXPECT_NO_THROW(PlayerSettings::init());
  ASSERT_TRUE(PlayerSettings::player1);
  EXPECT_EQ(PlayerSettings::player1->controls->gamepadsAdded, std::vector<int>{0});
  ASSERT_EQ(h.tmp.logged.size(), 1u);
  EXPECT_NE(h.tmp.logged[0].find("Unexpected null gamepad. id:0"), std::string::npos);
}

}  // namespace
}  // namespace game::test
