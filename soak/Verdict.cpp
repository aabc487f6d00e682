#include "Verdict.h"

#include <algorithm>
#include <map>
#include <utility>

namespace soak {

namespace {

// The memory readings the per-place rules judge, each with its two limits.
struct Memory {
  const char* what;
  double Reading::*kb;
  double perSong;
  double perReplay;
};
const Memory kMemory[] = {
    {"heap", &Reading::heapKb, kMaxHeapKbPerSong, kMaxHeapKbPerReplay},
    // The driver's copies of the textures are out of the heap above: the
    // textures the game keeps are judged by their own bytes.
    {"textures", &Reading::textureKb, kMaxHeapKbPerSong, kMaxHeapKbPerReplay},
    {"outside the heap", &Reading::outsideKb, kMaxOutsideKbPerSong, kMaxOutsideKbPerReplay},
};

struct Count {
  const char* what;
  double Reading::*count;
  double Reading::*leftOut = nullptr;  // a part judged by another rule
  double of(const Reading& r) const { return r.*count - (leftOut ? r.*leftOut : 0); }
};
const Count kCounts[] = {
    {"threads", &Reading::threads},
    {"GL textures", &Reading::glTextures},
    {"GL programs", &Reading::glPrograms},
    {"sound sources", &Reading::soundSources},
    {"sound buffers", &Reading::soundBuffers, &Reading::cachedSoundBuffers},
};
// Judged where nothing new played between: a cache that keeps what each
// song new to the run brings, bounded by what the run meets.
const Count kCachedCounts[] = {
    {"cached sound buffers", &Reading::cachedSoundBuffers},
};

void likeForLike(const std::vector<Reading>& readings, Verdict& verdict) {
  double counts[std::size(kCounts)] = {};
  double heldBase = 0, heldGrowth = 0;
  int replays = 0;
  std::map<std::pair<size_t, size_t>, std::pair<size_t, size_t>> places;  // second play, last play
  for (size_t i = 0; i < readings.size(); ++i) {
    if (readings[i].play < 1) continue;
    const auto [at, fresh] = places.try_emplace({readings[i].launch, readings[i].song}, i, i);
    if (!fresh) at->second.second = i;
  }
  for (const auto& [place, span] : places) {
    const auto [first, last] = span;
    if (first == last) continue;
    const Reading& a = readings[first];
    const Reading& b = readings[last];
    ++verdict.places;
    const int songs = static_cast<int>(last - first);
    for (const Memory& m : kMemory)
      verdict.judgements.push_back({Rule::LikeForLike, m.what, "kB per song", (b.*m.kb - a.*m.kb) / songs, m.perSong,
                                    place.first, place.second, songs});
    replays += b.play - a.play;
    for (size_t c = 0; c < std::size(kCounts); ++c) counts[c] += kCounts[c].of(b) - kCounts[c].of(a);
    heldBase += a.heldKb;
    heldGrowth += b.heldKb - a.heldKb;
  }
  if (replays == 0) return;
  for (size_t c = 0; c < std::size(kCounts); ++c)
    verdict.judgements.push_back(
        {Rule::Counts, kCounts[c].what, "per play again", counts[c] / replays, kMaxCountPerReplay, Judgement::npos,
         Judgement::npos, replays});
  verdict.judgements.push_back({Rule::WholeRun, "held by the game", "%", heldBase > 0 ? heldGrowth / heldBase * 100 : 0,
                                kMaxHeldGrowth * 100, Judgement::npos, Judgement::npos, replays});
}

// Whether every song played after reading `from` up to reading `to` had
// played before; `from` may be a launch's first play when the launch plays
// again at once.
bool nothingNewBetween(const std::vector<Reading>& readings, size_t from, size_t to) {
  for (size_t k = from + 1; k < to; ++k)
    if (readings[k].play < 1 || (readings[from].play < 1 && readings[k].launch != readings[to].launch)) return false;
  return true;
}

void nothingNew(const std::vector<Reading>& readings, Verdict& verdict) {
  struct Sum {
    double kb[std::size(kMemory)] = {};
    double counts[std::size(kCachedCounts)] = {};
    int intervals = 0;
  };
  // From the place's first play, and from its later plays: the first play's
  // reading may still hold what the next play lets go of, which would hide
  // growth after it, so that interval counts only where there is no other.
  std::map<std::pair<size_t, size_t>, Sum> fromFirst, places;
  std::map<std::pair<size_t, size_t>, size_t> previous;  // the place's last reading so far
  for (size_t i = 0; i < readings.size(); ++i) {
    const Reading& r = readings[i];
    const std::pair<size_t, size_t> place{r.launch, r.song};
    const auto at = previous.find(place);
    if (at != previous.end() && nothingNewBetween(readings, at->second, i)) {
      Sum& sum = (readings[at->second].play < 1 ? fromFirst : places)[place];
      ++sum.intervals;
      const Reading& before = readings[at->second];
      for (size_t m = 0; m < std::size(kMemory); ++m) sum.kb[m] += r.*kMemory[m].kb - before.*kMemory[m].kb;
      for (size_t c = 0; c < std::size(kCachedCounts); ++c)
        sum.counts[c] += kCachedCounts[c].of(r) - kCachedCounts[c].of(before);
    }
    previous[place] = i;
  }
  places.merge(fromFirst);  // where the place has no later interval
  for (const auto& [place, sum] : places) {
    ++verdict.replayed;
    for (size_t m = 0; m < std::size(kMemory); ++m)
      verdict.judgements.push_back({Rule::NothingNew, kMemory[m].what, "kB per play again",
                                    sum.kb[m] / sum.intervals, kMemory[m].perReplay, place.first, place.second,
                                    sum.intervals});
    for (size_t c = 0; c < std::size(kCachedCounts); ++c)
      verdict.judgements.push_back({Rule::NothingNew, kCachedCounts[c].what, "per play again",
                                    sum.counts[c] / sum.intervals, kMaxCountPerReplay, place.first, place.second,
                                    sum.intervals});
  }
}

}  // namespace

bool Verdict::passed() const {
  return std::none_of(judgements.begin(), judgements.end(), [](const Judgement& j) { return j.failed(); });
}

const Judgement* Verdict::worst(Rule rule, const std::string& what) const {
  const Judgement* found = nullptr;
  for (const Judgement& j : judgements)
    if (j.rule == rule && j.what == what && (!found || j.value - j.limit > found->value - found->limit)) found = &j;
  return found;
}

std::vector<const Judgement*> Verdict::failures() const {
  std::vector<const Judgement*> failed;
  for (const Judgement& j : judgements)
    if (j.failed()) failed.push_back(&j);
  return failed;
}

Verdict judge(const std::vector<Reading>& readings) {
  Verdict verdict;
  likeForLike(readings, verdict);
  nothingNew(readings, verdict);
  return verdict;
}

}  // namespace soak
