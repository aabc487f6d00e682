#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "pxe/util/PxSignal.h"

using pxe::PxListener;
using pxe::PxSignal0;
using pxe::PxSignal1;
using pxe::PxSignal2;

namespace {

// Owners register their methods and remove them with a fresh binding, as the
// timer and tween managers do.
struct Owner {
  std::vector<std::string>* log;
  std::string name;
  void onSignal() { log->push_back(name); }
  void other() { log->push_back(name + "-other"); }
};

struct Base {
  virtual ~Base() = default;
  virtual void hit() { ++hits; }
  int hits = 0;
};
struct Mixin {
  virtual ~Mixin() = default;
  int pad = 0;
};
struct Derived : Mixin, Base {
  void hit() override { hits += 10; }
};

TEST(PxSignal, BoundMethodsEqualEveryLaterBindingOfTheSameMethodAndObject) {
  std::vector<std::string> log;
  Owner a{&log, "a"}, b{&log, "b"};
  PxSignal0 s;
  s.add(&a, &Owner::onSignal);
  s.add(&a, &Owner::onSignal);  // same binding: still one handler
  s.add(&b, &Owner::onSignal);
  s.add(&a, &Owner::other);
  EXPECT_EQ(s.handlers().size(), 3u);
  s.dispatch();
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "a-other"}));

  s.remove(&a, &Owner::onSignal);
  EXPECT_FALSE(s.has(&a, &Owner::onSignal));
  EXPECT_TRUE(s.has(&b, &Owner::onSignal));
  EXPECT_TRUE(s.has(&a, &Owner::other));

  // Bindings through a base pointer and a derived pointer agree, virtual or not.
  Derived d;
  PxSignal0 v;
  v.add(PxListener<>::bind(static_cast<Base*>(&d), &Base::hit));
  v.add(PxListener<>::bind(&d, &Base::hit));
  EXPECT_EQ(v.handlers().size(), 1u);
  v.dispatch();
  EXPECT_EQ(d.hits, 10);
  v.remove(&d, &Base::hit);
  EXPECT_EQ(v.numListeners(), 0u);
}

TEST(PxSignal, LambdasAreEqualOnlyToThemselvesAndTheirCopies) {
  PxSignal1<int> s;
  int sum = 0;
  auto first = s.add([&](int v) { sum += v; });
  auto second = s.add([&](int v) { sum += 100 * v; });
  EXPECT_FALSE(first == second);
  auto copy = first;
  EXPECT_TRUE(copy == first);
  s.dispatch(2);
  EXPECT_EQ(sum, 202);
  s.remove(copy);
  s.dispatch(1);
  EXPECT_EQ(sum, 302);

  // Null listeners are ignored everywhere.
  s.add(nullptr);
  s.add(std::function<void(int)>());
  s.remove(nullptr);
  EXPECT_FALSE(s.has(nullptr));
  EXPECT_EQ(s.numListeners(), 1u);
}

TEST(PxSignal, TwoArgumentsReachEveryListenerInOrder) {
  PxSignal2<int, std::string> s;
  std::vector<std::string> seen;
  s.add([&](int w, std::string h) { seen.push_back(std::to_string(w) + "x" + h); });
  s.add([&](int w, const std::string& h) { seen.push_back(h + "/" + std::to_string(w)); });
  s.dispatch(1280, "720");
  EXPECT_EQ(seen, (std::vector<std::string>{"1280x720", "720/1280"}));
}

// Re-entrancy scenarios: what each listener does during a dispatch, who is
// called in that dispatch and who is registered after it.
TEST(PxSignal, ChangesDuringADispatch) {
  struct Case {
    const char* name;
    std::function<void(PxSignal0&, std::vector<PxListener<>>&)> duringFirst;
    std::vector<std::string> calledFirstDispatch;
    std::vector<std::string> calledSecondDispatch;
  };
  std::vector<std::string> log;
  auto make = [&](const std::string& n) { return PxListener<>([&log, n] { log.push_back(n); }); };

  const std::vector<Case> cases = {
      {"self-removal does not skip the next listener",
       [](PxSignal0& s, std::vector<PxListener<>>& l) { s.remove(l[0]); }, {"A", "B", "C"}, {"B", "C"}},
      {"a later listener removed is still called this time",
       [](PxSignal0& s, std::vector<PxListener<>>& l) { s.remove(l[2]); }, {"A", "B", "C"}, {"A", "B"}},
      {"a listener added is called in the same dispatch",
       [&](PxSignal0& s, std::vector<PxListener<>>& l) {
         if (l.size() == 3) l.push_back(s.add(make("D")));
       },
       {"A", "B", "C", "D"}, {"A", "B", "C", "D"}},
      {"removed then added again stays registered in its place",
       [](PxSignal0& s, std::vector<PxListener<>>& l) {
         s.remove(l[1]);
         s.add(l[1]);
       },
       {"A", "B", "C"}, {"A", "B", "C"}},
      {"removeAll waits for the end of the dispatch",
       [](PxSignal0& s, std::vector<PxListener<>>&) { s.removeAll(); }, {"A", "B", "C"}, {}},
      {"destroy stops the dispatch at once",
       [](PxSignal0& s, std::vector<PxListener<>>&) { s.destroy(); }, {"A"}, {}},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PxSignal0 s;
    std::vector<PxListener<>> l;
    bool once = true;
    l.push_back(make("A"));
    l.push_back(make("B"));
    l.push_back(make("C"));
    s.add([&] {
      log.push_back("A");
      if (once) {
        once = false;
        c.duringFirst(s, l);
      }
    });
    // The first entry stands for the wrapper above in removals.
    l[0] = s.handlers()[0]->listener;
    s.add(l[1]);
    s.add(l[2]);
    log.clear();
    s.dispatch();
    EXPECT_EQ(log, c.calledFirstDispatch);
    EXPECT_FALSE(s.dispatching());
    log.clear();
    s.dispatch();
    EXPECT_EQ(log, c.calledSecondDispatch);
  }
}

