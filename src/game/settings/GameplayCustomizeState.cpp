/*
 * Shows a mock play screen on which the rating sprite can be dragged and the HUD zoom changed,
 * with both kept in the save slot. create() loads the sprites, adds the HUD camera, builds stage,
 * arrows and help text, then places the rating from the slot. beatHit() bumps the zoom of both
 * cameras and update() eases them back, the HUD towards the saved zoom. update() also handles
 * mouse and keys, and writes the position only on a mouse release over the sprite or on a reset.
 */
#include "game/settings/GameplayCustomizeState.h"

#include <algorithm>

#include "game/chart/Conductor.h"
#include "game/play/Character.h"
#include "game/play/Note.h"
#include "game/settings/Controls.h"
#include "game/settings/InfoLine.h"
#include "game/settings/OptionsMenu.h"
#include "game/settings/SaveSlotData.h"
#include "game/shell/DiscordClient.h"
#include "game/shell/Paths.h"
#include "pxe/PxCamera.h"
#include "pxe/PxG.h"
#include "pxe/PxSprite.h"
#include "pxe/animation/PxAnimationController.h"
#include "pxe/graphics/frames/PxAtlasFrames.h"
#include "pxe/input/PxKeyboard.h"
#include "pxe/input/PxMouse.h"
#include "pxe/input/mouse/PxMouseButton.h"
#include "pxe/math/PxPoint.h"
#include "pxe/system/PxSound.h"
#include "pxe/system/frontEnds/CameraFrontEnd.h"
#include "pxe/system/frontEnds/SoundFrontEnd.h"
#include "pxe/text/PxText.h"

