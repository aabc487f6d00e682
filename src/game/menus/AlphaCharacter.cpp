/*
 * Shows one character of text as an animated sprite from the "alphabet" atlas. The create methods
 * turn their argument into a frame-name prefix for show(), which adds an animation under the
 * character itself, plays it and updates the hitbox; changes to y come after that, since they may
 * depend on the new height.
 */
#include "game/menus/AlphaCharacter.h"

#include <cctype>
#include <map>

#include "game/settings/SaveSlotData.h"
#include "game/shell/Paths.h"
#include "pxe/animation/PxAnimationController.h"
#include "pxe/graphics/frames/PxAtlasFrames.h"

namespace game {

KIT_BIND(AlphaCharacter, pxe::PxSprite, "game.menus.AlphaCharacter") { b.field("row", &AlphaCharacter::row); }

AlphaCharacter::AlphaCharacter(double x, double y) : pxe::PxSprite(x, y) {
  set_frames(Paths::getSparrowAtlas("alphabet"));
  if (SaveSlotData::readBool("antialiasing")) set_antialiasing(true);
}

void AlphaCharacter::show(const std::string& name, const std::string& prefix) {
  if (!prefix.empty() && animation) {
    animation->addByPrefix(name, prefix, 24);
    animation->play(name);
  }
  updateHitbox();
}

void AlphaCharacter::createBold(const std::string& letter) {
  std::string upper = letter;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  show(letter, upper + " bold");
}

void AlphaCharacter::createLetter(const std::string& letter) {
  std::string lower = letter;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // A character that tolower changes counts as capital: "A" gives "A capital", "a" gives "a
  // lowercase".
  show(letter, letter + " " + (lower != letter ? "capital" : "lowercase"));
  // Replaces the y given to the constructor: with a height of 40 in row 2, y becomes 70, then 190.
  set_y(110 - height());
  set_y(y() + row * 60);
}

void AlphaCharacter::createNumber(const std::string& letter) { show(letter, letter); }

void AlphaCharacter::createSymbol(const std::string& letter) {
  static const std::map<std::string, std::string> prefixes{
      {" ", "space"}, {"!", "exclamation point"}, {"\"", "\""}, {"#", "#"}, {"$", "$"},  {"%", "%"},
      {"&", "&"},     {"'", "apostraphie"},       {"(", "("},   {")", ")"}, {"+", "+"},  {"-", "-"},
      {".", "period"}, {"?", "question mark"},    {"@", "@"},   {"^", "^"}, {"_", "_"}};
  auto it = prefixes.find(letter);
  // A symbol outside the map gives an empty prefix, so show() adds no animation and just updates
  // the hitbox.
  show(letter, it == prefixes.end() ? std::string() : it->second);
  if (letter == "." || letter == "_") set_y(y() + 50);
}

}  // namespace game
