/*
 * Builds the running game under one display-list root and lets other code reach it through a
 * shared pointer. The constructor records the root, and set-up runs once there is a stage: game
 * area, engine game, chat presence, counter, then the alert fallback. Counter services do nothing,
 * or return 0, while root or counter is missing. Alerts that cannot be shown elsewhere are posted
 * to the main thread, drawn as a notice and hidden again by a frame listener on the stage.
 */
#include "game/shell/Main.h"

#include <algorithm>
#include <cmath>

#include "game/shell/ApplicationMain.h"
#include "game/shell/Caching.h"
#include "game/shell/DiscordClient.h"
#include "game/settings/SaveSlotData.h"
#include "platform/app/Alert.h"
#include "platform/app/Application.h"
#include "platform/core/MainThread.h"
#include "platform/core/Timer.h"
#include "platform/display/Stage.h"
#include "platform/gfx/Graphics.h"
#include "platform/text/FPS.h"
#include "platform/text/TextField.h"
#include "pxe/PxState.h"

namespace game {

KIT_BIND(Main, kit::Sprite, "game.shell.Main") {
  b.field("gameWidth", &Main::gameWidth);
  b.field("gameHeight", &Main::gameHeight);
  b.field("zoom", &Main::zoom);
  b.field("framerate", &Main::framerate);
  b.field("skipSplash", &Main::skipSplash);
  b.field("startFullscreen", &Main::startFullscreen);
}

namespace {

// Does not own the root: the constructor sets it and the destructor clears it, so callers must
// test it for null.
Main* documentRoot = nullptr;
// The cap last set, for a program without a stage (tests of the settings).
double lastCap = 60;

// The title screen, found by name: the menus sit above the shell.
std::shared_ptr<pxe::PxState> titleState() {
  // The cast gives null when the object created under that name is not a PxState.
  return std::dynamic_pointer_cast<pxe::PxState>(kit::ClassRegistry::create("TitleState"));
}

}  // namespace

Main::Main() {
  documentRoot = this;
  initialState = titleState;
  // A root built by main() is added to its container only after construction, so it normally waits
  // for the event here.
  if (stage())
    init();
  else
    addedListener_ = addEventListener(kit::Event::ADDED_TO_STAGE, [this](kit::Event&) { init(); });
}

Main::~Main() {
  // The listener captures this object, so it must not outlive it on the stage.
  if (kit::Stage* s = stage(); s && noticeFrameListener_)
    s->removeEventListener(kit::Event::ENTER_FRAME, noticeFrameListener_);
  // A newer root may have taken over the pointer; then both the pointer and the alert fallback
  // belong to it and stay.
  if (documentRoot == this) {
    documentRoot = nullptr;
    kit::setAlertFallback(nullptr);
  }
}

std::shared_ptr<Main> Main::main(kit::DisplayObjectContainer* container) {
  auto root = std::make_shared<Main>();
  if (!container && kit::Application::isInitialized()) container = &kit::Application::stage();
  // With neither a container nor a running application the root stays off the stage, so no game is
  // created yet.
  if (container) container->addChild(root);
  return root;
}

Main* Main::root() { return documentRoot; }

void Main::init() {
  // Dropped at the first arrival, so that leaving the stage and coming back does not build a
  // second game.
  if (addedListener_) removeEventListener(kit::Event::ADDED_TO_STAGE, addedListener_);
  addedListener_ = 0;
  setupGame();
}

Main::GameArea Main::fitGameArea(int stageWidth, int stageHeight, int gameWidth, int gameHeight) {
  const double ratioX = static_cast<double>(stageWidth) / gameWidth;
  const double ratioY = static_cast<double>(stageHeight) / gameHeight;
  // The smaller ratio decides, and the other side grows instead of leaving bars. For a 1920x1200
  // stage and a 1280x720 game the ratios are 1.5 and 1.67, so zoom is 1.5 and the area becomes
  // 1280x800.
  const double zoom = std::min(ratioX, ratioY);
  return {static_cast<int32_t>(std::ceil(stageWidth / zoom)), static_cast<int32_t>(std::ceil(stageHeight / zoom)),
          zoom};
}

void Main::setupGame() {
  kit::Stage* s = stage();
  const int stageWidth = s ? s->stageWidth : gameWidth;
  const int stageHeight = s ? s->stageHeight : gameHeight;
  // A zoom set beforehand keeps the given width and height too; only -1 has all three computed.
  if (zoom == -1) {
    GameArea area = fitGameArea(stageWidth, stageHeight, gameWidth, gameHeight);
    zoom = area.zoom;
    gameWidth = area.width;
    gameHeight = area.height;
  }
  initialState = [] { return std::make_shared<Caching>(); };
  game = std::make_shared<pxe::PxGame>(gameWidth, gameHeight, initialState, zoom, framerate, framerate, skipSplash,
                                       startFullscreen);
  addChild(game);

  DiscordClient::initialize();
  ApplicationMain::addExitListener([](int) { DiscordClient::shutdown(); });

  fpsCounter = std::make_shared<kit::FPS>(10, 3, 0xFFFFFF);
  addChild(fpsCounter);
  // Has to follow the creation of the counter, since toggleFPS ignores the call without one.
  toggleFPS(SaveSlotData::readBool("fps"));

  // Where no message box can show (no desktop dialog, a refused one), the
  // player still reads what the box would have said.
  kit::setAlertFallback([](const std::string& title, const std::string& message) {
    // Title and message are copied because the task runs later, and the root is looked up then, as
    // it may be gone by that time.
    kit::postToMainThread([title, message] {
      if (documentRoot) documentRoot->showNotice(title, message);
    });
  });
}

// Showing and hiding a notice must read the same clock; the platform timer stands in until the
// game has one.
int32_t Main::now() const { return game && game->getTimer ? game->getTimer() : kit::getTimer(); }

void Main::showNotice(const std::string& title, const std::string& message) {
  constexpr double kMargin = 20, kPadding = 10;
  // Built on the first notice and reused by later ones.
  if (!notice_) {
    notice_ = std::make_shared<kit::Sprite>();
    noticeText_ = std::make_shared<kit::TextField>();
    noticeText_->selectable = false;
    kit::TextFormat format;
    format.size = 18;
    format.color = 0xFFFFFF;
    noticeText_->set_defaultTextFormat(format);
    noticeText_->set_wordWrap(true);
    noticeText_->set_autoSize(kit::TextFieldAutoSize::LEFT);
    noticeText_->x = kPadding;
    noticeText_->y = kPadding;
    notice_->addChild(noticeText_);
  }
  // The notice is a child of the root, not of the game, so its size is in stage pixels: 1280 wide
  // at zoom 1.5 gives 1920, hence 1860 for the text and 1880 for the backdrop.
  const double areaWidth = gameWidth * (zoom > 0 ? zoom : 1);
  const double areaHeight = gameHeight * (zoom > 0 ? zoom : 1);
  noticeText_->set_width(areaWidth - 2 * (kMargin + kPadding));
  noticeText_->set_text(title.empty() ? message : title + "\n" + message);
  // Read only after width and text are set, because wrapping decides the height.
  const double height = noticeText_->height() + 2 * kPadding;
  kit::Graphics& backdrop = notice_->graphics();
  backdrop.clear();
  backdrop.beginFill(0x000000, 0.85);
  backdrop.drawRect(0, 0, areaWidth - 2 * kMargin, height);
  backdrop.endFill();
  notice_->x = kMargin;
  // Sits at the bottom, but a notice too tall for the area starts at the top margin, so its
  // beginning stays readable.
  notice_->y = std::max(kMargin, areaHeight - kMargin - height);
  // Over the game and the counter, whatever was added since.
  if (notice_->parent()) removeChild(notice_);
  addChild(notice_);
  notice_->visible = true;
  noticeShownAt_ = now();
  // Registered once and kept until the destructor; a later notice only restarts the time.
  if (kit::Stage* s = stage(); s && !noticeFrameListener_)
    noticeFrameListener_ = s->addEventListener(kit::Event::ENTER_FRAME, [this](kit::Event&) { hideNoticeWhenDue(); });
}

void Main::hideNoticeWhenDue() {
  // Shown at 5000, it stays through 14999 and goes at 15000.
  if (!notice_ || !notice_->visible || now() - noticeShownAt_ < kNoticeMs) return;
  notice_->visible = false;
}

std::shared_ptr<kit::TextField> Main::noticeText() const {
  return notice_ && notice_->visible ? noticeText_ : nullptr;
}

kit::Stage* Main::capStage() {
  // The root's own stage comes first, since it may sit in a container other than the
  // application's.
  if (documentRoot && documentRoot->stage()) return documentRoot->stage();
  if (kit::Application::isInitialized()) return &kit::Application::stage();
  return nullptr;
}

void Main::setFPSCap(double cap) {
  lastCap = cap;
  if (kit::Stage* s = capStage()) s->frameRate = cap;
}

double Main::getFPSCap() {
  kit::Stage* s = capStage();
  // Reads the stage's current rate, so a change made there directly shows up as well.
  return s ? s->frameRate : lastCap;
}

void Main::toggleFPS(bool fpsEnabled) {
  if (documentRoot && documentRoot->fpsCounter) documentRoot->fpsCounter->visible = fpsEnabled;
}

void Main::changeFPSColor(uint32_t color) {
  if (documentRoot && documentRoot->fpsCounter) documentRoot->fpsCounter->set_textColor(color);
}

double Main::getFPS() {
  return documentRoot && documentRoot->fpsCounter ? documentRoot->fpsCounter->currentFPS() : 0;
}

}  // namespace game
