#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/chart/SongData.h"
#include "game/chart/SongMetadata.h"
#include "game/menus/ListRows.h"
#include "game/shell/MusicBeatState.h"
#include "pxe/group/PxTypedGroup.h"

namespace pxe {
class PxText;
}

namespace game {

class HealthIcon;

// A song's charts by difficulty number (0 easy, 1 normal, 2 hard); an empty
// slot is a null record.
using ChartList = std::array<SongData, 3>;

// Every song of the free-play list with the charts found for it, and the
// StepMania songs under the song folder: pick one, its difficulty and a
// playback rate, see the best result and a rating, and play it.
class FreeplayState : public MusicBeatState {
  KIT_CLASS(FreeplayState)
  explicit FreeplayState(std::shared_ptr<pxe::TransitionData> transIn = nullptr,
                         std::shared_ptr<pxe::TransitionData> transOut = nullptr);
  ~FreeplayState() override;

  static inline int curSelected = 0;
  static inline int curDifficulty = 1;
  static inline double rate = 1.0;
  static inline bool openedPreview = false;
  static inline std::vector<SongMetadata> songs;
  // The charts read so far, by song name (a StepMania song's by its file's
  // asset id, which a listed name never is: songs of one title are songs
  // apart). A song's charts are read the first time they are needed (see
  // chartsOf) and kept while the list is.
  static inline std::map<std::string, ChartList> songData;

  std::shared_ptr<pxe::PxText> scoreText;
  std::shared_ptr<pxe::PxText> comboText;
  std::shared_ptr<pxe::PxText> diffText;
  std::shared_ptr<pxe::PxText> diffCalcText;
  std::shared_ptr<pxe::PxText> previewtext;
  int lerpScore = 0;
  int intendedScore = 0;
  std::string combo;
  // A row and an icon are made for the songs in or near the view only.
  std::shared_ptr<ListRows> grpSongs;
  std::shared_ptr<pxe::PxTypedGroup<HealthIcon>> grpIcons;
  // The icon of a song's row; null while the row is not made.
  std::shared_ptr<HealthIcon> iconOf(size_t song) const;

  void create() override;
  void update(double elapsed) override;
  void changeSelection(int change = 0);
  void changeDiff(int change = 0);

  // The songs free play lists at most, from the song list and the
  // StepMania folders together. A real list holds tens; listing a song
  // reads none of its charts (its row of letters and its icon are made only
  // while near the view). Past the bound the reading stops, with one line
  // in the log.
  static constexpr size_t kMaxSongs = 1000;

  // Rebuilds `songs` from the song list and the StepMania folders (found
  // under the asset root, which stands for the game's working directory)
  // and empties `songData`. Only what a row needs is read: which charts a
  // song has (the folder listing), and a StepMania file, read and checked
  // for its title but not converted. A song the list names again is listed
  // again and shares the charts of its name.
  static void buildSongList();
  // The charts of the listed song, read the first time they are asked for
  // (a StepMania song's converted then, and its converted chart written)
  // and kept in `songData`. A chart that cannot be read leaves its slot
  // empty; a row past the list has none.
  static const ChartList& chartsOf(size_t song);
  static void loadDiff(int diff, const std::string& format, const std::string& name, ChartList& list);
  // The key of a song's results and the name its chart files carry.
  static std::string folderForm(const std::string& name);

  void addSong(const std::string& songName, int weekNum, const std::string& songCharacter);
  void addWeek(const std::vector<std::string>& names, int weekNum,
               const std::vector<std::string>& songCharacters = {"dad"});

 private:
  const SongData* selectedChart() const;
  void refreshResult();
  void refreshRating();
  void playSelectedMusic();
  void startSong();
  // Icons by song, in list order, as the group draws them.
  std::map<size_t, std::shared_ptr<HealthIcon>> icons_;
};

}  // namespace game
