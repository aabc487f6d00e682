/*
 * Plays a chart back as a self-running preview in a sub-state with cameras of its own. create
 * builds the receptors and calls generateSong, which turns the player's notes into the time-sorted
 * queue unspawnNotes and starts the instrumental and the voices. From then on update advances
 * Conductor::songPosition, moves due notes from the queue into the notes group and has moveNote
 * place them by that clock and remove them at the strum line. On a new step the clock is checked
 * against the instrumental. quit only fades the picture and voices; destroy gives back the sound
 * and cameras.
 */
#include "game/menus/DiffOverview.h"

#include <algorithm>
#include <cmath>

#include "game/chart/Conductor.h"
#include "game/menus/FreeplayState.h"
#include "game/play/Note.h"
#include "game/play/PlayState.h"
#include "game/settings/SaveSlotData.h"
#include "game/shell/Paths.h"
#include "platform/audio/SoundChannel.h"
#include "pxe/PxCamera.h"
#include "pxe/PxG.h"
#include "pxe/PxSprite.h"
#include "pxe/animation/PxAnimationController.h"
#include "pxe/graphics/frames/PxAtlasFrames.h"
#include "pxe/input/PxGamepadManager.h"
#include "pxe/input/PxKeyboard.h"
#include "pxe/input/gamepad/PxGamepad.h"
#include "pxe/input/keyboard/PxKey.h"
#include "pxe/input/keyboard/PxKeyList.h"
#include "pxe/math/PxMath.h"
#include "pxe/math/PxRect.h"
#include "pxe/system/PxSound.h"
#include "pxe/system/frontEnds/CameraFrontEnd.h"
#include "pxe/system/frontEnds/SoundFrontEnd.h"
#include "pxe/text/PxText.h"
#include "pxe/tweens/PxEase.h"
#include "pxe/tweens/PxTween.h"

