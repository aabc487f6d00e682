/*
 * Runs one editor frame from update(): it clamps the song time, places the notes near it, handles
 * input, then refreshes the texts and the strum line. The music track's time is the master clock;
 * most seeks set it first and copy it to the vocals, and Conductor::songPosition is read from it
 * once per frame. Input is handled in two stages, the wheel, selection box and clipboard before
 * that read, and the lanes, clicks and late keys after it. The stages share waitingForRelease,
 * which marks a selection drag, shownNotes, which feeds the claps, and the last-action lists
 * behind undo.
 */
#include <algorithm>
#include <cmath>

#include "game/chart/Conductor.h"
#include "game/chart/TimingStruct.h"
#include "game/editor/ChartingState.h"
#include "game/editor/SectionRender.h"
#include "game/play/Note.h"
#include "game/play/PlayState.h"
#include "platform/core/Log.h"
#include "platform/core/Parse.h"
#include "game/shell/DiscordClient.h"
#include "game/shell/HelperFunctions.h"
#include "game/shell/LoadingState.h"
#include "game/shell/Paths.h"
#include "platform/audio/SoundChannel.h"
#include "pxe/PxG.h"
#include "pxe/input/PxKeyboard.h"
#include "pxe/input/PxMouse.h"
#include "pxe/math/PxMath.h"
#include "pxe/system/PxSound.h"
#include "pxe/system/frontEnds/SoundFrontEnd.h"
#include "pxe/text/PxText.h"
#include "uikit/PxUICheckBox.h"
#include "uikit/PxUIInputText.h"
#include "uikit/PxUITabMenu.h"

// The chart editor's frame: playback, the visible part of the strip, the
// texts, and every keyboard and mouse command at its fixed place.

