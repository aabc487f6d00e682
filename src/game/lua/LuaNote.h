#pragma once

#include <memory>
#include <string>

#include "game/lua/LuaObject.h"

namespace game {

class Note;

// A note in play as the object "note_<index>": its time, lane, side, beat,
// position, alpha and angle, the pieces of its hold, and tweens of
// position, alpha and angle. The play screen numbers every note it spawns
// (the note's luaID), but publishes no note object to the script.
class LuaNote : public LuaObject {
 public:
  LuaNote(const std::shared_ptr<Note>& note, int index);

  // The first note in play with exactly this time and lane, or null.
  static std::shared_ptr<Note> findNote(double time, int data);
};

}  // namespace game
