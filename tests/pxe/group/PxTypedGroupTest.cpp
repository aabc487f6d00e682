#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <utility>

#include "EndingMember.h"
#include "pxe/PxCamera.h"
#include "pxe/PxG.h"
#include "pxe/group/PxTypedGroup.h"

namespace pxe {
namespace {

struct Probe : PxBasic {
  KIT_CLASS(Probe)
  int updates = 0, draws = 0, destroys = 0;
  std::vector<std::string>* log = nullptr;
  std::string tag;
  void update(double) override { ++updates; }
  void draw() override {
    ++draws;
    if (log) log->push_back(tag);
  }
  void destroy() override {
    ++destroys;
    PxBasic::destroy();
  }
};
struct DerivedProbe : Probe {
  KIT_CLASS(DerivedProbe)
};
KIT_BIND(Probe, PxBasic, "test.Probe") {}
KIT_BIND(DerivedProbe, Probe, "test.DerivedProbe") {}

using Group = PxTypedGroup<PxBasic>;

TEST(Group, AddFillsEmptySlotsAndRespectsMaxSize) {
  Group g(2);
  auto a = std::make_shared<Probe>(), b = std::make_shared<Probe>(), c = std::make_shared<Probe>(),
       d = std::make_shared<Probe>();
  int added = 0;
  g._memberAdded = std::make_shared<PxGroup::MemberSignal>();
  g._memberAdded->add([&](std::shared_ptr<PxBasic>) { ++added; });
  g.add(a);
  g.add(a);  // twice: one entry, one signal
  g.add(b);
  EXPECT_EQ(added, 2);
  EXPECT_EQ(g.remove(a), a);
  EXPECT_EQ(g.length, 2);
  EXPECT_EQ(g.getFirstNull(), 0);
  g.add(c);
  EXPECT_EQ(g.at(0), c);
  EXPECT_EQ(g.add(d), d);  // full: returned, not added
  EXPECT_EQ(g.length, 2);
  EXPECT_FALSE(g.contains(d.get()));
  EXPECT_EQ(g.remove(c, true), c);
  EXPECT_EQ(g.length, 1);
  EXPECT_EQ(g.members->size(), 1u);
  EXPECT_EQ(g.remove(d), nullptr);
  EXPECT_EQ(g.add(nullptr), nullptr);
}

TEST(Group, RecycleRotatesInAFullGroup) {
  Group g(3);
  std::vector<std::shared_ptr<Probe>> made;
  auto factory = [&] {
    made.push_back(std::make_shared<Probe>());
    return made.back();
  };
  for (int i = 0; i < 3; ++i) g.recycle(factory);
  ASSERT_EQ(made.size(), 3u);
  for (auto& m : made) m->kill();
  std::vector<std::shared_ptr<PxBasic>> handed;
  for (int i = 0; i < 5; ++i) handed.push_back(g.recycle(factory));
  EXPECT_EQ(made.size(), 3u);
  std::vector<std::shared_ptr<PxBasic>> expected{made[0], made[1], made[2], made[0], made[1]};
  EXPECT_EQ(handed, expected);
  EXPECT_TRUE(made[2]->exists());
  g.set_maxSize(2);  // not above the marker (2): it goes back to 0
  EXPECT_EQ(g.recycle(factory), made[0]);
}

TEST(Group, RecycleWithoutLimitRevivesBeforeCreating) {
  Group g;
  auto base = std::make_shared<Probe>();
  auto derived = std::make_shared<DerivedProbe>();
  g.add(derived);
  derived->kill();
  EXPECT_EQ(g.recycle(&Probe::staticClass()), derived);  // a derived member serves the base class
  EXPECT_TRUE(derived->exists());
  derived->kill();
  auto forced = g.recycle(&Probe::staticClass(), nullptr, true);  // exact class needed: makes a new one
  EXPECT_NE(forced, derived);
  EXPECT_EQ(forced->classInfo().name(), "test.Probe");
  EXPECT_EQ(g.length, 2);
  // Force without a class finds nothing and creates nothing without a factory.
  EXPECT_EQ(g.recycle(nullptr, nullptr, true), nullptr);
}

TEST(Group, RecycleIntoAnEmptiedSlotOfAFullGroupCreates) {
  Group g(2);
  auto a = std::make_shared<Probe>(), b = std::make_shared<Probe>();
  g.add(a);
  g.add(b);
  g.remove(a);
  auto fresh = g.recycle([] { return std::make_shared<Probe>(); });
  ASSERT_TRUE(fresh);
  EXPECT_EQ(g.at(0), fresh);
}

TEST(Group, ShrinkingMaxSizeDestroysTheTail) {
  Group g;
  std::vector<std::shared_ptr<Probe>> ps;
  for (int i = 0; i < 5; ++i) ps.push_back(std::static_pointer_cast<Probe>(g.add(std::make_shared<Probe>())));
  g.set_maxSize(2);
  EXPECT_EQ(g.length, 2);
  EXPECT_EQ(ps[1]->destroys, 0);
  for (int i = 2; i < 5; ++i) EXPECT_EQ(ps[i]->destroys, 1);
  EXPECT_EQ(g.set_maxSize(-7), 7);
  EXPECT_EQ(g.maxSize(), 7);
}

TEST(Group, UpdateDrawFlagsAndForEachOrder) {
  Group g;
  auto active = std::make_shared<Probe>(), idle = std::make_shared<Probe>(), gone = std::make_shared<Probe>();
  idle->set_active(false);
  gone->set_exists(false);
  g.add(active);
  g.add(idle);
  g.add(gone);
  g.update(0.1);
  g.draw();
  EXPECT_EQ(active->updates, 1);
  EXPECT_EQ(idle->updates, 0);
  EXPECT_EQ(idle->draws, 1);
  EXPECT_EQ(gone->updates + gone->draws, 0);

  auto inner = std::make_shared<Group>();
  auto x = std::make_shared<Probe>(), y = std::make_shared<Probe>();
  inner->add(x);
  inner->add(y);
  Group outer;
  outer.add(inner);
  std::vector<PxBasic*> seen;
  outer.forEach([&](const std::shared_ptr<PxBasic>& m) { seen.push_back(m.get()); }, true);
  EXPECT_EQ(seen, (std::vector<PxBasic*>{x.get(), y.get(), inner.get()}));

  outer.clear();
  EXPECT_EQ(outer.length, 0);
  EXPECT_TRUE(inner->exists());
}

// A member that, in its update or draw, does something to the group that
// lets go of members (itself among them) and then goes on using itself.
struct Meddler : PxBasic {
  std::function<void(Meddler&)> act;
  int after = 0;
  void update(double) override { meddle(); }
  void draw() override { meddle(); }
  void meddle() {
    if (auto a = std::exchange(act, nullptr)) a(*this);
    ++after;  // this member must still be alive here
  }
};

TEST(Group, MembersLetGoOfDuringAWalkLiveUntilItEnds) {
  struct Case {
    const char* name;
    std::function<void(Group&, const std::shared_ptr<PxBasic>& self)> act;
  };
  const Case cases[] = {
      {"removes itself", [](Group& g, const auto& self) { g.remove(self); }},
      {"removes itself, spliced", [](Group& g, const auto& self) { g.remove(self, true); }},
      {"clears the group", [](Group& g, const auto&) { g.clear(); }},
      {"destroys the group", [](Group& g, const auto&) { g.destroy(); }},
      {"shrinks the group", [](Group& g, const auto&) { g.set_maxSize(1); }},
      {"adds many", [](Group& g, const auto&) {
         for (int i = 0; i < 64; ++i) g.add(std::make_shared<Probe>());
       }},
  };
  for (const bool drawing : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (drawing ? " (draw)" : " (update)"));
      Group g;
      g.add(std::make_shared<Probe>());
      std::weak_ptr<Meddler> meddler;
      {
        auto m = std::make_shared<Meddler>();
        meddler = m;
        Group* group = &g;
        m->act = [group, &c](Meddler& self) {
          c.act(*group, std::static_pointer_cast<PxBasic>(self.shared_from_this()));
        };
        g.add(m);
        g.add(std::make_shared<Probe>());
      }
      drawing ? g.draw() : g.update(0.1);
      const auto survivor = meddler.lock();
      const bool stillHeld = survivor && g.members && g.contains(survivor.get());
      // Let go of during the walk: freed once it has ended, not before.
      EXPECT_EQ(!survivor, !stillHeld);
      if (survivor) { EXPECT_EQ(survivor->after, 1); }
    }
  }
}

