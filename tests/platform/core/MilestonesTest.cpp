/*
 * Checks that a milestone is logged and passed to the listener the first time it is reported, and
 * that the process clock it is timed by does not run backwards. The fixture swaps in its own log
 * sink and listener, which append to two vectors the tests read afterwards.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Milestones.h"

namespace {

const auto testStart = std::chrono::steady_clock::now();

class Milestones : public ::testing::Test {
 protected:
  void SetUp() override {
    // Milestones already reported are remembered process-wide, so without this a name used by an
    // earlier test would stay silent here.
    kit::resetMilestones();
    oldSink = kit::setLogSink([this](kit::LogLevel, std::string_view line) { logged.emplace_back(line); });
    oldListener = kit::setMilestoneListener([this](const std::string& name) { heard.push_back(name); });
  }
  void TearDown() override {
    // Both lambdas hold this fixture's address, so they must be gone before it is destroyed.
    kit::setLogSink(oldSink);
    kit::setMilestoneListener(oldListener);
    kit::resetMilestones();
  }
  std::vector<std::string> logged, heard;
  kit::LogSink oldSink;
  kit::MilestoneListener oldListener;
};

TEST_F(Milestones, EachIsLoggedAndHeardOnceWithTheTimeSinceTheProcessStarted) {
  kit::reportMilestone("title shown");
  kit::reportMilestone("preloading done");
  kit::reportMilestone("title shown");
  EXPECT_EQ(heard, (std::vector<std::string>{"title shown", "preloading done"}));
  ASSERT_EQ(logged.size(), 2u);
  const std::regex line("title shown after ([0-9]+) ms");
  std::smatch match;
  ASSERT_TRUE(std::regex_match(logged[0], match, line)) << logged[0];
  // The process started before this file's static set-up did.
  const double sinceTestStart =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - testStart).count();
  // The 1 covers the fraction missing from the whole-number text and the moment between report and
  // reading.
  EXPECT_GE(std::stod(match[1]) + 1, sinceTestStart);
  EXPECT_TRUE(std::regex_match(logged[1], std::regex("preloading done after [0-9]+ ms"))) << logged[1];

  kit::resetMilestones();
  kit::reportMilestone("title shown");
  EXPECT_EQ(heard.size(), 3u);
}

TEST_F(Milestones, TheProcessClockNeverGoesBack) {
  double last = kit::millisecondsSinceProcessStart();
  EXPECT_GT(last, 0);
  for (int i = 0; i < 100; ++i) {
    const double now = kit::millisecondsSinceProcessStart();
    EXPECT_GE(now, last);
    last = now;
  }
}

}  // namespace
