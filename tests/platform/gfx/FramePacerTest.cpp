#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/gfx/FramePacer.h"

namespace {

using kit::FramePacer;
using Wait = FramePacer::Wait;

// Fences numbered as they are placed, with what each wait or look on them
// answers taken from a script: a driver whose stalls are made up.
class ScriptedFences final : public FramePacer::Fences {
 public:
  // What the waits answer, in order; a wait past the script finds its
  // fence done.
  std::deque<Wait> answers;
  std::vector<std::string> calls;  // "wait 3", "look 3"
  std::set<uintptr_t> live;

  FramePacer::Fence place() override {
    ++placed_;
    live.insert(placed_);
    return reinterpret_cast<FramePacer::Fence>(placed_);
  }
  Wait wait(FramePacer::Fence fence, bool look) override {
    const auto n = reinterpret_cast<uintptr_t>(fence);
    EXPECT_TRUE(live.count(n)) << "waits on fence " << n << ", which was dropped or never placed";
    calls.push_back((look ? "look " : "wait ") + std::to_string(n));
    if (answers.empty()) return Wait::Done;
    const Wait answer = answers.front();
    answers.pop_front();
    return answer;
  }
  void drop(FramePacer::Fence fence) override {
    EXPECT_EQ(live.erase(reinterpret_cast<uintptr_t>(fence)), 1u) << "a fence dropped twice, or never placed";
  }

 private:
  uintptr_t placed_ = 0;
};

struct LogLines {
  std::vector<std::string> lines;
  kit::LogSink old = kit::setLogSink([this](kit::LogLevel, std::string_view m) { lines.emplace_back(m); });
  ~LogLines() { kit::setLogSink(old); }
};

// Each frame waits for the fence of the frame before it; a wait that does
// not end in the bound stops the waits, and only looks at that fence follow
// until it has come, when the waits resume. A look the driver fails keeps
// the pacer looking, at a newer fence.
TEST(FramePacer, StopsWaitingAfterAStallAndWaitsAgainOnceAFrameFinishes) {
  struct Case {
    const char* what;
    std::vector<Wait> answers;
    std::vector<std::string> calls;  // over six frames
    bool pacedAtEnd;
    std::vector<std::string> lineStarts;
  };
  const std::string stalled = "the graphics driver has not finished a frame in 5 s";
  const std::string resumed = "the graphics driver finishes frames again";
  const Case cases[] = {
      {"a driver that keeps up", {}, {"wait 1", "wait 2", "wait 3", "wait 4", "wait 5"}, true, {}},
      {"one stall, over at the next look",
       {Wait::TimedOut, Wait::Done},
       {"wait 1", "look 1", "wait 3", "wait 4", "wait 5"},
       true,
       {stalled, resumed}},
      {"a stall that lasts three looks",
       {Wait::TimedOut, Wait::TimedOut, Wait::TimedOut, Wait::Done},
       {"wait 1", "look 1", "look 1", "look 1", "wait 5"},
       true,
       {stalled, resumed}},
      {"a lost device: never again",
       {Wait::TimedOut, Wait::TimedOut, Wait::TimedOut, Wait::TimedOut, Wait::TimedOut},
       {"wait 1", "look 1", "look 1", "look 1", "look 1"},
       false,
       {stalled}},
      {"a failed wait stops the waits as a stall does",
       {Wait::Failed, Wait::Done},
       {"wait 1", "look 1", "wait 3", "wait 4", "wait 5"},
       true,
       {stalled, resumed}},
      {"a failed look moves on to a newer fence",
       {Wait::TimedOut, Wait::Failed, Wait::Done},
       {"wait 1", "look 1", "look 2", "wait 4", "wait 5"},
       true,
       {stalled, resumed}},
      {"two stalls, each reported",
       {Wait::TimedOut, Wait::Done, Wait::TimedOut, Wait::Done},
       {"wait 1", "look 1", "wait 3", "look 3", "wait 5"},
       true,
       {stalled, resumed, stalled, resumed}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LogLines log;
    ScriptedFences fences;
    fences.answers.assign(c.answers.begin(), c.answers.end());
    FramePacer pacer;
    for (int frame = 0; frame < 6; ++frame) pacer.endFrame(fences);
    EXPECT_EQ(fences.calls, c.calls);
    EXPECT_EQ(pacer.paced(), c.pacedAtEnd);
    ASSERT_EQ(log.lines.size(), c.lineStarts.size());
    for (size_t i = 0; i < log.lines.size(); ++i) EXPECT_EQ(log.lines[i].rfind(c.lineStarts[i], 0), 0u) << log.lines[i];
    // Only the last frame's fence, and a probe, are left; release drops them.
    EXPECT_LE(fences.live.size(), c.pacedAtEnd ? 1u : 2u);
    pacer.release(fences);
    EXPECT_TRUE(fences.live.empty());
  }
}

}  // namespace
