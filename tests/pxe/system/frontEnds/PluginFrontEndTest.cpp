/*
 * Checks how PxG::plugins accepts plug-ins and runs them: at most one per simple class name,
 * updates and draws gated by the plug-in's flags, and additions made during an update. Probes
 * write their name and the call into a log owned by the test, so one comparison of the log shows
 * both which calls came and in what order. The probe classes are bound to chosen class names,
 * because it is the bound name and not the C++ type that decides what counts as a duplicate.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pxe/GameHarness.h"
#include "pxe/system/frontEnds/PluginFrontEnd.h"
#include "pxe/tweens/PxTween.h"
#include "pxe/util/PxTimer.h"

namespace pxe::test {
namespace {

// Plug-ins that write their updates and draws into a shared log.
struct Probe : PxBasic {
  // Null until probe() or the test sets it; update and draw follow it unchecked, so it must be set
  // before the plug-in runs.
  std::vector<std::string>* log = nullptr;
  std::string name;
  void update(double) override { log->push_back(name + ".update"); }
  void draw() override { log->push_back(name + ".draw"); }
};
// Two classes of one simple name in different packages, and one of another.
struct ProbeHere : Probe {
  KIT_CLASS(ProbeHere)
};
struct ProbeThere : Probe {
  KIT_CLASS(ProbeThere)
};
struct OtherProbe : Probe {
  KIT_CLASS(OtherProbe)
};
// The simple name is the part after the last dot: ProbeHere and ProbeThere both end in Probe and
// collide, while OtherProbe shares the package of the first but not its name.
KIT_BIND(ProbeHere, PxBasic, "test.here.Probe") {}
KIT_BIND(ProbeThere, PxBasic, "test.there.Probe") {}
KIT_BIND(OtherProbe, PxBasic, "test.here.OtherProbe") {}

template <class T>
std::shared_ptr<T> probe(std::vector<std::string>& log, const std::string& name) {
  auto p = std::make_shared<T>();
  p->log = &log;
  p->name = name;
  return p;
}

TEST(PluginFrontEnd, OnePlugInPerSimpleClassName) {
  GameHarness h;
  auto& list = PxG::plugins->list;
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0], PxTimer::globalManager);
  EXPECT_EQ(list[1], PxTween::globalManager);

  std::vector<std::string> log;
  auto second = std::make_shared<PxTweenManager>();
  // The return value does not tell whether a plug-in was taken, since a refused one comes back
  // just like an accepted one. The list's size tells.
  EXPECT_EQ(PxG::plugins->add(second), second) << "the refused plug-in comes back";
  EXPECT_EQ(list.size(), 2u);
  EXPECT_TRUE(second->exists()) << "and is left alone";

  auto here = probe<ProbeHere>(log, "here");
  EXPECT_EQ(PxG::plugins->add(here), here);
  auto there = probe<ProbeThere>(log, "there");
  EXPECT_EQ(PxG::plugins->add(there), there);
  auto other = probe<OtherProbe>(log, "other");
  PxG::plugins->add(other);
  EXPECT_EQ(list, (std::vector<std::shared_ptr<PxBasic>>{PxTimer::globalManager, PxTween::globalManager, here, other}))
      << "same simple name, other package: a duplicate";
}

// The first three flags are set on the plug-in; the last two say what one frame should then log.
struct GateCase {
  bool exists, active, visible;
  bool updated, drawn;
};

// Clearing exists stops both calls, clearing active stops just the update and clearing visible
// just the draw. For example, {true, false, true} leaves "p.draw" alone in the log.
TEST(PluginFrontEnd, UpdatedWhenActiveAndDrawnWhenVisible) {
  const GateCase cases[] = {
      {true, true, true, true, true},    {true, false, true, false, true}, {true, true, false, true, false},
      {false, true, true, false, false}, {true, false, false, false, false},
  };
  for (const auto& c : cases) {
    GameHarness h;
    h.frame(0);
    std::vector<std::string> log;
    auto p = probe<ProbeHere>(log, "p");
    p->set_exists(c.exists);
    p->set_active(c.active);
    p->set_visible(c.visible);
    PxG::plugins->add(p);
    // One frame of this length brings one update and one draw, with the update first, which is the
    // order the expected list is built in.
    h.frame(9);
    std::vector<std::string> expected;
    if (c.updated) expected.push_back("p.update");
    if (c.drawn) expected.push_back("p.draw");
    EXPECT_EQ(log, expected) << c.exists << c.active << c.visible;
  }
}

// A plug-in added during the update pass is updated in the same pass.
TEST(PluginFrontEnd, APlugInAddedWhileUpdatingRunsInTheSamePass) {
  GameHarness h;
  h.frame(0);
  std::vector<std::string> log;
  struct Adding : ProbeHere {
    std::shared_ptr<OtherProbe> next;
    void update(double e) override {
      ProbeHere::update(e);
      // The exchange empties next before the add, so later updates add nothing more.
      if (next) PxG::plugins->add(std::exchange(next, nullptr));
    }
  };
  auto first = std::make_shared<Adding>();
  first->log = &log;
  first->name = "first";
  // Both plug-ins are hidden to keep draw entries out of the log, which then shows the update
  // order alone.
  first->set_visible(false);
  first->next = probe<OtherProbe>(log, "added");
  first->next->set_visible(false);
  PxG::plugins->add(first);
  h.frame(9);
  EXPECT_EQ(log, (std::vector<std::string>{"first.update", "added.update"}));
}

}  // namespace
}  // namespace pxe::test
