#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/shell/MusicBeatState.h"

namespace pxe {
class PxSound;
class PxSprite;
class PxText;
}  // namespace pxe

namespace game {

class VorpexTextButton;

// The jukebox: Left and Right pick one of two composers, Enter opens its
// tracks, Up and Down pick a track and Enter plays the song's instrumental
// as the music with its vocals kept in step. Escape goes back a level, and
// from the composers to the main menu. The choice and the vocals outlive the
// screen, so the next visit opens where this one left off.
class MusicMenu : public MusicBeatState {
  KIT_CLASS(MusicMenu)
  explicit MusicMenu(std::shared_ptr<pxe::TransitionData> transIn = nullptr,
                     std::shared_ptr<pxe::TransitionData> transOut = nullptr);

  std::shared_ptr<pxe::PxSprite> tapeBelvane, tapeDobrin;
  std::vector<std::shared_ptr<VorpexTextButton>> theMen, belvaneSongs, dobrinSongs;
  std::shared_ptr<pxe::PxText> menumusicplays;
  std::shared_ptr<pxe::PxSprite> bg, ballss, gruntDJ, matrix_1, matrix_2, matrix_3;
  std::string musicselect = "DRELLWINTER";
  bool selecting = false;
  std::shared_ptr<pxe::PxSprite> indicator, indicator2, menutext, exittext, exitarrow;
  std::shared_ptr<VorpexTextButton> currentSelected;

  static inline std::shared_ptr<pxe::PxSound> Vocals;
  static inline std::string currentSong = "none";
  static inline int32_t selectedIndex = 0;
  static inline int32_t belvaneSelected = 0;
  static inline int32_t dobrinSelected = -1;

  void create() override;
  void update(double elapsed) override;
  void destroy() override;

  void belvane();
  void dobrik();
  void selectSongBelvane();
  void selectSongDobrin();
  void updateSong(const std::string& label);
  void updatetext();
  void resyncVocals();

 private:
  std::shared_ptr<VorpexTextButton> makeButton(const char* label, const char* stem, double x, double y,
                                               void (MusicMenu::*callback)());
  std::shared_ptr<pxe::PxText> makeLabel(double x);
  void chooseComposer(bool first);
  void chooseTrack(bool first);
  void moveComposer(int step);
  void moveTrack(int step);
  void updateMatrices();
  void updateBall();
};

}  // namespace game