namespace game {

namespace {

// Returns a reference to the pointer itself, so a caller that keeps it sees a track that is
// swapped or cleared later. The pointer may be null, hence the checks before use.
std::shared_ptr<pxe::PxSound>& music() { return pxe::PxG::sound->music; }

bool leftJustPressed() {
  const auto& m = pxe::PxG::mouse();
  return m && m->_leftButton && m->_leftButton->justPressed();
}
bool leftPressed() {
  const auto& m = pxe::PxG::mouse();
  return m && m->_leftButton && m->_leftButton->pressed();
}
bool leftJustReleased() {
  const auto& m = pxe::PxG::mouse();
  return m && m->_leftButton && m->_leftButton->justReleased();
}

// A first record that holds no map never counts as the same, even against another record without
// one.
bool sameRecord(const ChartRecord& a, const ChartRecord& b) {
  return a.value.isMap() && a.value.asMap() == b.value.asMap();
}

// The pitch lives on the channel, so a sound without one is left as it is.
void setPitch(const std::shared_ptr<pxe::PxSound>& sound, double pitch) {
  if (sound && sound->_channel) sound->_channel->set_pitch(pitch);
}

}  // namespace

bool ChartingState::typing() const {
  // Any field counts, of any page: the song name, the steppers' numbers and
  // the event fields alike (the fields keep the keys themselves; this keeps
  // the wheel and the selection box from acting while the player types).
  return uikit::PxUIInputText::anyHasFocus();
}

// StepMania songs leave the vocals alone here, as in playTest() and on SPACE. Seeks are different:
// they move the vocals' time whenever vocals exist.
void ChartingState::pausePlayback() {
  if (music()) music()->pause();
  if (vocals && !PlayState::isSM) vocals->pause();
}

void ChartingState::update(double elapsed) {
  const auto& keys = pxe::PxG::keys;
  auto& m = music();

  // Keeps the position within the track before anything in this frame is placed by it.
  if (m && m->time() > m->length()) m->set_time(m->length());
  updateHeads();
  DiscordClient::changePresence("Chart Editor", std::nullopt, std::nullopt, true);

  for (const auto& render : *sectionRenderes->members) {
    if (!render) continue;
    const double d = render->y() - strumLine->y();
    const bool on = d >= -4000 && d < 4000;
    render->set_active(on);
    render->set_visible(on);
  }

  shownNotes.clear();
  // Pitch is applied again on every frame while a track plays, so a change of speed further down
  // takes effect on the next update.
  if (m && m->playing()) setPitch(m, speed);
  if (vocals && vocals->length() > 0 && vocals->playing()) setPitch(vocals, speed);

  for (const auto& note : *curRenderedNotes->members) {
    if (!note) continue;
    const double d = note->strumTime - Conductor::songPosition;
    // Notes from 8000 ms behind to just under 8000 ms ahead are placed and shown. The position is
    // still the one from the previous update, because songPosition is refreshed further down.
    if (d >= -8000 && d < 8000) {
      shownNotes.push_back(note);
      note->set_y(getYfromStrum(note->strumTime) * zoomFactor);
      auto bar = std::dynamic_pointer_cast<pxe::PxSprite>(note->noteCharterObject);
      // The bar hangs one cell below its note's top. Its picture is redrawn only when it has come
      // apart from the note, since a redraw for every held note on every frame would be wasteful.
      if (note->sustainLength > 0 && bar && bar->y() != note->y() + GRID_SIZE) {
        bar->set_y(note->y() + GRID_SIZE);
        // The height is the distance from the note's y to the y of its end time, both zoomed. A
        // negative result becomes 0.
        const double h = std::floor(getYfromStrum(note->strumTime + note->sustainLength) * zoomFactor - note->y());
        bar->makeGraphic(8, std::max(0, int32_t(h)));
      }
      note->set_active(true);
      note->set_visible(true);
    } else {
      note->set_active(false);
      note->set_visible(false);
    }
  }

  // Runs after the notes have moved, so each box lands on its note's position of this frame.
  for (const auto& box : *selectedBoxes->members)
    if (box && box->connectedNote) box->setPosition(box->connectedNote->x(), box->connectedNote->y());

  // Read once, so every group of commands gated by it in this frame sees the same answer.
  const bool isTyping = typing();
  if (!isTyping) {
    handleWheel();
    const bool shift = keys->pressed->SHIFT(), control = keys->pressed->CONTROL();
    if (shift) {
      if (keys->justPressed->RIGHT())
        speed += 0.1;
      else if (keys->justPressed->LEFT())
        speed -= 0.1;
      // Speed stays between about 0.1 and 3. Stepping down from 0.1 gives roughly 0, which is put
      // back to 0.1, so the pitch never reaches zero.
      if (speed > 3) speed = 3;
      if (speed <= 0.01) speed = 0.1;
    }
    if (!shift && !control) {
      if (keys->justPressed->RIGHT())
        goToSection(curSection + 1);
      else if (keys->justPressed->LEFT())
        goToSection(curSection - 1);
    }
    handleSelectionBox();
    handleClipboard();
  }

  // A delayed rebuild: from 0, four updates count up to 4 and the fifth rebuilds. The value 5 then
  // means idle, and setting a lower value asks for another rebuild.
  if (updateFrame == 4) {
    rebuildTimings();
    recalculateAllSectionTimes();
    regenerateLines();
    updateFrame = 5;
  } else if (updateFrame != 5) {
    ++updateFrame;
  }

  snapText->set_text("Snap: 1/" + std::to_string(snap) + " (" +
                     (doSnapShit ? "Shift to disable, CTRL Left or Right to increase/decrease"
                                 : "Snap Disabled, Shift to renable.") +
                     ")\nAdd Notes: 1-8 (or click)\nZoom: " + kit::numberText(zoomFactor));

  if (keys->pressed->CONTROL()) {
    auto pick = [this] {
      // Stops at both ends instead of wrapping, which also keeps the index into SNAPS within 0 to
      // 6.
      snapSelection = std::clamp(snapSelection, 0, 6);
      snap = SNAPS[snapSelection];
    };
    if (keys->justPressed->RIGHT()) {
      ++snapSelection;
      pick();
    }
    if (keys->justPressed->LEFT()) {
      --snapSelection;
      pick();
    }
  }
  // Holding SHIFT inverts the default for as long as it is down; releasing it restores the default
  // by itself.
  doSnapShit = keys->pressed->SHIFT() ? !defaultSnap : defaultSnap;
  if (check_snap) check_snap->set_checked(doSnapShit);

  // Everything below works from this time, including seeks made by the wheel above.
  Conductor::songPosition = m ? m->time() : 0;
  if (typingShit) _song.set("song", typingShit->text());

  double start = Conductor::songPosition;
  if (auto seg = TimingStruct::getTimingAtTimestamp(Conductor::songPosition)) {
    currentBPM = seg->bpm;
    // Must come before the conversion below, which divides by Conductor::bpm.
    if (currentBPM != Conductor::bpm) Conductor::changeBPM(currentBPM, false);
    // Turns the beat into milliseconds within its timing segment. With a segment starting at beat
    // 8 and 4 s, 120 BPM and beat 10: (2 / 2 + 4) * 1000 = 5000. Without a segment, the song
    // position itself is used.
    start = ((curDecimalBeat - seg->startBeat) / (Conductor::bpm / 60) + seg->startTime) * 1000;
  }
  SectionData here = getSectionByTime(start, true);
  // The check boxes are written only when another section is reached, not on every frame.
  if (here && !sameRecord(here, lastUpdatedSection)) {
    lastUpdatedSection = here;
    check_mustHitSection->set_checked(here.mustHitSection());
    check_CPUAltAnim->set_checked(here.CPUAltAnim());
    check_playerAltAnim->set_checked(here.playerAltAnim());
  }
  strumLine->set_y(getYfromStrum(start) * zoomFactor);
  if (camFollow) camFollow->set_y(strumLine->y());

  bpmTxt->set_text(kit::numberText(pxe::PxMath::roundDecimal(Conductor::songPosition / 1000, 2)) + " / " +
                   kit::numberText(pxe::PxMath::roundDecimal((m ? m->length() : 0) / 1000, 2)) +
                   "\nCur Section: " + std::to_string(curSection) + "\nCurBPM: " + kit::numberText(currentBPM) +
                   "\nCurBeat: " + kit::numberText(HelperFunctions::truncateFloat(curDecimalBeat, 3)) +
                   "\nCurStep: " + std::to_string(curStep) +
                   "\nZoom: " + kit::numberText(HelperFunctions::truncateFloat(zoomFactor, 2)) +
                   "\nSpeed: " + kit::numberText(HelperFunctions::truncateFloat(speed, 1)));

  if (!isTyping) handleLaneKeys();

  // A note claps once, when the song has reached it during playback. The claps list remembers
  // which have sounded; scrolling and pausing with SPACE empty it, so passed notes can clap again.
  if (playClaps && m)
    for (const auto& note : shownNotes)
      if (note->strumTime <= Conductor::songPosition && std::find(claps.begin(), claps.end(), note) == claps.end() &&
          m->playing()) {
        claps.push_back(note);
        pxe::PxG::sound->play(Paths::sound("SNAP"));
      }

  // With no field focused, a CTRL click has already started a selection box in this same update,
  // so waitingForRelease keeps it from also acting as a plain click.
  if (leftJustPressed() && !waitingForRelease) handleClick();
  placeMarker();
  if (!isTyping) handleLateKeys();

  // Written on every frame, so tempBpm is the value to change; another value put into the chart's
  // bpm is overwritten here.
  _song.set("bpm", tempBpm);
  MusicBeatState::update(elapsed);
}

void ChartingState::handleWheel() {
  const auto& mouse = pxe::PxG::mouse();
  const int w = mouse ? mouse->wheel : 0;
  auto& m = music();
  // Without a wheel movement nothing is paused. Any movement, even one that only zooms, pauses
  // playback.
  if (w == 0 || !m) return;
  pausePlayback();
  claps.clear();
  // During a selection drag CTRL is already in use, so the wheel scrolls instead of zooming.
  if (pxe::PxG::keys->pressed->CONTROL() && !waitingForRelease) {
    zoomFactor += w > 0 ? 0.02 : -0.02;
    zoomFactor = std::clamp(zoomFactor, 0.1, 2.0);
    regenerateLines();
  } else if (doSnapShit) {
    const double n = deezNuts[snap], b = curDecimalBeat;
    // Goes to the next or previous 1/n beat line. With n = 4 and beat 2.5, down gives (10 + 1) / 4
    // = 2.75, and up gives 9.999 / 4 - 0.25 = 2.24975, a hair before 2.25. The 0.001 absorbs
    // rounding in the beat.
    const double k = w < 0 ? (std::floor(b * n + 0.001) + 1) / n : (std::ceil(b * n) - 0.001) / n - 1 / n;
    if (k <= 0) m->set_time(0);
    if (auto seg = TimingStruct::getTimingAtBeat(k))
      m->set_time(((k - seg->startBeat) / (seg->bpm / 60) + seg->startTime) * 1000);
  } else {
    // Free scrolling moves 0.4 of a step per notch, and a positive wheel goes back in time. At 125
    // ms a step, one notch is 50 ms.
    m->set_time(m->time() - Conductor::stepCrochet * w * 0.4);
  }
  if (m->time() > m->length()) m->set_time(m->length());
  if (vocals) vocals->set_time(m->time());
}

void ChartingState::handleSelectionBox() {
  const auto& mouse = pxe::PxG::mouse();
  if (!mouse) return;
  // CTRL is needed to start and stretch the box, but not to finish it: the release below ends the
  // drag either way.
  if (leftPressed() && pxe::PxG::keys->pressed->CONTROL()) {
    if (!waitingForRelease) {
      waitingForRelease = true;
      selectBox = std::make_shared<pxe::PxSprite>(mouse->x, mouse->y);
      selectBox->makeGraphic(1, 1, 0xFFADD8E6);
      selectBox->setGraphicSize(0, 0);
      selectBox->set_alpha(0.4);
      selectInitialX = selectBox->x();
      selectInitialY = selectBox->y();
      add(selectBox);
    } else if (selectBox) {
      // Taking the smaller coordinate lets the drag go in any direction. From x 300 to 250, the
      // box starts at 250 and is 50 wide.
      selectBox->set_x(std::min(selectInitialX, double(mouse->x)));
      selectBox->set_y(std::min(selectInitialY, double(mouse->y)));
      const int w = int(std::floor(std::fabs(mouse->x - selectInitialX)));
      const int h = int(std::floor(std::fabs(mouse->y - selectInitialY)));
      // The picture needs at least one pixel, while the width and height set after it keep the
      // true size, which may be 0 and is what the release tests.
      selectBox->makeGraphic(std::max(1, w), std::max(1, h), 0xFFADD8E6);
      selectBox->set_width(w);
      selectBox->set_height(h);
    }
  }
  if (leftJustReleased() && waitingForRelease) {
    waitingForRelease = false;
    if (selectBox) {
      // Only a box over 10 in both directions replaces the old selection; a smaller one, such as a
      // plain CTRL click, adds to it.
      if (selectBox->width() > 10 && selectBox->height() > 10) clearSelection();
      // A copy of the list, so the loop doesn't depend on what selecting does to the members.
      const auto notes = *curRenderedNotes->members;
      for (const auto& note : notes)
        if (note && !note->charterSelected && note->overlaps(selectBox.get())) selectNote(note, false);
      remove(selectBox, true);
      selectBox->destroy();
      selectBox.reset();
    }
  }
}

void ChartingState::handleClipboard() {
  const auto& keys = pxe::PxG::keys;
  const bool control = keys->pressed->CONTROL();
  if ((control && keys->justPressed->D()) || keys->justPressed->DELETE()) {
    lastAction = "delete";
    deletedNotes.clear();
    std::vector<std::shared_ptr<Note>> doomed;
    for (const auto& box : *selectedBoxes->members)
      if (box && box->connectedNote) {
        const auto& n = box->connectedNote;
        deletedNotes.push_back({n->strumTime, double(n->rawNoteData), n->sustainLength});
        doomed.push_back(n);
      }
    // The notes are gathered first and deleted afterwards, because deleting may change the list of
    // boxes being walked.
    for (const auto& n : doomed) deleteNote(n);
  }
  if (control && keys->justPressed->C() && !selectedBoxes->members->empty()) {
    copiedNotes.clear();
    for (const auto& box : *selectedBoxes->members)
      if (box && box->connectedNote) {
        const auto& n = box->connectedNote;
        copiedNotes.push_back({n->strumTime, double(n->rawNoteData), n->sustainLength, n->isAlt ? 1.0 : 0.0, n->beat});
      }
    if (!copiedNotes.empty()) {
      // Times become offsets from the first box's note, in whole milliseconds. Copied times 1000.5
      // and 1500.5 become 0.5 and 500.5. Deleted notes keep their absolute times, which is why the
      // two pastes pass different flags.
      const double base = std::trunc(copiedNotes.front()[0]);
      for (auto& record : copiedNotes) record[0] -= base;
    }
  }
  if (control && keys->justPressed->V() && !copiedNotes.empty()) {
    clearSelection();
    pasteNotesFromArray(copiedNotes, true);
    lastAction = "paste";
  }
  // Undo goes back one action. Each branch empties its list, so pressing again does nothing until
  // there is a new delete or paste.
  if (control && keys->justPressed->Z()) {
    if (lastAction == "delete" && !deletedNotes.empty()) {
      pasteNotesFromArray(deletedNotes, false);
      deletedNotes.clear();
    } else if (lastAction == "paste" && !pastedNotes.empty()) {
      const auto pasted = std::exchange(pastedNotes, {});
      for (const auto& n : pasted)
        if (std::find(curRenderedNotes->members->begin(), curRenderedNotes->members->end(), n) !=
            curRenderedNotes->members->end())
          deleteNote(n);
    }
  }
}

// A digit key toggles its lane at the strum line: it deletes the notes touching the line there, or
// adds one at the song position if there are none. One deletion cancels all adding for that frame,
// even for other digits pressed with it.
void ChartingState::handleLaneKeys() {
  const auto& keys = pxe::PxG::keys;
  const bool pressed[8] = {keys->justPressed->ONE(),  keys->justPressed->TWO(),   keys->justPressed->THREE(),
                           keys->justPressed->FOUR(), keys->justPressed->FIVE(),  keys->justPressed->SIX(),
                           keys->justPressed->SEVEN(), keys->justPressed->EIGHT()};
  bool deleted = false;
  const auto notes = *curRenderedNotes->members;
  for (const auto& note : notes) {
    if (!note || !note->overlaps(strumLine.get())) continue;
    const int lane = int(std::floor(std::fabs(double(note->rawNoteData))));
    if (lane < 8 && pressed[lane]) {
      deleteNote(note);
      deleted = true;
    }
  }
  if (deleted) return;
  for (int lane = 0; lane < 8; ++lane)
    if (pressed[lane]) {
      // The sprite only carries the time and the lane.
      auto carrier = std::make_shared<Note>(Conductor::songPosition, lane % 4);
      // The constructor gets the lane within one side, then the full lane is put back. Key 6 is
      // lane 5: built with 1, stored as 5.
      carrier->noteData = lane;
      addNote(carrier);
      carrier->destroy();
    }
}

void ChartingState::handleClick() {
  const auto& mouse = pxe::PxG::mouse();
  if (!mouse) return;
  // A first pass decides between acting on notes and adding one, so a click on a note never adds
  // another beneath it. The second pass acts on every note under the mouse.
  bool overNote = false;
  const auto notes = *curRenderedNotes->members;
  for (const auto& note : notes)
    if (note && mouse->overlaps(note.get())) overNote = true;
  if (overNote) {
    for (const auto& note : notes) {
      if (!note || !mouse->overlaps(note.get())) continue;
      if (pxe::PxG::keys->pressed->CONTROL())
        selectNote(note, false);
      else
        deleteNote(note);
    }
  } else if (overGrid()) {
    addNote();
  }
}

bool ChartingState::overGrid() const {
  const auto& mouse = pxe::PxG::mouse();
  return mouse && gridBG && mouse->x >= 0 && mouse->x < gridBG->width() && mouse->y >= 0 && mouse->y < height;
}

void ChartingState::placeMarker() {
  const auto& mouse = pxe::PxG::mouse();
  if (!mouse) return;
  if (overGrid()) {
    dummyArrow->set_visible(true);
    dummyArrow->set_x(std::floor(mouse->x / double(GRID_SIZE)) * GRID_SIZE);
    if (doSnapShit) {
      const double t = getYfromStrum(mouse->y / zoomFactor);
      const double b = TimingStruct::getBeatFromTime(t);
      const double n = deezNuts[snap];
      // Rounds to the nearest 1/n beat: with n = 4 and b = 2.6, floor(10.9) / 4 = 2.5.
      const double s = std::floor(b * n + 0.5) / n;
      dummyArrow->set_y(getYfromStrum(TimingStruct::getTimeFromBeat(s)) * zoomFactor);
    } else {
      dummyArrow->set_y(mouse->y);
    }
  } else {
    dummyArrow->set_visible(false);
  }
}

bool ChartingState::songNamePlays() const {
  // A StepMania song plays from its own folder, whatever its title.
  if (PlayState::isSM) return true;
  const std::string name = _song.song();
  const auto problem = Paths::nameProblem(audioFolder(name));
  if (!problem) return true;
  kit::logWarning("The song name \"" + kit::logQuote(name) + "\" names no song folder (" + *problem +
                  "): the chart is not play-tested; give the song another name");
  return false;
}

void ChartingState::playTest() {
  // Checked before anything changes, so a refused name leaves the editor and its playback as they
  // were.
  if (!songNamePlays()) return;
  lastSection = curSection;
  PlayState::SONG = _song;
  if (music()) music()->stop();
  if (vocals && !PlayState::isSM) vocals->stop();
  pxe::PxG::switchState(LoadingState::getNextState(std::make_shared<PlayState>(), false));
}

void ChartingState::toggleSectionSide() {
  auto sections = _song.sections();
  if (curSection < 0 || curSection >= int32_t(sections.size())) return;
  SectionData s = sections[size_t(curSection)];
  s.set("mustHitSection", !s.mustHitSection());
  check_mustHitSection->set_checked(s.mustHitSection());
  // The strip has its own length, so the index is checked against it separately from the chart's
  // sections.
  if (curSection < int32_t(sectionRenderes->members->size()))
    if (auto render = (*sectionRenderes->members)[size_t(curSection)]) replaceSectionIcon(*render, s.mustHitSection());
}

void ChartingState::handleLateKeys() {
  const auto& keys = pxe::PxG::keys;
  auto& m = music();
  const bool control = keys->pressed->CONTROL();
  if (keys->justPressed->ENTER()) {
    playTest();
    return;
  }
  if (keys->justPressed->E() || keys->justPressed->Q()) {
    auto seg = TimingStruct::getTimingAtTimestamp(Conductor::songPosition);
    const double bpm = seg ? seg->bpm : _song.bpm();
    // A quarter of a beat in milliseconds, using the BPM at the song position: 125 at 120 BPM.
    const double step = 0.25 * 1000 * 60 / bpm;
    if (keys->justPressed->E()) changeNoteSustain(step);
    if (keys->justPressed->Q()) changeNoteSustain(-step);
  }
  // C and V with CTRL belong to handleClipboard(), which has already run in this frame.
  if (keys->justPressed->C() && !control) toggleSectionSide();
  if (keys->justPressed->V() && !control) swapSection();
  if (keys->justPressed->TAB()) {
    int tab = UI_box->selected_tab();
    if (keys->pressed->SHIFT()) {
      // The tabs 0 to 2 wrap around in both directions.
      if (--tab < 0) tab = 2;
    } else if (++tab >= 3) {
      tab = 0;
    }
    UI_box->set_selected_tab(tab);
  }
  if (!m) return;
  if (keys->justPressed->SPACE()) {
    if (m->playing()) {
      pausePlayback();
      claps.clear();
    } else {
      if (vocals && !PlayState::isSM) vocals->play();
      m->play();
    }
  }
  if (m->time() < 0 || curDecimalBeat < 0) m->set_time(0);
  const double elapsed = pxe::PxG::elapsed;
  if (keys->pressed->SHIFT()) {
    // With SHIFT, each press jumps two steps; without it, holding the key scrolls.
    if (keys->justPressed->W() || keys->justPressed->S()) {
      pausePlayback();
      const double by = 2 * Conductor::stepCrochet;
      m->set_time(m->time() + (keys->justPressed->W() ? -by : by));
      if (vocals) vocals->set_time(m->time());
    }
  } else if (keys->pressed->W() || keys->pressed->S()) {
    pausePlayback();
    claps.clear();
    // Scaled by the frame time, so holding moves 700 ms of song per second at any frame rate.
    const double by = 700 * elapsed;
    m->set_time(m->time() + (keys->pressed->W() ? -by : by));
    if (vocals) vocals->set_time(m->time());
  }
}

}  // namespace game
