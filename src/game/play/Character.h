#pragma once

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pxe/PxSprite.h"

namespace game {

// A singer of the play field, built by character id from the character table
// (CharacterTable.cpp): its atlas, its animations, the drawing offset of each
// animation, an idle or two-step dance, and a hold timer that sends a singing
// character back to its dance after a few steps.
//
// The two multi-atlas antagonists ("mirelok", "mirelokH") keep one
// sub-character per sing direction, each cut from its own big sheet; once the
// chart's notes are built they hide themselves while singing and show the
// sub-character instead. An id the table does not know leaves the sprite
// without frames, which is how callers recognise it and build a known id.
class Character : public pxe::PxSprite {
  KIT_CLASS(Character)
  explicit Character(double x = 0, double y = 0, std::string character = "bf", bool isPlayer = false);

  // Animation name -> [x, y] drawing offset applied by playAnim.
  std::map<std::string, std::array<double, 2>> animOffsets;
  bool debugMode = false;
  bool isPlayer = false;
  std::string curCharacter = "bf";
  // Appended to "idle" by dance.
  std::string idleSuffix;
  // Seconds spent in sing animations since the last dance.
  double holdTimer = 0;
  // Lowered by one on every update while above 0.
  double dodgetime = 0;
  // The spike sprites of "hellmirk" and "mevk", driven by playAnim; the play
  // screen adds them to its state.
  std::shared_ptr<pxe::PxSprite> spikes1, spikes2, spikes3, spikes4;
  // The sub-characters of a multi-atlas id, in sing-direction order; empty
  // for every other id.
  std::vector<std::shared_ptr<Character>> otherFrames;
  // The partner's dance step: true after "danceRight".
  bool danced = false;

  // Plays an animation and applies its offset.
  virtual void playAnim(const std::string& name, bool force = false, bool reversed = false, int frame = 0);
  // Back to the idle, or to the next dance step of the partners.
  virtual void dance();
  void addOffset(const std::string& name, double x = 0, double y = 0);
  // Reads "images/characters/<character>Offsets.txt" of the library: one
  // line per animation, name, x and y separated by single blanks.
  void loadOffsetFile(const std::string& character, const std::string& library = "shared");
  // Adds every sub-character to the running play state, hidden.
  void addOtherFrames();
  void update(double elapsed) override;

  // Whether this is a multi-atlas character.
  bool hasOtherFrames() const { return !otherFrames.empty(); }
  // The name of the current animation; empty when none is current.
  std::string currentAnimation() const;

 protected:
  // The offset of the animation name, or (0, 0) without an entry.
  void applyOffset(const std::string& name);

 private:
  // The player flip: mirror, and for ids not starting with "bf" exchange the
  // frames of the left and right sing animations.
  void flipForPlayer();
  void swapFrames(const std::string& a, const std::string& b);
  void playSubCharacter(size_t index, bool force, bool reversed, int frame, bool up);
  void driveSpikes(const std::string& name);
};

// The player's character: a stun flag, and the rules that end miss
// animations and chain the death animations.
class Boyfriend : public Character {
  KIT_CLASS(Boyfriend)
  explicit Boyfriend(double x = 0, double y = 0, std::string character = "bf");

  bool stunned = false;

  void update(double elapsed) override;
};

// Integer reading of the offsets file: optional sign, then decimal digits or
// hexadecimal digits after "0x"; it stops at the first character that does
// not fit. Nothing when no digit was read.
std::optional<long long> parseOffsetNumber(const std::string& text);

}  // namespace game
