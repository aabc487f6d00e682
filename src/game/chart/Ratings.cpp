/*
 * Judges hits against the beat clock's song position and builds the rating texts. CalculateRanking
 * assembles the score line and calls GenerateLetterRank for its last part. Counters and modes come
 * from the caller's PlayTally, while the display settings are read from the save slot at each
 * call.
 */
#include "game/chart/Ratings.h"

#include <algorithm>
#include <cmath>

#include "game/chart/Conductor.h"
#include "game/settings/SaveSlotData.h"
#include "game/shell/HelperFunctions.h"
#include "platform/core/Parse.h"

namespace game {

namespace {

struct Suffix {
  double atLeast;
  const char* text;
};

// Highest limit first, since the first match wins: 99.95 misses 99.955 and gets " AAA:".
constexpr Suffix kSuffixes[] = {
    {99.9935, " AAAAA"}, {99.98, " AAAA:"}, {99.97, " AAAA."}, {99.955, " AAAA"}, {99.9, " AAA:"},
    {99.8, " AAA."},     {99.7, " AAA"},    {99, " AA:"},      {96.5, " AA."},    {93, " AA"},
    {90, " A:"},         {85, " A."},       {80, " A"},        {70, " B"},        {60, " C"},
};

// Two decimals, rounded half up, in the shortest form ("95.5", "100").
std::string accuracyText(double accuracy) { return kit::numberText(HelperFunctions::truncateFloat(accuracy, 2)); }

bool botPlaying(const PlayTally& tally) { return tally.botPlay && !tally.loadRep; }

}  // namespace

const std::string& Ratings::judgeNote(double strumTime, double songMultiplier) {
  // At rate 2 a note 80 ms off counts as 40 and is "sick"; rates below 1 leave the difference as
  // it is.
  double diff = std::fabs(strumTime - Conductor::songPosition) / std::max(songMultiplier, 1.0);
  // Named once: bot play judges every note in play each frame.
  static const std::string names[] = {"shit", "bad", "good", "sick"};
  for (size_t i = 0; i < timingWindows.size(); ++i) {
    double next = i + 1 < timingWindows.size() ? timingWindows[i + 1] : 0;
    // The inner edge belongs to the outer window: exactly 45 ms is "good", not "sick".
    if (diff < timingWindows[i] && diff >= next) return names[i];
  }
  return names[0];  // beyond every window, or not a number
}

std::string Ratings::GenerateLetterRank(double accuracy, const PlayTally& tally) {
  if (accuracy == 0) return "N/A";
  // The saved setting decides here, whereas the score line goes by tally.botPlay.
  if (SaveSlotData::readBool("botplay") && !tally.loadRep) return "BotPlay";
  std::string rank;
  if (tally.misses == 0 && tally.bads == 0 && tally.shits == 0 && tally.goods == 0)
    rank = "(MFC)";
  else if (tally.misses == 0 && tally.bads == 0 && tally.shits == 0)
    rank = "(GFC)";
  else if (tally.misses == 0)
    rank = "(FC)";
  else if (tally.misses < 10)
    rank = "(SDCB)";
  else
    rank = "(Clear)";
  // NaN fails each comparison below and would end as " D", so only the combo prefix is returned.
  if (std::isnan(accuracy)) return rank;
  for (const Suffix& s : kSuffixes)
    if (accuracy >= s.atLeast) return rank + s.text;
  return rank + " D";
}

std::string Ratings::CalculateRanking(int32_t score, int32_t scoreDef, int32_t nps, int32_t maxNPS,
                                      double accuracy, const PlayTally& tally) {
  std::string line;
  if (SaveSlotData::readBool("npsDisplay")) {
    line += "NPS: " + std::to_string(nps) + " (MAX " + std::to_string(maxNPS) + ")";
    // The separator is added only when a score follows; for bot play the line ends here.
    if (!botPlaying(tally)) line += " | ";
  }
  if (botPlaying(tally)) return line;
  line += "SCORE:" + std::to_string(score);
  if (Conductor::safeFrames != 10) line += " (" + std::to_string(scoreDef) + ")";
  if (SaveSlotData::readBool("accuracyDisplay"))
    line += " | COMBO BREAKS:" + std::to_string(tally.misses) + " | ACCURACY:" + accuracyText(accuracy) + " %" +
            " | " + GenerateLetterRank(accuracy, tally);
  return line;
}

}  // namespace game
