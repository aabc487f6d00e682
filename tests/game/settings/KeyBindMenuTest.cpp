#include <gtest/gtest.h>

#include "ScreenHarness.h"
#include "game/settings/KeyBindMenu.h"
#include "game/settings/OptionsMenu.h"
#include "game/settings/SaveSlotData.h"
#include "platform/input/GameInput.h"
#include "pxe/text/PxText.h"

namespace game::test {
namespace {

using pxe::PxKey;
namespace Raw = kit::GamepadRaw;

struct KeyBindMenuTest : ::testing::Test {
  ScreenHarness h;
  std::shared_ptr<OptionsMenu> menu;
  std::shared_ptr<KeyBindMenu> overlay;

  void SetUp() override { menu = h.open(std::make_shared<OptionsMenu>()); }
  // Opens the overlay and runs its first update.
  void openOverlay() {
    overlay = std::make_shared<KeyBindMenu>();
    menu->openSubState(overlay);
    h.update();
    h.update();
  }
  std::string list() { return overlay->keyTextDisplay->text(); }
  std::string help() { return overlay->infoText->text(); }
  std::string saved(const char* key) { return SaveSlotData::get(key).asString(); }
  // ENTER in "select", then the one update of "input".
  void startInput() {
    h.tap(PxKey::ENTER);
    h.update();
  }
  void padTap(const std::shared_ptr<kit::GameInputDevice>& pad, int raw) {
    kit::GameInput::setFakeValue(pad, raw, 1);
    h.update();
    kit::GameInput::setFakeValue(pad, raw, 0);
    h.update();
  }
};

TEST_F(KeyBindMenuTest, OpensOverTheOptionsWithTheKeyboardList) {
  openOverlay();
  EXPECT_FALSE(menu->acceptInput);
  EXPECT_EQ(list(), "\n\n> LEFT: A / LEFT ARROW\n  DOWN: S / DOWN ARROW\n  UP: W / UP ARROW\n  RIGHT: D / RIGHT ARROW\n");
  // The help line names what each key really does.
  EXPECT_EQ(help(), "Current Mode: KEYBOARD. Press TAB to switch\n(Escape to save, Backspace to reset keyboard keys. )\n");
}

TEST_F(KeyBindMenuTest, TabSwitchesListsAndTheChoiceStays) {
  openOverlay();
  h.tap(PxKey::TAB);
  EXPECT_TRUE(KeyBinds::gamepad);
  EXPECT_EQ(list(), "\n\n> LEFT: DPAD_LEFT\n  DOWN: DPAD_DOWN\n  UP: DPAD_UP\n  RIGHT: DPAD_RIGHT\n");
  EXPECT_EQ(help().substr(0, 22), "Current Mode: KEYBOARD");  // the help line follows one update later
  h.update();
  EXPECT_EQ(help(),
            "Current Mode: GAMEPAD. Press TAB to switch\n(LEFT Trigger to save, RIGHT Trigger to reset keyboard keys. "
            "START To change a keybind)\n");
  h.tap(PxKey::ESCAPE);
  h.updates(140);
  EXPECT_EQ(menu->subState, nullptr);
  openOverlay();
  EXPECT_EQ(list().substr(0, 19), "\n\n> LEFT: DPAD_LEFT");
}

TEST_F(KeyBindMenuTest, SelectionWraps) {
  openOverlay();
  h.tap(PxKey::UP);
  EXPECT_EQ(overlay->curSelected, 3);
  h.tap(PxKey::DOWN);
  EXPECT_EQ(overlay->curSelected, 0);
}

TEST_F(KeyBindMenuTest, BindingAKeyAnotherDirectionHoldsSwapsThem) {
  openOverlay();
  startInput();
  EXPECT_EQ(overlay->state, "waiting");
  EXPECT_EQ(list().substr(0, 25), "\n\n> LEFT: ? / LEFT ARROW\n");
  h.tap(PxKey::W);
  EXPECT_EQ(overlay->state, "select");
  EXPECT_EQ(saved("leftBind"), "W");
  EXPECT_EQ(saved("upBind"), "A");
  EXPECT_EQ(list(), "\n\n> LEFT: W / LEFT ARROW\n  DOWN: S / DOWN ARROW\n  UP: A / UP ARROW\n  RIGHT: D / RIGHT ARROW\n");
  // The overlay wrote the slot itself (the screen below is not updated).
  auto onDisk = kit::SharedObject::decode(kit::test::TempDataFolder::read(h.tmp.file("zelvorin99/plovik.json")));
  ASSERT_TRUE(onDisk);
  EXPECT_EQ(onDisk->get("leftBind").asString(), "W");
  // The controls were reloaded: W is now a left key.
  h.press(PxKey::W);
  h.update();
  EXPECT_TRUE(PlayerSettings::player1->controls->_leftP->check());
  EXPECT_FALSE(PlayerSettings::player1->controls->_upP->check());
}

TEST_F(KeyBindMenuTest, RefusedKeysLeaveTheOldOneAndAWarning) {
  openOverlay();
  startInput();
  h.tap(PxKey::SPACE);
  EXPECT_EQ(overlay->keys[0], "A");
  EXPECT_EQ(saved("leftBind"), "A");
  h.update();
  EXPECT_EQ(help().substr(help().size() - 21), "SPACE is blacklisted!");
  // Moves and a cancelled input keep the warning.
  h.tap(PxKey::DOWN);
  startInput();
  h.tap(PxKey::ESCAPE);
  EXPECT_EQ(overlay->state, "select");
  EXPECT_EQ(overlay->keys[1], "S");
  h.update();
  EXPECT_EQ(help().substr(help().size() - 21), "SPACE is blacklisted!");
  // The next successful bind clears it.
  startInput();
  h.tap(PxKey::K);
  h.update();
  EXPECT_EQ(help().back(), '\n');
  EXPECT_EQ(saved("downBind"), "K");
}

TEST_F(KeyBindMenuTest, EnterWhileWaitingGivesTheDefault) {
  SaveSlotData::set("rightBind", "L");
  openOverlay();
  h.tap(PxKey::UP);  // RIGHT
  startInput();
  h.tap(PxKey::ENTER);
  EXPECT_EQ(saved("rightBind"), "D");
}

// A refused key stored by other means never turns into a saved "?".
TEST_F(KeyBindMenuTest, StoredRefusedKeyLeavesNoPlaceholder) {
  SaveSlotData::set("upBind", "SPACE");
  openOverlay();
  startInput();
  h.tap(PxKey::K);
  EXPECT_EQ(overlay->lastKey, "SPACE");
  EXPECT_EQ(overlay->keys[0], "A");
  for (const auto& binding : KeyBinds::BINDINGS) EXPECT_NE(saved(binding.key), "?") << binding.key;
  EXPECT_EQ(saved("upBind"), "W");  // dropped, then given its default by the reload
}

TEST_F(KeyBindMenuTest, BackspaceRestoresTheKeyboardDefaultsAndLeaves) {
  SaveSlotData::set("leftBind", "J");
  SaveSlotData::set("gpupBind", "Y");
  openOverlay();
  h.tap(PxKey::TAB);  // whichever list is shown
  h.tap(PxKey::BACKSPACE);
  EXPECT_EQ(overlay->state, "exiting");
  EXPECT_TRUE(menu->acceptInput);
  EXPECT_EQ(saved("leftBind"), "A");
  EXPECT_EQ(saved("gpupBind"), "Y");
  // Nothing acts while it fades out; the overlay closes with the backdrop.
  h.tap(PxKey::ENTER);
  EXPECT_EQ(overlay->state, "exiting");
  h.updates(140);
  EXPECT_EQ(menu->subState, nullptr);
}

TEST_F(KeyBindMenuTest, GamepadModeWithoutAGamepadStartsNoInput) {
  KeyBinds::gamepad = true;
  openOverlay();
  h.tap(PxKey::ENTER);
  h.update();
  EXPECT_EQ(overlay->state, "select");
  for (const auto& binding : KeyBinds::BINDINGS) EXPECT_NE(saved(binding.key), "?") << binding.key;
}

TEST_F(KeyBindMenuTest, GamepadStartCountsFromTheEleventhUpdate) {
  auto pad = h.input.connect("Xbox 360 Controller");
  KeyBinds::gamepad = true;
  openOverlay();  // two updates
  padTap(pad, Raw::START);  // updates 3 and 4
  EXPECT_EQ(overlay->state, "select");
  h.updates(6);  // up to 10
  kit::GameInput::setFakeValue(pad, Raw::START, 1);
  h.update();  // the eleventh
  EXPECT_EQ(overlay->state, "input");
  kit::GameInput::setFakeValue(pad, Raw::START, 0);
  h.update();
  EXPECT_EQ(overlay->state, "waiting");
  EXPECT_EQ(overlay->gpKeys[0], "?");
  padTap(pad, Raw::Y);
  EXPECT_EQ(overlay->state, "select");
  EXPECT_EQ(saved("gpleftBind"), "Y");
  // A START while waiting gives the default back.
  kit::GameInput::setFakeValue(pad, Raw::START, 1);
  h.update();
  kit::GameInput::setFakeValue(pad, Raw::START, 0);
  h.update();
  padTap(pad, Raw::START);
  EXPECT_EQ(saved("gpleftBind"), "DPAD_LEFT");
  // The gamepad's left trigger leaves, saving.
  padTap(pad, Raw::LEFT_TRIGGER);
  EXPECT_EQ(overlay->state, "exiting");
}

}  // namespace
}  // namespace game::test
