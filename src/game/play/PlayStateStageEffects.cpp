/*
 * Plays the visual events scripted against song steps. stageStepEffects is the entry point: it
 * runs the room flash, then the block for the current stage, and calvorneLateEffects last. Apart
 * from the ostrand shake, which covers a range, cues match exact step or beat numbers, so a number
 * that is never reached loses its cue. The local helpers skip absent sprites, and delayed
 * callbacks look up the stage and camera again when they fire. Effects also meet through shared
 * state: the resting zoom in Stage->camZoom and the jump scare's countdown and size.
 */
#include <algorithm>
#include <initializer_list>
#include <mutex>
#include <set>

#include "game/play/Character.h"
#include "game/play/HealthIcon.h"
#include "game/play/PlayState.h"
#include "game/play/Stage.h"
#include "game/play/StaticArrow.h"
#include "game/settings/SaveSlotData.h"
#include "game/shell/Paths.h"
#include "platform/core/Log.h"
#include "pxe/PxCamera.h"
#include "pxe/animation/PxAnimation.h"
#include "pxe/animation/PxAnimationController.h"
#include "pxe/graphics/frames/PxAtlasFrames.h"
#include "pxe/input/PxKeyboard.h"
#include "pxe/input/actions/PxActionDigital.h"
#include "pxe/math/PxPoint.h"
#include "pxe/math/PxRandom.h"
#include "pxe/PxG.h"
#include "pxe/PxSprite.h"
#include "pxe/system/frontEnds/SoundFrontEnd.h"
#include "pxe/text/PxText.h"
#include "pxe/tweens/PxEase.h"
#include "pxe/tweens/PxTween.h"
#include "pxe/ui/PxBar.h"
#include "pxe/util/PxAxes.h"
#include "pxe/util/PxTimer.h"

