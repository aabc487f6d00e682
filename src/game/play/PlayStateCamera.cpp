/*
 * Steers the play camera: a follow target is placed on whichever side is singing, zoom is eased
 * towards a resting value, and step tables mark when the partner gets the view. followCamera and
 * pressArrowCamera share idlecam, which stops followCamera's default opponent position from
 * undoing a push made for a note. applyPartnerTables and camera_on_gf set camgf, which in turn
 * suppresses those pushes. applyPartnerTables can also turn on camZooming, without which
 * easeCameraZoom does nothing.
 */
#include <cmath>

#include "game/chart/Conductor.h"
#include "game/lua/ModchartState.h"
#include "game/play/Character.h"
#include "game/play/Note.h"
#include "game/play/PlayState.h"
#include "game/play/Stage.h"
#include "game/play/StaticArrow.h"
#include "game/settings/SaveSlotData.h"
#include "pxe/PxCamera.h"
#include "pxe/PxG.h"
#include "pxe/PxObject.h"
#include "pxe/math/PxPoint.h"
#include "pxe/tweens/PxEase.h"
#include "pxe/tweens/PxTween.h"

namespace game {

namespace {

using pxe::PxG;

struct StepRange {
  int32_t from, to;
};

// Both ends of a range count: with {129, 191}, steps 129 and 191 match and 192 does not.
bool within(int32_t step, std::initializer_list<StepRange> ranges) {
  for (const auto& r : ranges)
    if (step >= r.from && step <= r.to) return true;
  return false;
}

double scriptOffset(const std::shared_ptr<ModchartState>& lua, const char* name) {
  if (!lua) return 0;
  kit::Value v = lua->getVar(name, "float");
  return v.isNumber() ? std::trunc(v.asFloat()) : 0;
}

// The name of the stage held by the caller, who keeps it alive.
const std::optional<std::string>& stageName(const std::shared_ptr<Stage>& stage) {
  static const std::optional<std::string> none;
  return stage ? stage->curStage : none;
}

}  // namespace

void PlayState::followCamera() {
  if (!generatedMusic || !currentSection || !camFollow || !dad || !boyfriend) return;
  // The hooks below may replace the characters, the stage or the camera's
  // target: what the step reads of them is held here, never a reference
  // into them.
  const auto heldStage = Stage;
  const auto heldOpponent = dad;
  const auto follow = camFollow;
  const auto& stage = stageName(heldStage);
  auto dm = dad->getMidpoint();
  auto bm = boyfriend->getMidpoint();
  const double dx = dm->x(), dy = dm->y(), bx = bm->x(), by = bm->y();
  const bool mustHit = currentSection->mustHitSection();
  const std::string& opponent = heldOpponent->curCharacter;
  auto& cam = *follow;
  auto hook = [this](const char* name) {
    if (luaModchart) luaModchart->executeState(name, {});
  };

  if (luaModchart) luaModchart->setVar("mustHit", mustHit);

  // The positions written here have other x values than dx + 150, so the test normally stays true
  // and the hook fires again on later calls during the opponent's section.
  if (cam.x() != dx + 150 && !mustHit && stage != "lost" && curSong != "ostrand") {
    if (!idlecam) {
      if (opponent == "hellmirk") {
        cam.set_x(dx - 100);
        cam.set_y(dy - 90);
      } else if (opponent == "mevk") {
        cam.set_x(dx + 240);
        cam.set_y(dy - 70);
      } else {
        cam.setPosition(dx + 100, dy + 50);
      }
    }
    hook("playerTwoTurn");
    // Placed after the hook, so for these opponents the fixed position wins over a move the script
    // made on this target. It also ignores idlecam.
    if (opponent == "mirelokH") {
      cam.set_y(dy - 45);
      cam.set_x(dx - 200);
    } else if (opponent == "pallowin_mirk") {
      cam.set_x(dx + 250);
      cam.set_y(dy + 50);
    }
  } else if (curSong == "ostrand" && fakemusthitsection == 0) {
    if (!idlecam) cam.setPosition(dx + 100, dy + 50);
    if (opponent == "mirelokH") {
      cam.set_y(dy - 45);
      cam.set_x(dx - 200);
    }
  }

  if (cam.x() != dx + 150 && mustHit && stage == "lost") {
    if (!idlecam) cam.setPosition(dx + 400, dy);
    hook("playerTwoTurn");
    if (opponent == "mevk" || opponent == "hellmirk") {
      cam.set_x(dx - 120);
      cam.set_y(dy - 50);
    } else if (opponent == "pallowin_mirk") {
      cam.set_x(dx + 250);
      cam.set_y(dy + 50);
    }
  }

  if (mustHit && cam.x() != bx - 100 && curSong != "ostrand") {
    // The offsets are read before playerOneTurn runs, so values that hook sets are picked up by a
    // later call, not this one.
    const double ox = scriptOffset(luaModchart, "followXOffset");
    const double oy = scriptOffset(luaModchart, "followYOffset");
    // The player's turn ends the hold that a note push puts on the opponent's default position.
    idlecam = false;
    if (stage == "lost")
      cam.setPosition(dx + 400, dy + 200);
    else
      cam.setPosition(bx - 100 + ox, by - 100 + oy);
    hook("playerOneTurn");
    if (stage == "drellwinter") {
      cam.set_y(by - 160);
    } else if (stage == "vorpexstage") {
      cam.set_x(bx - 200);
      cam.set_y(by - 100);
    }
  } else if (curSong == "ostrand" && fakemusthitsection == 1) {
    idlecam = false;
    cam.setPosition(bx - 100, by - 100);
  }
}

void PlayState::easeCameraZoom() {
  if (!camZooming || Conductor::bpm >= 320 || isMonoDead) return;
  if (PxG::camera && Stage) {
    const double rest = Stage->camZoom;
    // Each call keeps 95 percent of the distance to rest, so a zoom of 1.2 with rest 1.0 becomes
    // 1.19. The rate is per call, not per second.
    PxG::camera->set_zoom(rest + (PxG::camera->zoom() - rest) * 0.95);
  }
  if (!camHUD) return;
  const double hudRest = luaModchart ? 1.0 : SaveSlotData::readFloat("zoom");
  camHUD->set_zoom(hudRest + (camHUD->zoom() - hudRest) * 0.95);
  if (camNotes) camNotes->set_zoom(camHUD->zoom());
  if (camSustains) camSustains->set_zoom(camHUD->zoom());
}

// Where a table matches the stage or song, camgf is rewritten on each call, to false outside the
// ranges, so a value set elsewhere does not last. If both a stage and a song match, the later
// table wins.
void PlayState::applyPartnerTables() {
  const auto heldStage = Stage;
  const auto& stage = stageName(heldStage);
  const int32_t step = curStep;
  // A table on the partner moves the camera there; a flag table only marks it.
  auto onPartner = [this](bool on) {
    if (on)
      camera_on_gf();
    else
      camgf = false;
  };
  auto flag = [this](bool on) { camgf = on; };

  if (stage == "drellwinter") onPartner(within(step, {{129, 191}, {768, 958}, {1088, 1214}, {1281, 1422}}));
  if (stage == "calvorne") {
    if (within(step, {{641, 767}, {1057, 1326}}))
      camera_on_gf();
    else
      camgf = within(step, {{1025, 1055}});
  }
  if (stage == "ostrand") onPartner(within(step, {{77, 112}, {371, 499}}));
  if (stage == "reri")
    flag(within(step, {{384, 576}, {672, 832}, {880, 896}, {960, 1088}, {1152, 1408}, {1536, 2240}, {2272, 2304},
                       {2336, 2496}, {2544, 2687}}));
  if (curSong == "tesvanil")
    flag(within(step, {{360, 383}, {392, 511}, {576, 587}, {688, 700}, {712, 718}, {728, 734}, {744, 768}, {896, 1023}}));
  if (curSong == "morquell") flag(within(step, {{512, 640}, {768, 896}, {1024, 1152}}));
  if (curSong == "peltrisk") {
    flag(within(step, {{1056, 1199}, {1248, 1263}, {1312, 1327}, {1824, 1839}}));
    if (within(step, {{1824, 1839}}) && PxG::camera) PxG::camera->shake(0.008, 0.02);
  }
  if (curSong == "Tovel") {
    // gfSpeed keeps its value between the listed beats: 2 from beat 16, 1 from 48, 2 from 80 and 1
    // from 112.
    switch (curBeat) {
      case 16:
        camZooming = true;
        gfSpeed = 2;
        break;
      case 48: gfSpeed = 1; break;
      case 80: gfSpeed = 2; break;
      case 112: gfSpeed = 1; break;
      default: break;
    }
  }
}

void PlayState::camera_on_gf() {
  // Set ahead of the check, so note pushes are held off even when there is no partner to aim at.
  camgf = true;
  if (!gf || !camFollow) return;
  auto mid = gf->getMidpoint();
  camFollow->setPosition(mid->x(), mid->y() - 50);
}

// The tween lasts four steps: with stepCrochet at 150 it takes 150 * 4 / 1000 = 0.6 seconds.
// easeCameraZoom writes the same zoom while camZooming is on.
void PlayState::tweenCamIn() {
  if (PxG::camera)
    pxe::PxTween::tween(PxG::camera, {{"zoom", 1.3}}, Conductor::stepCrochet * 4 / 1000,
                        {.ease = pxe::PxEase::elasticInOut});
}

}  // namespace game
