/*
 * Checks which listeners a dispatch reaches when one of them removes, adds or stops others while
 * it runs. The listeners append to a vector captured by reference, which records both who ran and
 * in what order.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/display/EventDispatcher.h"

namespace kit {
namespace {

TEST(EventDispatcher, ListenersChangingTheListDuringDispatch) {
  EventDispatcher d;
  std::vector<std::string> calls;
  EventDispatcher::ListenerId self = 0, later = 0;
  // The closure owns state; removing itself must not free it while it runs.
  auto owned = std::make_shared<std::string>("self");
  self = d.addEventListener("go", [&, owned](Event&) {
    d.removeEventListener("go", self);
    calls.push_back(*owned);  // reads captured state after its own removal
    d.removeEventListener("go", later);
    d.addEventListener("go", [&](Event&) { calls.push_back("added"); });
  });
  later = d.addEventListener("go", [&](Event&) { calls.push_back("later"); });
  // Leaves the listener's captured copy as the string's last owner, so freeing the closure on
  // removal would leave *owned dangling.
  owned.reset();
  d.dispatchEvent("go");
  EXPECT_EQ(calls, (std::vector<std::string>{"self"}));
  calls.clear();
  d.dispatchEvent("go");
  EXPECT_EQ(calls, (std::vector<std::string>{"added"}));
}

TEST(EventDispatcher, PriorityThenOrderAndImmediateStop) {
  EventDispatcher d;
  std::vector<int> calls;
  d.addEventListener("e", [&](Event&) { calls.push_back(1); });
  d.addEventListener("e", [&](Event& e) {
    calls.push_back(2);
    e.stopImmediatePropagation();
  }, 5);
  // Same priority as the stopping listener but added after it, so the stop must keep this one from
  // running too.
  d.addEventListener("e", [&](Event&) { calls.push_back(3); }, 5);
  d.dispatchEvent("e");
  EXPECT_EQ(calls, (std::vector<int>{2}));
  EXPECT_FALSE(d.dispatchEvent("none"));
}

}  // namespace
}  // namespace kit
