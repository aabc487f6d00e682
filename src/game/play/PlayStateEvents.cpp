#include "game/play/PlayState.h"

#include "game/play/Note.h"
#include "game/play/StaticArrow.h"
#include "platform/input/InputEvent.h"
#include "pxe/PxState.h"

namespace game {

// Beat and step events, song end and the song-specific effects they run.

void PlayState::stepHit() { MusicBeatState::stepHit(); }

void PlayState::beatHit() { MusicBeatState::beatHit(); }

void PlayState::endSong() {}

void PlayState::createSpookyText(const std::string&, double, double) {}

void PlayState::playCutscene(const std::string&, bool) {}

void PlayState::playEndCutscene(const std::string&) {}

void PlayState::backgroundVideo(const std::string&) {}

void PlayState::jumpscare() {}

void PlayState::gruntdead() {}

void PlayState::addObject(const std::shared_ptr<pxe::PxBasic>& object) { add(object); }

void PlayState::removeObject(const std::shared_ptr<pxe::PxBasic>& object) { remove(object); }

}  // namespace game
