#include "game/shell/Caching.h"

#include <algorithm>

#include "game/menus/TitleState.h"
#include "game/settings/BrelEngineData.h"
#include "game/settings/PlayerSettings.h"
#include "game/settings/SaveSlotData.h"
#include "game/shell/ApplicationMain.h"
#include "game/shell/CachedFrames.h"
#include "game/shell/HelperFunctions.h"
#include "game/shell/Main.h"
#include "game/shell/Paths.h"
#include "platform/assets/AssetLibraries.h"
#include "platform/assets/Assets.h"
#include "platform/core/Log.h"
#include "platform/core/Milestones.h"
#include "platform/core/Parse.h"
#include "pxe/PxG.h"
#include "pxe/PxGame.h"
#include "pxe/PxSprite.h"
#include "pxe/graphics/PxGraphic.h"
#include "pxe/input/PxMouse.h"
#include "pxe/math/PxRect.h"
#include "pxe/system/PxSound.h"
#include "pxe/system/frontEnds/BitmapFrontEnd.h"
#include "pxe/system/frontEnds/BitmapPrefetch.h"
#include "pxe/system/frontEnds/SoundFrontEnd.h"
#include "pxe/text/PxText.h"
#include "pxe/tweens/PxEase.h"
#include "pxe/tweens/PxTween.h"
#include "pxe/tweens/PxTweenManager.h"
#include "pxe/util/PxSave.h"

