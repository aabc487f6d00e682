#include "SoakFlow.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>

#include "game/menus/FreeplayState.h"
#include "game/menus/IpState.h"
#include "game/menus/MainMenuState.h"
#include "game/menus/ResultsScreen.h"
#include "game/menus/TitleState.h"
#include "game/menus/WarningState.h"
#include "game/play/PlayState.h"
#include "game/settings/SaveSlotData.h"
#include "game/shell/CoolUtil.h"
#include "game/shell/Paths.h"
#include "pxe/input/keyboard/PxKey.h"
#include "pxe/math/PxRandom.h"

using game::FreeplayState;
using game::MainMenuState;
using game::PlayState;
using pxe::PxKey;

namespace {

// Wall time a song or a week may take to open before the run calls it hung.
constexpr double kOpenSeconds = 300;

// A song with a script of its own (its folder holds "modchart.lua"). The
// name comes from the tree's files: one that names no folder has none.
bool scripted(const std::string& song) {
  const std::string folder = FreeplayState::folderForm(song);
  std::error_code error;
  return !game::Paths::nameProblem(folder) &&
         std::filesystem::exists(std::filesystem::path("assets/data") / folder / "modchart.lua", error);
}

// The size of the song's music, which goes with its length.
uintmax_t musicBytes(const std::string& song) {
  const auto folder = game::Paths::checkedSongFolder(song);
  std::error_code error;
  const auto bytes =
      folder ? std::filesystem::file_size(std::filesystem::path("assets/songs") / *folder / "Inst.ogg", error) : 0;
  return !folder || error ? UINTMAX_MAX : bytes;
}

// The shortest song of the launches plays on the real clock.
void shortestOnRealClock(std::vector<Launch>& launches) {
  auto shortest = std::min_element(launches.begin(), launches.end(), [](const Launch& a, const Launch& b) {
    return musicBytes(a.songs.front()) < musicBytes(b.songs.front());
  });
  if (shortest != launches.end()) shortest->realClock = true;
}

// The free-play rows at one difficulty, those with or without a script;
// the StepMania row, which has one chart for all, in the hard round only.
// Of those without a script, the shortest plays on the real clock.
std::vector<Launch> freePlayRound(int difficulty, bool withScript) {
  std::vector<Launch> round;
  const auto name = game::CoolUtil::difficultyFromInt(difficulty);
  const auto& songs = FreeplayState::songs;
  for (size_t row = 0; row < songs.size(); ++row) {
    const auto& meta = songs[row];
    if (scripted(meta.songName) != withScript) continue;
    const bool listed = name && std::find(meta.diffs.begin(), meta.diffs.end(), *name) != meta.diffs.end();
    if (meta.diffs.empty() ? difficulty != 2 : !listed) continue;
    round.push_back({Way::FreePlay, {meta.songName}, meta.diffs.empty() ? -1 : difficulty, static_cast<int>(row)});
  }
  if (!withScript) shortestOnRealClock(round);
  return round;
}

// The notes of the chart the player is to hit: those of the player's side
// of each section, less the notes not to be hit (type 2).
int playerNotes(const game::SongData& song) {
  int count = 0;
  for (const game::SectionData& section : song.sections())
    for (const game::NoteEntry& entry : section.sectionNotes()) {
      const bool player = section.mustHitSection() ? entry.lane() <= 3 : entry.lane() > 3;
      if (player && entry.noteType() != 2) ++count;
    }
  return count;
}

}  // namespace

int Plan::songs(const std::vector<Launch>& launches) {
  int count = 0;
  for (const Launch& launch : launches) count += static_cast<int>(launch.songs.size());
  return count;
}

std::vector<Launch> Plan::launches() const {
  std::vector<Launch> all = prelude;
  all.insert(all.end(), cycle.begin(), cycle.end());
  all.insert(all.end(), tour.begin(), tour.end());
  return all;
}

std::vector<size_t> Plan::order(size_t from, int songs) const {
  const std::vector<Launch> all = launches();
  std::vector<size_t> places;
  int played = 0;
  size_t position = 0;  // in the whole order, from the start
  auto add = [&](size_t place) {
    if (position++ < from) return;
    places.push_back(place);
    played += static_cast<int>(all[place].songs.size());
  };
  for (size_t i = 0; i < prelude.size(); ++i) add(i);
  if (cycle.empty()) return places;
  auto pass = [&] {
    for (size_t i = 0; i < cycle.size(); ++i) add(prelude.size() + i);
  };
  for (int i = 0; i < kFirstPasses; ++i) pass();
  size_t next = 0;  // of the tour
  // Room for launches that the run skips, a week that would run past the
  // count giving its place to the next launch.
  const int enough = songs + Plan::songs(all);
  while (played < enough) {
    for (int tourSongs = 0; !tour.empty() && tourSongs < kTourSongsPerPass; next = (next + 1) % tour.size()) {
      for (int play = 0; play < kTourPlays; ++play) add(prelude.size() + cycle.size() + next);
      tourSongs += kTourPlays * static_cast<int>(tour[next].songs.size());
    }
    pass();
  }
  return places;
}

