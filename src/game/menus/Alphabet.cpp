#include "game/menus/Alphabet.h"

#include <cctype>

#include "pxe/PxG.h"

namespace game {

KIT_BIND(Alphabet, pxe::PxBaseSpriteGroup, "game.menus.Alphabet") {
  b.field("targetY", &Alphabet::targetY);
  b.field("isMenuItem", &Alphabet::isMenuItem);
  b.field("text", &Alphabet::text);
  b.method("reType", &Alphabet::reType);
}

Alphabet::Alphabet(double x, double y, std::string initialText, bool bold, bool, bool, double xScale, double yScale)
    : pxe::PxTypedSpriteGroup<AlphaCharacter>(x, y),
      text(initialText),
      _finalText(std::move(initialText)),
      isBold(bold),
      pastX(x),
      pastY(y),
      xScale(xScale),
      yScale(yScale) {
  if (!text.empty()) addText();
}

void Alphabet::doSplitWords() {
  splitWords.clear();
  for (char c : _finalText) splitWords.emplace_back(1, c);
}

void Alphabet::addText() {
  doSplitWords();
  double xPos = 0;
  for (const std::string& c : splitWords) {
    if (c == " " || c == "-") lastWasSpace = true;
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c[0])));
    if (AlphaCharacter::alphabet.find(lower) == std::string::npos) continue;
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
  _finalText = text = newText;
  lastSprite = nullptr;
  updateHitbox();
  listOAlphabets.clear();
  set_x(pastX);
  set_y(pastY);
  xScale = newXScale;
  yScale = newYScale;
  addText();
}

void Alphabet::update(double elapsed) {
  if (isMenuItem) {
    set_y(y() + (targetY * 1.3 * 120 + pxe::PxG::height * 0.48 - y()) * 0.3);
    set_x(x() + (targetY * 20 + 90 - x()) * 0.3);
  }
  pxe::PxTypedSpriteGroup<AlphaCharacter>::update(elapsed);
}

}  // namespace game
