#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/shell/MusicBeatState.h"
#include "pxe/group/PxTypedGroup.h"

namespace pxe {
class PxSprite;
class PxText;
}  // namespace pxe

namespace game {

class MenuCharacter;
class MenuItem;

// The story-week menu: week titles under a coloured band, three week
// characters, the week's tracks, its best score and a difficulty selector;
// accepting an unlocked week starts its first song in story mode. No screen
// opens it; the play screen uses its week table and unlock list.
class StoryMenuState : public MusicBeatState {
  KIT_CLASS(StoryMenuState)
  explicit StoryMenuState(std::shared_ptr<pxe::TransitionData> transIn = nullptr,
                          std::shared_ptr<pxe::TransitionData> transOut = nullptr);

  std::shared_ptr<pxe::PxText> scoreText;
  int32_t curDifficulty = 1;
  std::vector<std::vector<std::string>> weekCharacters;
  std::vector<std::string> weekNames;
  std::shared_ptr<pxe::PxText> txtWeekTitle;
  int32_t curWeek = 0;
  std::shared_ptr<pxe::PxText> txtTracklist;
  std::shared_ptr<pxe::PxTypedGroup<MenuItem>> grpWeekText;
  std::shared_ptr<pxe::PxTypedGroup<MenuCharacter>> grpWeekCharacters;
  std::shared_ptr<pxe::PxTypedGroup<pxe::PxSprite>> grpLocks;
  std::shared_ptr<pxe::PxTypedGroup<pxe::PxSprite>> difficultySelectors;
  std::shared_ptr<pxe::PxSprite> sprDifficulty, leftArrow, rightArrow;
  bool movedBack = false;
  bool selectedWeek = false;
  bool stopspamming = false;
  int32_t lerpScore = 0;
  int32_t intendedScore = 0;

  // One entry per week from week 0; kept in memory only.
  static inline std::vector<bool> weekUnlocked;
  static std::vector<std::vector<std::string>> weekData();
  // Appends one unlocked week for a week the table knows, then flushes the
  // save slot.
  static void unlockNextWeek(int week);
  static std::vector<bool> unlockWeeks() { return {true}; }
  static bool isUnlocked(int week);

  void create() override;
  void update(double elapsed) override;
  void beatHit() override;

  void changeWeek(int change = 0);
  void changeDifficulty(int change = 0);
  void selectWeek();
  void updateText();

  // One step of the shown score towards the stored one.
  static int32_t lerpTowards(int32_t shown, int32_t target);
};

}  // namespace game