// Ends its group from its update, its draw, its kill or its revive.
struct Ender : test::EndingMember<PxBasic> {
  void kill() override {
    run();
    PxBasic::kill();
  }
  void revive() override {
    run();
    PxBasic::revive();
  }
};

// The group is ended from inside its own walk (a member's update or draw, a
// walk's callback, a listener of its removals) and the only reference to it
// is dropped, as a script or a screen that lets the group go would. The walk
// runs to its end without reading anything freed; the group goes once the
// walk is over.
TEST(Group, AGroupEndedFromInsideItsOwnWalkGoesOnceTheWalkIsOver) {
  struct Way {
    const char* name;
    std::function<void(Group&)> end;
  };
  const Way ways[] = {
      {"destroyed", [](Group& g) { g.destroy(); }},
      {"cleared", [](Group& g) { g.clear(); }},
      {"emptied", [](Group& g) {
         for (int32_t i = g.length - 1; i >= 0; --i)
           if (auto m = g.at(i)) g.remove(m, true);
       }},
      {"only let go", [](Group&) {}},
  };
  auto runEnder = [](const std::shared_ptr<PxBasic>& m) {
    if (auto* e = dynamic_cast<Ender*>(m.get())) e->run();
  };
  auto listenToRemovals = [runEnder](Group& g) {
    g._memberRemoved = std::make_shared<PxGroup::MemberSignal>();
    g._memberRemoved->add(runEnder);
  };
  struct Walk {
    const char* name;
    std::function<void(Group&)> walk;
  };
  const Walk walks[] = {
      {"update", [](Group& g) { g.update(0.1); }},
      {"draw", [](Group& g) { g.draw(); }},
      {"kill", [](Group& g) { g.kill(); }},
      {"revive", [](Group& g) {
         for (int32_t i = 0; i < g.length; ++i) g.at(i)->set_exists(false);
         g.revive();
       }},
      {"forEach", [runEnder](Group& g) { g.forEach(runEnder); }},
      {"forEachAlive, recursive", [runEnder](Group& g) { g.forEachAlive(runEnder, true); }},
      {"forEachBasic", [runEnder](Group& g) { g.forEachBasic(runEnder); }},
      {"a removal heard by clear", [listenToRemovals](Group& g) {
         listenToRemovals(g);
         g.clear();
       }},
      {"a removal heard while shrinking", [listenToRemovals](Group& g) {
         listenToRemovals(g);
         g.set_maxSize(1);
       }},
  };
  for (const Walk& w : walks)
    for (const Way& way : ways) {
      SCOPED_TRACE(std::string(w.name) + ", " + way.name);
      auto owner = std::make_shared<Group>();
      const std::weak_ptr<Group> watched = owner;
      auto first = std::make_shared<Probe>(), last = std::make_shared<Probe>();
      auto ender = std::make_shared<Ender>();
      auto inner = std::make_shared<Group>();
      inner->add(std::make_shared<Probe>());
      owner->add(first);
      owner->add(ender);
      owner->add(inner);
      owner->add(last);
      Group* group = owner.get();
      ender->end = [&owner, &way, group] {
        way.end(*group);
        owner.reset();
      };
      w.walk(*group);
      // Ended while its removal was heard, the group is heard removing it again.
      EXPECT_GE(ender->after, 1) << "the member that ended the group runs on";
      EXPECT_TRUE(watched.expired()) << "the group outlived its walk";
    }
}

