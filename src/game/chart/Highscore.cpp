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
  if (!songScores.count(key)) storeScore(key, 0, false);
  auto it = songScores.find(key);
  return it == songScores.end() ? 0 : it->second;
}

std::string Highscore::getCombo(const std::string& song, int32_t diff) {
  const std::string key = formatSong(song, diff);
  if (!songCombos.count(key)) storeCombo(key, "", false);
  auto it = songCombos.find(key);
  return it == songCombos.end() ? std::string() : it->second;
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

namespace {

// A best entry goes into the slot's own map as one entry; the other
// entries stay as they are. A slot without the map gets it whole.
template <class Map>
void storeEntry(const char* slotKey, const Map& memory, const std::string& key, const kit::Value& value) {
  if (auto stored = SaveSlotData::get(slotKey).asMap()) {
    (*stored)[key] = value;
    return;
  }
  kit::ValueMap saved;
  for (const auto& [k, v] : memory) saved[k] = v;
  SaveSlotData::set(slotKey, kit::Value(std::move(saved)));
}

// Whether a map that does not hold `key` yet has room for it. A look-up's
// empty entry only takes room that is free (a full map says so once a run);
// a player's own result makes room: the entry worth least (a score or combo
// looked up and never played first, as those hold nothing) gives way, with
// a line. A slot cannot tell a player's entries from any others (a song of
// a downloaded list names keys of its own), and its entries say nothing of
// age, so the one worth least costs the player least.
template <class Map, class WorthOf>
bool roomFor(const char* slotKey, Map& memory, const std::string& key, bool evict, WorthOf worthOf, const char* what,
             bool& reported) {
  if (memory.count(key) || memory.size() < Highscore::MAX_ENTRIES) return true;
  if (!evict) {
    if (!reported)
      kit::logWarning(std::string("The ") + what + " already hold " + std::to_string(Highscore::MAX_ENTRIES) +
                      " entries, as many as are kept; \"" + kit::logQuote(key) +
                      "\" and later entries of songs not played yet are not");
    reported = true;
    return false;
  }
  // The first of the least worth in name order, so that the same slot gives
  // way the same way.
  auto least = memory.begin();
  for (auto it = memory.begin(); it != memory.end(); ++it)
    if (worthOf(it->second) < worthOf(least->second)) least = it;
  kit::logWarning(std::string("The ") + what + " hold " + std::to_string(Highscore::MAX_ENTRIES) +
                  " entries, as many as are kept: \"" + kit::logQuote(key) + "\" takes the place of \"" +
                  kit::logQuote(least->first) + "\", the entry worth least");
  if (auto stored = SaveSlotData::get(slotKey).asMap()) stored->erase(least->first);
  memory.erase(least);
  return true;
}

int64_t scoreWorth(int32_t score) { return score; }
int64_t comboWorth(const std::string& combo) { return Highscore::getComboInt(combo); }

bool scoresFullReported = false;
bool combosFullReported = false;

// Takes the entries of one stored map within the bounds; a map past them
// is cut down in the slot too, so that neither memory nor the next save
// carries what was dropped.
template <class Map, class Convert>
void loadMap(const char* slotKey, const char* what, Map& memory, Convert convert) {
  auto stored = SaveSlotData::get(slotKey).asMap();
  if (!stored) return;
  memory.clear();
  size_t dropped = 0;
  for (auto it = stored->begin(); it != stored->end();) {
    if (memory.size() < Highscore::MAX_ENTRIES && it->first.size() <= Highscore::MAX_KEY_BYTES) {
      memory.emplace(it->first, convert(it->second));
      ++it;
    } else {
      ++dropped;
      it = stored->erase(it);
    }
  }
  if (dropped)
    kit::logWarning("The save slot's " + std::string(what) + " (\"" + slotKey + "\") held " +
                    std::to_string(memory.size() + dropped) + " entries; the first " + std::to_string(memory.size()) +
                    " with names of at most " + std::to_string(Highscore::MAX_KEY_BYTES) + " bytes are kept, " +
                    std::to_string(dropped) + " dropped");
}

}  // namespace

void Highscore::setScore(const std::string& key, int32_t score) { storeScore(key, score, true); }

void Highscore::setCombo(const std::string& key, const std::string& combo) { storeCombo(key, combo, true); }

void Highscore::storeScore(const std::string& key, int32_t score, bool result) {
  if (!roomFor("songScores", songScores, key, result, scoreWorth, "high scores", scoresFullReported)) return;
  songScores[key] = score;
  storeEntry("songScores", songScores, key, score);
  writeSlot("high scores");
}

void Highscore::storeCombo(const std::string& key, const std::string& combo, bool result) {
  if (!roomFor("songCombos", songCombos, key, result, comboWorth, "best combos", combosFullReported)) return;
  songCombos[key] = combo;
  storeEntry("songCombos", songCombos, key, combo);
  writeSlot("best combos");
}

void Highscore::load() {
  scoresFullReported = combosFullReported = false;
  loadMap("songScores", "high scores", songScores, [](const kit::Value& v) { return v.asInt(); });
  loadMap("songCombos", "best combos", songCombos,
          [](const kit::Value& v) { return v.isString() ? v.stringRef() : std::string(); });
}

}  // namespace game