Plan wholeGame() {
  FreeplayState::buildSongList();
  Plan plan;
  auto add = [&](const std::vector<Launch>& launches) {
    plan.tour.insert(plan.tour.end(), launches.begin(), launches.end());
  };
  std::vector<Launch> scripted = freePlayRound(2, true);
  if (!scripted.empty()) {
    plan.cycle.push_back(scripted.front());
    scripted.erase(scripted.begin());
  }
  plan.cycle.push_back({Way::Week, MainMenuState::storyPlaylist(1), MainMenuState::curDifficulty});
  add(scripted);
  add(freePlayRound(2, false));
  plan.tour.push_back({Way::TitleKeys, {"yorvane"}, 3});
  for (int difficulty : {0, 1}) {
    add(freePlayRound(difficulty, true));
    add(freePlayRound(difficulty, false));
  }
  return plan;
}

Plan shortPlan() {
  FreeplayState::buildSongList();
  Plan plan;
  const std::vector<Launch> scripted = freePlayRound(2, true);
  const std::vector<Launch> plain = freePlayRound(2, false);
  auto shortest = std::find_if(plain.begin(), plain.end(), [](const Launch& l) { return l.realClock; });
  if (shortest == plain.end()) return plan;
  plan.prelude.push_back(*shortest);
  if (!scripted.empty()) plan.cycle.push_back(scripted.front());
  plan.cycle.push_back(*shortest);
  plan.cycle.back().realClock = false;
  return plan;
}

bool SoakFlow::toMainMenu() {
  // Keys as a player presses them, one every half second, until the menu is
  // there: skip the intro, confirm, and pass the warning or scare screen.
  for (int tries = 0; tries < 120; ++tries) {
    if (game_.current<MainMenuState>()) return true;
    if (auto title = game_.current<game::TitleState>()) {
      if (title->skippedIntro ? !title->transitioning : title->canSkip) game_.tap(PxKey::ENTER);
    } else if (game_.current<game::WarningState>() || game_.current<game::IpState>()) {
      game_.tap(PxKey::ENTER);
    }
    game_.until([this] { return game_.current<MainMenuState>() != nullptr; }, 0.5, true);
  }
  return game_.current<MainMenuState>() != nullptr;
}

bool SoakFlow::reachMainMenu() {
  // The picture loaders run on threads of their own.
  if (!game_.until([this] { return game_.current<game::TitleState>() != nullptr; }, 300, true)) return false;
  if (!toMainMenu()) return false;
  for (const char* key : {"botplay", "scoreScreen", "yorvaneUnlocked"}) game::SaveSlotData::set(key, true);
  // The progress the songs of the run make anyway: with it saved from the
  // start, the menus after a song look the same in every pass of the cycle
  // (the hidden week's opponent, once beaten, stands on the main menu).
  for (const char* key : {"drellwinterUnlocked", "calvorneUnlocked", "ostrandUnlocked", "week2", "reriBeaten"})
    game::SaveSlotData::set(key, true);
  game::SaveSlotData::set("missSounds", false);
  return true;
}

bool SoakFlow::openFreePlay(const Launch& launch, std::string& failure) {
  // No screen of the game leads to the free-play list; it opens over the
  // main menu as a screen would.
  pxe::PxG::switchState(std::make_shared<FreeplayState>());
  if (!game_.until([this] { return game_.current<FreeplayState>() != nullptr; }, 10)) {
    failure = "the free-play list did not open";
    return false;
  }
  game_.seconds(0.5);
  for (int i = 0; i < 100 && FreeplayState::curSelected != launch.row; ++i) game_.tap(PxKey::DOWN);
  for (int i = 0; i < 6 && launch.difficulty >= 0 && FreeplayState::curDifficulty != launch.difficulty; ++i)
    game_.tap(launch.difficulty < FreeplayState::curDifficulty ? PxKey::LEFT : PxKey::RIGHT);
  if (FreeplayState::curSelected != launch.row ||
      (launch.difficulty >= 0 && FreeplayState::curDifficulty != launch.difficulty)) {
    failure = "the free-play list did not select the song and difficulty";
    return false;
  }
  // The list starts a song once its chart is read, which happens beside the
  // game on real time: a run that draws nothing gets there first. ENTER
  // again until the list gives way.
  for (int i = 0; i < 120 && game_.current<FreeplayState>(); ++i) {
    game_.tap(PxKey::ENTER);
    game_.until([this] { return game_.current<FreeplayState>() == nullptr; }, 1, true);
  }
  return true;
}

