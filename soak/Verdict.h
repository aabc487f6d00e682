#pragma once

// The soak's judgement of memory and of the objects a run keeps: readings
// in, verdict out, nothing read from the process here, so that each rule can
// be fed readings made up to sit just under its limit or just past it.
//
// A launch's first play fills the caches it uses (pictures kept for the
// run, fonts, the sound cache): what it adds is judged by no rule. The
// rules:
//
// - like for like, per song of a launch (a place) from its second play to
//   its last: the live heap and the textures kept may grow by at most
//   kMaxHeapKbPerSong per song played in between, the anonymous memory
//   outside the heap by kMaxOutsideKbPerSong; each place on its own. Songs
//   new to the run may play in between, and keep what they cache.
// - nothing new between: a place from one play to its next, where every
//   song played in between had played before (or none did: a launch played
//   twice in a row, from its first play on). What such an interval grows by
//   is what the songs played again keep, a leak confined to one of them
//   undiluted by caches that new songs fill; the heap and the textures may
//   grow by at most kMaxHeapKbPerReplay from one play to the next, on
//   average over the place's intervals (from its first play only where it
//   has no other), the memory outside the heap by
//   kMaxOutsideKbPerReplay. In a run of the plan these intervals are the
//   short cycle's passes after the first, and the tour's second plays.
// - the counts (threads, GL textures and programs, sound sources and
//   buffers), summed over the places from their second plays to their
//   last: less than one per play again, as something left behind by any
//   song adds one at every later play of every place, and a reading that
//   meets one on its way out adds less. The buffers the sound cache's
//   sounds hold are left out: the cache keeps one for each short sound
//   played in the run, so a song new to the run that plays a sound no
//   earlier song did adds one for good. They are judged where nothing new
//   played between, where that cache has nothing new to keep, by the same
//   limit per play again (a cache that keeps a sound anew at each play
//   adds one there every time).
// - the whole run held: what the game holds, at the places' last plays
//   against their second plays, summed over the places.

#include <cstddef>
#include <string>
#include <vector>

namespace soak {

// Per song played between two plays of a place.
inline constexpr double kMaxHeapKbPerSong = 48;
inline constexpr double kMaxOutsideKbPerSong = 512;
// From one play of a place to its next, when nothing new played between.
// Clean Release runs read up to about 15 kB a play at one place (the
// scripted song, from one pass of the cycle to the next), and a place's
// reading moves by up to about 9 kB either way: a leak of 30 kB a play of
// one song reads 21 kB or more.
inline constexpr double kMaxHeapKbPerReplay = 20;
inline constexpr double kMaxOutsideKbPerReplay = 2048;
// Per play of a place again, summed over the places.
inline constexpr double kMaxCountPerReplay = 0.5;
// A part of what the game holds, over the run.
inline constexpr double kMaxHeldGrowth = 0.05;

// The state after one song, in the units the rules state (kB, objects).
struct Reading {
  size_t launch = 0;  // the launch's place in the plan
  size_t song = 0;    // of the launch
  int play = 0;       // the launch's earlier plays in the run
  double heapKb = 0;  // the game's live heap, the graphics driver's blocks left out
  double textureKb = 0;
  double outsideKb = 0;  // the anonymous memory outside the heap
  double heldKb = 0;     // what the game holds: its heap, textures and memory outside the heap
  // Objects alive.
  double threads = 0;
  double glTextures = 0;
  double glPrograms = 0;
  double soundSources = 0;
  double soundBuffers = 0;
  // Of them, those the sound cache's sounds hold.
  double cachedSoundBuffers = 0;
};

enum class Rule { LikeForLike, NothingNew, Counts, WholeRun };

// One rule applied to one place (or to the run, where `launch` is npos).
struct Judgement {
  Rule rule;
  std::string what;  // "heap", "textures", "outside the heap", a count's name, "held by the game"
  std::string unit;  // what `value` and `limit` are in
  double value = 0;
  double limit = 0;
  size_t launch = npos;
  size_t song = npos;
  // How much went into it: songs in between, or plays again.
  int weight = 0;
  bool failed() const { return value > limit; }
  static constexpr size_t npos = static_cast<size_t>(-1);
};

struct Verdict {
  std::vector<Judgement> judgements;
  // Places compared like for like, and with nothing new between.
  int places = 0;
  int replayed = 0;
  bool passed() const;
  // The judgement of a rule and reading that came closest to its limit (or
  // furthest past it), or null when none was made.
  const Judgement* worst(Rule rule, const std::string& what) const;
  std::vector<const Judgement*> failures() const;
};

// The readings in the order the songs played.
Verdict judge(const std::vector<Reading>& readings);

}  // namespace soak
