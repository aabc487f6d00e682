#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pxe/group/PxSpriteGroup.h"

namespace pxe {
class PxSound;
class PxText;
class PxTypeText;
}  // namespace pxe

namespace game {

// The conversation told before a pixel-week song in story mode: a tinted
// backdrop fades in, the box opens, each line types itself while the
// speaker's portrait slides in, the accept action moves to the next line,
// and after the last one everything fades out and `finishThing` is called.
// Only the songs "kovrin", "pomidel" and "gastrel" have a look; for any other
// song the box stays empty and never opens.
class DialogueBox : public pxe::PxTypedSpriteGroup<pxe::PxSprite> {
  KIT_CLASS(DialogueBox)
  // The Bool is not used. Each line reads ":speaker:text".
  explicit DialogueBox(bool talkingRight = false, std::vector<std::string> dialogueList = {});

  std::shared_ptr<pxe::PxSprite> box;
  // Speaker of the current line.
  std::string curCharacter;
  // The lines still to show; element 0 is the current one.
  std::vector<std::string> dialogueList;
  std::shared_ptr<pxe::PxTypeText> swagDialogue;
  // The typed text again, 2 pixels right and down, behind it as its shadow.
  std::shared_ptr<pxe::PxText> dropText;
  // Called once when the box has faded out; set by the owner.
  std::function<void()> finishThing;
  std::shared_ptr<pxe::PxSprite> portraitLeft;
  std::shared_ptr<pxe::PxSprite> portraitRight;
  std::shared_ptr<pxe::PxSprite> handSelect;
  std::shared_ptr<pxe::PxSprite> bgFade;
  // The dialogue music ("kovrin" and "gastrel").
  std::shared_ptr<pxe::PxSound> sound;
  bool dialogueOpened = false;
  bool dialogueStarted = false;
  bool isEnding = false;

  // Splits the current line into its speaker and its text.
  void cleanDialog();
  void startDialogue();
  void update(double elapsed) override;

 private:
  // The song being played, lower case.
  static std::string songName();
  void startMusic(const std::string& key);
  void giveBoxAtlas(const std::string& atlas, const std::string& openPrefix, int normalFrame);
  std::shared_ptr<pxe::PxSprite> makePortrait(double x, const std::string& atlas, const std::string& prefix);
  void endDialogue();
};

}  // namespace game
