#include "game/play/PlayState.h"

#include "game/play/Note.h"
#include "game/play/StaticArrow.h"
#include "platform/input/InputEvent.h"
#include "pxe/PxState.h"

namespace game {

// Chart to notes, and the section and replay lookups.

void PlayState::generateSong(const std::string&) {}

int PlayState::sortByShit(const std::shared_ptr<Note>& a, const std::shared_ptr<Note>& b) {
  if (a->strumTime < b->strumTime) return -1;
  if (a->strumTime > b->strumTime) return 1;
  return 0;
}

std::optional<SectionData> PlayState::getSectionByTime(double) const { return std::nullopt; }

void PlayState::recalculateAllSectionTimes() {}

std::optional<std::vector<double>> PlayState::findByTime(double) const { return std::nullopt; }

int32_t PlayState::findByTimeIndex(double) const { return -1; }

}  // namespace game
