/*
 * Drives a frame counter with hand-dispatched frame events and a settable clock, so the expected
 * rates don't depend on real time.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/Timer.h"
#include "platform/display/Stage.h"
#include "platform/text/FPS.h"

namespace {

struct Clock {
  int32_t now = 0;
  // The source captures this object's address, so the destructor must replace it before `now` goes
  // away.
  Clock() {
    kit::setTimerSource([this] { return now; });
  }
  ~Clock() { kit::setTimerSource(nullptr); }
};

}  // namespace

TEST(FPS, CountsTheFramesOfTheLastSecondWhileOnAStage) {
  Clock clock;
  auto stage = std::make_shared<kit::Stage>();
  auto counter = std::make_shared<kit::FPS>(10, 3, 0xFFFFFF);
  EXPECT_EQ(counter->x, 10);
  EXPECT_EQ(counter->y, 3);
  EXPECT_EQ(counter->textColor(), 0xFFFFFFu);

  // Not on a stage: frames are not counted.
  stage->dispatchEvent(kit::Event::ENTER_FRAME);
  EXPECT_EQ(counter->currentFPS(), 0);

  stage->addChild(counter);
  for (int i = 0; i < 30; ++i) {
    clock.now += 20;  // 50 frames per second
    stage->dispatchEvent(kit::Event::ENTER_FRAME);
  }
  // 30 frames span only 600 ms, and the count isn't scaled up to a full second.
  EXPECT_EQ(counter->currentFPS(), 30);
  for (int i = 0; i < 60; ++i) {
    clock.now += 20;
    stage->dispatchEvent(kit::Event::ENTER_FRAME);
  }
  // Another 1200 ms pushes the first 30 frames out; 1000 / 20 leaves 50.
  EXPECT_EQ(counter->currentFPS(), 50);
  EXPECT_EQ(counter->text(), "FPS: 50");

  stage->removeChild(counter);
  clock.now += 5000;
  stage->dispatchEvent(kit::Event::ENTER_FRAME);
  // Off the stage, the last count stays, even five seconds later.
  EXPECT_EQ(counter->currentFPS(), 50);
}

TEST(FPS, TextColourKeepsOnlyRedGreenBlue) {
  auto counter = std::make_shared<kit::FPS>();
  counter->set_textColor(0xFFFF0000);
  EXPECT_EQ(counter->textColor(), 0xFF0000u);
  EXPECT_EQ(counter->getTextFormat().color, std::optional<uint32_t>(0xFF0000u));
}
