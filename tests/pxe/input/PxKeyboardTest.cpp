/*
 * Feeds key events to the keyboard manager through a test harness and checks the states it
 * reports. An event changes the state of a key's input at once, and updates then move it on: just
 * pressed becomes pressed, just released becomes released. The tests therefore send their events
 * first, run an update and read the result, since one update more already shows the next state.
 * Later tests cover what cuts across this cycle, such as disabling, lost focus and state switches,
 * and the last one drives the same manager by name. The name table of the keys is checked on its
 * own, without a harness.
 */
#include <gtest/gtest.h>

#include <set>

#include "InputHarness.h"
#include "platform/display/Stage.h"
#include "pxe/input/PxStageListeners.h"
#include "pxe/input/keyboard/PxKey.h"

namespace pxe::test {
namespace {

// Both maps have the same size and every pair survives the trip both ways, so no two names share a
// code. A second name for an existing code would break the way back.
TEST(PxKey, NamesAndCodes) {
  EXPECT_EQ(PxKey::fromStringMap().size(), 94u);
  EXPECT_EQ(PxKey::toStringMap().size(), 94u);
  for (const auto& [name, code] : PxKey::fromStringMap()) {
    EXPECT_EQ(PxKey::fromString(name), code) << name;
    EXPECT_EQ(PxKey::toString(code), name) << code;
  }
  struct Case {
    const char* name;
    int code;
  };
  // Lookup ignores case but not spaces: "numpadzero" finds 96, while " A" with its leading space
  // finds nothing. An unknown name gives -1, the same answer as "NONE", so a caller can't tell the
  // two apart.
  const Case cases[] = {{"a", 65},
                        {"numpadzero", 96},
                        {"Space", 32},
                        {"Any", -2},
                        {"printscreen", 301},
                        {"PLUS", 187},
                        {"graveaccent", 192},
                        {"F12", 123},
                        {" A", -1},
                        {"A ", -1},
                        {"NONE", -1},
                        {"", -1},
                        {"SPACEBAR", -1}};
  for (const auto& c : cases) EXPECT_EQ(PxKey::fromString(c.name), c.code) << '"' << c.name << '"';
  // A code without a name gives an empty string, not an error, and -1 is such a code. ANY does
  // have a name, which is why it counts among the 94.
  EXPECT_EQ(PxKey::toString(-1), "");
  EXPECT_EQ(PxKey::toString(-2), "ANY");
  EXPECT_EQ(PxKey::toString(44), "");
}

TEST(PxKeyboard, OneInputPerKey) {
  InputHarness h;
  auto& keys = *PxG::keys;
  // One fewer than the 94 names, because ANY has a name but no input of its own.
  EXPECT_EQ(keys._keyListArray.size(), 93u);
  EXPECT_EQ(keys._keyListMap.size(), 93u);
  EXPECT_EQ(keys._keyListMap.count(PxKey::ANY), 0u);
  EXPECT_EQ(keys._keyListMap.count(PxKey::NONE), 0u);
  // The list and the map must hold the same input objects. With copies, a press recorded through
  // one would not show through the other.
  for (const auto& input : keys._keyListArray) EXPECT_EQ(keys._keyListMap.at(input->ID), input);
}

// Just pressed and just released last for one update. The wider states include them: a key that
// was just pressed also counts as pressed, and one just released also counts as released.
TEST(PxKeyboard, KeyStatesFollowEventsAndUpdates) {
  InputHarness h;
  auto& keys = *PxG::keys;
  h.keyDown(PxKey::ENTER);
  h.update();
  EXPECT_TRUE(keys.justPressed->ENTER());
  EXPECT_TRUE(keys.pressed->ENTER());
  EXPECT_FALSE(keys.released->ENTER());
  h.update();
  EXPECT_FALSE(keys.justPressed->ENTER());
  EXPECT_TRUE(keys.pressed->ENTER());
  h.keyRepeat(PxKey::ENTER);
  h.update();
  EXPECT_FALSE(keys.justPressed->ENTER());
  h.keyUp(PxKey::ENTER);
  h.update();
  EXPECT_TRUE(keys.justReleased->ENTER());
  EXPECT_TRUE(keys.released->ENTER());
  EXPECT_FALSE(keys.pressed->ENTER());
  h.update();
  EXPECT_FALSE(keys.justReleased->ENTER());
  EXPECT_TRUE(keys.released->ENTER());
}

// The system's repeats of a key are never a press: not of a held key (not
// even before the update that shows its first press), nor of a key whose
// first press a listener ahead of the keyboard kept to itself.
TEST(PxKeyboard, RepeatsAreNoPress) {
  InputHarness h;
  auto& keys = *PxG::keys;
  h.keyDown(PxKey::ENTER);
  h.keyRepeat(PxKey::ENTER);
  h.update();
  EXPECT_TRUE(keys.justPressed->ENTER()) << "a repeat hid the first press";
  h.keyRepeat(PxKey::ENTER);
  h.update();
  EXPECT_FALSE(keys.justPressed->ENTER());
  EXPECT_TRUE(keys.pressed->ENTER());
  h.keyUp(PxKey::ENTER);
  h.update();

  // Priority 1 puts this listener ahead of the keyboard. It swallows the first key down only, so
  // the repeats that follow do reach the keyboard, which has no press on record for them.
  PxStageListeners takesFirstPress;
  bool taken = false;
  takesFirstPress.add(
      kit::KeyboardEvent::KEY_DOWN,
      [&taken](kit::Event& e) {
        if (taken) return;
        taken = true;
        e.stopImmediatePropagation();
      },
      1);
  h.keyDown(PxKey::ENTER);
  h.update();
  ASSERT_TRUE(taken);
  // Several repeats are sent because a wrong press could show up late. Each must leave the key up,
  // so the keyboard has to tell a repeat from a first press by the event and not by its own record
  // of the key.
  for (int i = 0; i < 3; ++i) {
    h.keyRepeat(PxKey::ENTER);
    h.update();
    EXPECT_FALSE(keys.justPressed->ENTER()) << "repeat " << i;
    EXPECT_FALSE(keys.pressed->ENTER()) << "repeat " << i;
  }
  h.keyUp(PxKey::ENTER);
  h.update();
  EXPECT_FALSE(keys.justReleased->ENTER()) << "the key was never down for the keyboard";
}

// The release replaces the press before any update has run, so the press is lost to code that
// polls for it and only just released is seen.
TEST(PxKeyboard, PressAndReleaseWithinOneFrame) {
  InputHarness h;
  auto& keys = *PxG::keys;
  h.keyDown(PxKey::X);
  h.keyUp(PxKey::X);
  h.update();
  EXPECT_FALSE(keys.justPressed->X());
  EXPECT_FALSE(keys.pressed->X());
  EXPECT_TRUE(keys.justReleased->X());
  h.update();
  EXPECT_FALSE(keys.justReleased->X());
  EXPECT_FALSE(keys.justPressed->ANY());
}

TEST(PxKeyboard, NativeCodesAreCorrected) {
  struct Case {
    int charCode, keyCode, expected;  // -1: no key moves
  };
  // The character code and key code are looked up as a pair. Key code 69 with character 53 is
  // NUMPADFIVE, but with character 0 it moves no key at all. Pairs that need no correction keep
  // their key code: 97 with 65 stays A, which is 65.
  const Case cases[] = {
      {0, 64, PxKey::INSERT}, {53, 69, PxKey::NUMPADFIVE}, {0, 69, -1},         {47, 79, PxKey::SLASH},
      {97, 65, PxKey::A},     {0, 80, PxKey::F1},          {0, 90, PxKey::F11}, {126, 233, PxKey::GRAVEACCENT},
      {52, 222, PxKey::FOUR}, {0, 123, PxKey::F12},        {0, 999, -1},        {43, 75, PxKey::NUMPADPLUS},
  };
  InputHarness h;
  auto& keys = *PxG::keys;
  for (const auto& c : cases) {
    h.key(kit::KeyboardEvent::KEY_DOWN, c.keyCode, c.charCode);
    h.update();
    // The whole list of held keys is compared, so a case also fails if a second key goes down
    // beside the expected one.
    std::vector<int> down;
    for (const auto& input : keys.getIsDown()) down.push_back(input->ID);
    if (c.expected < 0) {
      EXPECT_TRUE(down.empty()) << c.charCode << "_" << c.keyCode;
    } else {
      EXPECT_EQ(down, std::vector<int>{c.expected}) << c.charCode << "_" << c.keyCode;
    }
    // The release carries the same pair as the press, so it is corrected to the same key.
    // Otherwise the key would stay down and spoil the next case.
    h.key(kit::KeyboardEvent::KEY_UP, c.keyCode, c.charCode);
    h.update();
    EXPECT_TRUE(keys.getIsDown().empty());
  }
}

TEST(PxKeyboard, AnyNoneAndArrays) {
  InputHarness h;
  auto& keys = *PxG::keys;
  h.update();
  // With no key down, NONE counts as pressed and ANY as released. NONE is the opposite of ANY, so
  // its released state is false here.
  EXPECT_TRUE(keys.pressed->NONE());
  EXPECT_TRUE(keys.released->ANY());
  EXPECT_FALSE(keys.released->NONE());
  // Odd status numbers and an unknown key code are answered with false, not with an error.
  EXPECT_FALSE(keys.checkStatus(PxKey::ANY, 5));
  EXPECT_FALSE(keys.checkStatus(PxKey::NONE, -3));
  EXPECT_FALSE(keys.checkStatus(7, PxInputState::RELEASED));  // no such key

  h.keyDown(PxKey::W);
  h.keyDown(PxKey::D);
  h.update();
  EXPECT_TRUE(keys.checkStatus(PxKey::ANY, PxInputState::JUST_PRESSED));
  EXPECT_FALSE(keys.pressed->NONE());
  // One matching key is enough: S is up, but D was just pressed. A code without an input, such as
  // 7, is passed over, and an empty list matches nothing.
  EXPECT_TRUE(keys.checkKeyArrayState({PxKey::S, PxKey::D}, PxInputState::JUST_PRESSED));
  EXPECT_FALSE(keys.checkKeyArrayState({PxKey::S, 7}, PxInputState::PRESSED));
  EXPECT_FALSE(keys.checkKeyArrayState({}, PxInputState::PRESSED));
  EXPECT_TRUE(keys.checkKeyArrayState({PxKey::ANY}, PxInputState::PRESSED));
  // Both keys, in the keyboard's own key order (the table's: A..Z first).
  auto down = keys.getIsDown();
  ASSERT_EQ(down.size(), 2u);
  // W went down first, yet D is listed first, so the order says nothing about which key was
  // pressed earlier.
  EXPECT_EQ(down[0]->ID, PxKey::D);
  EXPECT_EQ(down[1]->ID, PxKey::W);
}

TEST(PxKeyboard, DisabledKeyboardIgnoresEventsButStillAdvances) {
  InputHarness h;
  auto& keys = *PxG::keys;
  h.keyDown(PxKey::Q);
  // Q went down before this and is kept, while E comes after it and is dropped. Updates go on, so
  // Q still moves from just pressed to pressed and is not stuck in the first state.
  keys.enabled = false;
  h.keyDown(PxKey::E);
  h.update();
  EXPECT_TRUE(keys.justPressed->Q());
  EXPECT_FALSE(keys.pressed->E());
  h.update();
  EXPECT_FALSE(keys.justPressed->Q());
  EXPECT_TRUE(keys.pressed->Q());
}

TEST(PxKeyboard, PreventDefaultKeysStopLaterListeners) {
  InputHarness h;
  int seen = 0;
  // Priority -1 places this counter behind the keyboard, so it counts only the events that the
  // keyboard lets through.
  h.stage->addEventListener(
      kit::KeyboardEvent::KEY_DOWN, [&](kit::Event&) { ++seen; }, -1);
  h.keyDown(PxKey::TAB);
  EXPECT_EQ(seen, 1);
  PxG::keys->preventDefaultKeys.push_back(PxKey::TAB);
  PxG::keys->enabled = false;  // the stop happens even while disabled
  h.keyDown(PxKey::TAB);
  EXPECT_EQ(seen, 1);
}

// A held key reads just released in the first update of the next state, and
// stays pressed when the front end keeps input across switches.
TEST(PxKeyboard, StateSwitchResetsKeys) {
  for (bool resetOnSwitch : {true, false}) {
    InputHarness h;
    PxG::inputs->resetOnStateSwitch = resetOnSwitch;
    h.keyDown(PxKey::SPACE);
    h.update();
    // A second update takes SPACE past just pressed, so that the state compared below is plain
    // PRESSED when the switch leaves the keys alone.
    h.update();
    ASSERT_TRUE(PxG::keys->pressed->SPACE());
    // 99 marks that nothing is recorded yet. Only the first update of the next state is kept, and
    // if that state never ran, the 99 would fail the check below.
    int seenState = 99;
    std::vector<std::string> log;
    auto next = std::make_shared<LogState>(&log, "next");
    next->onUpdate = [&](LogState&) {
      if (seenState == 99) seenState = PxG::keys->_keyListMap.at(PxKey::SPACE)->current;
    };
    PxG::switchState(next);
    h.update();
    EXPECT_EQ(seenState, resetOnSwitch ? PxInputState::JUST_RELEASED : PxInputState::PRESSED) << resetOnSwitch;
  }
}

TEST(PxKeyboard, FocusLossReleasesKeys) {
  InputHarness h;
  h.keyDown(PxKey::LEFT);
  h.update();
  // No key up is sent, so the release has to come from the change of focus itself. It still passes
  // through just released, and code that waits for a release gets to see it.
  h.stage->dispatchEvent(kit::Event::DEACTIVATE);
  h.stage->dispatchEvent(kit::Event::ACTIVATE);
  h.update();
  EXPECT_TRUE(PxG::keys->justReleased->LEFT());
  h.update();
  EXPECT_TRUE(PxG::keys->released->LEFT());
  EXPECT_FALSE(PxG::keys->justReleased->LEFT());
}

}  // namespace
}  // namespace pxe::test

