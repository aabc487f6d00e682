#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/shell/MusicBeatState.h"
#include "pxe/group/PxTypedGroup.h"

namespace pxe {
class PxObject;
class PxSprite;
class PxText;
}  // namespace pxe

namespace game {

class MP4Handler;

// The main menu: a hand-drawn scene of chains, plates and a sword that shows
// a character rolled at each visit, over three rows of atlas buttons. Row 1
// leads to the story rows, the options and the music player; rows 2 and 3
// hold the unlockable songs and weeks of the game's two weeks. A week plays
// a screen-burn transition (and, for the first week, a cut-scene) before the
// play screen; a single song starts a second after it is chosen. Almost
// everything that leads on runs from timers, tweens and flickers, which a
// state switch cancels.
class MainMenuState : public MusicBeatState {
  KIT_CLASS(MainMenuState)
  explicit MainMenuState(std::shared_ptr<pxe::TransitionData> transIn = nullptr,
                         std::shared_ptr<pxe::TransitionData> transOut = nullptr);

  using ButtonGroup = pxe::PxTypedGroup<pxe::PxSprite>;

  int32_t curSelected = 0;
  int32_t curSelected2 = 0;
  int32_t curSelected3 = 0;
  std::shared_ptr<pxe::PxObject> swordHitbox;
  int32_t curWeek = 7;
  std::shared_ptr<ButtonGroup> menuItems, menuItems2, menuItems3;
  std::vector<std::string> optionShit;
  std::vector<std::string> optionShit2;
  std::vector<std::string> optionShitCount2;
  std::vector<std::string> optionShitCount3;
  std::vector<std::string> optionShit3;
  std::shared_ptr<pxe::PxSprite> musicplaysbar;
  std::string characterMusic;
  std::string show;
  std::shared_ptr<pxe::PxSprite> bgCover, bgUpper, credits, title;
  std::shared_ptr<pxe::PxSprite> chain, chain2, chain3, chain4;
  std::shared_ptr<pxe::PxSprite> swordline;
  std::shared_ptr<pxe::PxSprite> blackBox;
  bool inCutscene = false;
  std::shared_ptr<pxe::PxSprite> reriMevk;
  bool isSwordAppeared = false;
  std::shared_ptr<pxe::PxSprite> shower;
  std::shared_ptr<pxe::PxText> musicplays;
  std::shared_ptr<pxe::PxSprite> magenta;
  std::shared_ptr<pxe::PxObject> camFollow;
  std::shared_ptr<pxe::PxSprite> swordappear;
  std::shared_ptr<pxe::PxSprite> sword_cracks;
  bool startbuttons1 = true;
  bool startbuttons2 = false;
  bool startbuttons3 = false;
  bool stopspamming = false;
  std::shared_ptr<pxe::PxSprite> trans;
  double timernum = 0.8;
  // The week-1 cut-scene, while it plays.
  std::shared_ptr<MP4Handler> cutscene;

  // The chart difficulty every launch uses; only changeDiff changes it.
  static inline int32_t curDifficulty = 2;
  // While true the story rows add their new buttons to the row groups.
  static inline bool firstStart = true;
  // Set when a row's fly-in tween ends; the selection moves only while set.
  static inline bool finishedFunnyMove = true;
  static inline bool finishedFunnyMove2 = true;
  static inline bool finishedFunnyMove3 = true;
  static inline std::string gameVer = "1.7";

  // One row of the sword selector's character table.
  struct SwordCharacter {
    const char* show;
    const char* atlas;
    const char* prefix;
    bool loops;
    double x, y;
    const char* music;
  };
  static const std::vector<SwordCharacter> SWORD_CHARACTERS;
  // The character a roll of `g` picks: the first table while the hidden
  // song is locked (its two boyfriend rows split by "week2"), the wider
  // second table after.
  static std::string rollTableA(double g, bool week2);
  static std::string rollTableB(double g);
  static const SwordCharacter* swordCharacter(const std::string& show);

  // Rows of the song table: titles per row; rows 7 to 12 are the single
  // songs of the story rows.
  static std::vector<std::vector<std::string>> weekData();
  // The playlists of the three story weeks (lower case).
  static std::vector<std::string> storyPlaylist(int week);

  void create() override;
  void update(double elapsed) override;

  void appearbuttons1();
  void appearbuttons2();
  void appearbuttons3();
  void backappearbuttons1();
  void changeItem(int huh = 0);
  void changeItem2(int huh = 0);
  void changeItem3(int huh = 0);
  static void changeDiff(int change = 0);

  void goToState();
  void goToState2();
  void goToState3();
  // Both give false when the chart cannot be read: the alert has shown and
  // the menu stays usable.
  bool playFreeplay(int week = 0);
  bool playStory(int week = 0);

 private:
  struct RowLook;
  static const RowLook& rowLook(int row);
  int32_t& selection(int row);
  std::shared_ptr<ButtonGroup> group(int row) const;
  int bound(int row) const;
  bool stepAllowed(int row) const;
  bool highlightAllowed(int row) const;
  void changeRow(int row, int huh);
  void appearRow(int row);

  void createScene();
  void rollSword();
  void makeShower();
  void armSwordIntro();
  void makeSwordOutlineAndHitbox();
  void updateSwordMouse();
  void rowInput(int row);
  // Starts the song or week a song-row entry names; false when none started.
  bool startSongRowEntry(const std::string& entry);
  void confirmRow1();
  void confirmSongRow(int row);
  void switchSongRow(bool toRow3);
  void backToRow1();
  void watchTransition(int week);
  void startCutscene();

  std::weak_ptr<MainMenuState> weakSelf();
};

}  // namespace game
