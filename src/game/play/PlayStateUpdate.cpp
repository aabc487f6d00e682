/*
 * Runs one frame of a song in play: it lets due notes into play, applies tempo and scroll changes,
 * trades values with the song's script, moves the song clock, then places, hits or misses each
 * live note. Conductor::songPosition is the shared time the steps work from, in chart
 * milliseconds, and songMultiplier converts between it and real time. Notes go from the
 * unspawnNotes queue into the notes group and leave it when hit or passed. Order matters: the
 * clock moves before the notes are placed, and the base update comes last, once health, camera and
 * notes are settled.
 */
#include <chrono>
#include <cmath>
#include <string>
#include <string_view>

#include "game/chart/Conductor.h"
#include "game/chart/Ratings.h"
#include "game/chart/TimingStruct.h"
#include "game/editor/ChartingState.h"
#include "game/lua/ModchartState.h"
#include "game/menus/GameOverSubstate.h"
#include "game/menus/GitarooPause.h"
#include "game/menus/PauseSubState.h"
#include "game/play/Character.h"
#include "game/play/HealthIcon.h"
#include "game/play/Note.h"
#include "game/play/PlayState.h"
#include "game/play/Stage.h"
#include "game/play/StaticArrow.h"
#include "game/settings/Controls.h"
#include "game/settings/SaveSlotData.h"
#include "game/shell/CoolUtil.h"
#include "game/shell/DiscordClient.h"
#include "game/shell/GlobalVideo.h"
#include "game/shell/HelperFunctions.h"
#include "game/shell/LoadingState.h"
#include "game/shell/WebmHandler.h"
#include "platform/audio/SoundChannel.h"
#include "platform/core/WholeNumber.h"
#include "platform/input/InputEvent.h"
#include "platform/text/TextField.h"
#include "pxe/PxCamera.h"
#include "pxe/PxG.h"
#include "pxe/PxGame.h"
#include "pxe/PxState.h"
#include "pxe/animation/PxAnimation.h"
#include "pxe/animation/PxAnimationController.h"
#include "pxe/input/PxKeyboard.h"
#include "pxe/input/actions/PxActionDigital.h"
#include "pxe/math/PxMath.h"
#include "pxe/math/PxPoint.h"
#include "pxe/math/PxRandom.h"
#include "pxe/math/PxRect.h"
#include "pxe/system/PxSound.h"
#include "pxe/system/frontEnds/SoundFrontEnd.h"
#include "pxe/text/PxText.h"
#include "pxe/tweens/PxEase.h"
#include "pxe/tweens/PxTween.h"
#include "pxe/ui/PxBar.h"