namespace game {

KIT_BIND(GameplayCustomizeState, MusicBeatState, "game.settings.GameplayCustomizeState") {
  b.field("defaultX", &GameplayCustomizeState::defaultX);
  b.field("defaultY", &GameplayCustomizeState::defaultY);
}

namespace {

// Reads as not pressed while there is no keyboard object.
bool tapped(int key) { return pxe::PxG::keys && pxe::PxG::keys->checkStatus(key, pxe::PxInputState::JUST_PRESSED); }

double savedZoom() { return SaveSlotData::readFloat("zoom", 1); }

std::shared_ptr<pxe::PxSprite> stagePiece(double x, double y, const std::string& image) {
  auto sprite = std::make_shared<pxe::PxSprite>(x, y, Paths::image(image, "shared"));
  sprite->set_antialiasing(SaveSlotData::readBool("antialiasing"));
  return sprite;
}

pxe::PxCameraListPtr only(const std::shared_ptr<pxe::PxCamera>& camera) {
  return std::make_shared<pxe::PxCameraList>(pxe::PxCameraList{camera});
}

struct Lane {
  const char* arrow;
  const char* press;
  const char* confirm;
};
// The order is the lane order on screen: generateStaticArrows uses the index both for the x
// position and as the arrow's ID.
constexpr Lane LANES[] = {{"arrowLEFT", "left press", "left confirm"},
                          {"arrowDOWN", "down press", "down confirm"},
                          {"arrowUP", "up press", "up confirm"},
                          {"arrowRIGHT", "right press", "right confirm"}};

}  // namespace

// On a 1280 x 720 screen this gives x = 704 - 135 = 569 and y = 360 - 50 = 310.
GameplayCustomizeState::GameplayCustomizeState()
    : defaultX(pxe::PxG::width * 0.55 - 135), defaultY(pxe::PxG::height * 0.5 - 50) {}

void GameplayCustomizeState::create() {
  DiscordClient::changePresence("Customizing Gameplay Modules", std::nullopt);

  sick = stagePiece(0, 0, "sick");
  sick->scrollFactor->set(0, 0);
  background = stagePiece(-1000, -200, "stageback");
  curt = stagePiece(-500, -300, "stagecurtains");
  front = stagePiece(-650, 600, "stagefront");

  MusicBeatState::create();

  camHUD = std::make_shared<pxe::PxCamera>();
  // Clears the alpha byte and keeps the colour, so the HUD camera does not paint over the stage
  // behind it.
  camHUD->bgColor &= 0x00FFFFFF;
  pxe::PxG::cameras->add(camHUD);
  camHUD->set_zoom(savedZoom());

  buildStage();

  strumLine = std::make_shared<pxe::PxSprite>(0, SaveSlotData::get("strumline").asFloat());
  strumLine->makeGraphic(pxe::PxG::width, 14);
  strumLine->scrollFactor->set(0, 0);
  strumLine->set_alpha(0.4);
  add(strumLine);
  // Downscroll overrides the stored height: on a 720-pixel screen the line sits at 720 - 165 =
  // 555. It is settled before the arrows are made, because they copy its y.
  if (SaveSlotData::readBool("downscroll")) strumLine->set_y(pxe::PxG::height - 165);

  strumLineNotes = std::make_shared<pxe::PxTypedGroup<pxe::PxSprite>>();
  add(strumLineNotes);
  // Not added to the state: its arrows are also members of strumLineNotes, which is.
  playerStrums = std::make_shared<pxe::PxTypedGroup<pxe::PxSprite>>();

  sick->set_cameras(only(camHUD));
  strumLine->set_cameras(only(camHUD));
  playerStrums->set_cameras(only(camHUD));
  generateStaticArrows(0);
  generateStaticArrows(1);

  buildHelpText();

  // With no chosen position, the defaults are stored first so that the two reads below find them.
  // changedHit itself is left alone, so the next visit starts from the defaults again.
  if (!SaveSlotData::readBool("changedHit")) {
    SaveSlotData::set("changedHitX", defaultX);
    SaveSlotData::set("changedHitY", defaultY);
  }
  sick->set_x(SaveSlotData::get("changedHitX").asFloat());
  sick->set_y(SaveSlotData::get("changedHitY").asFloat());

  if (auto mouse = pxe::PxG::mouse()) mouse->set_visible(true);
}

void GameplayCustomizeState::buildStage() {
  for (const auto& piece : {background, curt, front}) piece->scrollFactor->set(0.9, 0.9);
  // Later additions are drawn over earlier ones: curtains over the stage front, then the
  // characters, then the rating sprite.
  add(background);
  add(front);
  add(curt);

  camFollow_ = std::make_shared<pxe::PxObject>(0, 0, 1, 1);
  dad = std::make_shared<Character>(100, 100, "dad");
  bf = std::make_shared<Boyfriend>(770, 450, "bf");
  gf = std::make_shared<Character>(400, 130, "gf");
  gf->scrollFactor->set(0.95, 0.95);

  auto middle = dad->getGraphicMidpoint();
  camFollow_->setPosition(middle->x() + 400, middle->y());
  // Hands the point back to its pool, so middle must not be used after this.
  middle->put();

  add(gf);
  add(bf);
  add(dad);
  add(sick);
  add(camFollow_);

  auto& camera = *pxe::PxG::camera;
  camera.follow(camFollow_, pxe::PxCameraFollowStyle::LOCKON, 0.01);
  camera.set_zoom(0.9);
  // Following with a factor of 0.01 approaches its target slowly, so the view is centred by hand
  // first. With a target x of 700 and a camera width of 1280, the scroll starts at 700 - 640 = 60.
  camera.scroll->set(camFollow_->x() - camera.width() * 0.5, camFollow_->y() - camera.height() * 0.5);
}

void GameplayCustomizeState::buildHelpText() {
  text = InfoLine::makeText(
      "Click and drag around gameplay elements to customize their positions. Press R to reset. Q/E to change zoom. "
      "Press Escape to go back.");
  // The band takes its size from the text, so the text has to exist first; it is added before the
  // text so as to lie behind it.
  blackBorder = InfoLine::makeBand(*text);

  // The stage's back wall, not the band, joins the HUD camera.
  background->set_cameras(only(camHUD));
  text->set_cameras(only(camHUD));
  text->scrollFactor->set(0, 0);
  background->scrollFactor->set(0, 0);

  add(blackBorder);
  add(text);
  InfoLine::slideUp(text, blackBorder);
}

void GameplayCustomizeState::generateStaticArrows(int player) {
  const bool antialiasing = SaveSlotData::readBool("antialiasing");
  for (int i = 0; i < 4; ++i) {
    auto arrow = std::make_shared<pxe::PxSprite>(0, strumLine->y());
    arrow->set_frames(Paths::getSparrowAtlas("NOTE_assets", "shared"));
    auto& anim = *arrow->animation;
    anim.addByPrefix("green", "arrowUP");
    anim.addByPrefix("blue", "arrowDOWN");
    anim.addByPrefix("purple", "arrowLEFT");
    anim.addByPrefix("red", "arrowRIGHT");
    arrow->set_antialiasing(antialiasing);
    arrow->setGraphicSize(static_cast<int>(arrow->width() * 0.7));

    arrow->set_x(arrow->x() + Note::swagWidth * i);
    anim.addByPrefix("static", LANES[i].arrow);
    anim.addByPrefix("pressed", LANES[i].press, 24, false);
    anim.addByPrefix("confirm", LANES[i].confirm, 24, false);

    // setGraphicSize changes only the scale; this brings the hitbox to the scaled size.
    arrow->updateHitbox();
    arrow->scrollFactor->set(0, 0);
    arrow->ID = i;
    if (player == 1) playerStrums->add(arrow);
    anim.play("static");
    arrow->set_x(arrow->x() + 50);
    // The final x is swagWidth * i + 50, plus half the screen for side 1. On a 1280-pixel screen,
    // lane 2 of side 1 lies at 2 * swagWidth + 690.
    arrow->set_x(arrow->x() + pxe::PxG::width / 2.0 * player);
    strumLineNotes->add(arrow);
  }
}

// Writes slot and camera together, since update() eases the camera towards the slot's value and
// would undo a change made to the camera alone. A step from 1.19 to 1.21 is cut to 1.2.
void GameplayCustomizeState::setZoom(double zoom) {
  zoom = BrelEngineData::HUD_ZOOM.clamp(zoom);
  SaveSlotData::set("zoom", zoom);
  camHUD->set_zoom(zoom);
}

// Stores the sprite's current position, so the sprite has to be moved before the call. With chosen
// false, create() puts the defaults back next time.
void GameplayCustomizeState::storeHitPosition(bool chosen) {
  SaveSlotData::set("changedHitX", sick->x());
  SaveSlotData::set("changedHitY", sick->y());
  SaveSlotData::set("changedHit", chosen);
}

void GameplayCustomizeState::update(double elapsed) {
  // Set ahead of the base update, so that it works with this frame's music time.
  if (pxe::PxG::sound && pxe::PxG::sound->music) Conductor::songPosition = pxe::PxG::sound->music->time();
  MusicBeatState::update(elapsed);

  // Both cameras ease back after each beat's bump.
  auto& camera = *pxe::PxG::camera;
  // Keeps 95% of the distance to 0.9 at each update: 0.915 becomes 0.91425, and so on towards 0.9.
  camera.set_zoom(0.9 + 0.95 * (camera.zoom() - 0.9));
  const double hud = savedZoom();
  camHUD->set_zoom(hud + 0.95 * (camHUD->zoom() - hud));

  auto mouse = pxe::PxG::mouse();
  const bool overSick = mouse && mouse->overlaps(sick.get());
  if (overSick && mouse->_leftButton->pressed()) {
    sick->set_x(mouse->x - sick->width() / 2 - 60);
    sick->set_y(mouse->y - sick->height() - 60);
  }

  // Arrows of side 1 are in both groups and get the same y twice. A group may hold empty places,
  // hence the null test.
  for (const auto& group : {playerStrums, strumLineNotes})
    for (const auto& arrow : *group->members)
      if (arrow) arrow->set_y(strumLine->y());

  // Steps from the saved zoom, not the camera's, which may still carry part of a beat's bump.
  if (tapped(pxe::PxKey::Q)) setZoom(savedZoom() + 0.02);
  if (tapped(pxe::PxKey::E)) setZoom(savedZoom() - 0.02);

  if (overSick && mouse->_leftButton->justReleased()) storeHitPosition(true);

  if (tapped(pxe::PxKey::R)) {
    sick->setPosition(defaultX, defaultY);
    setZoom(1);
    storeHitPosition(false);
  }

  auto playerControls = controls();
  if (playerControls && playerControls->_back->check()) {
    if (mouse) mouse->set_visible(false);
    if (pxe::PxG::sound) pxe::PxG::sound->play(Paths::sound("cancelMenu"));
    pxe::PxG::switchState(std::make_shared<OptionsMenu>());
  }
}

void GameplayCustomizeState::beatHit() {
  MusicBeatState::beatHit();
  bf->playAnim("idle", true);
  dad->dance();
  gf->dance();
  // Added to the current zoom, so a bump that has not fully eased away carries over into the next.
  pxe::PxG::camera->set_zoom(pxe::PxG::camera->zoom() + 0.015);
  camHUD->set_zoom(camHUD->zoom() + 0.01);
}

}  // namespace game
