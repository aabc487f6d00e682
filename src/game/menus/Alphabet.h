#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/menus/AlphaCharacter.h"
#include "pxe/group/PxSpriteGroup.h"

namespace pxe {
class PxTimer;
}

namespace game {

// Menu text drawn from the letter atlas: one line laid out at once, or
// typed a character per timer tick (digits, signs and line feeds included)
// with a random voice blip. As a menu item it glides each update towards the
// slot its targetY names.
class Alphabet : public pxe::PxTypedSpriteGroup<AlphaCharacter> {
  KIT_CLASS(Alphabet)
  // The characters a line shows at most; the rest of a longer text is cut,
  // with one line in the log. The menus' letters are 30 to 50 pixels wide,
  // so a screen shows a few dozen of them: a song title, an option or an
  // intro line from a file past this could never be seen, and each letter
  // costs a sprite.
  static constexpr size_t kMaxCharacters = 256;

  // `unused` is accepted for callers that pass it; it changes nothing.
  Alphabet(double x = 0, double y = 0, std::string text = "", bool bold = false, bool typed = false,
           bool unused = false, double xScale = 1, double yScale = 1);

  // The slot relative to the selected row (0 selected, -1 one above ...).
  double targetY = 0;
  // Where a menu item of a slot comes to rest, and the share of the way
  // there it goes each update.
  static double menuSlotX(double slot);
  static double menuSlotY(double slot);
  static constexpr double kMenuEase = 0.3;
  bool isMenuItem = false;
  std::string text;
  std::string _finalText;
  double yMulti = 1;
  std::shared_ptr<AlphaCharacter> lastSprite;
  bool xPosResetted = false;
  bool lastWasSpace = false;
  std::vector<std::shared_ptr<AlphaCharacter>> listOAlphabets;
  std::vector<std::string> splitWords;
  bool isBold = false;
  double pastX = 0, pastY = 0;
  double xScale = 1, yScale = 1;

  // Lays out _finalText on one line: letters only, a blank or "-" leaves a
  // gap of 40 x xScale before the next letter.
  void addText();
  void doSplitWords();
  // Types `text` one character per tick of a timer of its own.
  void startTypedText();
  // Replaces the whole text and lays it out again from the home position.
  void reType(const std::string& newText, double newXScale = 1, double newYScale = 1);
  void update(double elapsed) override;
  // Also stops a typing run that has not finished.
  void destroy() override;
  ~Alphabet() override;

 private:
  // `text` within kMaxCharacters.
  static std::string shownPart(std::string text);
  // The running typing run: its timer, next character, x position and row.
  struct TypingRun {
    std::shared_ptr<pxe::PxTimer> timer;
    size_t index = 0;
    double xPos = 0;
    int row = 0;
  };
  TypingRun typing_;
  void typeNext();
  void stopTyping();
};

}  // namespace game