namespace game {

// The scripted step effects of the stages calvorne, reri, drellwinter,
// ostrand and lost, the room flash of vorpexstage, and the stage animation
// cues, jump scares and grunt deaths they call. Each row starts its tweens,
// timers and animations and returns; nothing remembers that a row ran.

namespace {

using SpritePtr = std::shared_ptr<pxe::PxSprite>;
using pxe::PxEase;
using pxe::PxG;

// A sprite a row acts on. Stages and songs that lack it (a reduced stage,
// an opponent without the art) get the rest of the row: the missing name
// is logged once, not on every step.
bool present(const std::shared_ptr<kit::Object>& object, const std::string& name) {
  if (object) return true;
  // Static, so the record lasts for the whole program run and spans songs. insert reports true
  // only the first time a name goes in, and the mutex guards the set if calls come from several
  // threads.
  static std::mutex guard;
  static std::set<std::string> told;
  std::lock_guard lock(guard);
  if (told.insert(name).second) kit::logWarning("A scripted effect has no " + name + " to act on; it is skipped.");
  return false;
}

// Returns the stage current at the time of the call, which may be null. The returned copy keeps
// the stage alive while the caller uses it.
std::shared_ptr<game::Stage> stage() { return PlayState::Stage; }

// With a null target nothing starts, and done is not called either. A follow-up passed as done
// therefore depends on the target existing.
void tweenTo(const std::shared_ptr<kit::Object>& target, const std::string& name, const char* field, double value,
             double seconds, pxe::PxEaseFunction ease = nullptr, std::function<void()> done = nullptr) {
  if (!present(target, name)) return;
  pxe::TweenOptions options;
  options.ease = ease;
  if (done) options.onComplete = [done](pxe::PxTween&) { done(); };
  pxe::PxTween::tween(target, {{field, value}}, seconds, options);
}

// The resting zoom is the value that steps 512 to 514 of calvorne return the camera to.
void setRestingZoom(double zoom) {
  if (auto s = stage()) s->camZoom = zoom;
}

// Tweens the game camera's zoom; `rest` also makes it the resting zoom.
void zoomCamera(double zoom, double seconds, bool rest) {
  // The resting zoom changes when the tween completes, not when it starts: during a three-second
  // zoom camZoom still holds the old value. The explicit std::function gives both arms of the
  // conditional a common type.
  tweenTo(PxG::camera, "game camera", "zoom", zoom, seconds, PxEase::quadInOut,
          rest ? std::function<void()>([zoom] { setRestingZoom(zoom); }) : nullptr);
}

// The callbacks passed here hold no pointer to the screen. They may fire after it is left, so they
// should keep finding their targets through scenery() and PxG.
void after(double seconds, std::function<void()> then) {
  std::make_shared<pxe::PxTimer>()->start(seconds, [then](pxe::PxTimer&) { then(); });
}

void playOn(const SpritePtr& sprite, const std::string& name, const std::string& anim, bool force = false,
            int frame = 0) {
  // An absent sprite is logged once, but a sprite without an animation controller is passed over
  // silently.
  if (present(sprite, name) && sprite->animation) sprite->animation->play(anim, force, false, frame);
}

void setAlpha(const SpritePtr& sprite, const std::string& name, double alpha) {
  if (present(sprite, name)) sprite->set_alpha(alpha);
}

// Starts the sound at volume 0. calvorne does this at step 2 with the two sounds mirelokRage plays
// audibly at step 1044, so they are first requested early in the song.
void playSilently(const std::string& key) {
  if (PxG::sound) PxG::sound->play(Paths::sound(key, "mirelok"), 0);
}

bool listed(std::initializer_list<int32_t> steps, int32_t step) {
  return std::find(steps.begin(), steps.end(), step) != steps.end();
}

// Takes a pointer to a member instead of a sprite, so the lookup happens at the moment of use.
// Null, for want of a stage or of the piece, is handled by the helpers that receive the result.
SpritePtr scenery(SpritePtr game::Stage::*field) {
  auto s = stage();
  return s ? (*s).*field : nullptr;
}

}  // namespace

void PlayState::stageStepEffects() {
  // Without a stage or a stage name this is empty and matches no block below.
  const std::string name = Stage && Stage->curStage ? *Stage->curStage : "";
  // Tells an optional observer which block runs and at which step or beat; the effects do not
  // depend on it.
  auto cue = [this](const char* block, int32_t at) {
    if (cueObserver) cueObserver(block, at);
  };
  const int32_t step = curStep;

  roomFlashEffects();

  if (name == "calvorne") {
    const auto rage = [](const std::string& anim) {
      if (present(dad, "opponent")) dad->playAnim(anim, false, false, 24);
    };
    switch (step) {
      case 2:
        cue("calvorne", step);
        // These calls all happen within one step, so no frame is drawn between them. The opponent
        // is left in dance() and the floor in staticbreak.
        rage("singCOOL");
        rage("singRAGE");
        if (dad) dad->dance();
        playOn(scenery(&Stage::floorbye), "floorbye", "startbreak", false, 24);
        playSilently("stomp");
        playSilently("bass");
        playOn(scenery(&Stage::floorbye), "floorbye", "staticbreak", true, 24);
        break;
      case 239:
        cue("calvorne", step);
        rage("singCOOL");
        break;
      case 475:
        cue("calvorne", step);
        rage("singRAGE");
        if (dad) dad->dance();
        break;
      case 1030:
        cue("calvorne", step);
        rage("singRAGE");
        if (present(gf, "partner")) gf->playAnim("scared", false, false, 24);
        // Timeline from this step, in seconds: zoom to 0.55 at 0.4, wowdark darkens at 0.7, and a
        // slow zoom to 0.68 runs from 2.7 to 15.4. wowdark clears from 15.7, and the zoom to 0.45
        // starts at 25.4, ten seconds after the slow one ends.
        after(0.4, [] { zoomCamera(0.55, 0.22, true); });
        after(0.7, [] {
          tweenTo(scenery(&Stage::wowdark), "wowdark", "alpha", 0.9, 0.4, PxEase::quadInOut);
          after(15, [] { tweenTo(scenery(&Stage::wowdark), "wowdark", "alpha", 0, 0.5, PxEase::quadInOut); });
          after(2, [] {
            tweenTo(PxG::camera, "game camera", "zoom", 0.68, 12.7, PxEase::quadInOut, [] {
              setRestingZoom(0.68);
              after(10, [] { zoomCamera(0.45, 1.7, true); });
            });
          });
        });
        break;
      case 1044:
        cue("calvorne", step);
        mirelokRage();
        break;
      case 1056:
        cue("calvorne", step);
        if (present(gf, "partner")) gf->playAnim("danceRight");
        break;
      default: break;
    }
  }

  if (name == "reri") {
    switch (step) {
      case 1088:
        cue("reri", step);
        tweenTo(scenery(&Stage::wowdark), "wowdark", "alpha", 1, 0.4, PxEase::quadInOut);
        break;
      case 1152:
      case 1728:
        cue("reri", step);
        if (PxG::camera) PxG::camera->flash(0xFF000000, 1);
        zoomCamera(0.5, 1, true);
        break;
      case 1408:
      case 2240:
        cue("reri", step);
        zoomCamera(0.4, 0.9, true);
        break;
      case 2624:
        cue("reri", step);
        if (PxG::camera) PxG::camera->flash(0xFF000000, 1);
        break;
      case 2687:
        cue("reri", step);
        // layerStage puts the cover behind both characters for mevk, so the player must be faded
        // separately. For hellmirk the cover lies over everyone, and the eyes are added last so
        // that they shine in front of it.
        if (dad && dad->curCharacter == "mevk") {
          tweenTo(boyfriend, "player", "alpha", 0, 4, PxEase::linear);
        } else {
          mirelokeyes = std::make_shared<pxe::PxSprite>(-196, 292);
          mirelokeyes->set_frames(Paths::getSparrowAtlas("characters/hellmirk", "shared"));
          mirelokeyes->animation->addByPrefix("play", "i2dle_eyes", 24, true);
          mirelokeyes->set_antialiasing(SaveSlotData::readBool("antialiasing"));
          mirelokeyes->animation->play("play");
          mirelokeyes->set_alpha(0);
          add(mirelokeyes);
          if (dad) dad->dance();
          tweenTo(mirelokeyes, "eyes", "alpha", 1, 4, PxEase::linear);
        }
        // blac exists only if layerStage made it for this opponent; otherwise tweenTo skips this
        // line and the HUD still fades.
        tweenTo(blac, "black cover", "alpha", 1, 4, PxEase::linear);
        tweenTo(camHUD, "HUD camera", "alpha", 0, 4, PxEase::linear);
        break;
      case 2896:
        cue("reri", step);
        if (PxG::camera) PxG::camera->fade(0xFF000000, 3, false);
        break;
      default: break;
    }
  }

  if (name == "drellwinter") {
    // Each step here pairs with one in the branch below, which ends the effect: 1072 to 1088, 1200
    // to 1216 and 1344 to 1408. The overlay and gf's scared pose start and stop together.
    if (listed({1072, 1200, 1344}, step)) {
      cue("drellwinter", step);
      setAlpha(scenery(&Stage::breaking), "breaking", 1);
      if (present(gf, "partner")) gf->playAnim("scared", false, false, 24);
    } else if (listed({1088, 1216, 1408}, step)) {
      cue("drellwinter", step);
      setAlpha(scenery(&Stage::breaking), "breaking", 0);
      if (present(gf, "partner")) gf->playAnim("danceRight");
    }
  }

  if (name == "ostrand" && !inCutscene) {
    ostrandEffects();
  }

  // Both ends count, so this covers 177 steps, and each call starts a new short vertical shake. On
  // the plain stage it is the only ostrand effect that runs, because ostrandEffects needs the
  // ostrand stage.
  if (step >= 1772 && step <= 1948 &&
      (name == "ostrand" || (name == "stage" && !inCutscene && curSong == "ostrand"))) {
    cue("ostrand-shake", step);
    if (camHUD) camHUD->shake(0.01, 0.03, nullptr, false, pxe::PxAxes::Y);
    if (PxG::camera) PxG::camera->shake(0.03, 0.04, nullptr, false, pxe::PxAxes::Y);
  }

  if (name == "lost") {
    const std::vector<std::shared_ptr<kit::Object>> hud = {healthBar, healthBarBG, scoreTxt};
    // The two cues here go by curBeat, while the scares further down go by curStep.
    if (curBeat == 28) {
      cue("lost-beat", curBeat);
      for (const auto& part : hud) tweenTo(part, "HUD part", "alpha", 0.4, 3, PxEase::linear);
      for (const auto& icon : {iconP1, iconP2}) tweenTo(icon, "health icon", "alpha", 1, 3, PxEase::linear);
      if (playerStrums)
        playerStrums->forEach([](const std::shared_ptr<StaticArrow>& arrow) {
          tweenTo(arrow, "receptor", "alpha", 0.7, 3, PxEase::linear);
        });
    } else if (curBeat == 392) {
      cue("lost-beat", curBeat);
      if (present(dad, "opponent")) {
        dad->debugMode = true;
        dad->playAnim("appearnotext", false, true);
      }
      for (const auto& part : hud) tweenTo(part, "HUD part", "alpha", 0, 1, PxEase::linear);
      for (const auto& icon : {iconP1, iconP2}) tweenTo(icon, "health icon", "alpha", 0, 1, PxEase::linear);
      if (playerStrums)
        playerStrums->forEach([](const std::shared_ptr<StaticArrow>& arrow) {
          tweenTo(arrow, "receptor", "alpha", 0, 1, PxEase::linear);
        });
    }
    // A stunned player suspends the whole call, including the countdown that lostScares lowers, so
    // a visible scare stays up until the stun ends.
    if (!boyfriend || !boyfriend->stunned) lostScares();
  }

  calvorneLateEffects();
}

void PlayState::roomFlashEffects() {
  // With the flashing setting off, neither the flash nor its cue report happens.
  if (!Stage || Stage->curStage != "vorpexstage" || !SaveSlotData::readBool("flashing")) return;
  static const std::initializer_list<int32_t> tesvanil = {
      8,   24,  40,  56,  72,  88,  104, 120, 184, 188, 192, 280, 284, 288, 320, 336,  352,  360,  368,  372,  376,
      378, 380, 381, 382, 383, 392, 408, 424, 440, 456, 472, 488, 504, 648, 664, 680,  696,  712,  728,  744,  760,
      1032, 1048, 1064, 1080, 1096, 1112, 1128, 1144};
  static const std::initializer_list<int32_t> morquell = {158, 160, 190, 192, 224, 232, 240, 244, 248,
                                                          252, 376, 380, 382, 383, 384, 448, 480, 488,
                                                          496, 500, 504, 508, 928, 952, 956, 960};
  // The song has to match as well as the step: 192 is in both lists, but 184 flashes only in
  // tesvanil.
  if ((curSong == "tesvanil" && listed(tesvanil, curStep)) || (curSong == "morquell" && listed(morquell, curStep))) {
    if (cueObserver) cueObserver("vorpexstage", curStep);
    vorpRoomFlash();
  }
}

// Shares no step number with the calvorne block in stageStepEffects, so a step runs a row in one
// of them at most. When adding a row, check both.
void PlayState::calvorneLateEffects() {
  if (!Stage || Stage->curStage != "calvorne") return;
  const int32_t step = curStep;
  auto cue = [step] {
    if (cueObserver) cueObserver("calvorne-late", step);
  };
  // Zooms without touching the resting value. Steps 240, 245 and 254 are such passing zooms, while
  // 256 and 511 change the resting zoom itself.
  auto punch = [](double zoom, double seconds) { zoomCamera(zoom, seconds, false); };
  switch (step) {
    case 512:
    case 513:
    case 514:
      cue();
      // Reads camZoom at this moment, so the camera heads for whatever resting zoom is in force on
      // each of the three steps.
      punch(Stage->camZoom, 0.2);
      tweenTo(camHUD, "HUD camera", "zoom", 1, 0.1, PxEase::quadInOut);
      break;
    case 240: cue(); punch(0.6, 0.2); break;
    case 245: cue(); punch(0.45, 0.2); break;
    case 254: cue(); punch(0.75, 0.3); break;
    case 256: cue(); zoomCamera(0.75, 0.4, true); break;
    case 511: cue(); zoomCamera(0.45, 0.2, true); break;
    case 5:
    case 380:
    case 695:
    case 1070: cue(); trelgo_hi(); break;
    case 230:
    case 545:
    case 920: cue(); pellian_hi(); break;
    case 1216: cue(); trailershit(); break;
    default: break;
  }
}

// The switch, the note moves and the camera sides are checked separately, so one step can trigger
// several. Step 1772 starts the scenery tweens, calls notemove and turns the camera to the player,
// and the caller adds the shake.
void PlayState::ostrandEffects() {
  const int32_t step = curStep;
  auto cue = [](const char* block, int32_t at) {
    if (cueObserver) cueObserver(block, at);
  };
  auto strum = [](int i) -> std::shared_ptr<StaticArrow> {
    // Gives null for an absent row or an index past its end, which tweenTo then skips.
    return strumLineNotes && i < strumLineNotes->length ? strumLineNotes->at(i) : nullptr;
  };
  auto fadeAll = [](std::initializer_list<std::pair<SpritePtr game::Stage::*, const char*>> sprites, double alpha,
                    double seconds) {
    for (const auto& [field, label] : sprites) tweenTo(scenery(field), label, "alpha", alpha, seconds, PxEase::linear);
  };
  // The zoom starts 0.1 seconds late and becomes the resting zoom when it completes.
  auto zoomLater = [](double zoom, double seconds) { after(0.1, [zoom, seconds] { zoomCamera(zoom, seconds, true); }); };
  auto fadeHud = [this](double alpha, double seconds, pxe::PxEaseFunction ease) {
    tweenTo(camHUD, "HUD camera", "alpha", alpha, seconds, ease);
  };

  bool ran = true;
  switch (step) {
    case 113:
      // Slots 0 to 3 slide left to x -900 over two seconds.
      for (int i = 0; i < 4; ++i) tweenTo(strum(i), "opponent receptor", "x", -900, 2, PxEase::quadInOut);
      break;
    case 474:
      // Begins a blackout: this fades the picture out, and the call at step 518, with true as its
      // last argument, brings it back. The HUD returns only at step 591.
      if (PxG::camera) PxG::camera->fade(0xFF000000, 0.8, false);
      fadeHud(0, 0.7, PxEase::linear);
      break;
    case 490:
      // Dims the scenery for the dark passage. Step 810 undoes it by returning these six pieces to
      // alpha 1 and wowdark to 0, so a piece added here needs an entry there too.
      fadeAll({{&Stage::redlightcool, "redlightcool"}, {&Stage::biglight, "biglight"}}, 0.001, 0.1);
      fadeAll({{&Stage::rocks, "rocks"}, {&Stage::dorvpelk, "dorvpelk"}, {&Stage::bg, "bg"}, {&Stage::pipes, "pipes"}},
              0.4, 0.1);
      tweenTo(scenery(&Stage::wowdark), "wowdark", "alpha", 0.8, 0.4, PxEase::quadInOut);
      break;
    case 518:
      if (PxG::camera) PxG::camera->fade(0xFF000000, 0.5, true);
      fadeHud(0, 1, PxEase::linear);
      after(0.8, [] { zoomCamera(0.45, 1.8, true); });
      break;
    case 591: fadeHud(1, 2, PxEase::quadInOut); break;
    case 810:
      bfNotesBack(2);
      zoomCamera(0.3, 0.8, true);
      tweenTo(scenery(&Stage::wowdark), "wowdark", "alpha", 0, 0.1, PxEase::quadInOut);
      if (PxG::camera) PxG::camera->flash(0xFF000000, 0.5);
      tweenTo(PxG::camera, "game camera", "alpha", 1, 0.5, PxEase::linear);
      fadeHud(1, 0.5, PxEase::linear);
      fadeAll({{&Stage::redlightcool, "redlightcool"},
               {&Stage::biglight, "biglight"},
               {&Stage::rocks, "rocks"},
               {&Stage::dorvpelk, "dorvpelk"},
               {&Stage::bg, "bg"},
               {&Stage::pipes, "pipes"}},
              1, 0.1);
      break;
    case 1164:
    case 1194: zoomLater(0.5, 3); break;
    case 1308: zoomLater(0.45, 1); break;
    case 1551: fadeHud(0, 1, PxEase::quadInOut); break;
    case 1648: fadeHud(1, 1, PxEase::quadInOut); break;
    case 1660: zoomLater(0.3, 0.7); break;
    case 1772: {
      tweenTo(scenery(&Stage::biglight), "biglight", "y", -1000, 16, PxEase::quadInOut);
      tweenTo(scenery(&Stage::rocks), "rocks", "y", 0, 16, PxEase::quadInOut);
      zoomCamera(0.35, 1, true);
      // field is captured by value because the callback runs long after the loop variable is gone.
      // Step 1948 fades the same two trails out again.
      for (auto field : {&Stage::trail1, &Stage::trail2})
        tweenTo(scenery(field), "trail", "alpha", 0.4, 0.5, PxEase::quadInOut,
                [field] { setAlpha(scenery(field), "trail", 0.4); });
      break;
    }
    case 1948:
      for (auto field : {&Stage::trail1, &Stage::trail2})
        tweenTo(scenery(field), "trail", "alpha", 0, 0.5, PxEase::quadInOut,
                [field] { setAlpha(scenery(field), "trail", 0); });
      break;
    // Marks steps without a row, so that the report after the switch is sent only when something
    // ran.
    default: ran = false;
  }
  if (ran) cue("ostrand", step);

  static const std::initializer_list<int32_t> moves = {112,  121,  162,  210,  226,  242,  302,  370,  712,
                                                       737,  761,  786,  876,  966,  1020, 1068, 1355, 1404,
                                                       1452, 1476, 1500, 1524, 1548, 1675, 1740, 1772, 1802,
                                                       1858, 1886, 1914, 1930, 1948, 1962};
  // Each number here must also be in moves, since this list is consulted only for steps found
  // there.
  static const std::initializer_list<int32_t> sideChanges = {112, 121, 162,  210,  226,  242,  712, 876,
                                                             1355, 1452, 1548, 1675, 1802, 1948, 1962};
  if (listed(moves, step)) {
    cue("ostrand-notemove", step);
    // True means no side change. With the setting off, step 112 passes false and step 302 passes
    // true; with it on, each move passes true.
    notemove(SaveSlotData::readBool("disablescrolldirectionchanges") || !listed(sideChanges, step));
  }

  static const std::initializer_list<int32_t> toOpponent = {23,   130,  210,  290,  386,  458,  518,  863,
                                                            873,  937,  947,  957,  1069, 1116, 1260, 1356,
                                                            1500, 1581, 1613, 1628, 1645, 1740};
  static const std::initializer_list<int32_t> toPlayer = {76,  170, 250,  370,  392,  511,  618,  868,
                                                          884, 942, 952,  962,  1092, 1140, 1308, 1452,
                                                          1565, 1597, 1620, 1637, 1676, 1772};
  // The side holds until the next listed step: 0 from step 23, 1 from 76, 0 again from 130. No
  // step is in both lists, so the order of the tests does not matter.
  if (listed(toOpponent, step)) {
    cue("ostrand-camera", step);
    fakemusthitsection = 0;
  } else if (listed(toPlayer, step)) {
    cue("ostrand-camera", step);
    fakemusthitsection = 1;
  }
}

void PlayState::lostScares() {
  // The countdown runs before the scare table is read, so a scare started on this step is not
  // shortened at once. With one call per step, the 8-step scare at 504 is hidden at step 512.
  if (jumpScareTimer > 0) {
    jumpScareTimer--;
    // The shake grows with the picture: a size of 1 gives a strength of 0.01275, and a size of 2
    // gives 0.0255.
    if (camHUD) camHUD->shake(jumpscareSizeInterval * 0.5 * 0.0255, 0.1, [] {}, true, pxe::PxAxes::XY);
    if (jumpScareTimer == 0 && jumpScare) {
      jumpScare->set_visible(false);
      // Each finished scare enlarges the next by an eighth of the screen: from size 1 on a 1280
      // wide screen, the width goes from 1280 to 1440. Without a picture the size, and with it the
      // shake, stays as it was.
      jumpscareSizeInterval += 0.125;
      jumpScare->setGraphicSize(static_cast<int>(PxG::width * jumpscareSizeInterval),
                                static_cast<int>(PxG::height * jumpscareSizeInterval));
      jumpScare->updateHitbox();
      jumpScare->screenCenter();
    }
  }

  // step is where the scare starts and steps is the length passed to jumpscare. Each one ends
  // before the next begins, for example 964 + 4 = 968, ahead of 972.
  struct Scare {
    int32_t step, steps;
  };
  static const Scare scares[] = {{504, 8},  {952, 8},  {964, 4},  {972, 4},  {980, 4},
                                 {1116, 4}, {1144, 8}, {1208, 8}, {1536, 16}};
  for (const Scare& s : scares)
    if (s.step == curStep) {
      if (cueObserver) cueObserver("lost-scare", curStep);
      jumpscare(s.steps);
    }

  // a and b go straight to gruntdead, which turns them into a position.
  struct Grunt {
    int32_t step;
    double a, b;
  };
  static const Grunt grunts[] = {
      {370, 0, 0},   {506, 3, 0},   {522, -2, 0},  {562, 3, 0},   {570, -2, 0},  {586, 3, 0},   {626, -1, 0},
      {658, -2, 0},  {722, -1, 0},  {754, 4, 0},   {858, -3, 0},  {866, 3, 0},   {890, -6, 1},  {898, -2, -1},
      {906, 2, 1},   {914, 6, -1},  {950, 6, 1},   {958, 2, -1},  {966, -2, 1},  {974, -6, -1}, {1014, -2, 0},
      {1046, -2, 0}, {1130, 0, 0},  {1158, -4, 1}, {1162, -4, -1}, {1166, 4, 1},  {1170, 4, -1}, {1210, -6, 0},
      {1218, -2, 0}, {1226, 2, 0},  {1234, 6, 0},  {1254, -6, -1}, {1258, -6, 1}, {1262, -2, -1}, {1264, -2, 1},
      {1266, 3, 1},  {1267, 3, -1}, {1268, 7, 1},  {1269, 7, -1}};
  for (const Grunt& g : grunts)
    if (g.step == curStep) {
      if (cueObserver) cueObserver("lost-grunt", curStep);
      gruntdead(g.a, g.b);
    }
}

void PlayState::jumpscare(int32_t steps) {
  // Set even without a picture, so the shake in lostScares still runs for the full length.
  jumpScareTimer = steps;
  // Only the song that has the scare builds its picture; the countdown then
  // runs without one.
  if (!jumpScare) return;
  jumpScare->set_visible(true);
  if (jumpScare->animation) jumpScare->animation->play("jump");
}

void PlayState::gruntdead(double a, double b) {
  // b shifts the sprite right and a shifts it up. The row 506 with 3 and 0 lands at x -130, y 140;
  // the row 890 with -6 and 1 lands at x -45, y 500.
  gruntdie = std::make_shared<pxe::PxSprite>(b * 85 - 130, 260 - a * 40);
  gruntdie->set_frames(Paths::getSparrowAtlas("monoMirk/gruntdie", "mirelok"));
  gruntdie->updateHitbox();
  gruntdie->animation->addByPrefix("grunt", "grunt", 24, false);
  gruntdie->animation->play("grunt");
  gruntdie->set_antialiasing(SaveSlotData::readBool("antialiasing"));
  // Taking dad out and adding him again after the grunt keeps him drawn in front of it. It also
  // puts him in front of whatever else was added before.
  remove(dad);
  add(gruntdie);
  if (dad) add(dad);
}

void PlayState::mirelokRage() {
  // firsttime lives on the stage object, so the break happens once per stage however often this is
  // called.
  if (!Stage || !Stage->firsttime) return;
  Stage->firsttime = false;
  if (PxG::sound) PxG::sound->play(Paths::sound("bass", "mirelok"));
  setAlpha(Stage->floorbye, "floorbye", 1);
  playOn(Stage->floorbye, "floorbye", "startbreak", false, 24);
  if (PxG::camera) PxG::camera->shake(0.15, 0.22, nullptr, true, pxe::PxAxes::Y);
  if (PxG::sound) PxG::sound->play(Paths::sound("stomp", "mirelok"));
  // Looks floorbye up again when the timer fires, because the stage may have been replaced in
  // those 1.1 seconds.
  after(1.1, [] { playOn(scenery(&Stage::floorbye), "floorbye", "staticbreak", true, 24); });
}

void PlayState::trelgo_hi() { playOn(scenery(&Stage::daTrelgo), "daTrelgo", "trelgo"); }

// Raises the alpha before playing, which trelgo_hi does not do for its sprite.
void PlayState::pellian_hi() {
  setAlpha(scenery(&Stage::daPellian), "daPellian", 1);
  playOn(scenery(&Stage::daPellian), "daPellian", "pellian");
}

// Works on pellian and trelgo, which are separate sprites from the daPellian and daTrelgo used by
// the two methods above.
void PlayState::trailershit() {
  playOn(scenery(&Stage::pellian), "pellian", "pellian_idle");
  playOn(scenery(&Stage::trelgo), "trelgo", "trelgo_idle");
  setAlpha(scenery(&Stage::pellian), "pellian", 1);
  setAlpha(scenery(&Stage::trelgo), "trelgo", 1);
}

// Forced, so that a flash still playing starts over: in tesvanil, steps 380 to 383 flash on four
// steps in a row. vorpWall is set by addStageExtras, and while it is null only the room flashes.
void PlayState::vorpRoomFlash() {
  playOn(scenery(&Stage::vorpRoom), "vorpRoom", "vorproomflash", true);
  playOn(vorpWall, "vorpWall", "vorpwallflash", true);
}

}  // namespace game
