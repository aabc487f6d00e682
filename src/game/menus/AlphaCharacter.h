#pragma once

#include <string>

#include "pxe/PxSprite.h"

namespace game {

// One letter of the menu text: a sprite of the letter atlas "alphabet"
// playing the looping animation of its character.
class AlphaCharacter : public pxe::PxSprite {
  KIT_CLASS(AlphaCharacter)
  AlphaCharacter(double x = 0, double y = 0);

  static inline const std::string alphabet = "abcdefghijklmnopqrstuvwxyz";
  static inline const std::string numbers = "1234567890";
  static inline const std::string symbols = "|~#$%()*+-:;<=>@[]^_.,'!? ";

  // The row of typed text the letter belongs to.
  int row = 0;

  void createBold(const std::string& letter);
  // Plain letters stand on a base line 110 below the top of their row.
  void createLetter(const std::string& letter);
  void createNumber(const std::string& letter);
  void createSymbol(const std::string& letter);

 private:
  void show(const std::string& name, const std::string& prefix);
};

}  // namespace game
