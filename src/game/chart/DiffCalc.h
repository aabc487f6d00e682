#pragma once

#include <cstdint>
#include <vector>

namespace game {

class SongData;

// A note as the difficulty estimate sees it.
struct SmallNote {
  double strumTime = 0;
  int32_t noteData = 0;  // column 0-3

  SmallNote(double strumTime, int32_t noteData) : strumTime(strumTime), noteData(noteData) {}
};

// One difficulty number per chart: the skill level, 0 to 100, at which a
// player would be expected to reach a target accuracy. The chart is cut into
// quarter-second windows rated per hand by note count and finger speed, and
// the skill is searched by halving. Statics only.
class DiffCalc {
 public:
  DiffCalc() = delete;

  static inline double scale = 5.4;
  // The smoothed window ratings of each hand from the last estimate.
  static inline std::vector<double> lastDiffHandOne;
  static inline std::vector<double> lastDiffHandTwo;

  // Rated on the player's notes; `rate` is the playback rate (free play's).
  // 0 for a chart without sections or without a note of the player.
  static double CalculateDiff(const SongData& song, double accuracy = 0.93, double rate = 1.0);

  static double chisel(double goal, const std::vector<double>& diffOne, const std::vector<double>& diffTwo,
                       const std::vector<double>& weightsOne, const std::vector<double>& weightsTwo, double total);
  // The expected points of one hand at a skill level.
  static double calcuate(double skill, const std::vector<double>& diff, const std::vector<double>& weights);
  // The finger speed of one column in one window.
  static double fingieCalc(const std::vector<SmallNote>& notes, const std::vector<double>& times);
  // Each element becomes the mean of the one before it (as it was) and
  // itself, 0 standing in before the first.
  static void smoothBrainTwo(std::vector<double>& list);
  // Each element becomes the mean of the two before it (as they were) and
  // itself, `start` standing in before the first.
  static void smoothBrain(std::vector<double>& list, double start);
  // Index of the first element equal to the value; -1 when none.
  static int32_t findStupid(double value, const std::vector<double>& list);
};

}  // namespace game
