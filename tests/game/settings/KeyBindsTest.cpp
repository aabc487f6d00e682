/*
 * Checks how the nine key names in the save slot get their defaults: KeyBinds::keyCheck() runs on
 * a slot the test has prepared, and the slot is then read back. A name that is already stored wins
 * over the default, also after the save is flushed, closed and bound again.
 */
#include <gtest/gtest.h>

#include "SettingsHarness.h"

namespace game::test {
namespace {

TEST(KeyBinds, KeyCheckFillsOnlyMissingNames) {
  SettingsHarness h;
  h.data().set("upBind", "w");
  // An empty name counts as present, so it is not replaced by a default.
  h.data().set("leftBind", "");
  KeyBinds::keyCheck();
  EXPECT_EQ(h.data().get("upBind").stringRef(), "w");
  EXPECT_EQ(h.data().get("leftBind").stringRef(), "");
  const std::pair<const char*, const char*> filled[] = {
      {"downBind", "S"},          {"rightBind", "D"},        {"gpupBind", "DPAD_UP"},
      {"gpdownBind", "DPAD_DOWN"}, {"gpleftBind", "DPAD_LEFT"}, {"gprightBind", "DPAD_RIGHT"},
      {"killBind", "R"}};
  for (const auto& [key, name] : filled) EXPECT_EQ(h.data().get(key).stringRef(), name) << key;
  EXPECT_EQ(h.data().asMap()->size(), 9u);

  // A second call writes nothing.
  auto before = h.data().deepCopy();
  KeyBinds::keyCheck();
  EXPECT_TRUE(before.deepEquals(h.data()));
}

TEST(KeyBinds, StoredBindingsSurviveARestart) {
  SettingsHarness h;
  KeyBinds::keyCheck();
  h.data().set("rightBind", "L");
  ASSERT_TRUE(pxe::PxG::save->flush());
  kit::SharedObject::closeAll();
  ASSERT_TRUE(pxe::PxG::save->bind("plovik", "zelvorin99"));
  KeyBinds::keyCheck();
  EXPECT_EQ(h.data().get("rightBind").stringRef(), "L");
  EXPECT_EQ(h.data().get("upBind").stringRef(), "W");
}

}  // namespace
}  // namespace game::test
