#pragma once

#include <functional>
#include <string>

namespace kit {

// Milliseconds since the kernel started this process, so that loading the
// shared libraries and the static set-up before main count too. The kernel
// keeps the start in clock ticks: the figure may be up to one tick (10 ms)
// over.
double millisecondsSinceProcessStart();

// Start-up milestones ("title shown"): the first report of a name in the
// process logs "<name> after N ms" and tells the listener; later reports of
// the same name do nothing. Start-up benchmarks read these lines.
void reportMilestone(const std::string& name);
using MilestoneListener = std::function<void(const std::string& name)>;
// Installs a listener and returns the previous one.
MilestoneListener setMilestoneListener(MilestoneListener listener);
// Forgets the names already reported (tests).
void resetMilestones();

}  // namespace kit