TEST(Group, OwnCamerasAreTheDefaultWhileDrawing) {
  PxCamera::_defaultCameras = std::make_shared<PxCameraList>();
  auto before = PxCamera::_defaultCameras;
  auto own = std::make_shared<PxCameraList>();
  struct CameraSpy : PxBasic {
    PxCameraListPtr seen;
    void draw() override { seen = get_cameras(); }
  };
  Group g;
  auto spy = std::make_shared<CameraSpy>();
  g.add(spy);
  g.set_cameras(own);
  g.draw();
  EXPECT_EQ(spy->seen, own);
  EXPECT_EQ(PxCamera::_defaultCameras, before);
}

TEST(Group, KillReviveDestroy) {
  Group g;
  auto a = std::make_shared<Probe>();
  a->set_active(false);
  g.add(a);
  g.kill();
  EXPECT_FALSE(a->exists());
  EXPECT_FALSE(a->alive());
  EXPECT_FALSE(a->active());
  g.revive();
  EXPECT_TRUE(a->exists());
  EXPECT_TRUE(g.exists());
  g.destroy();
  EXPECT_EQ(a->destroys, 1);
  EXPECT_EQ(g.members, nullptr);
  EXPECT_EQ(g.length, 1);
}

TEST(Group, IteratorSkipsEmptyAndFiltered) {
  Group g;
  auto a = std::make_shared<Probe>(), b = std::make_shared<Probe>(), c = std::make_shared<Probe>();
  g.add(a);
  g.add(b);
  g.add(c);
  g.remove(b);
  c->set_alive(false);
  PxTypedGroupIterator<PxBasic> it(g.members, [](const std::shared_ptr<PxBasic>& m) { return m->alive(); });
  g.add(std::make_shared<Probe>());  // fills b's slot... but the iterator length is fixed
  std::vector<PxBasic*> seen;
  while (it.hasNext()) seen.push_back(it.next().get());
  EXPECT_EQ(seen.front(), a.get());
  EXPECT_EQ(std::count(seen.begin(), seen.end(), c.get()), 0);
}

