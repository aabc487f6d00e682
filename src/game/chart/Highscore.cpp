#include "game/chart/Highscore.h"

#include <algorithm>

#include "game/settings/SaveSlotData.h"
#include "platform/core/Log.h"
#include "pxe/PxG.h"
#include "pxe/util/PxSave.h"

namespace game {

namespace {

// A best score that does not reach the disk would be lost at the next start
// without anyone knowing: say so.
void writeSlot(const char* what) {
  if (!pxe::PxG::save || !pxe::PxG::save->flush())
    kit::logWarning(std::string("The ") + what + " could not be written to the save slot");
}

bool botPlay() { return SaveSlotData::readBool("botplay"); }

void keepHigher(const std::string& key, int32_t score) {
  auto it = Highscore::songScores.find(key);
  if (it != Highscore::songScores.end() && it->second >= score) return;
  Highscore::setScore(key, score);
}

}  // namespace

std::string Highscore::formatSong(const std::string& song, int32_t diff) {
  switch (diff) {
    case 0: return song + "-easy";
    case 2: return song + "-hard";
    case 3: return song + "-hell";
    default: return song;
  }
}

void Highscore::saveScore(const std::string& song, int32_t score, int32_t diff) {
  if (botPlay()) return;
  keepHigher(formatSong(song, diff), score);
}

void Highscore::saveCombo(const std::string& song, const std::string& rank, int32_t diff) {
  const std::string key = formatSong(song, diff);
  std::string word = rank.substr(0, rank.find(')'));
  word.erase(std::remove(word.begin(), word.end(), '('), word.end());
  if (botPlay()) return;
  auto it = songCombos.find(key);
  if (it != songCombos.end() && getComboInt(it->second) >= getComboInt(word)) return;
  setCombo(key, word);
}

void Highscore::saveWeekScore(int32_t week, int32_t score, int32_t diff) {
  if (botPlay()) return;
  keepHigher(formatSong("week" + std::to_string(week), diff), score);
}

int32_t Highscore::getScore(const std::string& song, int32_t diff) {
  const std::string key = formatSong(song, diff);
  if (!songScores.count(key)) setScore(key, 0);
  return songScores[key];
}

std::string Highscore::getCombo(const std::string& song, int32_t diff) {
  const std::string key = formatSong(song, diff);
  if (!songCombos.count(key)) setCombo(key, "");
  return songCombos[key];
}

int32_t Highscore::getWeekScore(int32_t week, int32_t diff) {
  return getScore("week" + std::to_string(week), diff);
}

int32_t Highscore::getComboInt(const std::string& combo) {
  if (combo == "MFC") return 4;
  if (combo == "GFC") return 3;
  if (combo == "FC") return 2;
  if (combo == "SDCB") return 1;
  return 0;
}

void Highscore::setScore(const std::string& key, int32_t score) {
  songScores[key] = score;
  kit::ValueMap saved;
  for (const auto& [k, v] : songScores) saved[k] = v;
  SaveSlotData::set("songScores", kit::Value(std::move(saved)));
  writeSlot("high scores");
}

void Highscore::setCombo(const std::string& key, const std::string& combo) {
  songCombos[key] = combo;
  kit::ValueMap saved;
  for (const auto& [k, v] : songCombos) saved[k] = v;
  SaveSlotData::set("songCombos", kit::Value(std::move(saved)));
  writeSlot("best combos");
}

void Highscore::load() {
  if (auto scores = SaveSlotData::get("songScores").asMap()) {
    songScores.clear();
    for (const auto& [k, v] : *scores) songScores[k] = v.asInt();
  }
  if (auto combos = SaveSlotData::get("songCombos").asMap()) {
    songCombos.clear();
    for (const auto& [k, v] : *combos) songCombos[k] = v.isString() ? v.stringRef() : std::string();
  }
}

}  // namespace game
