#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace game {

// What the rating texts need to know of the song being played (the play
// screen's counters and modes).
struct PlayTally {
  int32_t misses = 0;
  int32_t goods = 0;
  int32_t bads = 0;
  int32_t shits = 0;
  bool botPlay = false;  // the game plays the notes itself
  bool loadRep = false;  // a replay is being played back
};

// Hit judgement and the texts built from it: the letter rank and the score
// line. Statics only.
class Ratings {
 public:
  Ratings() = delete;

  // Outer edges, in ms, of the "shit", "bad", "good" and "sick" windows.
  // They do not widen with the safe frames (only a note's own hit window
  // does).
  static constexpr std::array<int32_t, 4> timingWindows{166, 135, 90, 45};

  // "sick", "good", "bad" or "shit" for a note hit at the current song
  // position. Above playback rate 1 the difference is scaled back to real
  // time, so the windows keep their length for the player.
  static const std::string& judgeNote(double strumTime, double songMultiplier = 1.0);

  // Combo prefix and accuracy suffix, e.g. "(FC) AA."; "N/A" at accuracy 0
  // and "BotPlay" while the saved bot play is on outside a replay.
  static std::string GenerateLetterRank(double accuracy, const PlayTally& tally);

  // The play screen's score line.
  static std::string CalculateRanking(int32_t score, int32_t scoreDef, int32_t nps, int32_t maxNPS,
                                      double accuracy, const PlayTally& tally);
};

}  // namespace game