// What a group's members must be after each operation, kept the plain way:
// a walk of every slot for each question.
struct ModelGroup {
  std::vector<std::shared_ptr<PxBasic>> slots;
  int32_t length = 0;
  int32_t maxSize = 0;

  void add(const std::shared_ptr<PxBasic>& m) {
    if (std::find(slots.begin(), slots.end(), m) != slots.end()) return;
    for (int32_t i = 0; i < length && i < static_cast<int32_t>(slots.size()); ++i)
      if (!slots[i]) {
        slots[i] = m;
        return;
      }
    if (maxSize > 0 && length >= maxSize) return;
    slots.push_back(m);
    ++length;
  }
  void remove(const std::shared_ptr<PxBasic>& m, bool splice) {
    auto at = std::find(slots.begin(), slots.end(), m);
    if (at == slots.end()) return;
    if (splice) {
      slots.erase(at);
      --length;
    } else {
      *at = nullptr;
    }
  }
};

struct Keyed : Probe {
  int key = 0;
};

// Large groups find members and empty slots through an index; small ones
// walk. Either way a long run of adds (new members, members already in,
// members taken out before), removes with and without splicing, sorts and
// the owner's own splicing and clearing of the array leaves the members
// exactly where the plain walk puts them: the first empty slot is filled
// first, a member is never in twice, and one the owner took out comes back.
TEST(Group, LongRunsOfChangesLeaveTheMembersWhereTheWalkPutsThem) {
  struct Case {
    int start;  // members added before the run
    int32_t maxSize;
  };
  // Each side of the size from which a group keeps an index, and well past it.
  for (const Case c : {Case{63, 0}, Case{64, 0}, Case{65, 0}, Case{500, 0}, Case{64, 66}}) {
    SCOPED_TRACE(testing::Message() << c.start << " members, max size " << c.maxSize);
    Group g(c.maxSize);
    ModelGroup model;
    model.maxSize = c.maxSize;
    std::vector<std::shared_ptr<Keyed>> pool;
    auto fresh = [&] {
      pool.push_back(std::make_shared<Keyed>());
      pool.back()->key = static_cast<int>(pool.size() % 17);
      return pool.back();
    };
    for (int i = 0; i < c.start; ++i) {
      auto m = fresh();
      g.add(m);
      model.add(m);
    }
    std::mt19937 rng(static_cast<unsigned>(c.start * 31 + c.maxSize));
    auto any = [&] { return pool[std::uniform_int_distribution<size_t>(0, pool.size() - 1)(rng)]; };
    for (int step = 0; step < 4000; ++step) {
      const int op = std::uniform_int_distribution<int>(0, 99)(rng);
      std::string what;
      if (op < 30) {
        auto m = fresh();
        g.add(m);
        model.add(m);
        what = "add a new member";
      } else if (op < 45) {
        auto m = any();
        g.add(m);
        model.add(m);
        what = "add a known member";
      } else if (op < 55) {
        auto m = any();
        g.remove(m);
        model.remove(m, false);
        what = "remove";
      } else if (op < 65) {
        // Several slots empty at once: the first of them is filled first.
        for (int k = 0; k < 4; ++k) {
          auto m = any();
          g.remove(m);
          model.remove(m, false);
        }
        what = "remove four";
      } else if (op < 85) {
        auto m = any();
        g.remove(m, true);
        model.remove(m, true);
        what = "remove and splice";
      } else if (op < 90) {
        auto byKey = [](int o, const auto& a, const auto& b) {
          const int ka = static_cast<Keyed&>(*a).key, kb = static_cast<Keyed&>(*b).key;
          return ka < kb ? -o : ka > kb ? o : 0;
        };
        g.sort(byKey);
        std::stable_sort(model.slots.begin(), model.slots.end(), [&](const auto& a, const auto& b) {
          if (!a || !b) return static_cast<bool>(a) && !b;
          return byKey(-1, a, b) < 0;
        });
        what = "sort";
      } else if (op < 99) {
        // The owner splices the first slot out itself, as the chart
        // editor does.
        if (!g.members->empty()) {
          g.members->erase(g.members->begin());
          g.length = static_cast<int32_t>(g.members->size());
          model.slots.erase(model.slots.begin());
          model.length = static_cast<int32_t>(model.slots.size());
        }
        what = "the owner splices the first slot";
      } else {
        g.members->clear();
        g.length = 0;
        model.slots.clear();
        model.length = 0;
        what = "the owner clears the array";
      }
      ASSERT_EQ(g.length, model.length) << "after step " << step << ": " << what;
      ASSERT_EQ(*g.members, model.slots) << "after step " << step << ": " << what;
    }
  }
}

