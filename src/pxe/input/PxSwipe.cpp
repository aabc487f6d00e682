/*
 * Stores one finished press and binds its fields to their names.
 */
#include "pxe/input/PxSwipe.h"

#include "pxe/PxG.h"
#include "pxe/PxGame.h"

namespace pxe {

KIT_BIND(PxSwipe, kit::Object, "pxe.input.PxSwipe") {
  b.field("ID", &PxSwipe::ID);
  b.field("startPosition", &PxSwipe::startPosition);
  b.field("endPosition", &PxSwipe::endPosition);
  b.field("_startTimeInTicks", &PxSwipe::_startTimeInTicks);
  b.field("_endTimeInTicks", &PxSwipe::_endTimeInTicks);
}

// Reads the end time as the game's ticks at construction, so it has to be made at the release;
// without a game the end time is 0.
PxSwipe::PxSwipe(int id, std::shared_ptr<PxPoint> startPosition, std::shared_ptr<PxPoint> endPosition,
                 int32_t startTimeInTicks)
    : ID(id),
      startPosition(std::move(startPosition)),
      endPosition(std::move(endPosition)),
      _startTimeInTicks(startTimeInTicks),
      _endTimeInTicks(PxG::game ? PxG::game->ticks : 0) {}

}  // namespace pxe
