#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/menus/Alphabet.h"
#include "game/shell/MusicBeatSubstate.h"
#include "pxe/group/PxTypedGroup.h"

namespace pxe {
class PxSound;
class PxText;
}  // namespace pxe

namespace game {

// The pause menu over the play screen: resume, restart the song or leave for
// the main menu. While it is open every sound but its own stays paused; the
// play screen stands still underneath and resynchronises when it closes.
class PauseSubState : public MusicBeatSubstate {
  KIT_CLASS(PauseSubState)
  // Opened at the player character's screen position (not used).
  PauseSubState(double x = 0, double y = 0);
  ~PauseSubState() override;

  double x, y;
  std::shared_ptr<pxe::PxTypedGroup<Alphabet>> grpMenuShit;
  std::vector<std::string> menuItems{"Resume", "Restart Song", "Exit to menu"};
  int curSelected = 0;
  std::shared_ptr<pxe::PxSound> pauseMusic;
  std::shared_ptr<pxe::PxText> perSongOffset;

  void changeSelection(int change = 0);
  void update(double elapsed) override;
  void destroy() override;

 private:
  void removeResume();
  // Stops and drops a background video before the play screen goes.
  static void dropVideo();
  void choose(const std::string& item);
};

}  // namespace game