bool SoakFlow::openWeek(std::string& failure) {
  auto menu = game_.current<MainMenuState>();
  // Row 1 takes keys once its buttons have flown in.
  for (int i = 0; i < 20 && menu->startbuttons1; ++i) {
    game_.tap(menu->curSelected == 0 ? PxKey::ENTER : PxKey::UP);
    if (menu->startbuttons1) game_.seconds(0.25);
  }
  if (!game_.until([&] { return menu->startbuttons2 && MainMenuState::finishedFunnyMove2; }, 5)) {
    failure = "the story rows did not come";
    return false;
  }
  game_.seconds(0.5);
  if (menu->curSelected2 != 0) {
    failure = "the first story week is not selected";
    return false;
  }
  game_.tap(PxKey::ENTER);
  if (!game_.until([&] { return menu->stopspamming; }, 3)) {
    failure = "the first story week did not start";
    return false;
  }
  return true;
}

bool SoakFlow::openTitleKeys(std::string& failure) {
  game_.tap(PxKey::ESCAPE);
  if (!game_.until([this] { return game_.current<game::TitleState>() != nullptr; }, 5)) {
    failure = "the title did not come back";
    return false;
  }
  game_.seconds(0.5);
  for (int key : game::TitleState::SHORT_SEQUENCE) game_.tap(key);
  return true;
}

SongOutcome SoakFlow::playSong(bool lastOfLaunch) {
  SongOutcome outcome;
  auto screen = game_.current<PlayState>();
  outcome.chartNotes = playerNotes(PlayState::SONG);
  auto results = [&] { return std::dynamic_pointer_cast<game::ResultsScreen>(screen->subState) != nullptr; };
  // The counts start from zero with each song and go back to zero at the
  // end of a story song: the most seen while the song plays is its count.
  auto count = [&] {
    if (game_.current<PlayState>() != screen) return;
    outcome.judged = std::max(outcome.judged, PlayState::sicks + PlayState::goods + PlayState::bads + PlayState::shits);
    // A note hit too late is rated and counted as missed both.
    outcome.missed = std::max(outcome.missed, PlayState::misses - PlayState::shits);
    outcome.shits = std::max(outcome.shits, PlayState::shits);
  };
  // The longest song of the tree is under five minutes; the countdown, the
  // cut-scenes and the end add seconds.
  const bool ended = game_.until(
      [&] {
        count();
        return results() || game_.current<PlayState>() != screen || game_.current<MainMenuState>();
      },
      600);
  if (!ended) {
    outcome.failure = "the song did not end (" + game_.where() + ")";
    return outcome;
  }
  if (!lastOfLaunch) {
    // The week goes on: a cut-scene or a second of black, then its next song.
    if (!game_.until(
            [&] {
              auto next = game_.current<PlayState>();
              return next && next != screen;
            },
            kOpenSeconds, true)) {
      outcome.failure = "the week's next song did not open (" + game_.where() + ")";
      return outcome;
    }
    outcome.ok = true;
    return outcome;
  }
  if (!results()) {
    outcome.failure = "the song ended without its results (" + game_.where() + ")";
    return outcome;
  }
  // A second after they open.
  if (!game_.until([] { return PlayState::inResults; }, 10)) {
    outcome.failure = "the results did not take keys";
    return outcome;
  }
  pxe::PxG::random->set_initialSeed(seed);
  game_.tap(PxKey::ENTER);
  if (!game_.until([this] { return game_.current<MainMenuState>() != nullptr; }, 10)) {
    outcome.failure = "the menu did not come back after the results (" + game_.where() + ")";
    return outcome;
  }
  // The menu's fly-in; for memory readings that compare songs, the drawing
  // layers of the play screen are let go (after 120 drawn frames unused).
  if (settleOnMenu) game_.settle(130);
  outcome.ok = true;
  return outcome;
}

void SoakFlow::play(const Launch& launch,
                    const std::function<void(const std::string& song, const SongOutcome&)>& done) {
  auto failAll = [&](size_t from, const std::string& why) {
    for (size_t i = from; i < launch.songs.size(); ++i) done(launch.songs[i], {.failure = why});
  };
  if (!toMainMenu()) return failAll(0, "the main menu did not come (" + game_.where() + ")");
  game_.useRealClock(launch.realClock);
  pxe::PxG::random->set_initialSeed(seed);
  std::string failure;
  const bool opened = launch.way == Way::FreePlay ? openFreePlay(launch, failure)
                      : launch.way == Way::Week   ? openWeek(failure)
                                                  : openTitleKeys(failure);
  if (!opened) return failAll(0, failure);
  // A week starts after its screen burn and cut-scene, which plays on real
  // time; a song's loading runs beside the game on real time too. The bound
  // only ends a run that hangs: a machine busy with other work may take a
  // minute or more to load a song under the sanitizers.
  if (!game_.until([this] { return game_.current<PlayState>() != nullptr; }, kOpenSeconds, true))
    return failAll(0, "the play screen did not open (" + game_.where() + ")");
  for (size_t i = 0; i < launch.songs.size(); ++i) {
    SongOutcome outcome = playSong(i + 1 == launch.songs.size());
    done(launch.songs[i], outcome);
    if (!outcome.ok) return failAll(i + 1, "an earlier song of the week failed");
  }
}
