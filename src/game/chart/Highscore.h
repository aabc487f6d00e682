#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace game {

// Best score and best combo of every song and difficulty, and best total of
// every story week, kept in the game's save slot ("songScores",
// "songCombos") and written to disk at every change, which changes only
// its own entry of the slot's map. Nothing is saved while
// the bot-play setting is on. Statics only.
class Highscore {
 public:
  Highscore() = delete;

  // The most entries each map keeps. The menus offer a fixed set of songs:
  // with four difficulties each and the week totals they make a few hundred
  // keys; the bound leaves room for every song the game can name and keeps a
  // damaged or swollen slot from filling memory and every later save. A
  // slot with more keeps its first entries (in name order). A player's new
  // result in a full map takes the place of the entry worth least (the
  // lowest score, the lowest combo), never of nothing.
  static constexpr size_t MAX_ENTRIES = 4096;
  // The longest key kept: a song's name with its difficulty stays far below.
  static constexpr size_t MAX_KEY_BYTES = 200;

  static inline std::map<std::string, int32_t> songScores;
  static inline std::map<std::string, std::string> songCombos;

  // Difficulty 0 easy, 1 normal, 2 hard, 3 the hidden fourth one.
  static std::string formatSong(const std::string& song, int32_t diff);

  static void saveScore(const std::string& song, int32_t score = 0, int32_t diff = 0);
  // `rank` is a letter-rank text such as "(FC) AA"; its combo word is kept.
  static void saveCombo(const std::string& song, const std::string& rank, int32_t diff = 0);
  static void saveWeekScore(int32_t week = 1, int32_t score = 0, int32_t diff = 0);

  // A key that has no entry is first stored (0, or the empty word).
  static int32_t getScore(const std::string& song, int32_t diff);
  static std::string getCombo(const std::string& song, int32_t diff);
  static int32_t getWeekScore(int32_t week, int32_t diff);

  // "MFC" 4, "GFC" 3, "FC" 2, "SDCB" 1, anything else 0.
  static int32_t getComboInt(const std::string& combo);

  // A player's result: stored, in a full map over the entry worth least.
  static void setScore(const std::string& key, int32_t score);
  static void setCombo(const std::string& key, const std::string& combo);

  // Takes the maps from the save slot when it holds them, within the
  // bounds above (a map past them is cut down in the slot too, with a line).
  static void load();

 private:
  // `result`: a player's own (which makes room), else a look-up's empty
  // entry (which takes only free room).
  static void storeScore(const std::string& key, int32_t score, bool result);
  static void storeCombo(const std::string& key, const std::string& combo, bool result);
};

}  // namespace game