TEST(Basic, IdsCountUpAndFlagsKeepTheirOwnState) {
  PxBasic a, b, c;
  EXPECT_EQ(b.ID, a.ID + 1);
  EXPECT_EQ(c.ID, a.ID + 2);
  a.destroy();
  PxBasic d;
  EXPECT_EQ(d.ID, a.ID + 3);
  b.set_active(false);
  b.kill();
  b.revive();
  EXPECT_FALSE(b.active());
  EXPECT_TRUE(b.visible());
  c.destroy();
  EXPECT_TRUE(c.alive());
  EXPECT_FALSE(c.exists());
  EXPECT_TRUE(c.setProperty("visible", false));
  EXPECT_FALSE(c.visible());
}

TEST(Basic, CamerasFollowTheDefaultList) {
  PxBasic o;
  auto list1 = std::make_shared<PxCameraList>();
  PxCamera::_defaultCameras = list1;
  EXPECT_EQ(o.get_cameras(), list1);
  auto list2 = std::make_shared<PxCameraList>();
  PxCamera::_defaultCameras = list2;
  EXPECT_EQ(o.get_cameras(), list2);
  auto own = std::make_shared<PxCameraList>();
  o.set_cameras(own);
  EXPECT_EQ(o.get_cameras(), own);
  o.set_cameras(nullptr);
  EXPECT_EQ(o.get_cameras(), list2);
}

}  // namespace
}  // namespace pxe
