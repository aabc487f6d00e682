#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/shell/MusicBeatState.h"
#include "pxe/group/PxTypedGroup.h"

namespace pxe {
class PxSprite;
}

namespace game {

class Alphabet;

// The title screen. Its first creation in a run installs the fade as every
// later state's transition, starts the title music and plays an intro timed
// to the beat: credit lines on black, random pairs from the intro text, then
// the scene revealed with a white flash. Later creations show the scene at
// once. Each frame it drives the loading pictures from the character-sheet
// loader, watches two hidden key sequences that start a song, and on Enter
// skips the intro (once the sheets are loaded) or leaves for the scare
// screen, the flashing-lights warning or the main menu.
class TitleState : public MusicBeatState {
  KIT_CLASS(TitleState)
  explicit TitleState(std::shared_ptr<pxe::TransitionData> transIn = nullptr,
                      std::shared_ptr<pxe::TransitionData> transOut = nullptr);

  // The two hidden key sequences: letter key codes in order.
  static const std::array<int, 7> SHORT_SEQUENCE;
  static const std::array<int, 22> LONG_SEQUENCE;
  // The five credit lines of beats 4, 8, 12, 24 and 28.
  static const std::array<const char*, 5> CREDITS;

  std::shared_ptr<pxe::PxSprite> blackScreen;
  std::shared_ptr<pxe::PxTypedGroup<pxe::PxBasic>> credGroup;
  std::shared_ptr<pxe::PxTypedGroup<Alphabet>> textGroup;
  std::shared_ptr<pxe::PxSprite> ngSpr2;
  std::shared_ptr<pxe::PxSprite> bglol, bgblack, bgred;
  std::shared_ptr<pxe::PxSprite> fire, fire2;
  int32_t code = 0;
  int32_t codeyorvane = 0;
  std::vector<std::string> curWacky;
  std::shared_ptr<pxe::PxSprite> logoBl;
  std::shared_ptr<pxe::PxSprite> gfDance;
  std::shared_ptr<pxe::PxSprite> titleText;
  std::shared_ptr<pxe::PxSprite> loadingImage, loadingDone;
  std::shared_ptr<pxe::PxSprite> chains, chains2;
  bool transitioning = false;
  bool once = false;
  bool canSkip = false;
  bool skippedIntro = false;

  // The one-time set-up of the first title screen has run.
  static inline bool initialized = false;

  // The asset ids of the screen's pictures; create decodes them side by
  // side before its sprites take them from the graphic cache.
  static std::vector<std::string> pictures();

  void create() override;
  void update(double elapsed) override;
  void draw() override;
  void beatHit() override;

  void startIntro();
  void skipIntro();
  // The pairs of the intro text, each line split at "--", nothing trimmed.
  static std::vector<std::vector<std::string>> getIntroTextShit();
  void createCoolText(const std::vector<std::string>& textArray);
  void addMoreText(const std::string& text);
  void addMoreText2(const std::string& text);
  void deleteCoolText();

  // The settings, scores and unlocks of a fresh save back at their start;
  // runs while "resetallsetting" is true.
  static void resetSettings();

 private:
  bool firstFrameDrawn_ = false;

  void addGlidingText(const std::string& text, double top);
  void updateLoadingPictures();
  // Advances a hidden-sequence counter by this frame's presses; true when
  // the last key was pressed in order.
  template <size_t N>
  static bool advanceSequence(const std::array<int, N>& keys, int32_t& counter);
  void confirm();
  // Both hidden sequences end here: prepare the one song and switch to the
  // play screen a second later.
  void startHiddenSong(const std::string& song, bool storyMode, int difficulty);
};

}  // namespace game
