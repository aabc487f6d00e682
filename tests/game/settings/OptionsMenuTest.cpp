#include <gtest/gtest.h>

#include "ScreenHarness.h"
#include "game/menus/Alphabet.h"
#include "game/settings/BrelEngineData.h"
#include "game/settings/KeyBindMenu.h"
#include "game/settings/OptionsMenu.h"
#include "game/settings/SaveSlotData.h"
#include "pxe/text/PxText.h"

namespace game::test {
namespace {

using pxe::PxKey;

struct OptionsMenuTest : ::testing::Test {
  ScreenHarness h;
  std::shared_ptr<OptionsMenu> menu;
  void SetUp() override { menu = h.open(std::make_shared<OptionsMenu>()); }

  std::vector<std::string> rows() {
    std::vector<std::string> texts;
    for (const auto& row : *menu->grpControls->members)
      if (row) texts.push_back(row->text);
    return texts;
  }
  std::string info() { return OptionsMenu::versionShit->text(); }
  std::string slotFile() { return kit::test::TempDataFolder::read(h.tmp.file("zelvorin99/plovik.json")); }
};

TEST_F(OptionsMenuTest, OpensOnTheCategories) {
  EXPECT_EQ(OptionsMenu::instance, menu.get());
  EXPECT_EQ(rows(), (std::vector<std::string>{"Gameplay", "Appearance", "Misc", "Saves and Data"}));
  EXPECT_EQ(info(), "Offset (Left, Right, Shift for slow): 0 - Description - Please select a category");
  // The info line slides up from below the screen over two seconds.
  EXPECT_GT(OptionsMenu::versionShit->y(), 720);
  h.updates(250);
  EXPECT_DOUBLE_EQ(OptionsMenu::versionShit->y(), 702);
  EXPECT_DOUBLE_EQ(menu->blackBorder->y(), 702);
  // The rows glide to their slots: the selected one at x 90.
  EXPECT_NEAR((*menu->grpControls->members)[0]->x(), 90, 0.5);
  EXPECT_DOUBLE_EQ((*menu->grpControls->members)[0]->alpha(), 1);
  EXPECT_DOUBLE_EQ((*menu->grpControls->members)[1]->alpha(), 0.6);
  if (h.haveAssets) {
    // Bold letters from the atlas; the screen's pictures and sounds found.
    EXPECT_EQ((*menu->grpControls->members)[0]->length(), 8);
    for (const auto& line : h.tmp.logged)
      for (const char* name : {"menuDesat", "alphabet", "scrollMenu"})
        EXPECT_EQ(line.find(name), std::string::npos) << line;
  }
}

TEST_F(OptionsMenuTest, SelectionWrapsBothWays) {
  h.tap(PxKey::UP);
  EXPECT_EQ(menu->curSelected, 3);
  h.tap(PxKey::DOWN);
  EXPECT_EQ(menu->curSelected, 0);
  h.tap(PxKey::DOWN);
  EXPECT_EQ(menu->curSelected, 1);
}

TEST_F(OptionsMenuTest, EnteringAndLeavingACategory) {
  h.tap(PxKey::DOWN);
  h.tap(PxKey::DOWN);
  h.tap(PxKey::ENTER);
  EXPECT_TRUE(menu->isCat);
  EXPECT_EQ(menu->curSelected, 0);
  EXPECT_EQ(rows(), (std::vector<std::string>{"FPS Counter off", "Flashing Lights on", "Antialiasing on",
                                              "Miss Sounds on", "Optimization OFF", "ScrollDirChanges off",
                                              "BotPlay off"}));
  EXPECT_EQ(info(), "Offset (Left, Right, Shift for slow): 0 - Description - Toggle the FPS Counter");
  h.tap(PxKey::DOWN);
  h.tap(PxKey::ENTER);  // flashing lights off
  EXPECT_FALSE(SaveSlotData::readBool("flashing"));
  EXPECT_EQ(rows()[1], "Flashing Lights off");

  h.tap(PxKey::ESCAPE);
  EXPECT_FALSE(menu->isCat);
  EXPECT_EQ(menu->curSelected, 0);  // the first category, not the one left
  EXPECT_EQ(rows().size(), 4u);
}

TEST_F(OptionsMenuTest, OffsetFollowsLeftAndRight) {
  h.press(PxKey::RIGHT);
  h.updates(3);
  h.release(PxKey::RIGHT);
  h.update();
  EXPECT_TRUE(SaveSlotData::get("offset").isFloat());
  EXPECT_NEAR(SaveSlotData::readFloat("offset"), 0.3, 1e-9);
  EXPECT_EQ(info(), "Offset (Left, Right, Shift for slow): 0.3 - Description - Please select a category");

  // With SHIFT each press is one step, however long it is held.
  h.press(PxKey::SHIFT);
  h.press(PxKey::LEFT);
  h.updates(5);
  h.release(PxKey::LEFT);
  h.update();
  EXPECT_NEAR(SaveSlotData::readFloat("offset"), 0.2, 1e-9);
  h.release(PxKey::SHIFT);

  // The reset key puts it back to a whole 0.
  h.tap(PxKey::R);
  EXPECT_TRUE(SaveSlotData::get("offset").isInt());
  EXPECT_EQ(SaveSlotData::get("offset").asInt(), 0);
}

// The offset steps stop at the ends of the range the slot's reader keeps:
// a held key never stores a value that would read back as the default.
TEST_F(OptionsMenuTest, OffsetStepsStopAtTheEndsOfItsRange) {
  struct Case {
    double start;
    int key;
    double kept;
  };
  const double low = BrelEngineData::OFFSET.low, high = BrelEngineData::OFFSET.high;
  for (const Case& c : {Case{high - 0.05, PxKey::RIGHT, high}, Case{high, PxKey::RIGHT, high},
                        Case{low + 0.05, PxKey::LEFT, low}, Case{low, PxKey::LEFT, low}}) {
    SCOPED_TRACE(std::to_string(c.start));
    SaveSlotData::set("offset", c.start);
    h.press(c.key);
    h.updates(3);
    h.release(c.key);
    h.update();
    EXPECT_DOUBLE_EQ(SaveSlotData::readFloat("offset"), c.kept);
  }
}

TEST_F(OptionsMenuTest, SafeFramesTakeLeftAndRightInsteadOfTheOffset) {
  h.tap(PxKey::ENTER);  // Gameplay
  for (int i = 0; i < 3; ++i) h.tap(PxKey::DOWN);
  EXPECT_EQ(rows()[3], "Safe Frames");
  EXPECT_EQ(info(),
            "Safe Frames: 10 - SIK: 45ms GD: 90ms BD: 135ms SHT: 166ms TOTAL: 166ms - Description - Customize your Hit "
            "Timings. (LEFT or RIGHT)");
  h.tap(PxKey::RIGHT);
  EXPECT_EQ(Conductor::safeFrames, 11);
  EXPECT_EQ(SaveSlotData::get("offset").asFloat(), 0);
  EXPECT_EQ(info().substr(0, 16), "Safe Frames: 11 ");
  // Held with SHIFT: one step per frame.
  h.press(PxKey::SHIFT);
  h.press(PxKey::LEFT);
  h.updates(4);
  h.release(PxKey::LEFT);
  h.release(PxKey::SHIFT);
  EXPECT_EQ(Conductor::safeFrames, 7);
}

TEST_F(OptionsMenuTest, ResetOptionRetypesItsRowTwice) {
  for (int i = 0; i < 3; ++i) h.tap(PxKey::DOWN);
  h.tap(PxKey::ENTER);  // Saves and Data
  h.tap(PxKey::ENTER);
  EXPECT_EQ(rows()[0], "Confirm Score Reset");
  h.tap(PxKey::DOWN);
  h.tap(PxKey::UP);
  h.tap(PxKey::ENTER);
  EXPECT_EQ(rows()[0], "Reset Score");
}

TEST_F(OptionsMenuTest, KeyBindingsOpenTheOverlayAndFreezeTheScreen) {
  h.tap(PxKey::ENTER);  // Gameplay
  h.tap(PxKey::ENTER);  // Key Bindings
  h.update();
  auto overlay = std::dynamic_pointer_cast<KeyBindMenu>(menu->subState);
  ASSERT_TRUE(overlay);
  EXPECT_FALSE(menu->acceptInput);
  EXPECT_EQ(rows()[0], "Key Bindings");
  // The screen below is not updated: holding RIGHT moves no offset.
  h.press(PxKey::RIGHT);
  h.updates(5);
  h.release(PxKey::RIGHT);
  EXPECT_EQ(SaveSlotData::get("offset").asFloat(), 0);
}

// Every change is on disk at the end of the update that makes it.
TEST_F(OptionsMenuTest, ChangesReachTheDiskTheSameUpdate) {
  h.press(PxKey::RIGHT);
  h.update();
  h.release(PxKey::RIGHT);
  EXPECT_NE(slotFile().find("\"offset\""), std::string::npos);
  auto onDisk = kit::SharedObject::decode(slotFile());
  ASSERT_TRUE(onDisk);
  EXPECT_NEAR(onDisk->get("offset").asFloat(), 0.1, 1e-12);
}

}  // namespace
}  // namespace game::test
