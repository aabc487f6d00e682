#pragma once

#include <string>
#include <vector>

#include "SoakGame.h"

// How a song is reached through the game's own screens.
enum class Way {
  FreePlay,  // the free-play list: song and difficulty chosen by keys
  Week,      // the main menu's first story week: screen burn, cut-scenes between its songs
  TitleKeys  // the hidden key sequence on the title that starts the hidden week
};

// One launch: the songs it plays in order, at one difficulty.
struct Launch {
  Way way;
  std::vector<std::string> songs;
  int difficulty;
  int row = -1;  // the free-play row
};

// The launches that together play every song of the free-play list at
// every difficulty it has, the first story week and the hidden week: a
// scripted song and the week with cut-scenes come first, so that a short
// run has both.
std::vector<Launch> songCycle();

// What one song came to.
struct SongOutcome {
  bool ok = false;
  std::string failure;
  int misses = 0;
};

// Plays launches through the menus, bot play on, results accepted.
class SoakFlow {
 public:
  explicit SoakFlow(SoakGame& game) : game_(game) {}

  // From the preloading screen through the title to the main menu; then
  // the player's settings for the run: bot play, the results screen, no
  // miss sounds, the hidden week unlocked.
  bool reachMainMenu();
  // Plays a launch from the main menu and back to it; `done` is called
  // after each song with its outcome (mid-week: once the next song's
  // screen is up; last: once the menu is back).
  void play(const Launch& launch, const std::function<void(const std::string& song, const SongOutcome&)>& done);

  // Back on the menu after a song, frames until the play screen's drawing
  // layers are gone, so that memory readings after different songs compare.
  bool settleOnMenu = true;

 private:
  bool toMainMenu();
  bool openFreePlay(const Launch& launch, std::string& failure);
  bool openWeek(std::string& failure);
  bool openTitleKeys(std::string& failure);
  // Plays the current play screen's song to its end; true when the next
  // thing the flow expects came (results, or the next song of the week).
  SongOutcome playSong(bool lastOfLaunch);

  SoakGame& game_;
};