namespace game {

namespace {

using pxe::PxG;

bool justPressed(int key) { return PxG::keys && PxG::keys->checkStatus(key, pxe::PxInputState::JUST_PRESSED); }

// A missing action counts as not pressed, so callers can pass a null one when there are no
// controls.
bool fires(const std::shared_ptr<pxe::PxActionDigital>& action) { return action && action->check(); }

std::shared_ptr<pxe::PxSound> music() { return PxG::sound ? PxG::sound->music : nullptr; }

// Wall-clock milliseconds: notes per second count real time, whatever the
// playback rate.
double nowMs() {
  using namespace std::chrono;
  return static_cast<double>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

bool endsWith(std::string_view s, std::string_view suffix) { return s.ends_with(suffix); }

// Read for every hold piece in play each frame, so not copied.
const std::string& currentAnimName(const pxe::PxSprite& sprite) {
  // Static, so that a reference can still be returned when no animation is current. Otherwise the
  // reference points into the current animation and must not be kept past it.
  static const std::string none;
  if (!sprite.animation || !sprite.animation->curAnim()) return none;
  return sprite.animation->curAnim()->name;
}

}  // namespace

// A null sound, or one without a channel, is passed over, so callers need not check for a channel
// first.
void PlayState::setSoundPitch(const std::shared_ptr<pxe::PxSound>& sound) {
  if (sound && sound->_channel) sound->_channel->set_pitch(songMultiplier);
}

// Steps that leave the screen, such as openChartEditor or die, do not end the call: the rest of
// the frame still runs after them, so later steps must cope with the state they leave behind.
void PlayState::update(double elapsed) {
  // The script is dropped before leaving because the update carries on below, where each use of
  // luaModchart is guarded by a null test.
  if (luaModchart && luaModchart->failedToLoad()) {
    luaModchart = nullptr;
    leaveForMainMenu();
  }
  perfectMode = false;

  spikeDodgePresses();
  respawnMeteors();
  // Runs before advanceSongClock, so notes are judged due by the previous frame's song position.
  // With a lead of 14 seconds that difference does not show, and a new note is placed later in
  // this same frame.
  spawnNotes();

  // Low health tremble of the floating text.
  if (spookyRendered && mireloktextusual) mireloktextusual->set_angle(PxG::random->int_(-5, 5));

  if (auto m = music(); m && m->playing()) {
    setSoundPitch(m);
    if (vocals && vocals->playing()) setSoundPitch(vocals);
  }

  // The song ends with 100 ms or less to go and nothing left to spawn. The flag is set before
  // endSong so that later frames cannot call it again.
  if (generatedMusic && songStarted && !endingSong && unspawnNotes.empty() && music() &&
      songEndMs() - Conductor::songPosition <= 100) {
    endingSong = true;
    endSong();
  }

  // Counted up to 5 for scripts, which may read it; the tempo segments and
  // the lookups over them are made in the set-up.
  if (updateFrame != 5) updateFrame++;

  // A silent song has no playing music to go by, so having started is enough for it, though a
  // music object must still exist.
  if (auto m = music(); m && (m->playing() || (silentSong && songStarted))) applyTempoAndScrollChanges();

  if (PlayStateChangeables::botPlay && justPressed(pxe::PxKey::ONE) && camHUD) camHUD->set_visible(!camHUD->visible());

  // removedVideo makes the removal happen once, on the first frame that finds the video ended.
  if (useVideo && !stopUpdate && !removedVideo) {
    auto webm = GlobalVideo::getWebm();
    if (GlobalVideo::get() && webm && webm->ended) {
      if (videoSprite) remove(videoSprite);
      removeVideoFocusListeners();
      removedVideo = true;
    }
  }

  if (executeModchart && luaModchart && songStarted) exchangeWithScript(elapsed);
  if (luaModchart) luaModchart->endFrame();

  countNotesPerSecond();

  // Moves the text left by half an estimated width, the character count times the frame height.
  // With 40 characters and a height of 20 that is 400, so x becomes originalX - 140.
  if (scoreTxt && scoreTxt->textField)
    scoreTxt->set_x(originalX - (scoreTxt->textField->length() * scoreTxt->frameHeight) * 0.5 + 260);

  if (startedCountdown && canPause && !cannotDie && fires(controls() ? controls()->_pause : nullptr)) pauseGame();

  if (justPressed(pxe::PxKey::SEVEN) && songStarted) {
    openChartEditor();
  }

  placeHealthIcons();
  if (health > 2) health = 2;
  lowHealthFeedback();
  showIconFaces();

  // Must come before the notes are moved below: their distance from the receptors is worked out
  // from the position set here.
  advanceSongClock();

  followCamera();
  easeCameraZoom();

  // monoDeath opens no substate to take the key, so the restart from that death is read here.
  if (isMonoDead && fires(controls() ? controls()->_accept : nullptr)) {
    if (auto m = music()) m->stop();
    PxG::switchState(LoadingState::getNextState(std::make_shared<PlayState>(), false));
  }

  applyPartnerTables();

  if (health <= 0 && !cannotDie) {
    if (usedTimeTravel)
      health = 1;
    else if (CoolUtil::lowerCase(SONG.song()) == "pallowin") {
      // Once: the screen keeps running after this death.
      if (!isMonoDead) monoDeath();
    } else {
      die();
    }
  }

  if (!inCutscene && SaveSlotData::readBool("resetButton") && justPressed(pxe::PxKey::R)) die();

  if (generatedMusic && notes) {
    std::array<bool, 4> holdArray{};
    // The order left, down, up, right matches lanes 0 to 3, by which moveNote indexes the array.
    // Without controls all four stay false.
    if (auto c = controls()) holdArray = {fires(c->_left), fires(c->_down), fires(c->_up), fires(c->_right)};
    // What every note of the frame reads of the chart, read once.
    frameNoteSpeed_ = noteSpeed();
    framePixelNotes_ = SONG.noteStyle() == "pixel";
    notes->forEachAlive([this, &holdArray](const std::shared_ptr<Note>& note) { moveNote(note, holdArray); });
  }

  // With this setting on, a receptor that has finished its press animation goes back to rest. The
  // player's row is included only in bot play.
  if (SaveSlotData::readBool("cpuStrums")) {
    if (cpuStrums)
      cpuStrums->forEach([](const std::shared_ptr<StaticArrow>& spr) {
        if (spr->animation && spr->animation->finished()) {
          spr->playAnim("static");
          spr->centerOffsets();
        }
      });
    if (PlayStateChangeables::botPlay && playerStrums)
      playerStrums->forEach([](const std::shared_ptr<StaticArrow>& spr) {
        if (spr->animation && spr->animation->finished()) spr->playAnim("static");
      });
  }

  if (!inCutscene && songStarted) keyShit();

  // The base update passes this update's steps, then updates the members.
  inSteps_ = true;
  // Both flags hold only for the length of the base update. The sorted flag starts false for each
  // one, so nothing carries over from the frame before.
  notesSortedInSteps_ = false;
  MusicBeatState::update(elapsed);
  inSteps_ = notesSortedInSteps_ = false;
}

void PlayState::respawnMeteors() {
  if (!Stage || Stage->curStage != "reri") return;
  struct Fall {
    const std::shared_ptr<pxe::PxSprite>& meteor;
    double below;  // past the bottom of the screen by this much
    int32_t minX, maxX;
    double y;
  };
  // With a screen height of 720, the first meteor is moved once its y passes 1320: it restarts at
  // y -2000 with an x from 100 to 300. The differing limits and start heights keep the three out
  // of step.
  for (const Fall& f : {Fall{Stage->meteor1, 600, 100, 300, -2000}, Fall{Stage->meteor2, 700, 500, 1200, -1350},
                        Fall{Stage->meteor3, 900, 800, 1400, -1600}}) {
    if (!f.meteor || f.meteor->y() <= PxG::height + f.below) continue;
    f.meteor->set_x(PxG::random->int_(f.minX, f.maxX));
    f.meteor->set_y(f.y);
  }
}

// Works from curDecimalBeat, and touches the tempo only when the segment's bpm differs from the
// current one.
void PlayState::applyTempoAndScrollChanges() {
  if (auto seg = timing().atBeat(curDecimalBeat); seg && seg->bpm != Conductor::bpm) {
    Conductor::changeBPM(seg->bpm, false);
    // Set after changeBPM so that the lengths scaled by the playback rate are the ones that stand.
    // At 120 bpm and a rate of 1.25 a beat is 60 / 120 * 1000 / 1.25 = 400 ms and a step 100 ms.
    Conductor::crochet = (60 / seg->bpm * 1000) / songMultiplier;
    Conductor::stepCrochet = Conductor::crochet * 0.25;
  }
  // Needed before passTo, so that the changes passed belong to the current chart. The factors
  // multiply the running speed and so build up: 1.5 followed by 2 leaves it three times as fast.
  readScrollChanges();
  // Of several passed in one frame, the one listed last counts; 0 leaves
  // the speed as it is.
  if (auto factor = scrollChanges.passTo(curDecimalBeat); factor && *factor != 0)
    PlayStateChangeables::scrollSpeed *= *factor;
}

// Sorted once per event list (a chart given another list starts again from
// its first change); each frame passes only what it reaches.
void PlayState::readScrollChanges() {
  auto list = SONG.get("eventObjects").asArray();
  // The length is compared as well as the list, so events added to the same list cause a new
  // reading. The separate flag tells a chart without a list, already read, from one not read yet.
  if (scrollChangesRead_ && list == scrollChangesOf_ && (!list || list->size() == scrollChangesOfSize_)) return;
  scrollChanges = ScrollChanges(SONG.events());
  scrollChangesOf_ = list;
  scrollChangesOfSize_ = list ? list->size() : 0;
  scrollChangesRead_ = true;
}

// Values go in first, then the script's update runs, then its answers are read back. Camera
// angles, scroll direction and visibility are thus overwritten each frame, and a change made to
// them elsewhere lasts only until the next exchange.
void PlayState::exchangeWithScript(double elapsed) {
  auto& lua = *luaModchart;
  lua.setVar("songPos", Conductor::songPosition);
  if (camHUD) lua.setVar("hudZoom", camHUD->zoom());
  lua.setVar("curBeat", HelperFunctions::truncateFloat(curDecimalBeat, 3));
  if (PxG::camera) lua.setVar("cameraZoom", PxG::camera->zoom());
  lua.executeState("update", {kit::Value(elapsed)});
  lua.updateWiggles(elapsed);

  auto readBool = [&lua](const char* name) { return SaveSlotData::truthOf(lua.getVar(name, "bool")); };
  // Anything but a number reads as 0, so a variable the script leaves unset means no rotation.
  auto readFloat = [&lua](const char* name) {
    kit::Value v = lua.getVar(name, "float");
    return v.isNumber() ? v.asFloat() : 0.0;
  };
  PlayStateChangeables::useDownscroll = readBool("downscroll");
  if (PxG::camera) PxG::camera->set_angle(readFloat("cameraAngle"));
  if (camHUD) camHUD->set_angle(readFloat("camHudAngle"));
  const bool hud = !readBool("showOnlyStrums");
  for (pxe::PxBasic* b : std::initializer_list<pxe::PxBasic*>{healthBarBG.get(), healthBar.get(), iconP1.get(),
                                                                iconP2.get(), scoreTxt.get()})
    if (b) b->set_visible(hud);
  const bool line1 = readBool("strumLine1Visible");
  const bool line2 = readBool("strumLine2Visible");
  if (strumLineNotes)
    for (int i = 0; i < 4; ++i)
      if (auto s = strumLineNotes->at(i)) s->set_visible(line1);
  if (playerStrums)
    for (int i = 0; i <= 3 && i <= playerStrums->length; ++i)
      if (auto s = playerStrums->at(i)) s->set_visible(line2);

  // While a script runs, spawned notes are drawn on these two cameras instead of the HUD's, so
  // they copy its zoom, place and angle to stay lined up with the receptors.
  if (camHUD)
    for (const auto& cam : {camNotes, camSustains})
      if (cam) {
        cam->set_zoom(camHUD->zoom());
        cam->set_x(camHUD->x());
        cam->set_y(camHUD->y());
        cam->set_angle(camHUD->angle());
      }
}

// The newest hit is at the front, so the walk starts at the back and stops at the first hit less
// than a second old. With now at 5000 and hits at 4900, 4500 and 3900, the last is dropped and nps
// is 2.
void PlayState::countNotesPerSecond() {
  const double now = nowMs();
  for (size_t i = notesHitArray.size(); i-- > 0;) {
    if (notesHitArray[i] + 1000 < now)
      notesHitArray.erase(notesHitArray.begin() + static_cast<std::ptrdiff_t>(i));
    else
      break;
  }
  nps = static_cast<int32_t>(notesHitArray.size());
  if (nps > maxNPS) maxNPS = nps;
}

// Inserts at the front because countNotesPerSecond relies on newest-first order to stop early.
void PlayState::recordHitTime() { notesHitArray.insert(notesHitArray.begin(), nowMs()); }

void PlayState::pauseGame() {
  persistentUpdate = false;
  persistentDraw = true;
  paused = true;
  // A draw from 0 to 100 falls below 0.1 about once in a thousand pauses. The state is then
  // replaced outright, so no pause substate is opened.
  if (PxG::random->float_(0, 100) < 0.1) {
    PxG::switchState(std::make_shared<GitarooPause>());
    clean();
    return;
  }
  auto at = boyfriend ? boyfriend->getScreenPosition() : nullptr;
  openSubState(std::make_shared<PauseSubState>(at ? at->x() : 0, at ? at->y() : 0));
}

// The playback rate goes back to 1 and the video and script are shut down, so none of them carries
// on into the editor.
void PlayState::openChartEditor() {
  songMultiplier = 1;
  if (useVideo) {
    if (auto webm = GlobalVideo::getWebm()) webm->stop();
    if (videoSprite) remove(videoSprite);
    removeVideoFocusListeners();
    removedVideo = true;
  }
  // The rest of this frame's update still runs after the switch, and this keeps its health check
  // from starting a death.
  cannotDie = true;
  PxG::switchState(std::make_shared<ChartingState>());
  clean();
  removeKeyListeners();
  if (luaModchart) {
    luaModchart->die();
    luaModchart = nullptr;
  }
}

void PlayState::placeHealthIcons() {
  if (!healthBar) return;
  // Each frame halves an icon's distance from a width of 150, so one enlarged to 190 goes to 170,
  // 160, then 155. The hitbox is refreshed because the next frame's width and the placing below
  // read it.
  for (const auto& icon : {iconP1, iconP2}) {
    if (!icon) continue;
    // A script may have scaled the icon past any whole number.
    icon->setGraphicSize(kit::wholeNumber<int>(150 + (icon->width() - 150) * 0.5));
    icon->updateHitbox();
  }
  // The bar fills from the right, so the percentage is turned round. At 30 percent, with the bar
  // at x 300 and 600 wide, the meeting point is 300 + 600 * 0.7 = 720. Each icon reaches 26 pixels
  // past it, so the two overlap by 52.
  const double r = pxe::PxMath::remapToRange(healthBar->percent(), 0, 100, 100, 0);
  const double at = healthBar->x() + healthBar->width() * r * 0.01;
  if (iconP1) iconP1->set_x(at - 26);
  if (iconP2) iconP2->set_x(at - (iconP2->width() - 26));
}

// The shake lasts 0.02 seconds and is asked for again each frame, so it dies away as soon as
// health recovers. The idle suffix has two steps, below 50 and below 20 percent, for the listed
// songs, and is cleared from 50 up.
void PlayState::lowHealthFeedback() {
  if (!healthBar) return;
  const double p = healthBar->percent();
  const bool suffixSong = curSong == "ostrand" || curSong == "calvorne" || curSong == "drellwinter" || curSong == "yorvane";
  if (p < 20) {
    if (camHUD) camHUD->shake(0.003, 0.02);
    if (suffixSong && boyfriend) boyfriend->idleSuffix = "-alt2";
  } else if (p < 50) {
    if (suffixSong && boyfriend) boyfriend->idleSuffix = "-alt1";
  } else if (boyfriend) {
    boyfriend->idleSuffix = "";
  }
}

void PlayState::showIconFaces() {
  if (!healthBar) return;
  auto face = [](const std::shared_ptr<HealthIcon>& icon, bool losing) {
    // Frame 1 is the losing face and frame 0 the normal one. From 20 to 80 percent both icons show
    // frame 0.
    if (icon && icon->animation && icon->animation->curAnim()) icon->animation->curAnim()->set_curFrame(losing ? 1 : 0);
  };
  face(iconP1, healthBar->percent() < 20);
  face(iconP2, healthBar->percent() > 80);
}

// While the song is starting and no countdown has begun, neither branch runs and the clock stands
// still.
void PlayState::advanceSongClock() {
  if (!startingSong) {
    // Elapsed seconds become chart milliseconds: at a rate of 1.5, a frame of 0.02 s moves the
    // song 30 ms. The music's own time is kept apart in rawPosition and does not correct this
    // value here.
    Conductor::songPosition += 1000 * songMultiplier * PxG::elapsed;
    if (silentSong)
      Conductor::rawPosition = Conductor::songPosition;
    else if (auto m = music())
      Conductor::rawPosition = m->time();
    // Seconds relative to the end, so negative until then: at 30000 of 120000 ms it is -90.
    songPositionBar = (Conductor::songPosition - songLength) / 1000;
    currentSection = getSectionByTime(Conductor::songPosition);
    if (!paused) {
      const int32_t ticks = PxG::game ? PxG::game->ticks : 0;
      songTime += ticks - previousFrameTime;
      previousFrameTime = ticks;
      if (Conductor::lastSongPos != Conductor::songPosition) {
        // Averaging with the song position pulls the tick-based time halfway back each frame, so
        // the two cannot drift far apart.
        songTime = (songTime + Conductor::songPosition) * 0.5;
        Conductor::lastSongPos = Conductor::songPosition;
      }
    }
  } else if (startedCountdown) {
    // The countdown runs in real time whatever the playback rate.
    Conductor::songPosition += 1000 * PxG::elapsed;
    Conductor::rawPosition = Conductor::songPosition;
    if (Conductor::songPosition >= 0) startSong();
  }
}

// Ends the run for good: both sounds stop, then either a fresh PlayState starts at once or the
// game over substate opens at the player character's screen position, or at 0, 0 without one.
void PlayState::die() {
  if (boyfriend) boyfriend->stunned = true;
  persistentUpdate = false;
  persistentDraw = false;
  paused = true;
  if (vocals) vocals->stop();
  if (auto m = music()) m->stop();
  if (SaveSlotData::readBool("InstantRespawn")) {
    PxG::switchState(std::make_shared<PlayState>());
  } else {
    auto at = boyfriend ? boyfriend->getScreenPosition() : nullptr;
    openSubState(std::make_shared<GameOverSubstate>(at ? at->x() : 0, at ? at->y() : 0));
  }
  DiscordClient::changePresence("GAME OVER -- " + presenceSongLine(), presenceScoreLine(), iconRPC);
}

// A death played out on this same screen. The update goes on afterwards, so isMonoDead is what
// keeps it from starting twice, stops opponent notes from being sung and lets the accept key
// restart. Clearing startedCountdown also shuts off pausing.
void PlayState::monoDeath() {
  if (boyfriend) boyfriend->stunned = true;
  persistentUpdate = false;
  persistentDraw = false;
  paused = true;
  startedCountdown = false;
  talking = true;
  if (auto m = music()) m->pause();
  if (vocals && vocals->playing()) vocals->pause();
  // The player's receptors; a row of four (the reduced-scenery mode) has none
  // beyond the opponent's.
  if (strumLineNotes)
    for (int32_t i = 4; i <= 7; ++i)
      if (auto arrow = strumLineNotes->at(i)) pxe::PxTween::tween(arrow, {{"x", -2200}}, 0.00001, {.ease = pxe::PxEase::linear});
  if (vocals) vocals->stop();
  if (auto m = music()) m->stop();
  isMonoDead = true;

  if (dad) {
    dad->debugMode = true;
    dad->playAnim("appearnotext", false, true);
    // The callback is stored in the opponent's own animation, so a shared pointer in it would keep
    // the character alive through itself.
    std::weak_ptr<Character> opponent = dad;
    dad->animation->finishCallback = [this, opponent](const std::string&) {
      if (auto d = opponent.lock()) remove(d);
    };
  }

  const auto fade = pxe::TweenOptions{.ease = pxe::PxEase::linear};
  // Only the bar's tween has a completion step, and it hides all five pieces. The others fade over
  // the same second and need none of their own.
  if (healthBar)
    pxe::PxTween::tween(healthBar, {{"alpha", 0}}, 1,
                        {.onComplete =
                             [this](pxe::PxTween&) {
                               for (pxe::PxBasic* b : std::initializer_list<pxe::PxBasic*>{
                                        healthBar.get(), healthBarBG.get(), scoreTxt.get(), iconP1.get(), iconP2.get()})
                                 if (b) b->set_visible(false);
                             },
                         .ease = pxe::PxEase::linear});
  for (const std::shared_ptr<pxe::PxSprite>& sprite : std::initializer_list<std::shared_ptr<pxe::PxSprite>>{
           healthBarBG, scoreTxt, iconP1, iconP2})
    if (sprite) pxe::PxTween::tween(sprite, {{"alpha", 0}}, 1, fade);
  if (playerStrums)
    playerStrums->forEach([&fade](const std::shared_ptr<StaticArrow>& arrow) {
      pxe::PxTween::tween(arrow, {{"alpha", 0}}, 1, fade);
    });
  DiscordClient::changePresence("GAME OVER -- " + presenceSongLine(), presenceScoreLine(), iconRPC);
}

// ---- note flow ------------------------------------------------------------

// Every note whose time has come joins play in the same frame, however
// many: a dense chart or a fast tempo brings several a frame.
void PlayState::spawnNotes() {
  if (!notes) return;
  while (!unspawnNotes.empty() && unspawnNotes.front()) {
    // A copy rather than a reference, as the queue entry is popped before the loop body ends.
    const std::shared_ptr<Note> note = unspawnNotes.front();
    // The first note not yet due ends the loop, which relies on the queue being in time order. The
    // window grows with the rate so that it stays 14 real seconds: at 1.5 it is 21000 chart ms.
    if (note->strumTime - Conductor::songPosition >= songMultiplier * 14000) return;
    notes->add(note);
    if (note->isParent) holdHeads.push_back(note);
    if (executeModchart) {
      note->luaID = currentLuaIndex;
      const auto& cam = note->isSustainNote ? camSustains : camNotes;
      if (cam) note->set_cameras(std::make_shared<pxe::PxCameraList>(pxe::PxCameraList{cam}));
    } else if (camHUD) {
      note->set_cameras(std::make_shared<pxe::PxCameraList>(pxe::PxCameraList{camHUD}));
    }
    unspawnNotes.pop_front();
    currentLuaIndex++;
  }
}

// A scrollSpeed of exactly 1 means the chart's own speed applies, and any other value replaces it.
double PlayState::noteSpeed() {
  const double speed = PlayStateChangeables::scrollSpeed == 1 ? SONG.speed() : PlayStateChangeables::scrollSpeed;
  return pxe::PxMath::roundDecimal(speed, 2);
}

double PlayState::noteScrollDistance(double strumTime) { return noteScrollDistance(strumTime, noteSpeed()); }

double PlayState::noteScrollDistance(double strumTime, double speed) {
  // Negative before the note's time, 0 at it and positive after. At speed 2 and rate 1, a note
  // 1000 ms ahead gives -900, which placeNote turns into 900 pixels below the receptor, or above
  // it in downscroll.
  return 0.45 * (Conductor::songPosition - strumTime) / songMultiplier * speed;
}

// The note is placed first, since the later steps may remove it. An opponent's hit note is sung
// and taken out, other notes take on their receptor's column, and the player's notes that are too
// late go to passNote.
void PlayState::moveNote(const std::shared_ptr<Note>& note, const std::array<bool, 4>& holdArray) {
  const int lane = static_cast<int>(std::floor(std::abs(static_cast<double>(note->noteData))));
  const auto& row = note->mustPress ? playerStrums : strumLineNotes;
  // Not a counted reference: this runs for every note in play each frame.
  const StaticArrow* receptor = row ? row->memberAt(lane) : nullptr;
  const bool held = lane >= 0 && lane < 4 && holdArray[lane];

  if (!note->modifiedByLua && receptor) placeNote(*note, *receptor, held);

  if (!note->mustPress && note->wasGoodHit && !isMonoDead) {
    singOpponentNote(note, lane);
    return;
  }

  if (!note->modifiedByLua && receptor && (note->mustPress || !note->wasGoodHit)) {
    note->set_visible(receptor->visible());
    note->set_x(receptor->x());
    note->modAngle = receptor->modAngle;
    // Inactive pieces are left out so that a dropped hold keeps the faded look passNote gave it.
    if (note->sustainActive && executeModchart) note->set_alpha(receptor->alpha());
  }

  if (note->isSustainNote) {
    // For a piece following its receptor, a width of 50 puts it 25 + 20 = 45 pixels to the right,
    // or 34 in pixel style.
    note->set_x(note->x() + note->width() / 2 + 20);
    if (framePixelNotes_) note->set_x(note->x() - 11);
  }

  // A piece may be marked hit ahead of its time, so it stays until the song reaches it.
  if (note->isSustainNote && note->wasGoodHit && note->strumTime <= Conductor::songPosition) {
    note->kill();
    notes->remove(note, true);
    note->destroy();
    return;
  }

  // Both times are divided by the rate, so the limit is in real milliseconds. At rate 1.5 and a
  // timeScale of 1, a note at 30000 with the song at 30300 is 200 ms late, past the limit of 166,
  // and is missed.
  if (note->mustPress && songStarted &&
      note->strumTime / songMultiplier - Conductor::songPosition / songMultiplier < -(166 * Conductor::timeScale))
    passNote(note);
}

void PlayState::placeNote(Note& note, const StaticArrow& receptor, bool held) {
  const bool down = PlayStateChangeables::useDownscroll;
  const double d = noteScrollDistance(note.strumTime, frameNoteSpeed_);
  note.set_y(down ? receptor.y() + d - note.noteYOff : receptor.y() - d + note.noteYOff);
  if (!note.isSustainNote) return;

  auto prev = note.prevNote();
  if (down) {
    // In downscroll the end piece is moved by its predecessor's height and other pieces by half
    // their own. In upscroll each piece moves up by half its height.
    if (endsWith(currentAnimName(note), "end") && prev)
      note.set_y(note.y() + prev->height());
    else
      note.set_y(note.y() + note.height() / 2);
  } else {
    note.set_y(note.y() - note.height() / 2);
  }

  const double line = (strumLine ? strumLine->y() : 0) + Note::swagWidth / 2;
  bool clip = PlayStateChangeables::botPlay;
  if (!clip) {
    // A player's piece is cut only if it, or the one before, was hit or its key is down. A dropped
    // hold therefore runs on past the receptor whole. Bot play cuts without these tests.
    const bool consumable = !note.mustPress || note.wasGoodHit || (prev && prev->wasGoodHit) || held;
    const double sy = note.scale->y();
    const bool reached = down ? note.y() - note.offset->y() * sy + note.height() >= line
                              : note.y() + note.offset->y() * sy <= line;
    clip = consumable && reached;
  }
  if (!clip) return;

  // The piece's own cut is written again in place: in bot play every piece
  // in play is cut each frame, and a new one each time would hand the
  // allocator thousands of small blocks a frame, whose upkeep then falls on
  // some later frame at once. One anybody else holds (a script) is left as
  // it is.
  const bool ownCut = note.clipRect() && note.clipRect().use_count() == 1;
  std::shared_ptr<pxe::PxRect> rect = ownCut ? note.clipRect() : std::make_shared<pxe::PxRect>();
  // x is not written below, so the reset is what leaves it at 0.
  if (ownCut) rect->set(0, 0, 0, 0);
  // Screen pixels from the piece's top to the receptor's middle, divided by the scale below
  // because the cut is in frame pixels. With an edge of 30, a scale of 1.5 and a height of 90,
  // upscroll drops the first 20 rows and keeps 40. Downscroll with a 44-row frame keeps the last
  // 20, from row 24.
  const double edge = receptor.y() + Note::swagWidth / 2 - note.y();
  if (down) {
    rect->width = note.frameWidth * 2;
    rect->height = edge / note.scale->y();
    rect->y = note.frameHeight - rect->height;
  } else {
    rect->width = note.width() / note.scale->x();
    rect->y = edge / note.scale->y();
    rect->height = note.height() / note.scale->y() - rect->y;
  }
  note.set_clipRect(rect);
}

void PlayState::singOpponentNote(const std::shared_ptr<Note>& note, int lane) {
  camZooming = true;
  const bool alt = (currentSection && currentSection->CPUAltAnim()) || note->isAlt;
  auto parent = note->parent.lock();
  // The closing piece of a hold, for example spotInLine 4 of five children, starts no new singing,
  // receptor press or script call. It can still shake the camera and is removed like the rest.
  const bool lastPiece = parent && !note->isParent && note->spotInLine == static_cast<int32_t>(parent->children.size()) - 1;
  if (!lastPiece) {
    if (dad && lane >= 0 && lane < 4) dad->playAnim("sing" + dataSuffix[lane] + (alt ? "-alt" : ""), true);
    if (SaveSlotData::readBool("cpuStrums") && cpuStrums)
      cpuStrums->forEach(
          [this, &note](const std::shared_ptr<StaticArrow>& spr) { pressArrowCamera(spr, spr->ID, note); });
    if (luaModchart)
      luaModchart->executeState("playerTwoSing",
                                {kit::Value(std::abs(static_cast<double>(note->noteData))), kit::Value(Conductor::songPosition)});
    if (dad) dad->holdTimer = 0;
    // Undoes the muting that passNote does when the player misses.
    if (SONG.needsVoices() && vocals) vocals->set_volume(1);
  }
  note->set_active(false);

  if (dad) {
    const std::string& id = dad->curCharacter;
    double intensity = 0;
    if (id == "mirelok")
      intensity = 0.02;
    else if (id == "mirelokH")
      intensity = 0.03;
    else if (id == "mevk" || id == "hellmirk")
      intensity = 0.01;
    if (intensity > 0) {
      // Hold pieces are left out and one text shows at a time, so a long hold cannot bring up a
      // run of them.
      if (PxG::random->float_(0, 100) < 35 && !spookyRendered && !note->isSustainNote) createSpookyText("");
      if (PxG::camera) PxG::camera->shake(intensity, 0.03);
    }
  }

  // The note is finished after this, which is why moveNote returns straight after the call.
  note->kill();
  notes->remove(note, true);
  note->destroy();
}

// Settles a player's note that went by. Type 2 notes cost nothing: each penalty below tests for
// them. Whatever the case, the note is hidden and leaves the group at the end.
void PlayState::passNote(const std::shared_ptr<Note>& note) {
  const bool type2 = note->noteType == 2;
  // In a replay, a hold piece whose time is found in the recording counts as hit.
  const bool replayHeld = loadRep && note->isSustainNote && findByTime(note->strumTime).has_value();
  if (note->isSustainNote && note->wasGoodHit) {
    // Held to its end: nothing lost.
  } else if (replayHeld) {
    totalNotesHit += 1;
  } else {
    if (!type2 && vocals) vocals->set_volume(0);
    if (theFunne && !note->isSustainNote && !type2) {
      if (PlayStateChangeables::botPlay) {
        note->rating = "bad";
        goodNoteHit(note);
      } else {
        noteMiss(note->noteData, note);
      }
    }
    auto parent = note->parent.lock();
    // Losing the head costs 0.15 health once and switches off its pieces, so as they pass they
    // fail the sustainActive test below and cost no more.
    if (note->isParent && (loadRep || note->visible()) && !type2) {
      health -= 0.15;
      for (const auto& child : note->children) {
        child->set_alpha(0.3);
        child->sustainActive = false;
      }
    } else if (!note->wasGoodHit) {
      if (!note->isSustainNote && !type2) {
        health -= 0.15;
      } else if (note->isSustainNote && note->sustainActive && parent &&
                 note->spotInLine != static_cast<int32_t>(parent->children.size()) && !type2) {
        // The first piece lost switches off the whole hold, so the pieces after it are not charged
        // again. The miss is counted only if the head was hit.
        for (const auto& child : parent->children) {
          child->set_alpha(0.3);
          child->sustainActive = false;
        }
        if (parent->wasGoodHit) misses++;
        updateAccuracy();
      }
    }
  }
  note->set_visible(false);
  note->kill();
  notes->remove(note, true);
}

}  // namespace game