namespace game {

KIT_BIND(Caching, MusicBeatState, "game.shell.Caching") {
  b.field("toBeDone", &Caching::toBeDone);
  b.field("loaded", &Caching::loaded);
}

namespace {

// The last part of an id ("songs:assets/songs/lumen" -> "lumen").
std::string entryName(const std::string& id) {
  size_t slash = id.rfind('/');
  return slash == std::string::npos ? id : id.substr(slash + 1);
}

bool isSongTrack(const std::string& id) {
  return kit::AssetLibraries::exists(id, "SOUND") || kit::AssetLibraries::exists(id, "MUSIC");
}

}  // namespace

Caching::Caching(std::shared_ptr<pxe::TransitionData> transIn, std::shared_ptr<pxe::TransitionData> transOut)
    : MusicBeatState(std::move(transIn), std::move(transOut)) {}

Caching::~Caching() { stopCaching(); }

void Caching::create() {
  CachedFrames::loadEverything();
  pxe::PxG::save->bind("plovik", "zelvorin99");
  PlayerSettings::init();
  BrelEngineData::initSave();
  // The engine read the volume, mute and counter choice from its own slot at
  // start-up, while the game writes them to this one: read them again here
  // so that they survive a restart. Missing values change nothing.
  if (pxe::PxG::sound) pxe::PxG::sound->loadSavedPrefs();
  if (!SaveSlotData::isMissing("fps")) Main::toggleFPS(SaveSlotData::readBool("fps"));

  if (auto mouse = pxe::PxG::mouse()) mouse->set_visible(false);
  pxe::PxG::worldBounds->set(0, 0, 0, 0);
  bitmapData.clear();

  text = std::make_shared<pxe::PxText>(pxe::PxG::width * 0.5 - 120, pxe::PxG::height * 0.5 + 300, 0, "Loading...");
  text->set_size(24);
  text->set_alignment("center");

  const bool antialiasing = SaveSlotData::readBool("antialiasing");
  const std::string firstPicture = Paths::image("loadingScreen1", "mirelok");
  const std::string secondPicture = Paths::image("loadingScreen2", "mirelok");
  pxe::PxG::bitmap->addAll({firstPicture, secondPicture});
  loadingImage = std::make_shared<pxe::PxSprite>(0, 0, firstPicture);
  loadingDone = std::make_shared<pxe::PxSprite>(0, 0, secondPicture);
  loadingImage->set_antialiasing(antialiasing);
  loadingDone->set_antialiasing(antialiasing);
  loadingImage->set_alpha(0);

  // After the two pictures: they follow the default in force before.
  pxe::PxGraphic::defaultPersist = SaveSlotData::readBool("cacheImages");

  music.clear();
  for (const auto& id : kit::Assets::list(kit::Input::Sound, Paths::songs())) music.push_back(entryName(id));
  toBeDone = static_cast<int32_t>(music.size());

  add(loadingImage);
  pxe::PxTween::tween(loadingImage, {{"alpha", 1}}, 0.5);
  add(text);

  cacheThread_ = std::thread([this] { cache(); });
  MusicBeatState::create();
}

void Caching::cache() {
  for (const auto& entry : music) {
    if (stop_.load()) return;
    for (const std::string& track : {Paths::inst(entry), Paths::voices(entry)})
      if (isSongTrack(track)) pxe::SoundFrontEnd::cache(track);
    done.fetch_add(1, std::memory_order_release);
  }
}

std::string Caching::progressText(int sheetsLoaded) {
  const double percent =
      HelperFunctions::truncateFloat(static_cast<double>(sheetsLoaded) / CachedFrames::SHEET_COUNT * 100, 2);
  return "Loading... (" + kit::numberText(percent) + ")";
}

void Caching::update(double elapsed) {
  showProgress();
  auto sheets = CachedFrames::cachedInstance;
  const bool sheetsLoaded = sheets && sheets->loaded.load(std::memory_order_acquire);
  // Before the fade can begin: it counts from the next update on.
  advanceFade(elapsed);
  if (!loaded && sheetsLoaded && toBeDone == done.load(std::memory_order_acquire)) complete();
  MusicBeatState::update(elapsed);
}

// The fade has gone on for the game time of its updates or for the frame
// clock's time since it began, whichever is further: frames slowed by the
// uploads (or by a busy machine), whose updates fall behind the clock, do not
// stretch its second, and updates run without frames still move it. A pause
// longer than the engine's longest step holds it, as it holds the game.
void Caching::advanceFade(double elapsed) {
  if (nextPictures_) nextPictures_->uploadNext();
  if (!fadeTweens_) return;
  const double now = pxe::PxG::game ? static_cast<double>(pxe::PxG::game->ticks) : fadeTicks_;
  fadeClock_ += std::clamp((now - fadeTicks_) / 1000.0, 0.0, pxe::PxG::maxElapsed);
  fadeTicks_ = now;
  fadeGameTime_ += elapsed;
  const double reached = std::max(fadeClock_, fadeGameTime_);
  const double step = reached - fadeShown_;
  fadeShown_ = reached;
  fadeTweens_->update(step);
}

void Caching::showProgress() {
  auto sheets = CachedFrames::cachedInstance;
  if (loaded || !sheets || sheets->loaded.load(std::memory_order_acquire)) return;
  if (toBeDone == 0 || done.load(std::memory_order_acquire) == toBeDone ||
      sheets->progress.load(std::memory_order_acquire) == 100)
    return;
  text->set_text(progressText(sheets->numba.load(std::memory_order_acquire)));
}

void Caching::complete() {
  loaded = true;
  kit::reportMilestone(ApplicationMain::PRELOADING_DONE);
  add(loadingDone);
  loadingImage->set_alpha(0);
  auto sound = std::make_shared<pxe::PxSound>();
  sound->loadEmbedded(Paths::sound("complete", "mirelok"));
  completeSound = sound;
  nextPictures_ = std::make_shared<pxe::BitmapPrefetch>(nextPictures());
  std::weak_ptr<Caching> self = std::static_pointer_cast<Caching>(shared_from_this());
  fadeTweens_ = std::make_shared<pxe::PxTweenManager>();
  fadeTicks_ = pxe::PxG::game ? static_cast<double>(pxe::PxG::game->ticks) : 0;
  fadeClock_ = fadeGameTime_ = fadeShown_ = 0;
  fadeTweens_->tween(loadingDone, {{"alpha", 0}}, 1.0,
                      {.onComplete =
                           [self, sound](pxe::PxTween&) {
                             auto screen = self.lock();
                             if (!screen) return;
                             sound->play();
                             screen->loadingDone->set_alpha(0);
                             if (auto next = screen->nextState()) {
                               // The pictures stay cached for the screen's create.
                               if (screen->nextPictures_) screen->nextPictures_->keepThroughNextSwitch();
                               pxe::PxG::switchState(next);
                             } else
                               kit::logError("the title screen is missing; the preloading screen stays");
                           },
                       .ease = pxe::PxEase::quadInOut});
}

std::vector<std::string> Caching::nextPictures() { return TitleState::pictures(); }

std::shared_ptr<pxe::PxState> Caching::nextState() {
  return std::dynamic_pointer_cast<pxe::PxState>(kit::ClassRegistry::create("TitleState"));
}

void Caching::stopCaching() {
  stop_.store(true);
  if (cacheThread_.joinable()) cacheThread_.join();
}

void Caching::destroy() {
  stopCaching();
  nextPictures_.reset();
  fadeTweens_.reset();
  MusicBeatState::destroy();
}

}  // namespace game
