/*
 * Turns a string into letter sprites set side by side, either all at once through addText or by a
 * timer that calls typeNext once per character. Both ways read splitWords, which doSplitWords cuts
 * from _finalText, and place a sprite after lastSprite, while lastWasSpace carries a pending gap
 * to the next one. The typed way keeps its place in typing_. pastX and pastY hold the home
 * position, which reType goes back to before it lays the line out again.
 */
#include "game/menus/Alphabet.h"

#include <cctype>

#include "game/shell/Paths.h"
#include "platform/core/Log.h"
#include "pxe/PxG.h"
#include "pxe/math/PxRandom.h"
#include "pxe/system/PxSound.h"
#include "pxe/system/frontEnds/SoundFrontEnd.h"
#include "pxe/util/PxTimer.h"

namespace game {

KIT_BIND(Alphabet, pxe::PxBaseSpriteGroup, "game.menus.Alphabet") {
  b.field("targetY", &Alphabet::targetY);
  b.field("isMenuItem", &Alphabet::isMenuItem);
  b.field("text", &Alphabet::text);
  b.method("reType", &Alphabet::reType);
}

Alphabet::Alphabet(double x, double y, std::string initialText, bool bold, bool typed, bool, double xScale,
                   double yScale)
    : pxe::PxTypedSpriteGroup<AlphaCharacter>(x, y),
      text(shownPart(std::move(initialText))),
      _finalText(text),
      isBold(bold),
      pastX(x),
      pastY(y),
      xScale(xScale),
      yScale(yScale) {
  if (text.empty()) return;
  if (typed)
    startTypedText();
  else
    addText();
}

// Covers a line dropped without destroy(): the timer's step holds a bare `this`.
Alphabet::~Alphabet() { stopTyping(); }

std::string Alphabet::shownPart(std::string text) {
  if (text.size() <= kMaxCharacters) return text;
  kit::logWarning("A line of menu text of " + std::to_string(text.size()) + " characters shows its first " +
                  std::to_string(kMaxCharacters) + ": \"" + kit::logQuote(text) + "\"");
  text.resize(kMaxCharacters);
  return text;
}

void Alphabet::destroy() {
  stopTyping();
  pxe::PxTypedSpriteGroup<AlphaCharacter>::destroy();
}

void Alphabet::stopTyping() {
  if (typing_.timer) typing_.timer->cancel();
  typing_.timer = nullptr;
}

void Alphabet::startTypedText() {
  // text is a public field and may have grown since the constructor cut it.
  text = shownPart(std::move(text));
  _finalText = text;
  doSplitWords();
  stopTyping();
  // Only after stopTyping, as this drops the handle by which the old timer is cancelled.
  typing_ = TypingRun{};
  // The timer is cancelled when the line goes, so the step never runs on a
  // line that is no more.
  typing_.timer = std::make_shared<pxe::PxTimer>();
  typing_.timer->start(0.05, [this](pxe::PxTimer&) { typeNext(); }, static_cast<int32_t>(splitWords.size()));
}

void Alphabet::typeNext() {
  const size_t i = typing_.index;
  // A line feed makes no sprite. In bold text the first row stands at y 55 and the one after it at
  // y 110, starting at x 0 again.
  if (i < _finalText.size() && _finalText[i] == '\n') {
    yMulti += 1;
    xPosResetted = true;
    typing_.xPos = 0;
    typing_.row += 1;
  }
  const std::string c = i < splitWords.size() ? splitWords[i] : "";
  // A blank is also one of the symbols, so it gets a sprite of its own and the gap of 20 falls
  // before that sprite.
  if (c == " ") lastWasSpace = true;
  const bool number = !c.empty() && AlphaCharacter::numbers.find(c) != std::string::npos;
  const bool symbol = !c.empty() && AlphaCharacter::symbols.find(c) != std::string::npos;
  const bool letter = !c.empty() && AlphaCharacter::alphabet.find(static_cast<char>(
                                        std::tolower(static_cast<unsigned char>(c[0])))) != std::string::npos;
  if (letter || number || symbol) {
    if (lastSprite && !xPosResetted) {
      lastSprite->updateHitbox();
      typing_.xPos += lastSprite->width() + 3;
    } else {
      xPosResetted = false;
    }
    if (lastWasSpace) {
      typing_.xPos += 20;
      lastWasSpace = false;
    }
    auto sprite = std::make_shared<AlphaCharacter>(typing_.xPos, 55 * yMulti);
    listOAlphabets.push_back(sprite);
    sprite->row = typing_.row;
    if (isBold) {
      sprite->createBold(c);
    } else {
      if (number)
        sprite->createNumber(c);
      else if (symbol)
        sprite->createSymbol(c);
      else
        sprite->createLetter(c);
      // Moves the sprite but not typing_.xPos, so the 90 does not add up from letter to letter.
      sprite->set_x(sprite->x() + 90);
    }
    auto& random = pxe::PxG::random;
    if (random && random->float_(0, 100) < 40 && pxe::PxG::sound)
      pxe::PxG::sound->play(Paths::sound("GF_" + std::to_string(random->int_(1, 4))));
    add(sprite);
    lastSprite = sprite;
  }
  typing_.index += 1;
  if (typing_.timer && pxe::PxG::random) typing_.timer->time = pxe::PxG::random->float_(0.04, 0.09);
}

void Alphabet::doSplitWords() {
  splitWords.clear();
  for (char c : _finalText) splitWords.emplace_back(1, c);
}

void Alphabet::addText() {
  doSplitWords();
  double xPos = 0;
  for (const std::string& c : splitWords) {
    // A flag, not a count: "a - b" leaves one gap between its letters, not three.
    if (c == " " || c == "-") lastWasSpace = true;
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c[0])));
    if (AlphaCharacter::alphabet.find(lower) == std::string::npos) continue;
    // Counted from the line's home: with pastX 100 and a last letter at 140 that is 40 wide, xPos
    // becomes 80.
    if (lastSprite) xPos = (lastSprite->x() - pastX) + lastSprite->width();
    if (lastWasSpace) {
      xPos += 40 * xScale;
      lastWasSpace = false;
    }
    auto letter = std::make_shared<AlphaCharacter>(xPos, 0);
    letter->scale->set(xScale, yScale);
    letter->updateHitbox();
    listOAlphabets.push_back(letter);
    if (isBold)
      letter->createBold(c);
    else
      letter->createLetter(c);
    add(letter);
    lastSprite = letter;
  }
}

void Alphabet::reType(const std::string& newText, double newXScale, double newYScale) {
  for (const auto& letter : listOAlphabets) remove(letter);
  _finalText = text = shownPart(newText);
  lastSprite = nullptr;
  updateHitbox();
  listOAlphabets.clear();
  // Home before addText, which measures from pastX; a menu item that has glided away would
  // otherwise get wrong distances after its first letter.
  set_x(pastX);
  set_y(pastY);
  xScale = newXScale;
  yScale = newYScale;
  addText();
}

double Alphabet::menuSlotX(double slot) { return slot * 20 + 90; }

double Alphabet::menuSlotY(double slot) { return slot * 1.3 * 120 + pxe::PxG::height * 0.48; }

void Alphabet::update(double elapsed) {
  if (isMenuItem) {
    // A row 100 away from its slot is 70 away after one update and 49 after two.
    set_y(y() + (menuSlotY(targetY) - y()) * kMenuEase);
    set_x(x() + (menuSlotX(targetY) - x()) * kMenuEase);
  }
  pxe::PxTypedSpriteGroup<AlphaCharacter>::update(elapsed);
}

}  // namespace game
