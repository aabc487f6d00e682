/*
 * Checks that digital actions answer from their key, gamepad and generic bindings at the right
 * engine update. A test changes raw device state through InputHarness, calls update() so the
 * engine takes it in, then asks the action with check(), which brings its bindings up to date and
 * tests them against their triggers. The order matters: asking again within one update repeats the
 * earlier answer without visiting the bindings, so a change shows only after the next update. The
 * last test covers what a set does with the actions it holds.
 */
#include <gtest/gtest.h>

#include "InputHarness.h"
#include "pxe/input/actions/PxActionDigital.h"
#include "pxe/input/actions/PxActionInputDigitalGamepad.h"
#include "pxe/input/actions/PxActionInputDigitalKeyboard.h"
#include "pxe/input/actions/PxActionSet.h"

namespace pxe::test {
namespace {

using ID = PxGamepadInputID;
constexpr int JR = PxInputState::JUST_RELEASED, R = PxInputState::RELEASED, P = PxInputState::PRESSED,
              JP = PxInputState::JUST_PRESSED;

// A binding that answers a fixed value and counts what is asked of it.
struct ProbeInput : PxActionInput {
  bool answer;
  // Calls that reach this binding, not calls of the action's check(): the two differ when an
  // action is asked twice in one update.
  int updates = 0, checks = 0;
  explicit ProbeInput(bool answer) : PxActionInput(PxInputType::DIGITAL, PxInputDevice::OTHER, 0, P), answer(answer) {}
  void update() override { ++updates; }
  bool check(PxAction&) override {
    ++checks;
    return answer;
  }
};

TEST(PxAction, KeyBindingTriggers) {
  struct Row {
    int trigger;
    bool onJustPressed, onPressed, onJustReleased, onReleased;
  };
  // Each row lists the answers over four updates: key down, still held, key up, still up. P and R
  // also hold in the update where the change happens, so P gives true, true, false, false, while
  // JP and JR hold for one update only. 5 matches no state and never triggers.
  const Row rows[] = {{JP, true, false, false, false},
                      {P, true, true, false, false},
                      {JR, false, false, true, false},
                      {R, false, false, true, true},
                      {5, false, false, false, false}};
  for (const auto& row : rows) {
    // A new game for each row, so the key state left by one trigger can't affect the next.
    InputHarness h;
    PxActionDigital action("test");
    action.addKey(PxKey::Z, row.trigger);
    auto step = [&] {
      h.update();
      return action.check();
    };
    h.keyDown(PxKey::Z);
    EXPECT_EQ(step(), row.onJustPressed) << row.trigger;
    EXPECT_EQ(step(), row.onPressed) << row.trigger;
    h.keyUp(PxKey::Z);
    EXPECT_EQ(step(), row.onJustReleased) << row.trigger;
    EXPECT_EQ(step(), row.onReleased) << row.trigger;
  }
}

TEST(PxAction, AnyKeyBinding) {
  InputHarness h;
  PxActionDigital action;
  action.addKey(PxKey::fromString("ANY"), JP);
  h.update();
  EXPECT_FALSE(action.check());
  // F5 types no character, so the match can't depend on a character code.
  h.keyDown(PxKey::F5);
  h.update();
  EXPECT_TRUE(action.check());
}

TEST(PxAction, EveryBindingIsVisitedOncePerUpdate) {
  InputHarness h;
  int calls = 0;
  PxActionDigital action("accept", [&](PxActionDigital& a) {
    EXPECT_EQ(a.name, "accept");
    ++calls;
  });
  EXPECT_FALSE(action.check());  // no bindings
  EXPECT_EQ(calls, 0);
  auto yes = std::make_shared<ProbeInput>(true);
  auto no = std::make_shared<ProbeInput>(false);
  // The second add of the same binding is ignored, leaving two inputs. A duplicate would show up
  // below as two updates of yes in one engine update.
  action.addGenericInput(yes).addGenericInput(no).addGenericInput(yes);
  EXPECT_EQ(action.inputs.size(), 2u);
  h.update();
  EXPECT_TRUE(action.check());
  EXPECT_TRUE(action.check());
  EXPECT_TRUE(action.triggered);
  EXPECT_EQ(yes->updates, 1);
  EXPECT_EQ(no->updates, 1);  // no early exit: the false binding is still visited
  EXPECT_EQ(no->checks, 1);
  EXPECT_EQ(calls, 2);  // the callback runs on every true answer
  h.update();
  action.check();
  EXPECT_EQ(yes->updates, 2);
}

TEST(PxAction, DestroyedBindingsAreDroppedAndRemovedOnesSurvive) {
  InputHarness h;
  PxActionDigital action;
  auto a = std::make_shared<ProbeInput>(true);
  auto b = std::make_shared<ProbeInput>(false);
  action.addGenericInput(a).addGenericInput(b);
  // This binding would answer true, so the false below shows that check() drops a destroyed
  // binding before asking it.
  a->destroy();
  h.update();
  EXPECT_FALSE(action.check());
  EXPECT_EQ(a->checks, 0);
  EXPECT_EQ(action.inputs, std::vector<std::shared_ptr<PxActionInput>>{b});

  action.remove(b);
  EXPECT_TRUE(action.inputs.empty());
  EXPECT_FALSE(b->destroyed);
  action.addGenericInput(b);
  // The earlier check() used up this engine update; a new one makes the action visit b again.
  h.update();
  action.check();
  EXPECT_EQ(b->checks, 2);  // asked again after being added back
  action.remove(b, true);
  EXPECT_TRUE(b->destroyed);
  action.remove(nullptr);
}

// One key press fires a just-pressed action once, also when one platform
// frame runs several engine updates.
TEST(PxAction, SeveralUpdatesInOneFrameFireOnce) {
  auto fired = std::make_shared<int>(0);
  auto updates = std::make_shared<int>(0);
  auto action = std::make_shared<PxActionDigital>("accept");
  // A local struct can't use the test's variables, so the action and counters are handed over as
  // shared pointers, which the test still reads after the frame.
  struct ScreenState : PxState {
    std::shared_ptr<PxActionDigital> action;
    std::shared_ptr<int> fired, updates;
    void update(double elapsed) override {
      ++*updates;
      if (action->check()) ++*fired;
      if (action->check()) ++*fired;  // asking twice in one update changes nothing
      PxState::update(elapsed);
    }
  };
  InputHarness h(
      [=] {
        auto s = std::make_shared<ScreenState>();
        s->action = action;
        s->fired = fired;
        s->updates = updates;
        return s;
      },
      120, 60);
  action->addKey(PxKey::ENTER, JP);
  h.frame(0);
  h.keyDown(PxKey::ENTER);
  h.frame(30);
  ASSERT_GE(*updates, 3);  // this frame ran several updates
  // Both come from the one update in which ENTER is just pressed, as it asks twice; the later
  // updates see it as held and add 0. If the key stayed just pressed over three updates, the count
  // would be 6.
  EXPECT_EQ(*fired, 2);
}

TEST(PxAction, GamepadBindingFollowsTheFirstActiveGamepad) {
  InputHarness h;
  PxActionDigital released, justReleased, justPressed;
  released.addGamepad(ID::A, R);
  justReleased.addGamepad(ID::A, JR);
  justPressed.addGamepad(ID::A, JP);
  h.update();
  EXPECT_TRUE(released.check());  // no gamepad: released
  EXPECT_FALSE(justReleased.check());

  auto device = h.connect("Pad");
  kit::GameInput::setFakeValue(device, kit::GamepadRaw::A, 1);
  h.update();
  EXPECT_TRUE(justPressed.check());
  EXPECT_FALSE(released.check());
  EXPECT_FALSE(justReleased.check());
  h.update();
  EXPECT_FALSE(justPressed.check());
  // The gamepad leaves: the first-active binding lets go once.
  kit::GameInput::disconnectFakeDevice(device);
  // With no device left to read, the binding goes from pressed to just released, which also counts
  // as released; one update later only released holds.
  h.update();
  EXPECT_TRUE(justReleased.check());
  EXPECT_TRUE(released.check());
  h.update();
  EXPECT_FALSE(justReleased.check());
}

TEST(PxAction, GamepadBindingSelectors) {
  InputHarness h;
  // Connection order decides the slot: Pad A gets 0 and Pad B gets 1, which the selectors below
  // rely on.
  auto d0 = h.connect("Pad A");
  auto d1 = h.connect("Pad B");
  PxActionDigital slot1, slot3, all, anyUp;
  slot1.addGamepad(ID::B, P, 1);
  slot3.addGamepad(ID::B, P, 3);
  all.addGamepad(ID::B, JP, PxInputDeviceID::ALL);
  anyUp.addGamepad(ID::ANY, R, 0);

  kit::GameInput::setFakeValue(d1, kit::GamepadRaw::B, 1);
  kit::GameInput::setFakeValue(d0, kit::GamepadRaw::A, 1);
  h.update();
  EXPECT_TRUE(slot1.check());
  EXPECT_TRUE(all.check());
  EXPECT_FALSE(slot3.check());  // no such slot: keeps its (released) state
  EXPECT_TRUE(anyUp.check());   // B is up on pad 0 while A is held
  auto binding = std::static_pointer_cast<PxActionInputDigitalGamepad>(slot3.inputs[0]);
  // Sets the binding's own state by hand. As slot 3 has no gamepad to overwrite it, the answer
  // changes from false to true and stays so.
  binding->input.press();
  h.update();
  EXPECT_TRUE(slot3.check());  // still no slot 3: the binding keeps what it had
  h.update();
  EXPECT_FALSE(all.check());  // pressed, no longer just pressed
}

TEST(PxActionSet, HoldsEachActionOnce) {
  PxActionSet set("player1");
  auto accept = std::make_shared<PxActionDigital>("accept");
  auto probe = std::make_shared<ProbeInput>(true);
  accept->addGenericInput(probe);
  EXPECT_TRUE(set.add(accept));
  EXPECT_FALSE(set.add(accept));
  EXPECT_FALSE(set.add(nullptr));
  EXPECT_TRUE(set.add(std::make_shared<PxActionAnalog>("stick")));
  EXPECT_EQ(set.digitalActions.size(), 1u);
  EXPECT_EQ(set.analogActions.size(), 1u);
  // Destroying the set reaches down to the bindings: the action object lives on through the test's
  // pointer, but its inputs are destroyed and its list is emptied.
  set.destroy();
  EXPECT_TRUE(set.digitalActions.empty());
  EXPECT_TRUE(probe->destroyed);
  EXPECT_TRUE(accept->inputs.empty());
  EXPECT_EQ(toString(PxInputDevice::GAMEPAD), "PxInputDevice.GAMEPAD");
  EXPECT_EQ(toString(PxInputType::DIGITAL), "PxInputType.DIGITAL");
}

}  // namespace
}  // namespace pxe::test
