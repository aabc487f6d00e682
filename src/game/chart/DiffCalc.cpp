/*
 * Estimates how hard a chart is for its player. The player's notes are sorted, counted from the
 * first one in half milliseconds and dealt to two hands, whose windows are rated by note count and
 * finger speed and then smoothed. chisel then searches for the skill at which the points from
 * calcuate, summed over both hands, reach the target share of the notes counted. CalculateDiff
 * overwrites the shared lastDiffHand lists, so calls must not overlap.
 */
#include "game/chart/DiffCalc.h"

#include <algorithm>
#include <cmath>

#include "game/chart/SongData.h"
#include "game/shell/HelperFunctions.h"

namespace game {

namespace {

constexpr double kMaxWindows = 1e6;  // about 69 hours of song

// The player's notes: lanes 0-3 of the sections the player leads, 4-7 of the
// others.
std::vector<SmallNote> playerNotes(const SongData& song, double rate) {
  std::vector<SmallNote> notes;
  for (const SectionData& section : song.sections()) {
    const bool playerFirst = section.mustHitSection();
    for (const NoteEntry& entry : section.sectionNotes()) {
      double lane = std::floor(std::fabs(chartvalue::toFloat(entry.at(1))));
      if (!(lane >= 0 && lane < 8)) continue;
      // Lane 5 counts in a section the player does not lead (false == false) and becomes column 1;
      // in a section the player leads it is dropped.
      const bool playerLane = (lane < 4) == playerFirst;
      double time = entry.strumTime() / rate;
      // A rate of 0 gives an infinite or NaN time, and a NaN would break the ordering the sort
      // relies on.
      if (playerLane && std::isfinite(time)) notes.emplace_back(time, static_cast<int32_t>(lane) % 4);
    }
  }
  return notes;
}

struct Hand {
  std::vector<SmallNote> notes;
  std::vector<double> timesA, timesB;  // the hand's two columns
  std::vector<std::vector<SmallNote>> windows;
  std::vector<double> ratings, weights;
};

}  // namespace

double DiffCalc::CalculateDiff(const SongData& song, double accuracy, double rate) {
  if (song.sections().empty()) return 0;
  std::vector<SmallNote> notes = playerNotes(song, rate);
  if (notes.empty()) return 0;

  // Exact times: notes less than 1 ms apart keep their chart order.
  std::stable_sort(notes.begin(), notes.end(),
                   [](const SmallNote& a, const SmallNote& b) { return a.strumTime < b.strumTime; });
  const double first = notes.front().strumTime;
  for (SmallNote& n : notes) n.strumTime = (n.strumTime - first) * 2;

  Hand one, two;
  for (const SmallNote& n : notes) (n.noteData < 2 ? one : two).notes.push_back(n);
  for (size_t i = 0; i + 1 < one.notes.size(); ++i)
    (one.notes[i].noteData == 0 ? one.timesA : one.timesB).push_back(one.notes[i].strumTime);
  for (size_t i = 0; i + 1 < two.notes.size(); ++i)
    (two.notes[i].noteData == 3 ? two.timesB : two.timesA).push_back(two.notes[i].strumTime);

  // Windows of 500 units (a quarter second); the last, incomplete one is dropped.
  const double length = notes.back().strumTime / 1000 * 2;
  // A note days into the song is a broken chart, not a harder one.
  if (length > kMaxWindows) return 0;
  // A last note at 1250 units gives a length of 2.5 and so two windows; the bound has to be
  // checked before this cast and the allocation.
  const size_t windowCount = static_cast<size_t>(std::floor(length));
  double total = 0;
  for (Hand* hand : {&one, &two}) {
    hand->windows.assign(windowCount, {});
    for (const SmallNote& n : hand->notes) {
      double k = std::floor(n.strumTime * 2 / 1000);
      if (k + 1 <= length) hand->windows[static_cast<size_t>(k)].push_back(n);
    }
    const int32_t columnA = hand == &one ? 0 : 2;
    for (const auto& window : hand->windows) {
      std::vector<SmallNote> a, b;
      for (const SmallNote& n : window) (n.noteData == columnA ? a : b).push_back(n);
      double density = 1.6 * (scale * static_cast<double>(window.size()));
      double speed = std::max(fingieCalc(a, hand->timesA), fingieCalc(b, hand->timesB));
      // scale cancels out of the density part: 4 notes at speed 9 give (32 + 72) / 13 * 5.4 =
      // 43.2.
      hand->ratings.push_back((5 * density / scale + 8 * speed) / 13 * scale);
      hand->weights.push_back(static_cast<double>(window.size()));
      total += static_cast<double>(window.size());
    }
  }
  // Four passes weigh a window and the four before it by sixteenths, so a lone rating of 16
  // spreads forward as 1, 4, 6, 4, 1.
  for (int pass = 0; pass < 4; ++pass) {
    smoothBrainTwo(one.ratings);
    smoothBrainTwo(two.ratings);
  }
  const double goal = std::min(accuracy, 0.965);
  lastDiffHandOne = one.ratings;
  lastDiffHandTwo = two.ratings;
  return HelperFunctions::truncateFloat(chisel(goal, one.ratings, two.ratings, one.weights, two.weights, total), 2);
}

double DiffCalc::chisel(double goal, const std::vector<double>& diffOne, const std::vector<double>& diffTwo,
                        const std::vector<double>& weightsOne, const std::vector<double>& weightsTwo,
                        double total) {
  // Halving works because the points never fall as the skill rises; 14 rounds bring the span of
  // 100 down to about 0.006.
  double lower = 0, upper = 100;
  while (upper - lower > 0.01) {
    double mid = (upper + lower) * 0.5;
    double points = calcuate(mid, diffOne, weightsOne) + calcuate(mid, diffTwo, weightsTwo);
    // With no weight at all this compares with NaN, fails, and the search
    // sinks to its floor.
    if (goal > points / total)
      lower = mid;
    else
      upper = mid;
  }
  return upper;
}

double DiffCalc::calcuate(double skill, const std::vector<double>& diff, const std::vector<double>& weights) {
  double points = 0;
  // A rating of 0 takes the first branch for the positive skills chisel tries, so nothing is
  // divided by 0. Skill 10 against rating 20 earns 0.5 to the power 1.2, about 0.44 of the weight.
  for (size_t i = 0; i < diff.size() && i < weights.size(); ++i)
    points += skill > diff[i] ? weights[i] : weights[i] * std::pow(skill / diff[i], 1.2);
  return points;
}

double DiffCalc::fingieCalc(const std::vector<SmallNote>& notes, const std::vector<double>& times) {
  if (notes.empty()) return 0;
  // Exact comparison works because both lists carry copies of the same computed times.
  const int32_t found = findStupid(notes.front().strumTime, times);
  const size_t start = found < 0 ? 0 : static_cast<size_t>(found);
  auto at = [&](size_t i) { return i < times.size() ? times[i] : 0.0; };
  double span = 0;
  // Three notes at 0, 100 and 200 with the column's next at 300 span 300, which gives 3 * 1375 /
  // 300 = 13.75.
  for (size_t j = 0; j < notes.size(); ++j) span += at(start + j + 1) - at(start + j);
  if (span == 0) return 0;
  return static_cast<double>(notes.size()) * 1375 / span;
}

void DiffCalc::smoothBrainTwo(std::vector<double>& list) {
  double before = 0;
  for (double& v : list) {
    // Kept because the next element averages with the value before smoothing: 4, 8 becomes 2, 6.
    double own = v;
    v = (before + own) * 0.5;
    before = own;
  }
}

void DiffCalc::smoothBrain(std::vector<double>& list, double start) {
  double twoBefore = start, oneBefore = start;
  for (double& v : list) {
    double own = v;
    v = (twoBefore + oneBefore + own) / 3;
    twoBefore = oneBefore;
    oneBefore = own;
  }
}

int32_t DiffCalc::findStupid(double value, const std::vector<double>& list) {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i] == value) return static_cast<int32_t>(i);
  return -1;
}

}  // namespace game