TEST(PxSignal, OnceListenersAreCalledInOneDispatchOnly) {
  PxSignal0 s;
  int onceCalls = 0, always = 0;
  auto once = s.addOnce([&] { ++onceCalls; });
  s.add([&] { ++always; });
  EXPECT_TRUE(s.has(once));
  s.dispatch();
  s.dispatch();
  EXPECT_EQ(onceCalls, 1);
  EXPECT_EQ(always, 2);
  EXPECT_FALSE(s.has(once));

  // A once listener that dispatches its own signal again is not called again.
  PxSignal0 r;
  int calls = 0;
  r.addOnce([&] {
    ++calls;
    r.dispatch();
  });
  r.dispatch();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(r.numListeners(), 0u);
}

TEST(PxSignal, AddOnceThenAddTheSameListenerIsRefused) {
  PxSignal0 s;
  auto l = s.addOnce([] {});
  try {
    s.add(l);
    FAIL() << "expected an error";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(),
                 "You cannot addOnce() then add() the same listener without removing the relationship first.");
  }
  ASSERT_EQ(s.handlers().size(), 1u);
  EXPECT_TRUE(s.handlers()[0]->dispatchOnce);
  s.addOnce(l);  // the same setting again changes nothing
  EXPECT_EQ(s.handlers().size(), 1u);
  s.remove(l);
  s.add(l);  // after removal the relationship may change
  EXPECT_FALSE(s.handlers()[0]->dispatchOnce);
}

TEST(PxSignal, AThrowingListenerLeavesTheSignalUsable) {
  PxSignal0 s;
  std::vector<std::string> log;
  PxListener<> b([&] { log.push_back("B"); });
  s.add([&] {
    log.push_back("A");
    s.remove(b);  // queued while dispatching
  });
  auto thrower = s.add([&] {
    log.push_back("T");
    throw std::runtime_error("listener failed");
  });
  s.add(b);
  EXPECT_THROW(s.dispatch(), std::runtime_error);
  EXPECT_EQ(log, (std::vector<std::string>{"A", "T"}));
  EXPECT_FALSE(s.dispatching());
  EXPECT_FALSE(s.has(b));  // the queued removal took effect

  // Removals are immediate again and later dispatches run normally.
  s.remove(thrower);
  log.clear();
  s.dispatch();
  EXPECT_EQ(log, (std::vector<std::string>{"A"}));
}

TEST(PxSignal, NestedDispatchKeepsRemovalsUntilTheOutermostEnds) {
  PxSignal0 s;
  std::vector<std::string> log;
  int depth = 0;
  PxListener<> a([&] {
    log.push_back("A");
    if (depth++ == 0) {
      s.remove(a);
      s.dispatch();  // the inner dispatch must not drop A from under the outer loop
    }
  });
  s.add(a);
  s.add([&] { log.push_back("B"); });
  s.add([&] { log.push_back("C"); });
  s.dispatch();
  // Inner: A B C; outer then goes on with B and C: nobody is skipped.
  EXPECT_EQ(log, (std::vector<std::string>{"A", "A", "B", "C", "B", "C"}));
  EXPECT_FALSE(s.has(a));
  log.clear();
  s.dispatch();
  EXPECT_EQ(log, (std::vector<std::string>{"B", "C"}));
}

TEST(PxSignal, AListenerMayDropItselfWhileItRuns) {
  // The signal holds the only reference to the lambda and its captures.
  PxSignal0 s;
  auto alive = std::make_shared<int>(7);
  std::weak_ptr<int> watch = alive;
  int seen = 0;
  s.add([&s, alive = std::move(alive), &seen] {
    s.destroy();
    seen = *alive;  // captures are still valid after the signal let go
  });
  s.dispatch();
  EXPECT_EQ(seen, 7);
  EXPECT_TRUE(watch.expired());
  s.add([&] { ++seen; });  // still usable after destroy
  s.dispatch();
  EXPECT_EQ(seen, 8);
}

}  // namespace
