#include <gtest/gtest.h>

#include <string>

#include "pxe/input/PxInput.h"

namespace pxe::test {
namespace {

constexpr int JR = PxInputState::JUST_RELEASED;
constexpr int R = PxInputState::RELEASED;
constexpr int P = PxInputState::PRESSED;
constexpr int JP = PxInputState::JUST_PRESSED;

// Events (p press, r release, x reset) and frames (u update) from a fresh
// input, and the state they leave.
struct Sequence {
  std::string steps;
  int current;
  int last;
};

void run(PxInput& input, const std::string& steps) {
  for (char c : steps) {
    if (c == 'p') input.press();
    if (c == 'r') input.release();
    if (c == 'u') input.update();
    if (c == 'x') input.reset();
  }
}

TEST(PxInput, StateTransitions) {
  const Sequence table[] = {
      {"", R, R},       {"p", JP, R},  // down: just pressed for the coming frame
      {"pu", JP, JP},                  // the frame after the event reads just pressed
      {"puu", P, P},                   // the next one reads pressed
      {"pp", P, JP},                   // a repeat before the first frame hides the just-press
      {"puup", P, P},                  // repeats while held change nothing
      {"pr", JR, JP},                  // a tap shorter than a frame
      {"pru", JR, JR},                 // ... is seen only as just released
      {"pruu", R, R},   {"puur", JR, P},   {"puuru", JR, JR},
      {"puuruu", R, R}, {"puurp", JP, JR},  // down again in the frame after a release
      {"puurr", R, JR}, {"r", R, R},        // up while up
      {"ru", R, R},     {"puux", R, R},    {"prx", R, R},
  };
  for (const auto& c : table) {
    PxInput input(7);
    run(input, c.steps);
    EXPECT_EQ(input.current, c.current) << "steps '" << c.steps << "'";
    EXPECT_EQ(input.last, c.last) << "steps '" << c.steps << "'";
  }
}

TEST(PxInput, HasStateMatchesWideStates) {
  struct Row {
    int current;
    bool justReleased, released, pressed, justPressed;
  };
  const Row rows[] = {
      {JR, true, true, false, false},
      {R, false, true, false, false},
      {P, false, false, true, false},
      {JP, false, false, true, true},
  };
  for (const auto& row : rows) {
    PxInput input(1);
    input.current = row.current;
    EXPECT_EQ(input.hasState(JR), row.justReleased) << row.current;
    EXPECT_EQ(input.hasState(R), row.released) << row.current;
    EXPECT_EQ(input.hasState(P), row.pressed) << row.current;
    EXPECT_EQ(input.hasState(JP), row.justPressed) << row.current;
    EXPECT_FALSE(input.hasState(3));
    EXPECT_FALSE(input.hasState(-2));
    EXPECT_EQ(input.justReleased(), row.current == JR);
    EXPECT_EQ(input.pressed(), row.pressed);
    EXPECT_EQ(input.justPressed(), row.justPressed);
  }
}

TEST(PxInput, TapIsNeverSeenJustPressed) {
  PxInput input(1);
  input.press();
  input.release();
  bool sawJustPressed = false, sawJustReleased = false;
  for (int frame = 0; frame < 3; ++frame) {
    input.update();
    sawJustPressed |= input.justPressed();
    sawJustReleased |= input.justReleased();
  }
  EXPECT_FALSE(sawJustPressed);
  EXPECT_TRUE(sawJustReleased);
  EXPECT_TRUE(input.hasState(R));
}

}  // namespace
}  // namespace pxe::test
