#include "Verdict.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>

namespace soak {
namespace {

// A run made up in code: launches played one after another, each song
// reading the state as it is after it; a song can change the state first.
class MadeUpRun {
 public:
  using Change = std::function<void(Reading&)>;

  MadeUpRun() {
    state_.heapKb = 200 * 1024;
    state_.textureKb = 50 * 1024;
    state_.outsideKb = 20 * 1024;
    state_.heldKb = 300 * 1024;
    state_.threads = 30;
  }

  // Plays the launch, its `songs` songs; `change` acts during the song `at`.
  MadeUpRun& play(size_t launch, size_t songs = 1, const Change& change = {}, size_t at = 0) {
    const int play = plays_[launch]++;
    for (size_t song = 0; song < songs; ++song) {
      if (change && song == at) change(state_);
      Reading r = state_;
      r.launch = launch;
      r.song = song;
      r.play = play;
      readings.push_back(r);
    }
    return *this;
  }

  std::vector<Reading> readings;

 private:
  Reading state_;
  std::map<size_t, int> plays_;
};

// A reading, by the name the verdict gives it.
struct Field {
  const char* what;
  double Reading::*value;
  void add(Reading& r, double amount) const { r.*value += amount; }
};

const Field kHeap{"heap", &Reading::heapKb};
const Field kTextures{"textures", &Reading::textureKb};
const Field kOutside{"outside the heap", &Reading::outsideKb};

std::set<std::pair<Rule, std::string>> failed(const Verdict& verdict) {
  std::set<std::pair<Rule, std::string>> rules;
  for (const Judgement* j : verdict.failures()) rules.emplace(j->rule, j->what);
  return rules;
}

const char* ruleName(Rule rule) {
  switch (rule) {
    case Rule::LikeForLike: return "like for like";
    case Rule::NothingNew: return "nothing new between";
    case Rule::Counts: return "counts";
    case Rule::WholeRun: return "whole run";
  }
  return "-";
}

// A place (launch 0) played thrice, a new launch's first play between its
// second and third: two songs in between, one play again. What that first
// play adds is judged by the place's like-for-like rules only.
MadeUpRun grownBetweenPlays(const Field& field, double amount) {
  MadeUpRun run;
  run.play(0).play(0);
  run.play(1, 1, [&](Reading& r) { field.add(r, amount); });
  run.play(0);
  return run;
}

// A launch played twice in a row after another, its second play adding
// `amount`: judged from its first play, as nothing new played between.
MadeUpRun grownInARow(const Field& field, double amount) {
  MadeUpRun run;
  run.play(1).play(0).play(0, 1, [&](Reading& r) { field.add(r, amount); });
  return run;
}

struct EdgeCase {
  const char* name;
  Rule rule;
  Field field;
  double value;  // in the rule's units
  bool fails;
};

TEST(SoakVerdict, EachRuleFailsJustPastItsLimitAndPassesAtIt) {
  // The limits as docs/soak.md states them, in its units.
  const double kb = 48, outside = 512, again = 20, outsideAgain = 2048, count = 0.5;
  const EdgeCase cases[] = {
      {"heap under", Rule::LikeForLike, kHeap, kb - 0.5, false},
      {"heap at", Rule::LikeForLike, kHeap, kb, false},
      {"heap past", Rule::LikeForLike, kHeap, kb + 0.5, true},
      {"textures at", Rule::LikeForLike, kTextures, kb, false},
      {"textures past", Rule::LikeForLike, kTextures, kb + 0.5, true},
      {"outside at", Rule::LikeForLike, kOutside, outside, false},
      {"outside past", Rule::LikeForLike, kOutside, outside + 0.5, true},
      {"replayed heap under", Rule::NothingNew, kHeap, again - 0.5, false},
      {"replayed heap at", Rule::NothingNew, kHeap, again, false},
      {"replayed heap past", Rule::NothingNew, kHeap, again + 0.5, true},
      {"replayed textures at", Rule::NothingNew, kTextures, again, false},
      {"replayed textures past", Rule::NothingNew, kTextures, again + 0.5, true},
      {"replayed outside at", Rule::NothingNew, kOutside, outsideAgain, false},
      {"replayed outside past", Rule::NothingNew, kOutside, outsideAgain + 0.5, true},
      {"threads at", Rule::Counts, {"threads", &Reading::threads}, count, false},
      {"threads past", Rule::Counts, {"threads", &Reading::threads}, count + 1.0 / 16, true},
      {"GL textures at", Rule::Counts, {"GL textures", &Reading::glTextures}, count, false},
      {"GL textures past", Rule::Counts, {"GL textures", &Reading::glTextures}, count + 1.0 / 16, true},
      {"GL programs at", Rule::Counts, {"GL programs", &Reading::glPrograms}, count, false},
      {"GL programs past", Rule::Counts, {"GL programs", &Reading::glPrograms}, count + 1.0 / 16, true},
      {"sources at", Rule::Counts, {"sound sources", &Reading::soundSources}, count, false},
      {"sources past", Rule::Counts, {"sound sources", &Reading::soundSources}, count + 1.0 / 16, true},
      {"buffers at", Rule::Counts, {"sound buffers", &Reading::soundBuffers}, count, false},
      {"buffers past", Rule::Counts, {"sound buffers", &Reading::soundBuffers}, count + 1.0 / 16, true},
  };
  for (const EdgeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Like for like, two songs between the plays compared; the counts, one
    // play again.
    const MadeUpRun run = c.rule == Rule::NothingNew ? grownInARow(c.field, c.value)
                          : c.rule == Rule::Counts  ? grownBetweenPlays(c.field, c.value)
                                                    : grownBetweenPlays(c.field, c.value * 2);
    const Verdict verdict = judge(run.readings);
    const Judgement* j = verdict.worst(c.rule, c.field.what);
    ASSERT_NE(j, nullptr);
    EXPECT_DOUBLE_EQ(j->value, c.value);
    EXPECT_EQ(j->unit, c.rule == Rule::LikeForLike ? "kB per song"
                       : c.rule == Rule::NothingNew ? "kB per play again"
                                                    : "per play again");
    std::set<std::pair<Rule, std::string>> expected;
    if (c.fails) expected.emplace(c.rule, c.field.what);
    EXPECT_EQ(failed(verdict), expected);
    EXPECT_EQ(verdict.passed(), !c.fails);
  }
}

// The sound cache keeps a buffer for each short sound the run has played:
// a song new to the run adds one for each sound no earlier song played, for
// good, which the counts leave out. Where nothing new played between, the
// cache has nothing new to keep: there its buffers are held to the counts'
// limit, and the other buffers everywhere as before.
TEST(SoakVerdict, TheSoundCachesBuffersAreJudgedWhereNothingNewPlaysBetween) {
  const double count = kMaxCountPerReplay, past = count + 1.0 / 16;
  const auto buffers = [](double cached, double other) {
    return [=](Reading& r) {
      r.cachedSoundBuffers += cached;
      r.soundBuffers += cached + other;
    };
  };
  // A place played twice, then a new launch, then the place again: one play
  // again, a song new to the run between.
  const auto newBetween = [](const MadeUpRun::Change& change) {
    return MadeUpRun().play(0).play(0).play(1, 1, change).play(0);
  };
  // A launch played twice in a row: nothing new between.
  const auto inARow = [](const MadeUpRun::Change& change) { return MadeUpRun().play(1).play(0).play(0, 1, change); };
  const struct {
    const char* name;
    MadeUpRun run;
    Rule rule;
    const char* what;
    double value;
    bool fails;
  } cases[] = {
      {"a new song's sounds kept by the cache", newBetween(buffers(5, 0)), Rule::Counts, "sound buffers", 0, false},
      {"other buffers at the limit besides", newBetween(buffers(5, count)), Rule::Counts, "sound buffers", count,
       false},
      {"other buffers past the limit besides", newBetween(buffers(5, past)), Rule::Counts, "sound buffers", past,
       true},
      {"cached again at the limit", inARow(buffers(count, 0)), Rule::NothingNew, "cached sound buffers", count, false},
      {"cached again past the limit", inARow(buffers(past, 0)), Rule::NothingNew, "cached sound buffers", past, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Verdict verdict = judge(c.run.readings);
    const Judgement* j = verdict.worst(c.rule, c.what);
    ASSERT_NE(j, nullptr);
    EXPECT_DOUBLE_EQ(j->value, c.value);
    EXPECT_EQ(j->unit, "per play again");
    std::set<std::pair<Rule, std::string>> expected;
    if (c.fails) expected.emplace(c.rule, c.what);
    EXPECT_EQ(failed(verdict), expected);
  }
}

TEST(SoakVerdict, WholeRunHeldFailsJustPastItsPart) {
  const struct {
    double percent;
    bool fails;
  } cases[] = {{4.9, false}, {5, false}, {5.1, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.percent);
    MadeUpRun run;
    const double base = 300 * 1024;
    run.play(0).play(0);
    run.play(1, 1, [&](Reading& r) { r.heldKb = base * (1 + c.percent / 100); });
    run.play(0);
    const Verdict verdict = judge(run.readings);
    const Judgement* j = verdict.worst(Rule::WholeRun, "held by the game");
    ASSERT_NE(j, nullptr);
    EXPECT_NEAR(j->value, c.percent, 1e-9);
    EXPECT_EQ(j->unit, "%");
    EXPECT_EQ(verdict.passed(), !c.fails);
  }
}

// What a launch's first play fills (caches for the run) is no growth: not
// from a place's first play to its later ones, nor where it plays between
// two plays of a place.
TEST(SoakVerdict, FirstPlaysAreLeftOut) {
  const struct {
    const char* name;
    MadeUpRun run;
  } cases[] = {
      {"a place's first play",
       MadeUpRun().play(5).play(0, 1, [](Reading& r) { r.heapKb += 10240; }).play(0).play(0)},
      {"another launch's first play before a place's second",
       MadeUpRun().play(0).play(1, 1, [](Reading& r) { r.heapKb += 10240, r.threads += 3; }).play(0).play(0)},
      {"a week's first play",
       MadeUpRun().play(5).play(0, 3, [](Reading& r) { r.textureKb += 10240; }, 1).play(0, 3).play(0, 3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Verdict verdict = judge(c.run.readings);
    EXPECT_GT(verdict.places, 0);
    EXPECT_GT(verdict.replayed, 0);
    EXPECT_TRUE(verdict.passed());
    for (const Judgement* j : verdict.failures())
      ADD_FAILURE() << ruleName(j->rule) << " " << j->what << " " << j->value << " " << j->unit;
  }
}

// A leak confined to one launch fails the run where nothing new plays
// between two plays of a place, however many songs new to the run play
// elsewhere: in the short cycle's later passes, and at a tour launch's
// second play, which follows its first. Like for like it is diluted by the
// songs between.
TEST(SoakVerdict, ALeakOfOneLaunchFailsWhereNothingNewPlaysBetween) {
  const double leak = kMaxHeapKbPerReplay + 0.5;
  auto leaks = [&](Reading& r) { r.heapKb += leak; };
  // A cycle of a song (launch 0) and a week (launch 1), three times, the
  // week's second song leaking.
  MadeUpRun cycle;
  for (int pass = 0; pass < 3; ++pass) cycle.play(0).play(1, 3, leaks, 1);
  // The cycle, then a tour launch (2) played twice in a row, leaking, among
  // other tour launches and more passes of the cycle.
  MadeUpRun tour;
  for (int pass = 0; pass < 3; ++pass) tour.play(0).play(1, 3);
  tour.play(3).play(3).play(2, 1, leaks).play(2, 1, leaks).play(4).play(4);
  for (int pass = 0; pass < 4; ++pass) tour.play(0).play(1, 3);
  const struct {
    const char* name;
    const MadeUpRun& run;
    std::set<size_t> launches;  // failed
  } cases[] = {{"a song of the week", cycle, {0, 1}}, {"a song of the tour", tour, {2}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Verdict verdict = judge(c.run.readings);
    std::set<size_t> failedLaunches;
    for (const Judgement* j : verdict.failures()) {
      EXPECT_EQ(j->rule, Rule::NothingNew);
      EXPECT_EQ(j->what, "heap");
      EXPECT_DOUBLE_EQ(j->value, leak);
      failedLaunches.insert(j->launch);
    }
    EXPECT_EQ(failedLaunches, c.launches);
    const Judgement* j = verdict.worst(Rule::LikeForLike, "heap");
    ASSERT_NE(j, nullptr);
    EXPECT_LT(j->value, kMaxHeapKbPerSong);
  }
}

// What a first play's reading holds and the next play lets go of does not
// hide growth from one later play to the next.
TEST(SoakVerdict, WhatTheSecondPlayLetsGoDoesNotHideLaterGrowth) {
  const double growth = kMaxHeapKbPerReplay + 0.5;
  MadeUpRun run;
  run.play(1).play(0).play(0, 1, [](Reading& r) { r.heapKb -= 8192; });
  for (int play = 0; play < 2; ++play) run.play(0, 1, [&](Reading& r) { r.heapKb += growth; });
  const Verdict verdict = judge(run.readings);
  const Judgement* j = verdict.worst(Rule::NothingNew, "heap");
  ASSERT_NE(j, nullptr);
  EXPECT_DOUBLE_EQ(j->value, growth);
  EXPECT_EQ(j->weight, 2);
  EXPECT_FALSE(verdict.passed());
}

// Each place is compared with itself: growth past the limit between two
// plays of one place fails though another place, with many more songs
// between its plays, would dilute it in a sum.
TEST(SoakVerdict, EachPlaceIsComparedOnItsOwn) {
  const double growth = (kMaxHeapKbPerSong + 1) * 2;
  MadeUpRun run;
  run.play(0).play(0).play(1).play(1);
  run.play(2, 1, [&](Reading& r) { r.heapKb += growth; });
  run.play(1);
  for (int launch = 3; launch < 23; ++launch) run.play(static_cast<size_t>(launch));
  run.play(0);
  const Verdict verdict = judge(run.readings);
  ASSERT_EQ(verdict.failures().size(), 1u);
  const Judgement& j = *verdict.failures().front();
  EXPECT_EQ(j.rule, Rule::LikeForLike);
  EXPECT_EQ(j.what, "heap");
  EXPECT_EQ(j.launch, 1u);
  EXPECT_EQ(j.weight, 2);
  EXPECT_DOUBLE_EQ(j.value, kMaxHeapKbPerSong + 1);
}

// Too few plays to compare: nothing is judged, and the run passes on the
// rest (notes, errors, sanitizers).
TEST(SoakVerdict, RunsTooShortJudgeNothing) {
  const struct {
    const char* name;
    MadeUpRun run;
  } cases[] = {
      {"nothing played", MadeUpRun()},
      {"every launch once", MadeUpRun().play(0).play(1, 3, [](Reading& r) { r.heapKb += 10240; })},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Verdict verdict = judge(c.run.readings);
    EXPECT_EQ(verdict.places, 0);
    EXPECT_EQ(verdict.replayed, 0);
    EXPECT_TRUE(verdict.judgements.empty());
    EXPECT_TRUE(verdict.passed());
  }
}

}  // namespace
}  // namespace soak