namespace game {

KIT_BIND(DiffOverview, pxe::PxSubState, "game.menus.DiffOverview") {
  b.method("quit", &DiffOverview::quit);
}

namespace {

using pxe::PxG;

// A new list per call, so no two groups share one.
pxe::PxCameraListPtr only(const std::shared_ptr<pxe::PxCamera>& camera) {
  return std::make_shared<pxe::PxCameraList>(pxe::PxCameraList{camera});
}

// Read from the save at each call, so a changed setting counts at once. It is in milliseconds,
// like the strum times it is added to.
double savedOffset() { return SaveSlotData::readFloat("offset"); }

}  // namespace

DiffOverview::DiffOverview(std::optional<uint32_t> bgColor) : pxe::PxSubState(bgColor.value_or(0)) {}

DiffOverview::~DiffOverview() = default;

// Three-way order by time; the sort in generateSong tests it for below zero, which gives the
// strict order std::stable_sort needs.
int DiffOverview::sortByShit(const std::shared_ptr<Note>& a, const std::shared_ptr<Note>& b) {
  return a->strumTime < b->strumTime ? -1 : a->strumTime > b->strumTime ? 1 : 0;
}

void DiffOverview::create() {
  // The clock is shared with the rest of the game, so it is set back before the notes are built
  // and timed by it.
  Conductor::songPosition = 0;
  Conductor::lastSongPos = 0;

  camHUD = std::make_shared<pxe::PxCamera>();
  // Clears the alpha byte and keeps the colour, so the free-play screen shows through this camera.
  camHUD->bgColor = camHUD->bgColor & 0x00FFFFFF;
  baseCamera_ = std::make_shared<pxe::PxCamera>();
  // A copy of the list's contents, not of the pointer: the list itself is overwritten in place
  // below, and destroy needs the old cameras to put back.
  previousDefaults_ = std::make_shared<pxe::PxCameraList>(*PxG::cameras->defaults);
  PxG::cameras->add(baseCamera_, false);
  PxG::cameras->add(camHUD, false);
  *PxG::cameras->defaults = pxe::PxCameraList{baseCamera_};

  playerStrums = std::make_shared<pxe::PxTypedGroup<pxe::PxSprite>>();

  // Read now when the menu has not read them yet; none past the list.
  const ChartList& charts = FreeplayState::chartsOf(static_cast<size_t>(FreeplayState::curSelected));
  SONG = charts[static_cast<size_t>(std::clamp(FreeplayState::curDifficulty, 0, 2))];

  // Not added to the state: it serves as a height to measure against. On a screen 720 high it lies
  // at y 65, and the receptors, raised by 10, at y 55.
  strumLine = std::make_shared<pxe::PxSprite>(0, PxG::height * 0.5 - 295);
  strumLine->makeGraphic(PxG::width, 10);
  strumLine->scrollFactor->set(0, 0);

  blackBox = std::make_shared<pxe::PxSprite>();
  blackBox->makeSolid(PxG::width * 9, PxG::height * 9, 0xFF000000);
  blackBox->set_alpha(0);
  add(blackBox);

  // While this is set, a change of selection in the free-play menu closes the preview and opens
  // one for the new song; quit clears it.
  FreeplayState::openedPreview = true;

  static const char* kDirs[4] = {"LEFT", "DOWN", "UP", "RIGHT"};
  static const char* kWords[4] = {"left", "down", "up", "right"};
  for (int i = 0; i < 4; ++i) {
    auto arrow = std::make_shared<pxe::PxSprite>(0, strumLine->y());
    arrow->set_frames(Paths::getSparrowAtlas("NOTE_assets", "shared"));
    arrow->animation->addByPrefix("green", "arrowUP");
    arrow->animation->addByPrefix("blue", "arrowDOWN");
    arrow->animation->addByPrefix("purple", "arrowLEFT");
    arrow->animation->addByPrefix("red", "arrowRIGHT");
    arrow->set_antialiasing(SaveSlotData::readBool("antialiasing"));
    arrow->setGraphicSize(static_cast<int>(arrow->width() * 0.7));
    arrow->set_x(arrow->x() + Note::swagWidth * i);
    arrow->animation->addByPrefix("static", std::string("arrow") + kDirs[i]);
    arrow->animation->addByPrefix("pressed", std::string(kWords[i]) + " press", 24, false);
    arrow->animation->addByPrefix("confirm", std::string(kWords[i]) + " confirm", 24, false);
    arrow->updateHitbox();
    arrow->scrollFactor->set(0, 0);
    arrow->set_y(arrow->y() - 10);
    arrow->set_alpha(1);
    arrow->ID = i;
    playerStrums->add(arrow);
    arrow->animation->play("static");
    // Together with the step of one swagWidth per lane, this puts the four receptors side by side
    // in the right half, from 50 past the middle.
    arrow->set_x(arrow->x() + 50 + PxG::width * 0.5);
  }
  add(playerStrums);

  // Has to come before the cameras are handed out, since it creates the notes group.
  generateSong();

  playerStrums->set_cameras(only(camHUD));
  notes->set_cameras(only(camHUD));
  blackBox->set_cameras(only(camHUD));

  blackBox->set_x(playerStrums->members->front()->x());
  blackBox->set_y(strumLine->y());
  camHUD->set_zoom(0.6);
  camHUD->set_alpha(0);
  camHUD->set_height(5000);
  blackBox->set_height(camHUD->height());
  camHUD->set_x(camHUD->x() + 280);
  blackBox->set_y(blackBox->y() - 100);
  blackBox->set_x(blackBox->x() - 100);

  // Rounds to the nearest whole number with halves going up: 12.5 shows as 13 and -2.5 as -2.
  offset = std::make_shared<pxe::PxText>(10, PxG::height - 40, 0,
                                         "Offset: " + std::to_string(static_cast<int>(std::floor(savedOffset() + 0.5))) +
                                             " (LEFT/RIGHT to decrease/increase)",
                                         16);
  offset->set_borderStyle(pxe::PxTextBorderStyle::OUTLINE);
  offset->set_borderColor(0xFF000000);
  offset->set_borderSize(4);
  offset->set_borderQuality(1);
  offset->set_color(0xFFFFFFFF);
  offset->scrollFactor->set(0, 0);
  add(offset);

  const pxe::TweenOptions ease{.ease = pxe::PxEase::expoInOut};
  pxe::PxTween::tween(blackBox, {{"alpha", 0.5}}, 1, ease);
  pxe::PxTween::tween(camHUD, {{"alpha", 1}}, 0.5, ease);
  pxe::PxTween::tween(offset, {{"alpha", 1}}, 0.5, ease);
  pxe::PxSubState::create();
}

void DiffOverview::generateSong() {
  // Set before the notes are built, as the hold pieces below are measured by
  // Conductor::stepCrochet.
  Conductor::changeBPM(SONG.bpm());
  vocals = std::make_shared<pxe::PxSound>();
  // The sound object exists even for a song without voices, so later calls on it need no null
  // check.
  if (SONG.needsVoices()) vocals->loadEmbedded(Paths::voices(SONG.song()));
  if (PxG::sound) PxG::sound->list->add(vocals);

  notes = std::make_shared<pxe::PxTypedGroup<Note>>();
  add(notes);
  for (const SectionData& section : SONG.sections()) {
    for (const NoteEntry& entry : section.sectionNotes()) {
      // An offset of -50 would put a note at 20 before the song's start; it is held at 0 instead.
      const double time = std::max(0.0, entry.strumTime() + savedOffset());
      const int lane = static_cast<int>(std::fmod(entry.lane(), 4));
      // Lanes 0 to 3 belong to the side the section is for, higher ones to the other side. Lane 6
      // is thus the player's column 2 in a section that is not the player's, and is skipped in one
      // that is.
      const bool player = section.mustHitSection() ? entry.lane() <= 3 : entry.lane() > 3;
      if (!player) continue;
      auto last = unspawnNotes.empty() ? nullptr : unspawnNotes.back();
      auto head = std::make_shared<Note>(time, lane, last, false, true);
      head->baseStrum = std::floor(entry.strumTime() + 0.5);
      head->sustainLength = entry.sustainLength();
      head->scrollFactor->set(0, 0);
      unspawnNotes.push_back(head);
      // One piece per whole step, the rest is dropped: a hold of 500 ms with steps of 150 ms gets
      // 3 pieces, at 150, 300 and 450 ms after the head.
      const int pieces = static_cast<int>(std::floor(head->sustainLength / Conductor::stepCrochet));
      for (int k = 0; k < pieces; ++k) {
        // Linked to the note queued just before it, the head or the previous piece; moveNote
        // follows that link to decide on clipping.
        auto piece = std::make_shared<Note>(time + Conductor::stepCrochet * k + Conductor::stepCrochet, lane,
                                            unspawnNotes.back(), true, true);
        piece->scrollFactor->set(0, 0);
        unspawnNotes.push_back(piece);
        piece->mustPress = true;
        piece->set_x(piece->x() + PxG::width * 0.5);
      }
      head->mustPress = true;
      head->set_x(head->x() + PxG::width * 0.5);
    }
  }
  // update looks only at the front of the queue, so the whole queue must be in time order. Being
  // stable, the sort keeps notes of equal time in the order they were built.
  std::stable_sort(unspawnNotes.begin(), unspawnNotes.end(),
                   [](const auto& a, const auto& b) { return sortByShit(a, b) < 0; });
  Conductor::mapBPMChanges(SONG);
  Conductor::changeBPM(SONG.bpm());
  // The song's end changes nothing here; the instrumental just stops.
  if (PxG::sound) PxG::sound->playMusic(Paths::inst(SONG.song()), 1, false);
  vocals->play();
}

void DiffOverview::update(double elapsed) {
  pxe::PxSubState::update(elapsed);
  // The first ten updates run the base class alone while the music already plays. The clock stays
  // at 0 meanwhile, and stepHit makes up the lag at a later step.
  if (frames < 10) {
    ++frames;
    return;
  }
  if (stopDoingShit) return;
  updateCurStep();
  if (oldStep != currentStep && currentStep > 0) stepHit();

  bool quitting = PxG::keys && PxG::keys->pressed->check(pxe::PxKey::SPACE);
  if (auto pad = PxG::gamepads ? PxG::gamepads->lastActive : nullptr)
    quitting = quitting || pad->justPressed->check(pxe::PxGamepadInputID::X);
  if (quitting) {
    // SPACE is tested as held, not as newly pressed, so without this flag quit would start its
    // fades again at each update.
    stopDoingShit = true;
    quit();
  }
  if (vocals && vocals->playing()) Conductor::songPosition += PxG::elapsed * 1000;

  // At most one note enters per update, so a chord of three takes three updates. The lead of 3500
  // ms leaves time for that before the notes are due.
  if (!unspawnNotes.empty() && unspawnNotes.front()->strumTime - Conductor::songPosition < 3500) {
    notes->add(unspawnNotes.front());
    unspawnNotes.erase(unspawnNotes.begin());
  }
  // moveNote takes finished notes out of the group, so the loop runs over a copy. The copy also
  // keeps a removed note alive until the loop ends.
  std::vector<std::shared_ptr<Note>> living;
  for (const auto& note : *notes->members)
    if (note && note->alive()) living.push_back(note);
  for (const auto& note : living) moveNote(note);
}

void DiffOverview::moveNote(const std::shared_ptr<Note>& note) {
  const auto& lanes = *playerStrums->members;
  const auto receptor = lanes.at(static_cast<size_t>(std::abs(note->noteData)) % lanes.size());
  note->set_active(!note->tooLate);
  note->set_visible(!note->tooLate);
  // Notes rise towards the receptor: one due in 1000 ms at speed 2 stands 1000 x 0.45 x 2 = 900
  // below it.
  note->set_y(receptor->y() -
              (Conductor::songPosition - note->strumTime) * 0.45 * pxe::PxMath::roundDecimal(SONG.speed(), 2));
  if (note->isSustainNote) {
    note->set_y(note->y() - note->height() / 2);
    auto prev = note->prevNote();
    // A hold piece is cut off at the receptor's middle once it reaches it, if it was hit itself or
    // follows a hit note and cannot be hit yet.
    if ((!note->mustPress || note->wasGoodHit || (prev && prev->wasGoodHit && !note->canBeHit)) &&
        note->y() + note->offset->y() * note->scale->y() <= strumLine->y() + Note::swagWidth / 2) {
      // The clip rectangle is in unscaled pixels, hence the division: a piece whose top is 30
      // above the receptor's middle at scale 0.5 loses its first 60.
      const double top = (receptor->y() + Note::swagWidth / 2 - note->y()) / note->scale->y();
      note->set_clipRect(std::make_shared<pxe::PxRect>(0, top, note->width() / note->scale->x(),
                                                      note->height() / note->scale->y() - top));
    }
  }
  note->set_visible(receptor->visible());
  note->set_x(receptor->x());
  if (!note->isSustainNote) note->set_angle(receptor->angle());
  note->set_alpha(receptor->alpha());
  // The preview hits the note by itself as soon as it is above the strum line, which is 10 below
  // the receptors' top.
  if (strumLine->y() > note->y() && note->mustPress && (note->canBeHit || note->tooLate)) {
    note->wasGoodHit = true;
    vocals->set_volume(1);
    note->kill();
    notes->remove(note, true);
    note->destroy();
  }
}

void DiffOverview::updateCurStep() {
  // The zero entry stands for the song's start and holds until the first tempo change is reached.
  BpmChangeEntry last{0, 0, 0};
  for (const auto& change : Conductor::bpmChangeMap)
    if (Conductor::songPosition >= change.songTime) last = change;
  // With a change at 8000 ms that begins step 64 and steps of 100 ms, position 8250 gives 64 + 2 =
  // 66.
  currentStep = last.stepTime +
                static_cast<int>(std::floor((Conductor::songPosition - last.songTime) / Conductor::stepCrochet));
}

void DiffOverview::stepHit() {
  auto music = PxG::sound ? PxG::sound->music : nullptr;
  // Small drifts of up to 20 ms are left alone, as each correction interrupts the voices.
  if (music && std::abs(music->time() - Conductor::songPosition) > 20) resyncVocals();
  oldStep = currentStep;
}

void DiffOverview::resyncVocals() {
  auto music = PxG::sound ? PxG::sound->music : nullptr;
  if (!music) return;
  vocals->pause();
  music->play();
  // The instrumental leads: the clock takes its time first and the voices are then set to the
  // clock, so all three agree before the voices go on.
  Conductor::songPosition = music->time();
  vocals->set_time(Conductor::songPosition);
  vocals->play();
}

void DiffOverview::quit() {
  const pxe::TweenOptions ease{.ease = pxe::PxEase::expoInOut};
  pxe::PxTween::tween(blackBox, {{"alpha", 0}}, 1, ease);
  pxe::PxTween::tween(camHUD, {{"alpha", 0}}, 1, ease);
  pxe::PxTween::tween(offset, {{"alpha", 0}}, 1, ease);
  vocals->fadeOut(1, 0);
  FreeplayState::openedPreview = false;
}

void DiffOverview::offsetChange() {
  for (const auto& note : unspawnNotes) note->strumTime = note->baseStrum + savedOffset();
  for (const auto& note : *notes->members)
    if (note) note->strumTime = note->baseStrum + savedOffset();
}

void DiffOverview::destroy() {
  if (vocals) {
    vocals->stop();
    if (PxG::sound) PxG::sound->list->remove(vocals, true);
  }
  if (PxG::cameras) {
    for (const auto& camera : {camHUD, baseCamera_})
      if (camera) PxG::cameras->remove(camera);
    // Written back into the same list object, so whoever holds that list sees the earlier cameras
    // again.
    if (previousDefaults_) *PxG::cameras->defaults = *previousDefaults_;
  }
  // With these cleared, a second call finds no camera to remove.
  camHUD = baseCamera_ = nullptr;
  pxe::PxSubState::destroy();
}

}  // namespace game
