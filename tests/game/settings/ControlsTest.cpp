/*
 * Checks how Controls turns keys and gamepad buttons into seventeen named actions, and how the
 * slot's stored names choose those inputs. A test builds the controls, feeds the harness a key or
 * a raw gamepad value, runs one update and then asks the actions. Bindings are read from the slot
 * when the controls are built and again by loadKeyBinds, so a name stored later has no effect
 * until that call. Other tests count the bound inputs directly, to see what adding, reloading and
 * removing devices leaves behind.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "SettingsHarness.h"
#include "platform/input/GameInput.h"

namespace game::test {
namespace {

using pxe::PxKey;
namespace Raw = kit::GamepadRaw;

// The controls are not built in a SetUp, so a test can store its bindings in the slot before it
// calls make().
struct ControlsTest : ::testing::Test {
  SettingsHarness h;
  std::shared_ptr<Controls> controls;
  void make() { controls = std::make_shared<Controls>("player0", KeyboardScheme::Solo()); }
  // The seventeen answers of one update, in field order.
  std::string answers() {
    // Character i belongs to digitalActions[i]: 0-3 are held directions, 4-7 presses, 8-11
    // releases, then accept, back, pause, reset and cheat. The order within each group is up,
    // left, right, down.
    std::string s;
    for (const auto& a : controls->digitalActions) s += a->check() ? '1' : '0';
    return s;
  }
};

TEST_F(ControlsTest, SeventeenNamedActionsInFieldOrder) {
  make();
  const char* names[] = {"up",       "left",        "right",        "down",        "up-press",   "left-press",
                         "right-press", "down-press", "up-release", "left-release", "right-release", "down-release",
                         "accept",   "back",        "pause",        "reset",       "cheat"};
  ASSERT_EQ(controls->digitalActions.size(), 17u);
  for (size_t i = 0; i < 17; ++i) {
    EXPECT_EQ(controls->digitalActions[i]->name, names[i]);
    // The map and the list must share the same object, so an action found by name is the one that
    // gets updated inputs.
    EXPECT_EQ(controls->byName.at(names[i]), controls->digitalActions[i]);
  }
  EXPECT_EQ(controls->name, "player0");
  EXPECT_EQ(controls->gamepadsAdded, std::vector<int>{0});
}

TEST_F(ControlsTest, KeysDriveTheirActionsFramebyFrame) {
  make();
  //                       up  l r d  upP ... upR ...   accept back pause reset cheat
  struct Row {
    int key;
    const char* down;   // the frame the key goes down
    const char* held;   // the frames after
    const char* up;     // the frame it is let go
  };
  // W sets character 0 (up) and 4 (up-press) on its first frame, only 0 while held, and 8
  // (up-release) when let go. ENTER sets 12 and 14, as it both accepts and pauses; ESCAPE sets 13
  // and 14. These menu actions answer on the press alone, so their other two columns stay zero.
  const Row rows[] = {
      {PxKey::W, "10001000000000000", "10000000000000000", "00000000100000000"},
      {PxKey::UP, "10001000000000000", "10000000000000000", "00000000100000000"},
      {PxKey::A, "01000100000000000", "01000000000000000", "00000000010000000"},
      {PxKey::S, "00010001000000000", "00010000000000000", "00000000000100000"},
      {PxKey::RIGHT, "00100010000000000", "00100000000000000", "00000000001000000"},
      {PxKey::ENTER, "00000000000010100", "00000000000000000", "00000000000000000"},
      {PxKey::ESCAPE, "00000000000001100", "00000000000000000", "00000000000000000"},
      {PxKey::SPACE, "00000000000010000", "00000000000000000", "00000000000000000"},
      {PxKey::Z, "00000000000010000", "00000000000000000", "00000000000000000"},
      {PxKey::BACKSPACE, "00000000000001000", "00000000000000000", "00000000000000000"},
      {PxKey::R, "00000000000000010", "00000000000000000", "00000000000000000"},
      {PxKey::Q, "00000000000000000", "00000000000000000", "00000000000000000"},
  };
  for (const auto& row : rows) {
    h.press(row.key);
    h.update();
    EXPECT_EQ(answers(), row.down) << PxKey::toString(row.key);
    // Asked again in the same update: the same answers.
    EXPECT_EQ(answers(), row.down) << PxKey::toString(row.key);
    for (int i = 0; i < 3; ++i) {
      h.update();
      EXPECT_EQ(answers(), row.held) << PxKey::toString(row.key);
    }
    h.release(row.key);
    h.update();
    EXPECT_EQ(answers(), row.up) << PxKey::toString(row.key);
    // A release lasts one update; the second must be silent, which also leaves a clean state for
    // the next row.
    h.update();
    EXPECT_EQ(answers(), std::string(17, '0')) << PxKey::toString(row.key);
  }
}

TEST_F(ControlsTest, RebindingMovesADirectionToAnotherKey) {
  make();
  h.data().set("upBind", "I");
  // Drops W and binds I. The arrow key is not part of the stored name, so it survives the change,
  // as the last step shows.
  controls->loadKeyBinds();
  h.press(PxKey::W);
  h.update();
  EXPECT_FALSE(controls->_upP->check());
  h.release(PxKey::W);
  h.press(PxKey::I);
  h.update();
  EXPECT_TRUE(controls->_upP->check());
  h.release(PxKey::I);
  h.press(PxKey::UP);
  h.update();
  EXPECT_TRUE(controls->_upP->check());
}

TEST_F(ControlsTest, StoredNamesMatchInAnyLetterCase) {
  h.data().set("leftBind", "j");
  h.data().set("killBind", "t");
  make();
  h.press(PxKey::J);
  h.press(PxKey::T);
  h.update();
  EXPECT_TRUE(controls->_leftP->check());
  EXPECT_TRUE(controls->_reset->check());
}

TEST_F(ControlsTest, ArrowKeyStoredAsTheBindingBindsItTwice) {
  h.data().set("upBind", "UP");
  make();
  EXPECT_EQ(controls->_up->inputs.size(), 3u);  // two arrow bindings and the gamepad button
  h.press(PxKey::UP);
  h.update();
  // Two inputs answer for one key, yet the press is reported for a single update and then turns
  // into a plain hold.
  EXPECT_TRUE(controls->_upP->check());
  h.update();
  EXPECT_FALSE(controls->_upP->check());
  EXPECT_TRUE(controls->_up->check());
}

// A name that no key has binds nothing; the arrow key still drives the
// direction, and an idle frame does not count as a press.
TEST_F(ControlsTest, UnknownNamesBindNothing) {
  h.data().set("leftBind", "");
  h.data().set("downBind", "NOT A KEY");
  h.data().set("gpleftBind", "TRIANGLE");
  make();
  h.update();
  EXPECT_EQ(answers(), std::string(17, '0'));
  h.update();
  EXPECT_EQ(answers(), std::string(17, '0'));
  EXPECT_EQ(controls->_left->inputs.size(), 1u);  // the arrow key alone
  EXPECT_EQ(controls->_downP->inputs.size(), 2u);  // arrow key and gamepad button
  h.press(PxKey::LEFT);
  h.update();
  EXPECT_TRUE(controls->_leftP->check());
}

// A number, a list or a map where a key's name is meant is no binding: the
// lane plays its default key again (A for left), not the arrow alone, and
// the slot holds that name from then on.
TEST_F(ControlsTest, ABindingThatIsNoTextBindsTheDefaultKey) {
  const kit::Value stored[] = {kit::Value(87),           kit::Value(1e308), kit::Value(-1),
                               kit::Value(std::nan("")), kit::Value(true),  kit::Value(kit::ValueArray{68}),
                               kit::Value(kit::ValueMap{{"key", "J"}})};
  for (const kit::Value& value : stored) {
    SCOPED_TRACE(value.toJsonText());
    h.data().set("leftBind", value);
    // Builds new controls in each round, since it is their construction that reads the bad value
    // and repairs the slot.
    make();
    EXPECT_EQ(h.data().get("leftBind").stringRef(), "A");
    h.press(PxKey::A);
    h.update();
    EXPECT_TRUE(controls->_leftP->check());
    // Let go and updated, so that A counts as newly pressed for the next value.
    h.release(PxKey::A);
    h.update();
  }
}

TEST_F(ControlsTest, EverySchemeLoadsTheSameBindings) {
  make();
  // Flattens all bindings into (inputID, trigger) pairs in action order, so two layouts compare
  // with one ==.
  auto shape = [&] {
    std::vector<std::pair<int, int>> s;
    for (const auto& a : controls->digitalActions)
      for (const auto& in : a->inputs) s.emplace_back(in->inputID, in->trigger);
    return s;
  };
  auto before = shape();
  for (const auto& scheme : {KeyboardScheme::Solo(), KeyboardScheme::None(), KeyboardScheme::Duo(true)}) {
    // Even None keeps the keys: the scheme passed in does not decide the bindings, the slot does.
    controls->setKeyboardScheme(scheme);
    EXPECT_EQ(shape(), before);
  }
}

TEST_F(ControlsTest, CheatIsBoundToNothing) {
  make();
  EXPECT_TRUE(controls->_cheat->inputs.empty());
  controls->addDefaultGamepad(1);
  EXPECT_TRUE(controls->_cheat->inputs.empty());
}

TEST_F(ControlsTest, StoredGamepadButtonsDriveGamepadZero) {
  h.data().set("gpupBind", "y");
  make();
  // Connected after the bindings were made: they name gamepad id 0, not a device object, so a
  // later device still drives them.
  auto pad = h.input.connect("Xbox 360 Controller");
  auto step = [&](int raw, double value) {
    kit::GameInput::setFakeValue(pad, raw, value);
    h.update();
    return answers();
  };
  EXPECT_EQ(step(Raw::Y, 1), "10001000000000000");
  EXPECT_EQ(step(Raw::Y, 1), "10000000000000000");
  EXPECT_EQ(step(Raw::Y, 0), "00000000100000000");
  // Unlike the arrow keys, the D-pad is no fixed second choice: storing "y" takes DPAD_UP away,
  // while left keeps its default button.
  EXPECT_EQ(step(Raw::DPAD_UP, 1), std::string(17, '0'));  // no longer bound
  EXPECT_EQ(step(Raw::DPAD_UP, 0), std::string(17, '0'));
  EXPECT_EQ(step(Raw::DPAD_LEFT, 1), "01000100000000000");
  EXPECT_EQ(step(Raw::DPAD_LEFT, 0), "00000000010000000");
  EXPECT_EQ(step(Raw::A, 1), "00000000000010000");
  EXPECT_EQ(step(Raw::A, 0), std::string(17, '0'));
  EXPECT_EQ(step(Raw::B, 1), "00000000000001000");
  EXPECT_EQ(step(Raw::B, 0), std::string(17, '0'));
  EXPECT_EQ(step(Raw::START, 1), "00000000000000100");
  EXPECT_EQ(step(Raw::START, 0), std::string(17, '0'));
}

TEST_F(ControlsTest, DefaultGamepadLayoutGoesWithTheNextReload) {
  make();
  auto pad = h.input.connect("Xbox 360 Controller");
  controls->addDefaultGamepad(0);
  // The list gets a second 0 because adding does not look for an id that is already there.
  EXPECT_EQ(controls->gamepadsAdded, (std::vector<int>{0, 0}));
  kit::GameInput::setFakeValue(pad, Raw::Y, 1);
  h.update();
  EXPECT_TRUE(controls->_reset->check());
  kit::GameInput::setFakeValue(pad, Raw::Y, 0);
  kit::GameInput::setFakeValue(pad, Raw::LEFT_Y, -1);  // stick up
  h.update();
  EXPECT_TRUE(controls->_upP->check());
  kit::GameInput::setFakeValue(pad, Raw::LEFT_Y, 0);
  h.update();
  answers();

  controls->loadKeyBinds();
  // The reload removes the default layout's inputs but leaves the list of ids as it was, so the
  // list does not tell which layout is active.
  EXPECT_EQ(controls->gamepadsAdded, (std::vector<int>{0, 0}));
  kit::GameInput::setFakeValue(pad, Raw::Y, 1);
  kit::GameInput::setFakeValue(pad, Raw::LEFT_Y, -1);
  h.update();
  EXPECT_EQ(answers(), std::string(17, '0'));
}

TEST_F(ControlsTest, RemovingBindingsByDevice) {
  make();
  controls->addDefaultGamepad(1);
  // An id of -1 matches every device of the kind. The comparison adds 1 or 0 to n for each input.
  auto count = [&](pxe::PxInputDevice device, int id) {
    size_t n = 0;
    for (const auto& a : controls->digitalActions)
      for (const auto& in : a->inputs) n += in->device == device && (id == -1 || in->deviceID == id);
    return n;
  };
  EXPECT_EQ(count(pxe::PxInputDevice::GAMEPAD, 1), 3u * 2 * 4 + 4);  // 4 directions x 2 buttons x 3, + 4 others
  controls->removeGamepad(1);
  EXPECT_EQ(count(pxe::PxInputDevice::GAMEPAD, 1), 0u);
  EXPECT_EQ(controls->gamepadsAdded, std::vector<int>{0});
  // Gamepad 0 is untouched: one button for each direction in its three actions, plus accept, back
  // and pause, makes 15.
  EXPECT_EQ(count(pxe::PxInputDevice::GAMEPAD, 0), 3u * 4 + 3);
  controls->removeGamepad();
  EXPECT_EQ(count(pxe::PxInputDevice::GAMEPAD, -1), 0u);
  EXPECT_EQ(controls->gamepadsAdded, std::vector<int>{0});  // -1 names no entry
  // Keyboard: 2 keys x 3 per direction, 3 + 2 + 2 + 1 for the rest.
  EXPECT_EQ(count(pxe::PxInputDevice::KEYBOARD, -1), 2u * 3 * 4 + 8);
  controls->removeKeyboard();
  EXPECT_EQ(count(pxe::PxInputDevice::KEYBOARD, -1), 0u);
}

}  // namespace
}  // namespace game::test
