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

// One launch: the songs it plays in order, at one difficulty, on the
// stepped clock or the real one.
struct Launch {
  Way way;
  std::vector<std::string> songs;
  int difficulty;
  int row = -1;  // the free-play row
  bool realClock = false;
};

// What a run plays: the prelude once; then the short cycle three times
// over (a pass to fill the caches, two to compare); then, over and over, a
// few launches of the tour and the cycle again. Each place of the short
// cycle is played again every few songs, so a run of any length past its
// first three passes compares it with itself; the tour, the rest of the
// game, plays between those readings, so what it keeps shows there. Each
// launch of the tour plays twice in a row, the first play filling the
// caches, so that the second is judged on what it adds alone.
struct Plan {
  std::vector<Launch> prelude;
  std::vector<Launch> cycle;
  std::vector<Launch> tour;
  // Passes of the cycle before the tour starts, and the songs of the tour
  // (whole launches played twice, at least) between two later passes.
  static constexpr int kFirstPasses = 3;
  static constexpr int kTourSongsPerPass = 6;
  static constexpr int kTourPlays = 2;

  // Every launch of the plan, each once: the prelude, the cycle, the tour.
  // A launch's index here names its place in the run.
  std::vector<Launch> launches() const;
  // The places (indices into launches()) in the order a run plays them,
  // from the `from`th on: enough of them to play `songs` songs even where
  // the run skips a week that would not fit.
  std::vector<size_t> order(size_t from, int songs) const;
  static int songs(const std::vector<Launch>& launches);
};

// The prelude, none; the cycle, a scripted song and the first story week
// with its cut-scenes; the tour, every other song of the free-play list at
// every difficulty it has, and the hidden week. The shortest of each
// difficulty's unscripted songs plays on the real clock.
Plan wholeGame();
// The shortest unscripted song on the real clock; then a cycle of a
// scripted song and the shortest song again, both on the stepped clock.
Plan shortPlan();

// What one song came to: the player's notes of its chart (those to be hit)
// and the notes judged, which bot play makes equal.
struct SongOutcome {
  bool ok = false;
  std::string failure;
  // Notes let pass, and notes hit so late they count as missed too.
  int missed = 0;
  int shits = 0;
  int chartNotes = 0;
  int judged = 0;
};

// Plays launches through the menus, bot play on, results accepted.
class SoakFlow {
 public:
  explicit SoakFlow(SoakGame& game) : game_(game) {}

  // From the preloading screen through the title to the main menu; then
  // the player's settings for the run: bot play, the results screen, no
  // miss sounds, the hidden week unlocked, and the progress its songs make.
  bool reachMainMenu();
  // Plays a launch from the main menu and back to it; `done` is called
  // after each song with its outcome (mid-week: once the next song's
  // screen is up; last: once the menu is back).
  void play(const Launch& launch, const std::function<void(const std::string& song, const SongOutcome&)>& done);

  // Back on the menu after a song, frames until the play screen's drawing
  // layers are gone, so that memory readings after different songs compare.
  bool settleOnMenu = true;
  // The game's random numbers start from this seed as a launch opens and
  // again as its results are left, so that a launch plays the same way each
  // time (the main menu it comes back to rolls the same sword character,
  // which the memory after the song includes).
  int seed = 1;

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
