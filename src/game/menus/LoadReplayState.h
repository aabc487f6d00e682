#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/chart/ReplayData.h"
#include "game/chart/SongMetadata.h"
#include "game/menus/ListRows.h"
#include "game/shell/MusicBeatState.h"
#include "pxe/group/PxTypedGroup.h"

namespace pxe {
class PxText;
}

namespace game {

class Replay;

// Lists the saved replays, newest first, with the details of the highlighted
// one; accept loads it with its chart and plays it back. A row is made only
// while it is in or near the view.
class LoadReplayState : public MusicBeatState {
  KIT_CLASS(LoadReplayState)
  explicit LoadReplayState(std::shared_ptr<pxe::TransitionData> transIn = nullptr,
                           std::shared_ptr<pxe::TransitionData> transOut = nullptr);
  ~LoadReplayState() override;

  int curSelected = 0;
  std::vector<SongMetadata> songs;
  std::vector<std::string> controlsStrings;
  std::vector<std::string> actualNames;
  std::vector<ReplayData::Header> headers;  // one per actual name
  std::shared_ptr<ListRows> grpControls;
  std::shared_ptr<pxe::PxText> versionShit;
  std::shared_ptr<pxe::PxText> poggerDetails;

  void create() override;
  void update(double elapsed) override;
  void changeSelection(int change = 0);

  // The part of a replay's file name that tells when it was written (after
  // the last "-time"), in seconds; 0 for a name that has none.
  static double writtenAt(const std::string& name);
  // The name up to that "-time" (its "-" kept); the whole name without one.
  static std::string rowStem(const std::string& name);
  // The file names newest first; names of equal age keep their order.
  static void sortByDate(std::vector<std::string>& names);

  // The entries of the replay folder looked at at most: a folder of more
  // says so in one line, and its entries past the bound are not read.
  static constexpr size_t kMaxEntries = 10000;
  // The replays listed at most, the newest; one line says how many of the
  // entries looked at are left out. Each listed costs the read of its
  // header.
  static constexpr size_t kMaxListed = 500;
  // The names of the replay folder the menu lists: within both bounds,
  // newest first.
  static std::vector<std::string> listedNames();

  void addSong(const std::string& songName, int weekNum, const std::string& songCharacter);
  void addWeek(const std::vector<std::string>& songs, int weekNum,
               const std::vector<std::string>& songCharacters = {"bf"});
  int getWeekNumbFromSong(const std::string& songName) const;

 private:
  // The header of a listed name; a new record's when it cannot be read.
  static ReplayData::Header headerOf(const std::string& name);
  void startSelected();
};

}  // namespace game
