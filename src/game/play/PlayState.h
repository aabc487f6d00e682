#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/chart/SongData.h"

namespace pxe {
class PxState;
}

namespace game {

class Character;
class Replay;

// The play screen's shared values that the gameplay sprites read: the chart
// being played, the running screen, its opponent and the song's modes. The
// play screen writes them; the screen itself builds on these statics.
class PlayState {
 public:
  // The chart being played; its "song", "speed", "stage" and "noteStyle".
  static inline SongData SONG;
  // The running play screen and the state to add sprites to (the same
  // object, seen as a screen and as an engine state).
  static inline std::weak_ptr<PlayState> instance;
  static inline std::weak_ptr<pxe::PxState> staticVar;
  // The opponent; null until a play screen has built it.
  static inline std::shared_ptr<Character> dad;
  // The chart's notes have been built.
  static inline bool generatedMusic = false;
  static inline bool isStoryMode = false;
  static inline int32_t storyWeek = 0;
  // The scale of pixel-art sprites.
  static inline double daPixelZoom = 6;
  // The song's timing offset in ms (from its offset file).
  static inline double songOffset = 0;
  // The playback rate.
  static inline double songMultiplier = 1;
  // The replay record of the current song.
  static inline std::shared_ptr<Replay> rep;
  // What the menus hand over before they open the play screen: the songs
  // still to play (the first is the current one), the chart difficulty
  // (0 easy ... 3 hell), the judgement counts of the song and the totals of
  // the story run, and where in the song to start (ms).
  static inline std::vector<std::string> storyPlaylist;
  static inline int32_t storyDifficulty = 2;
  static inline int32_t sicks = 0;
  static inline int32_t goods = 0;
  static inline int32_t bads = 0;
  static inline int32_t shits = 0;
  static inline int32_t campaignMisses = 0;
  static inline int32_t campaignScore = 0;
  static inline double startTime = 0;

  virtual ~PlayState() = default;

  // The song's Lua script is running.
  bool executeModchart = false;
};

// The play screen's values taken from the settings.
class PlayStateChangeables {
 public:
  PlayStateChangeables() = delete;

  // The scroll-speed setting; exactly 1 means the chart's own speed.
  static inline double scrollSpeed = 1;
};

}  // namespace game