namespace pxe::test {
namespace {

// Wraps each argument in a kit::Value, because callMethod takes its arguments as one list. A
// ValueArray passed here stays a single argument and is not spread out.
template <class... A>
std::vector<kit::Value> args(A... a) {
  return {kit::Value(a)...};
}

// What scripts and the debugger reach by name: every field and method of the
// key manager, of its key lists and of a key's input.
TEST(PxKeyboard, ReachableByName) {
  InputHarness h;
  // Held as a plain kit::Object, so the calls below can go only through names and not through the
  // class's own methods.
  auto keys = std::static_pointer_cast<kit::Object>(PxG::keys);
  const struct {
    std::shared_ptr<kit::Object> object;
    std::vector<std::string> properties, methods;
  } owners[] = {
      {keys,
       {"enabled", "preventDefaultKeys", "pressed", "justPressed", "released", "justReleased", "_keyListArray",
        "_keyListMap"},
       {"reset", "update", "destroy", "onKeyUp", "onKeyDown", "onFocus", "onFocusLost", "getIsDown", "checkStatus",
        "resolveKeyCode", "checkKeyArrayState", "handlePreventDefaultKeys"}},
      {PxG::keys->justPressed, {"ANY", "NONE", "status", "keyManager"}, {"get_ANY", "get_NONE"}},
      {PxG::keys->_keyListArray.front(),
       {"ID", "current", "last", "justReleased", "pressed", "justPressed"},
       {"press", "release", "update", "reset", "hasState"}},
  };
  for (const auto& o : owners) {
    for (const auto& p : o.properties) EXPECT_TRUE(o.object->hasProperty(p)) << o.object->classInfo().name() << "." << p;
    for (const auto& m : o.methods)
      EXPECT_TRUE(o.object->classInfo().findMethod(m)) << o.object->classInfo().name() << "." << m << "()";
  }

  // And they work by name as they do directly.
  const kit::Value enter = kit::Value(kit::ValueMap{{"keyCode", kit::Value(PxKey::ENTER)}});
  // The event is a bare map with nothing but a keyCode, and the handler must accept it in place of
  // a real keyboard event. No update is needed before the checks, as the handler sets the state
  // itself.
  keys->callMethod("onKeyDown", args(enter));
  EXPECT_TRUE(keys->callMethod("checkStatus", args(PxKey::ENTER, PxInputState::JUST_PRESSED)).asBool());
  auto justPressed = keys->getProperty("justPressed").asObject();
  ASSERT_TRUE(justPressed);
  EXPECT_TRUE(justPressed->getProperty("ANY").asBool());
  EXPECT_EQ(justPressed->getProperty("keyManager").asObject(), keys);
  EXPECT_TRUE(keys->callMethod("checkKeyArrayState", args(kit::ValueArray{65, PxKey::ENTER}, PxInputState::JUST_PRESSED)).asBool());
  auto down = keys->callMethod("getIsDown").asArray();
  ASSERT_TRUE(down);
  ASSERT_EQ(down->size(), 1u);
  EXPECT_EQ((*down)[0].asObject()->getProperty("ID").asInt(), PxKey::ENTER);
  // By name the map is keyed by the code written as text, and it leads to the same input object as
  // the list of held keys.
  EXPECT_EQ(keys->getProperty("_keyListMap").get(std::to_string(PxKey::ENTER)), (*down)[0]);
  EXPECT_EQ(keys->getProperty("_keyListArray").asArray()->size(), 93u);

  // The answer is false while the list of keys is empty, and turns true once ENTER has been put
  // into it by name. The check in between shows that the script array arrives as plain integers.
  EXPECT_FALSE(keys->callMethod("handlePreventDefaultKeys", args(PxKey::ENTER, enter)).asBool());
  keys->setProperty("preventDefaultKeys", kit::Value(kit::ValueArray{PxKey::ENTER}));
  EXPECT_EQ(PxG::keys->preventDefaultKeys, std::vector<int>{PxKey::ENTER});
  EXPECT_TRUE(keys->callMethod("handlePreventDefaultKeys", args(PxKey::ENTER, enter)).asBool());
  // ENTER is still in preventDefaultKeys here, and its release is recorded all the same: the list
  // holds keys back from later listeners, not from the keyboard.
  keys->callMethod("onKeyUp", args(enter));
  EXPECT_TRUE(PxG::keys->justReleased->ENTER());
  PxG::keys->preventDefaultKeys.clear();
}

}  // namespace
}  // namespace pxe::test
