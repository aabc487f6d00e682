#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "game/chart/SongData.h"
#include "pxe/PxState.h"
#include "pxe/group/PxTypedGroup.h"

namespace pxe {
class PxCamera;
class PxSound;
class PxSprite;
class PxText;
}  // namespace pxe

namespace game {

class Note;

// A preview of the selected free-play chart over the free-play screen: the
// player's notes scroll to four receptors in time with the song, as if
// played perfectly. SPACE (or the gamepad's X) fades it out.
class DiffOverview : public pxe::PxSubState {
  KIT_CLASS(DiffOverview)
  explicit DiffOverview(std::optional<uint32_t> bgColor = std::nullopt);
  ~DiffOverview() override;

  std::shared_ptr<pxe::PxSprite> blackBox;
  SongData SONG;
  std::shared_ptr<pxe::PxSprite> strumLine;
  std::shared_ptr<pxe::PxCamera> camHUD;
  std::shared_ptr<pxe::PxText> offset;
  bool stopDoingShit = false;
  int currentStep = 0;
  int oldStep = 0;
  int frames = 0;
  std::shared_ptr<pxe::PxSound> vocals;
  std::shared_ptr<pxe::PxTypedGroup<Note>> notes;
  std::vector<std::shared_ptr<Note>> unspawnNotes;

  static inline std::shared_ptr<pxe::PxTypedGroup<pxe::PxSprite>> playerStrums;

  void create() override;
  void update(double elapsed) override;
  // Closing or replacing the overview stops its voices and gives back the
  // two cameras it added.
  void destroy() override;

  void generateSong();
  void quit();
  void offsetChange();
  void stepHit();
  void resyncVocals();
  void updateCurStep();
  void endSong() {}
  static int sortByShit(const std::shared_ptr<Note>& a, const std::shared_ptr<Note>& b);

 private:
  std::shared_ptr<pxe::PxCamera> baseCamera_;
  pxe::PxCameraListPtr previousDefaults_;
  void moveNote(const std::shared_ptr<Note>& note);
};

}  // namespace game
